// The document being edited: what a load, a save and a colour change make of
// its text, its saved text and whether it holds unsaved changes.
#include "session/schemedocument.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace tinctora {
namespace {

using test::cp932Lines;
using test::ProgramFolder;
using test::readBytes;
using test::scheme;

using test::kHeader;

// How many times the document said it changed.
struct ChangeCount {
    // The lambda holds this counter's address, so the counter must stay where it is for as long as
    // the document can emit. Only signals after construction count, which is why each test places
    // the counter just before the steps it measures.
    explicit ChangeCount(SchemeDocument& document)
    {
        QObject::connect(&document, &SchemeDocument::changed, [this] { ++count; });
    }
    int count = 0;
};

// One file and the state a load of it must leave. A refusal shows in either fileError or
// formatError, never both: bytes that could not be read or decoded give a file error and leave the
// format error at None.
struct LoadCase {
    const char* name;
    QByteArray bytes;         // empty: no file at all
    bool ok;
    std::u16string text;      // the document's text afterwards
    bool fileError;
    ColorIniRead::Error formatError;
};

class Load : public ::testing::TestWithParam<LoadCase> {};

TEST_P(Load, TakesTheFileOrLeavesNoDocument)
{
    const LoadCase& c = GetParam();
    ProgramFolder folder;
    // Empty bytes select a path that is never created, so this table cannot express a file that
    // exists but is empty.
    const QString path = c.bytes.isEmpty() ? folder.file(QStringLiteral("none.ini"))
                                           : folder.write(QStringLiteral("color.ini"), c.bytes);
    SchemeDocument document;
    const DocumentLoad load = document.load(path);
    EXPECT_EQ(load.ok(), c.ok);
    EXPECT_EQ(load.fileError.has_value(), c.fileError);
    EXPECT_EQ(load.format.error, c.formatError);
    EXPECT_EQ(document.text(), c.text);
    // A refused file is no document: nothing to save or change.
    EXPECT_EQ(document.path(), c.ok ? path : QString());
    // Holds for the normalised case too: RES_BG=0xF00F on disk becomes RES_BG = 0xF00F in the
    // document, yet that difference from the file's bytes is no unsaved change.
    EXPECT_FALSE(document.isModified());
    if (!c.ok) {
        // In the bad_line case the text still shows an item line at entry 0, so the refusal must
        // come from the failed load and not from a missing entry.
        EXPECT_FALSE(document.applyColour(0, u"0F0").has_value());
    }
}

// In not_cp932, 0x82 opens a two-byte character and the line feed after it cannot complete one.
// Decoding fails before the format is looked at, hence a file error with empty text.
INSTANTIATE_TEST_SUITE_P(
    Files, Load,
    ::testing::Values(
        LoadCase{"normalised", cp932Lines(kHeader + QStringLiteral("RES_BG=0xF00F\n")), true, scheme({u"RES_BG = 0xF00F"}),
                 false, ColorIniRead::Error::None},
        LoadCase{"missing", {}, false, u"", true, ColorIniRead::Error::None},
        // The lines before the refused one stay shown.
        LoadCase{"bad_line", cp932Lines(kHeader + QStringLiteral("RES_BG = 0xF00F\nnot an item\n")), false,
                 scheme({u"RES_BG = 0xF00F"}), false, ColorIniRead::Error::Format},
        LoadCase{"no_header", cp932Lines(QStringLiteral("RES_BG = 0xF00F\n")), false, u"", false,
                 ColorIniRead::Error::Header},
        LoadCase{"not_cp932", QByteArray("// \x82\n"), false, u"", true, ColorIniRead::Error::None}),
    [](const auto& info) { return std::string(info.param.name); });

// Each test gets its own folder and a loaded document with two item lines, entries 0 and 1. A
// failed assertion in SetUp() keeps the test body from running.
class Edits : public ::testing::Test {
protected:
    ProgramFolder folder;
    QString path;
    SchemeDocument document;

