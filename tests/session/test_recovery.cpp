// The recovery file of a document: kept while it holds unsaved changes, gone
// once they are saved or set aside, and given back only for the file it was
// written for.
#include "session/recovery.h"
#include "session/schemedocument.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace tinctora {
namespace {

using test::cp932Lines;
using test::ProgramFolder;
using test::readBytes;
using test::scheme;

using test::kHeader;
const QByteArray kOnDisk = cp932Lines(kHeader + QStringLiteral("RES_BG = 0xF422\n"));
const std::u16string kChanged = scheme({u"RES_BG = 0xF0F0"});

void setModified(const QString& path, qint64 secondsFromNow)
{
    ASSERT_TRUE(test::setModifiedTime(path, secondsFromNow));
}

class Recovery : public ::testing::Test {
protected:
    ProgramFolder folder;
    QString path;
    QString recoveryFolder;

    void SetUp() override
    {
        path = folder.write(QStringLiteral("color.ini"), kOnDisk);
        setModified(path, -3600);
        recoveryFolder = folder.file(QStringLiteral("data")) + QDir::separator() + QStringLiteral("recovery");
    }

    QString recoveryFile() const { return recoveryFilePath(recoveryFolder, path); }
};

TEST_F(Recovery, NamesStayInTheFolderAndSpellingsOfOneFileShareOne)
{
    const QString file = recoveryFilePath(recoveryFolder, path);
    EXPECT_EQ(QFileInfo(file).absolutePath(), QFileInfo(recoveryFolder).absoluteFilePath());
    // A name full of separators and dots still names a file in the folder.
    const QString odd = folder.file(QStringLiteral("..")) + QStringLiteral("/../x/../../color.ini");
    EXPECT_EQ(QFileInfo(recoveryFilePath(recoveryFolder, odd)).absolutePath(),
              QFileInfo(recoveryFolder).absoluteFilePath());
    const QString spelled = folder.path() + QDir::separator() + QStringLiteral(".") + QDir::separator() +
                            QStringLiteral("color.ini");
    EXPECT_EQ(recoveryFilePath(recoveryFolder, spelled), file);
    EXPECT_NE(recoveryFilePath(recoveryFolder, folder.file(QStringLiteral("other.ini"))), file);
#ifndef Q_OS_WIN
    // Two files whose names differ in letter case alone are two files here.
    EXPECT_NE(recoveryFilePath(recoveryFolder, folder.file(QStringLiteral("Color.ini"))), file);
#endif
}

TEST_F(Recovery, AChangeIsKeptUntilSavedAndLeftByTheEndOfTheSession)
{
    {
        SchemeDocument document;
        const DocumentRecovery recovery(document, recoveryFolder);
        ASSERT_TRUE(document.load(path).ok());
        EXPECT_FALSE(QFileInfo::exists(recoveryFile())) << "nothing unsaved, nothing kept";
        ASSERT_TRUE(document.applyColour(0, u"0F0").has_value());
        ASSERT_TRUE(QFileInfo::exists(recoveryFile()));
        EXPECT_EQ(recovery.writtenFile(), recoveryFile());
        EXPECT_EQ(recoveredText(recoveryFolder, path), kChanged);
#ifndef Q_OS_WIN
        // The folder is the user's alone. (On Windows the user's local
        // application data is, and file modes say nothing there.)
        EXPECT_EQ(QFileInfo(recoveryFolder).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                  QFileDevice::Permissions());
#endif
        // The document itself is untouched.
        EXPECT_EQ(readBytes(path), kOnDisk);
        // The end of the program is no discard.
    }
    EXPECT_TRUE(QFileInfo::exists(recoveryFile()));

    SchemeDocument document;
    const DocumentRecovery recovery(document, recoveryFolder);
    ASSERT_TRUE(document.load(path).ok());
    ASSERT_TRUE(document.applyColour(0, u"0F0").has_value());
    ASSERT_FALSE(document.save().has_value());
    EXPECT_FALSE(QFileInfo::exists(recoveryFile()));
}

// Every way that leaves nothing unsaved, or that sets the changes aside,
// removes the file.
struct EndCase {
    const char* name;
    std::function<void(SchemeDocument&, DocumentRecovery&)> end;
};

class RecoveryEnds : public Recovery, public ::testing::WithParamInterface<EndCase> {};

TEST_P(RecoveryEnds, RemoveTheFile)
{
    SchemeDocument document;
    DocumentRecovery recovery(document, recoveryFolder);
    ASSERT_TRUE(document.load(path).ok());
    ASSERT_TRUE(document.applyColour(0, u"0F0").has_value());
    ASSERT_TRUE(QFileInfo::exists(recoveryFile()));
    GetParam().end(document, recovery);
    EXPECT_FALSE(QFileInfo::exists(recoveryFile()));
    EXPECT_FALSE(recovery.writtenFile().has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Ends, RecoveryEnds,
    ::testing::Values(EndCase{"save", [](SchemeDocument& d, DocumentRecovery&) { ASSERT_FALSE(d.save()); }},
                      EndCase{"undo_to_saved", [](SchemeDocument& d, DocumentRecovery&) { ASSERT_TRUE(d.undo()); }},
                      EndCase{"discard", [](SchemeDocument&, DocumentRecovery& r) { r.discard(); }},
                      EndCase{"closed", [](SchemeDocument& d, DocumentRecovery&) { d.close(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Recovery, EachFileHasItsOwn)
{
    const QString other = folder.write(QStringLiteral("other.ini"), kOnDisk);
    setModified(other, -3600);
    SchemeDocument first;
    SchemeDocument second;
    const DocumentRecovery firstRecovery(first, recoveryFolder);
    const DocumentRecovery secondRecovery(second, recoveryFolder);
    ASSERT_TRUE(first.load(path).ok());
    ASSERT_TRUE(second.load(other).ok());
    ASSERT_TRUE(first.applyColour(0, u"0F0").has_value());
    ASSERT_TRUE(second.applyColour(0, u"123").has_value());
    EXPECT_EQ(recoveredText(recoveryFolder, path), kChanged);
    EXPECT_EQ(recoveredText(recoveryFolder, other), scheme({u"RES_BG = 0xF123"}));
    ASSERT_FALSE(second.save().has_value());
    EXPECT_EQ(recoveredText(recoveryFolder, path), kChanged);
    EXPECT_FALSE(recoveredText(recoveryFolder, other).has_value());
}

// What is offered: only a recovery file of this file, newer than it, whose
// text the document could have held.
struct OfferCase {
    const char* name;
    std::function<void(const QString& path, const QString& recoveryFile)> after;  // after the recovery was written
    bool offered;
};

class Offer : public Recovery, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(Offer, OnlyForTheFileItWasWrittenFor)
{
    {
        SchemeDocument document;
        const DocumentRecovery recovery(document, recoveryFolder);
        ASSERT_TRUE(document.load(path).ok());
        ASSERT_TRUE(document.applyColour(0, u"0F0").has_value());
    }
    GetParam().after(path, recoveryFile());
    const auto text = recoveredText(recoveryFolder, path);
    EXPECT_EQ(text.has_value(), GetParam().offered);
    if (GetParam().offered) {
        EXPECT_EQ(*text, kChanged);
    }
}

// The recovery file's bytes with one replacement made in them.
void edit(const QString& file, const QByteArray& from, const QByteArray& to)
{
    QByteArray bytes = readBytes(file);
    ASSERT_TRUE(bytes.contains(from));
    test::writeBytes(file, bytes.replace(from, to));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Offer,
    ::testing::Values(
        OfferCase{"as_written", [](const QString&, const QString&) {}, true},
        // Another program saved the file after the crash: its bytes are newer.
        OfferCase{"file_newer", [](const QString& path, const QString&) { setModified(path, 3600); }, false},
        // A file put in the place of the one the recovery was written for.
        OfferCase{"file_replaced",
                  [](const QString& path, const QString&) {
                      // Made while the old one is still there, so that it cannot take the old one's number.
                      const QString replacement = path + QStringLiteral(".new");
                      test::writeBytes(replacement, kOnDisk);
                      std::filesystem::rename(systemPath(replacement), systemPath(path));
                      setModified(path, -3600);
                  },
                  false},
        // A recovery file that names another document is not this one's.
        OfferCase{"other_path",
                  [](const QString&, const QString& file) { edit(file, "color.ini", "colour.ini"); }, false},
        OfferCase{"no_head", [](const QString&, const QString& file) { edit(file, "Tinctora recovery file", "x"); },
                  false},
        // A text the format's reader would change is not what a document held.
        OfferCase{"bad_text",
                  [](const QString&, const QString& file) { edit(file, "RES_BG = 0xF0F0", "RES_BG=0xF0F0"); }, false},
        OfferCase{"file_gone", [](const QString& path, const QString&) { ASSERT_TRUE(QFile::remove(path)); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RecoveryFolder, LiesInTheUserDataFolderAndIsNoneWithoutOne)
{
    EXPECT_EQ(recoveryFolderIn(QString()), QString());
    EXPECT_EQ(recoveryFolderIn(QStringLiteral("/home/u/.local/share/Tinctora")),
              QDir::toNativeSeparators(QStringLiteral("/home/u/.local/share/Tinctora/recovery")));
    // Without a folder nothing is kept and nothing offered.
    ProgramFolder folder;
    const QString path = folder.write(QStringLiteral("color.ini"), kOnDisk);
    SchemeDocument document;
    const DocumentRecovery recovery(document, QString());
    ASSERT_TRUE(document.load(path).ok());
    ASSERT_TRUE(document.applyColour(0, u"0F0").has_value());
    EXPECT_FALSE(recovery.writtenFile().has_value());
    EXPECT_FALSE(recoveredText(QString(), path).has_value());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("color.ini")});
}

}  // namespace
}  // namespace tinctora
