// Undo and redo of colour changes: the history's own rules, and the window
// driven through random changes, undos and redos, compared with the texts it
// showed along the way.
#include "core/editing/colourhistory.h"
#include "files/qtext.h"
#include "gui/app/form1.h"
#include "support/scriptedplatform.h"
#include "support/testfiles.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace tinctora {
namespace {

struct LinesAtCase {
    const char* name;
    std::u16string document;
    std::vector<std::size_t> lineNumbers;
    std::u16string expected;
    std::u16string replacement;
    std::optional<std::u16string> result;  // nothing: refused
    std::vector<std::size_t> itemIndices;
};

class ChangeLinesAt : public ::testing::TestWithParam<LinesAtCase> {};

TEST_P(ChangeLinesAt, ReplacesExactlyTheNamedLines)
{
    const LinesAtCase& c = GetParam();
    const auto change = changeLinesAt(c.document, c.lineNumbers, c.expected, c.replacement);
    // Once both sides agree on whether there is a result, the return below stands for an expected
    // refusal, and *c.result may be read after it.
    ASSERT_EQ(change.has_value(), c.result.has_value());
    if (!change)
        return;
    EXPECT_EQ(change->text, *c.result);
    // The loop indexes c.lineNumbers and c.itemIndices by the position in change->lines, so the
    // sizes have to match first.
    ASSERT_EQ(change->lines.size(), c.lineNumbers.size());
    for (std::size_t i = 0; i < change->lines.size(); ++i) {
        const LineChange::Line& line = change->lines[i];
        EXPECT_EQ(line.lineNumber, c.lineNumbers[i]);
        EXPECT_EQ(line.itemIndex, c.itemIndices[i]);
        // The old span counts in the document and the new span in the changed text; they drift
        // apart when the lengths differ. In SeveralAcrossComments the second "A" starts at 22
        // before the change and at 24 after it, since the first one grew from 8 to 10 characters.
        EXPECT_EQ(c.document.substr(line.oldAt, line.oldLength), c.expected);
        EXPECT_EQ(change->text.substr(line.newAt, line.newLength), c.replacement);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChangeLinesAt,
    ::testing::Values(
        // Another line that reads the same keeps its text: it held it before the change.
        LinesAtCase{"OnlyTheNamed", u"// h\r\nA = 0xF111\r\nA = 0xF111\r\nB = 0xF111\r\n", {2}, u"A = 0xF111",
                    u"A = 0xF222", u"// h\r\nA = 0xF111\r\nA = 0xF222\r\nB = 0xF111\r\n", {1}},
        LinesAtCase{"SeveralAcrossComments", u"// h\r\nA = 0xF1\r\n// c\r\nA = 0xF1\r\n", {1, 3}, u"A = 0xF1",
                    u"A = 0xF123", u"// h\r\nA = 0xF123\r\n// c\r\nA = 0xF123\r\n", {0, 1}},
        LinesAtCase{"LastLineUnended", u"// h\r\nA = 0xF111", {1}, u"A = 0xF111", u"A = 0xF000",
                    u"// h\r\nA = 0xF000", {0}},
        // The history no longer fits the document.
        LinesAtCase{"LineReadsOtherwise", u"// h\r\nA = 0xF111\r\n", {1}, u"A = 0xF222", u"A = 0xF111",
                    std::nullopt, {}},
        LinesAtCase{"LineMissing", u"// h\r\nA = 0xF111\r\n", {5}, u"A = 0xF111", u"A = 0xF222", std::nullopt,
                    {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct EachLineCase {
    const char* name;
    std::u16string before;
    std::u16string after;
    std::optional<std::vector<std::size_t>> changed;  // lines that differ; nothing: no step of lines
    std::vector<std::size_t> itemIndices;
};

class StepOfLines : public ::testing::TestWithParam<EachLineCase> {};

TEST_P(StepOfLines, GoesForthAndBackExactly)
{
    const EachLineCase& c = GetParam();
    const auto lines = lineEditsBetween(c.before, c.after);
    ASSERT_EQ(lines.has_value(), c.changed.has_value());
    if (!lines)
        return;
    std::vector<std::size_t> numbers;
    for (const LineEdit& line : *lines)
        numbers.push_back(line.lineNumber);
    EXPECT_EQ(numbers, *c.changed);
    const auto forth = changeEachLineAt(c.before, *lines, false);
    ASSERT_TRUE(forth);
    EXPECT_EQ(forth->text, c.after);
    ASSERT_EQ(forth->lines.size(), c.itemIndices.size());
    for (std::size_t i = 0; i < forth->lines.size(); ++i) {
        const LineChange::Line& line = forth->lines[i];
        EXPECT_EQ(line.itemIndex, c.itemIndices[i]);
        EXPECT_EQ(c.before.substr(line.oldAt, line.oldLength), (*lines)[i].before);
        EXPECT_EQ(forth->text.substr(line.newAt, line.newLength), (*lines)[i].after);
    }
    const auto back = changeEachLineAt(c.after, *lines, true);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->text, c.before);
    // Each way only from the text the step left: forth again from the
    // changed text fits no more, where a line changed at all.
    if (!lines->empty()) {
        EXPECT_FALSE(changeEachLineAt(c.after, *lines, false));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, StepOfLines,
    ::testing::Values(
        // Each line its own value; lines that read alike are told apart by number.
        EachLineCase{"EachItsOwn", u"// h\r\nA = 0xF111\r\nA = 0xF111\r\nB = 0xF111\r\n",
                     u"// h\r\nA = 0xF111\r\nA = 0xF222\r\nB = 0xF333\r\n", std::vector<std::size_t>{2, 3}, {1, 2}},
        // A comment line counts as a line of the document, not as an entry of the list.
        EachLineCase{"AcrossComments", u"// h\r\nA = 0xF1\r\n// c\r\nB = 0xF1\r\n",
                     u"// h\r\nA = 0xF2\r\n// c\r\nB = 0xF3\r\n", std::vector<std::size_t>{1, 3}, {0, 1}},
        EachLineCase{"LastLineUnended", u"// h\r\nA = 0xF111", u"// h\r\nA = 0xF000", std::vector<std::size_t>{1},
                     {0}},
        EachLineCase{"NothingChanged", u"// h\r\nA = 0xF111\r\n", u"// h\r\nA = 0xF111\r\n",
                     std::vector<std::size_t>{}, {}},
        // A line more or less is no step of lines.
        EachLineCase{"LineAdded", u"// h\r\nA = 0xF111\r\n", u"// h\r\nA = 0xF111\r\nB = 0xF000\r\n",
                     std::nullopt, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StepOfLines, RefusesATextThatNoLongerFits)
{
    const std::u16string before = u"// h\r\nA = 0xF111\r\nB = 0xF111\r\n";
    const auto lines = lineEditsBetween(before, u"// h\r\nA = 0xF222\r\nB = 0xF333\r\n");
    ASSERT_TRUE(lines);
    // B was changed since: the step cannot be undone on this text.
    EXPECT_FALSE(changeEachLineAt(u"// h\r\nA = 0xF222\r\nB = 0xF444\r\n", *lines, true));
    // The text is shorter than the step's last line.
    EXPECT_FALSE(changeEachLineAt(u"// h\r\nA = 0xF222\r\n", *lines, true));
}

TEST(ColourHistory, ANewEditDropsWhatWasUndone)
{
    ColourHistory history;
    EXPECT_EQ(history.nextUndo(), nullptr);
    history.record({0, u"A = 0xF111", u"A = 0xF222", {1}});
    history.record({0, u"A = 0xF222", u"A = 0xF333", {1}});
    // The history holds no document: undone() reports that a step back was made, which moves the
    // position by one edit.
    history.undone();
    ASSERT_NE(history.nextRedo(), nullptr);
    EXPECT_EQ(history.nextRedo()->after, u"A = 0xF333");
    // Recorded with one edit undone, so the change to 0xF333 is dropped and two edits remain:
    // 0xF111 to 0xF222, and the one of B.
    history.record({3, u"B = 0xF000", u"B = 0xFFFF", {4}});
    EXPECT_EQ(history.nextRedo(), nullptr);
    ASSERT_NE(history.nextUndo(), nullptr);
    EXPECT_EQ(history.nextUndo()->before, u"B = 0xF000");
    // Two steps reach the start. Had the dropped edit stayed in between, a third would be needed.
    history.undone();
    history.undone();
    EXPECT_EQ(history.nextUndo(), nullptr);
    EXPECT_EQ(history.nextRedo()->after, u"A = 0xF222");
}

TEST(ColourHistory, CaptionsNameTheItemAndTheValueItGets)
{
    const ColourEdit edit{0, u"RES_BG = 0xF00F", u"RES_BG = 0xF123", {1}};
    EXPECT_EQ(undoCaption(&edit), u"元に戻す(&U): RES_BG を 0xF00F に");
    EXPECT_EQ(redoCaption(&edit), u"やり直し(&R): RES_BG を 0xF123 に");
    EXPECT_EQ(undoCaption(nullptr), u"元に戻す(&U)");
    // A step of several items is named by what it did.
    const ColourEdit step{0, {}, {}, {}, u"読みやすさの一括修正", {{1, u"A = 0xF111", u"A = 0xF222"}}};
    EXPECT_EQ(undoCaption(&step), u"元に戻す(&U): 読みやすさの一括修正");
    EXPECT_EQ(redoCaption(&step), u"やり直し(&R): 読みやすさの一括修正");
    EXPECT_EQ(redoCaption(nullptr), u"やり直し(&R)");
}

TEST(ColourHistory, AChangeThatChangesNothingIsNoEdit)
{
    const std::u16string doc = u"// h\r\nA = 0xF111\r\n";
    // Without this rule, giving an item the value it already has would leave an undo step that
    // does nothing visible.
    EXPECT_FALSE(editOf(changeWholeLines(doc, u"A = 0xF111", u"A = 0xF111"), 0, u"A = 0xF111", u"A = 0xF111"));
    const auto edit = editOf(changeWholeLines(doc, u"A = 0xF111", u"A = 0xF222"), 0, u"A = 0xF111", u"A = 0xF222");
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->lineNumbers, std::vector<std::size_t>{1});
}

// A scheme with two lines of one key that differ, items that share a value,
// and comments between them. Once a change makes the two RES_BG lines equal,
// undoing it by their text alone would change both.
const char* const kScheme =
    "// 色のフォーマット0xABGR(R:赤,G:緑,B:青の16進数)\n"
    "RES_BG = 0xF111\n"
    "RES_TEXT = 0xF111\n"
    "// 同じ項目がもう一つ\n"
    "RES_BG = 0xF112\n"
    "MENU_BG = 0xF222\n"
    "MENU_TEXT = 0xFFFF\n"
    "RES_BAR_BG = 0xF\n";

// Starts a real window on a folder of its own. Tests change colours through change() and undo or
// redo through the menu's actions, so the history is reached as a user reaches it.
class Undo : public ::testing::Test {
protected:
    test::ProgramFolder dir;
    test::ScriptedPlatform platform;
    // Declared last and so destroyed first, before the platform and the folder it was built with.
    std::unique_ptr<Form1> window;

    void SetUp() override
    {
        // Both files must be in the folder before Form_Load reads them. The last assertion ends
        // the test here if no document was opened.
        dir.write(QStringLiteral("color.txt"), test::readBytes(test::shippedFile(QStringLiteral("color.txt"))));
        dir.writeLines(QStringLiteral("color.ini"), QString::fromUtf8(kScheme));
        window = std::make_unique<Form1>(platform, dir.path());
        window->Form_Load();
        ASSERT_FALSE(window->documentPath().isEmpty());
    }
    QAction* action(const char* name) const { return window->findChild<QAction*>(QString::fromLatin1(name)); }
    QString textBox() const
    {
        return window->findChild<QPlainTextEdit*>(QStringLiteral("txtCOLOR"))->toPlainText();
    }
    void change(int index, const QString& digits)
    {
        // ApplyItemColor is given digits and no item, so the entry has to be selected first.
        window->setListIndex(index);
        window->ApplyItemColor(digits);
    }
};

TEST_F(Undo, RandomChangesUndosAndRedosGiveBackTheTextsOfTheWay)
{
    // A fixed seed gives the same sequence in each run, so a step number in a failure message can
    // be reached again.
    std::mt19937 random(20261222);
    const int items = window->itemEntries().size();
    // Both RES_BG lines have an entry of their own. The count is also the divisor for the random
    // index below.
    ASSERT_EQ(items, 6);
    // texts[done] is the document as it must stand; texts past it can be redone.
    std::vector<std::u16string> texts{window->documentText()};
    // Runs parallel to texts. The -1 belongs to the starting text and is not compared: undo looks
    // at changed[done] while done is above 0, and redo raises done first.
    std::vector<int> changed{-1};  // the entry each text's change selected
    std::size_t done = 0;
    const char hex[] = "0123456789ABCDEF";
    for (int step = 0; step < 300; ++step) {
        // Two of the four values mean a change, so changes are about as frequent as undos and
        // redos together.
        const int what = static_cast<int>(random() % 4);
        if (what <= 1) {
            const int index = static_cast<int>(random() % static_cast<unsigned>(items));
            // Few digits, so that values meet those of other lines.
            QString digits;
            for (int i = 0; i < 3; ++i)
                digits += QLatin1Char(hex[random() % 3]);
            change(index, digits);
            // Picking the value an item already has changes no text and records no edit, so the
            // model stays as it is too.
            if (window->documentText() != texts[done]) {
                // Mirrors the history's rule that a new edit drops what was undone: with done at 1
                // and four texts, two are kept, the new one becomes texts[2] and done becomes 2.
                texts.resize(done + 1);
                changed.resize(done + 1);
                texts.push_back(window->documentText());
                changed.push_back(index);
                ++done;
            }
        } else if (what == 2) {
            // Also triggered when there is nothing to undo; the text comparison below then checks
            // that nothing happened.
            action("MENU_EDIT_UNDO")->trigger();
            if (done > 0) {
                // An undo selects the entry whose change it takes back, so changed[done] is read
                // before done falls; the redo below reads it after done rises.
                EXPECT_EQ(window->listIndex(), changed[done]) << "step " << step;
                --done;
            }
        } else {
            action("MENU_EDIT_REDO")->trigger();
            if (done + 1 < texts.size()) {
                ++done;
                EXPECT_EQ(window->listIndex(), changed[done]) << "step " << step;
            }
        }
        // Stops at the first mismatch, since later steps would be compared with a model that no
        // longer fits.
        ASSERT_EQ(window->documentText(), texts[done]) << "step " << step;
        EXPECT_EQ(action("MENU_EDIT_UNDO")->isEnabled(), done > 0) << "step " << step;
        EXPECT_EQ(action("MENU_EDIT_REDO")->isEnabled(), done + 1 < texts.size()) << "step " << step;
    }
    // The text box separates lines with \n and the document with \r\n, so one side is converted.
    EXPECT_EQ(textBox(), qs(texts[done]).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

TEST_F(Undo, SavedBytesAfterAnUndoAreThoseBeforeTheChange)
{
    const QByteArray original = test::readBytes(dir.file(QStringLiteral("color.ini")));
    // The first entry is the RES_BG of 0xF111, and the digits ABC make it 0xFABC. The captions
    // below show one value or the other, depending on the direction.
    change(0, QStringLiteral("ABC"));
    EXPECT_EQ(action("MENU_EDIT_UNDO")->text(), QStringLiteral("元に戻す(&U): RES_BG を 0xF111 に"));
    window->MENU_FILE_FILE_Click(1);
    // Saving keeps the history.
    ASSERT_TRUE(action("MENU_EDIT_UNDO")->isEnabled());
    action("MENU_EDIT_UNDO")->trigger();
    EXPECT_EQ(action("MENU_EDIT_REDO")->text(), QStringLiteral("やり直し(&R): RES_BG を 0xFABC に"));
    // The undo changed the document in memory; this second save brings the file back to its first
    // bytes.
    window->MENU_FILE_FILE_Click(1);
    EXPECT_EQ(test::readBytes(dir.file(QStringLiteral("color.ini"))), original);
}

TEST_F(Undo, ANewDocumentClearsTheHistory)
{
    change(3, QStringLiteral("123"));
    ASSERT_TRUE(action("MENU_EDIT_UNDO")->isEnabled());
    // Answers the question about the unsaved change, which comes before the open dialog. Opening
    // the same file again still has to clear the history.
    platform.boxAnswers.push_back(MsgResult::No);  // the change is not to be saved
    platform.openAnswers.push_back(dir.file(QStringLiteral("color.ini")));
    window->MENU_FILE_FILE_Click(0);
    ASSERT_EQ(window->documentPath(), dir.file(QStringLiteral("color.ini")));
    EXPECT_FALSE(action("MENU_EDIT_UNDO")->isEnabled());
    EXPECT_FALSE(action("MENU_EDIT_REDO")->isEnabled());
    EXPECT_EQ(action("MENU_EDIT_UNDO")->text(), QStringLiteral("元に戻す(&U)"));
}

struct ShortcutCase {
    const char* name;
    const char* focus;  // objectName of the widget with the keyboard focus
};

class UndoShortcuts : public Undo, public ::testing::WithParamInterface<ShortcutCase> {};

TEST_P(UndoShortcuts, CtrlZUndoesCtrlYAndCtrlShiftZRedo)
{
    QApplication::setActiveWindow(window.get());
    const std::u16string before = window->documentText();
    change(1, QStringLiteral("ABC"));
    const std::u16string after = window->documentText();
    ASSERT_NE(after, before);
    QWidget* focus = window->findChild<QWidget*>(QString::fromLatin1(GetParam().focus));
    ASSERT_NE(focus, nullptr);
    // A text edit has undo keys of its own, so the test gives it the focus in one case to show
    // that the keys reach the window's history from there too.
    focus->setFocus();
    QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(window->documentText(), before);
    QTest::keyClick(focus, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(window->documentText(), after);
    // Undone once more so that Ctrl+Shift+Z has a change to redo.
    QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(window->documentText(), after);
}

INSTANTIATE_TEST_SUITE_P(Focus, UndoShortcuts,
                         ::testing::Values(ShortcutCase{"List", "cmbCOLOR"}, ShortcutCase{"TextBox", "txtCOLOR"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tinctora