    void SetUp() override
    {
        path = folder.write(QStringLiteral("color.ini"),
                            cp932Lines(kHeader + QStringLiteral("RES_BG = 0xF422\nRES_TEXT = 0xFFFF\n")));
        ASSERT_TRUE(document.load(path).ok());
    }
};

TEST_F(Edits, ModifiedFollowsTheTextNotTheCountOfEdits)
{
    ChangeCount changes(document);
    const std::u16string saved = document.text();
    // The three digits replace those after the leading F: 0xF422 with 0F0 becomes 0xF0F0.
    const auto change = document.applyColour(0, u"0F0");
    ASSERT_TRUE(change.has_value());
    ASSERT_EQ(change->lines.size(), 1u);
    EXPECT_EQ(change->lines[0].itemIndex, 0u);
    EXPECT_EQ(document.text(), scheme({u"RES_BG = 0xF0F0", u"RES_TEXT = 0xFFFF"}));
    EXPECT_TRUE(document.isModified());
    EXPECT_EQ(changes.count, 1);

    // The same digits again change no line, record nothing and say nothing.
    ASSERT_TRUE(document.applyColour(0, u"0F0").has_value());
    // A value returned by applyColour() means the entry exists, not that its line changed. The
    // single undo below reaches the saved text and a second finds nothing, so the repeated call
    // left no step behind.
    EXPECT_EQ(changes.count, 1);

    const auto undone = document.undo();
    ASSERT_TRUE(undone.has_value());
    EXPECT_EQ(undone->itemIndex, 0u);
    EXPECT_EQ(document.text(), saved);
    EXPECT_FALSE(document.isModified());
    EXPECT_EQ(changes.count, 2);
    EXPECT_FALSE(document.undo().has_value());

    ASSERT_TRUE(document.redo().has_value());
    EXPECT_TRUE(document.isModified());
    EXPECT_EQ(changes.count, 3);
    // Nothing was written by any of it.
    EXPECT_EQ(readBytes(path), cp932Lines(kHeader + QStringLiteral("RES_BG = 0xF422\nRES_TEXT = 0xFFFF\n")));
}

TEST_F(Edits, AnEntryBeyondTheItemLinesChangesNothing)
{
    ChangeCount changes(document);
    // With entries 0 and 1 present, 2 is the first index past the end.
    EXPECT_FALSE(document.applyColour(2, u"0F0").has_value());
    EXPECT_FALSE(document.isModified());
    EXPECT_EQ(document.history().nextUndo(), nullptr);
    EXPECT_EQ(changes.count, 0);
}

TEST_F(Edits, SaveWritesTheTextAndMakesItTheSavedOne)
{
    ASSERT_TRUE(document.applyColour(1, u"123").has_value());
    ChangeCount changes(document);
    // save() returns an error if there is one, so an empty result is success, the opposite of
    // applyColour() and undo().
    EXPECT_FALSE(document.save().has_value());
    EXPECT_EQ(readBytes(path), cp932Lines(kHeader + QStringLiteral("RES_BG = 0xF422\nRES_TEXT = 0xF123\n")));
    EXPECT_FALSE(document.isModified());
    // The document's own write must not look like another program's, so a save has to renew what
    // later checks of the file compare against.
    EXPECT_FALSE(document.changedOnDisk());
    EXPECT_EQ(changes.count, 1);
    // The history outlives a save: the change can still be undone.
    ASSERT_TRUE(document.undo().has_value());
    // The undo brings back 0xFFFF, the value first loaded, but the saved text now has 0xF123, so
    // the document counts as modified.
    EXPECT_TRUE(document.isModified());
}

TEST_F(Edits, AnotherProgramsWriteIsSeen)
{
    EXPECT_FALSE(document.changedOnDisk());
    test::writeBytes(path, QByteArray("theirs"));
    EXPECT_TRUE(document.changedOnDisk());
}

TEST_F(Edits, SaveAsMovesTheDocumentOnlyWhenWritten)
{
    ASSERT_TRUE(document.applyColour(0, u"0F0").has_value());
    // A folder in the way stops the write for every user, root included.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("taken.ini")));
    const auto error = document.saveAs(folder.file(QStringLiteral("taken.ini")));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind, FileError::Kind::Unwritable);
    EXPECT_EQ(document.path(), path);
    EXPECT_TRUE(document.isModified());

    const QString other = folder.file(QStringLiteral("other.ini"));
    // The edit is still unsaved after the failed attempt, so this second call has the same text to
    // write, and the path moves only now.
    EXPECT_FALSE(document.saveAs(other).has_value());
    EXPECT_EQ(document.path(), other);
    EXPECT_FALSE(document.isModified());
    EXPECT_EQ(readBytes(other), cp932Lines(kHeader + QStringLiteral("RES_BG = 0xF0F0\nRES_TEXT = 0xFFFF\n")));
}

TEST_F(Edits, ALoadStartsWithoutTheEarlierTextOrHistory)
{
    ASSERT_TRUE(document.applyColour(0, u"0F0").has_value());
    const QString other = folder.write(QStringLiteral("other.ini"), cp932Lines(kHeader + QStringLiteral("RES_BG = 0xF111\n")));
    // beginLoad() switches the path at once and take() later supplies the content. In between, the
    // empty text must not be measured against the earlier saved text, or the document would seem
    // modified.
    document.beginLoad(other);
    // Until the new file is taken, nothing of the earlier one counts as its changes.
    EXPECT_EQ(document.path(), other);
    EXPECT_TRUE(document.text().empty());
    EXPECT_FALSE(document.isModified());
    EXPECT_EQ(document.history().nextUndo(), nullptr);
    ASSERT_TRUE(document.take(readTextFile(other)).ok());
    EXPECT_EQ(document.text(), scheme({u"RES_BG = 0xF111"}));
}

TEST_F(Edits, RecoveredTextIsUnsavedChangesWithAFreshHistory)
{
    ASSERT_TRUE(document.applyColour(0, u"0F0").has_value());
    const std::u16string recovered = scheme({u"RES_BG = 0xF00F", u"RES_TEXT = 0xFFFF"});
    // Only the current text is replaced; the saved text stays that of the file. The document is
    // therefore modified with no undo step to show for it, and 0xF422 stays on disk.
    document.takeRecoveredText(recovered);
    EXPECT_EQ(document.text(), recovered);
    EXPECT_TRUE(document.isModified());
    EXPECT_EQ(document.history().nextUndo(), nullptr);
    EXPECT_EQ(readBytes(path), cp932Lines(kHeader + QStringLiteral("RES_BG = 0xF422\nRES_TEXT = 0xFFFF\n")));
}

TEST_F(Edits, ClosedItHoldsNothingToSave)
{
    ASSERT_TRUE(document.applyColour(0, u"0F0").has_value());
    document.close();
    EXPECT_FALSE(document.isOpen());
    EXPECT_FALSE(document.isModified());
    // No error here means there was nothing to write, not that a write took place; the unchanged
    // bytes below confirm it.
    EXPECT_FALSE(document.save().has_value());
    EXPECT_FALSE(document.applyColour(0, u"123").has_value());
    EXPECT_EQ(readBytes(path), cp932Lines(kHeader + QStringLiteral("RES_BG = 0xF422\nRES_TEXT = 0xFFFF\n")));
}

}  // namespace
}  // namespace tinctora
