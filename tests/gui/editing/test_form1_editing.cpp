// The colour commands on the real window: the colour dialog and the direct
// input, answered by a scripted platform, in a temporary program folder.
#include "core/app/appinfo.h"
#include "core/preview/previewpage.h"
#include "core/text/cp932.h"
#include "files/qtext.h"
#include "gui/app/form1.h"
#include "gui/platform/platform.h"
#include "gui/preview/webview.h"
#include "support/scriptedplatform.h"
#include "support/testfiles.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace tinctora {
namespace {

using test::ScriptedPlatform;

// Checks the two colour commands of the main window: button 0 opens the colour dialog and button 1
// the direct input. The fixture puts a catalogue and a scheme into a temporary folder, loads the
// window from them and selects MENU_BG. A test then queues its answers on the scripted platform,
// presses a button and compares the document, the list, the preview page and the file on disk with
// what they were at the start. Answers have to be queued before the press, because the command has
// run to its end when the press returns. The last tests build their own window because they need a
// different color.ini or none.
const QString kMenuBgLine = QStringLiteral("MENU_BG = 0xF311");
// The 311 here is the current value without its leading digit: 0xF311 gives blue 3, green 1, red
// 1, in the order the last line of the prompt asks for.
const QString kMenuBgPrompt = QStringLiteral("変更する項目:メニューバー\"背景\r\n"
                                             "現在の設定(BBGGRR):311\r\n"
                                             "色のフォーマット:16進数で青1桁、緑1桁、赤1桁の計3桁");
const QString kInputTitle = QStringLiteral("色を直接入力して変更 - Tinctora");

// The entry goes into the message exactly as typed, so a trailing space stays visible between the
// brackets.
QString badEntry(const QString& entry)
{
    return QStringLiteral("入力した色のフォーマットが不正です。(") + entry +
           QStringLiteral(")\r\nもう一度確認してください。");
}

// The shipped catalogue and sample scheme, loaded at start-up; the tests
// change MENU_BG, which lies in another section of the preview than the
// list's first entry.
class ColourCommands : public ::testing::Test {
protected:
    test::ProgramFolder dir;
    ScriptedPlatform platform;
    std::unique_ptr<Form1> window;
    // The bytes color.ini had before the window opened. A colour change lives in the document
    // only, so the file must still equal them after every command.
    QByteArray iniOnDisk;
    std::u16string before;
    // Stays -1 until SetUp finds the item, so a scheme without it is noticed there.
    int menuBg = -1;

    // Both files must be in the folder before Form_Load reads them. A failed ASSERT in SetUp keeps
    // the test body from running, so the tests can rely on an open document and a selected item.
    void SetUp() override
    {
        dir.write(QStringLiteral("color.txt"), test::readBytes(test::shippedFile(QStringLiteral("color.txt"))));
        iniOnDisk = test::readBytes(test::shippedFile(QStringLiteral("color.ini")));
        dir.write(QStringLiteral("color.ini"), iniOnDisk);
        window = std::make_unique<Form1>(platform, dir.path());
        window->Form_Load();
        // Widgets only report keyboard focus while their window is the active one; without this
        // the focus checks in press and expectChanged would fail.
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(window->isActiveWindow());
        ASSERT_FALSE(window->documentPath().isEmpty());
        before = window->documentText();
        const QStringList entries = window->itemEntries();
        for (int i = 0; i < entries.size(); ++i) {
            // The ideographic space before the line is part of the match, so an item whose longer
            // name merely ends in MENU_BG is not taken for it.
            if (entries[i].endsWith(QChar(0x3000) + kMenuBgLine))
                menuBg = i;
        }
        // Refuses both -1, item not found, and 0, the first entry.
        ASSERT_GT(menuBg, 0);
        window->setListIndex(menuBg);
        // Only the log is emptied. Tests that count dialogs or boxes from zero also depend on
        // start-up having shown none.
        platform.log.clear();
    }

    QComboBox* list() const { return window->findChild<QComboBox*>(QStringLiteral("cmbCOLOR")); }
    QPushButton* button(int index) const
    {
        return window->findChild<QPushButton*>(QStringLiteral("cmdCOLOR(%1)").arg(index));
    }
    // Clicking a button gives it the focus first, as the mouse does.
    void press(int index)
    {
        // QPushButton::click() does not move the focus by itself, so it is set by hand. The ASSERT
        // below leaves only this function on failure, not the calling test.
        button(index)->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), button(index));
        button(index)->click();
    }

    // Builds the expected document from the one held at the start, not from the current one, so
    // any other altered line shows up as a difference.
    std::u16string withMenuBg(const QString& newLine) const
    {
        QString text = qs(before);
        // The line breaks on both sides make this match a whole line only. As replace() changes
        // every occurrence, the count must be exactly one for the result to mean a single changed
        // item.
        const QString old = QStringLiteral("\r\n") + kMenuBgLine + QStringLiteral("\r\n");
        EXPECT_EQ(text.count(old), 1);
        text.replace(old, QStringLiteral("\r\n") + newLine + QStringLiteral("\r\n"));
        return text.toStdU16String();
    }

    QString textBox() const
    {
        return window->findChild<QPlainTextEdit*>(QStringLiteral("txtCOLOR"))->toPlainText();
    }
    static QString shown(const std::u16string& document)
    {
        // The text box returns its lines separated by \n, while the document holds \r\n.
        return qs(document).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }

    // The whole page as it must stand on disk for the document now held.
    void expectPageOf(const std::u16string& document) const
    {
        const auto expected = cp932::encode(
            previewPageText(document, window->baseCaption().toStdU16String(), app::kSampleWebAddress));
        // Leaves before the dereference below if the page has characters that cannot be encoded.
        ASSERT_TRUE(expected.has_value());
        const QByteArray page = test::readBytes(window->previewPagePath());
        // Comparing inside EXPECT_TRUE keeps a failure from printing both whole pages, which
        // EXPECT_EQ would do.
        EXPECT_TRUE(page == QByteArray::fromStdString(*expected)) << "preview.html differs from the document's page";
    }

    // After a change: the same item selected again, the list focused, the
    // preview on the item's section, and the file on disk as it was.
    void expectChanged(const QString& newLine)
    {
        const std::u16string after = withMenuBg(newLine);
        EXPECT_EQ(window->documentText(), after);
        EXPECT_EQ(textBox(), shown(after));
        EXPECT_EQ(window->listIndex(), menuBg);
        // value() gives an empty string when the index is out of range, so a list that came back
        // too short fails the check instead of stopping the program.
        EXPECT_TRUE(window->itemEntries().value(menuBg).endsWith(QChar(0x3000) + newLine));
        EXPECT_TRUE(list()->hasFocus());
        EXPECT_EQ(window->htmlView()->currentAddress(), window->previewPagePath() + QStringLiteral("#メニューバー"));
        EXPECT_EQ(window->CurrentAnchor(), QStringLiteral("メニューバー"));
        expectPageOf(after);
        EXPECT_TRUE(test::readBytes(dir.file(QStringLiteral("color.ini"))) == iniOnDisk);
        // An answer left in either queue means that fewer dialogs were shown than the test planned
        // for.
        EXPECT_TRUE(platform.colourAnswers.empty());
        EXPECT_TRUE(platform.inputAnswers.empty());
    }

    // The caller reads the navigation count before pressing; an equal count afterwards shows the
    // preview was not loaded again. Focus is left to the callers, since a cancelled colour dialog
    // moves it to the list and a cancelled input does not.
    void expectUnchanged(int navigations)
    {
        EXPECT_EQ(window->documentText(), before);
        EXPECT_EQ(textBox(), shown(before));
        EXPECT_EQ(window->listIndex(), menuBg);
        EXPECT_EQ(window->htmlView()->navigationCount(), navigations) << "the list was rebuilt";
        EXPECT_TRUE(test::readBytes(dir.file(QStringLiteral("color.ini"))) == iniOnDisk);
    }
};

TEST_F(ColourCommands, DialogColourChangesTheSelectedItem)
{
    platform.colourAnswers = {0x004080FF};  // red 255, green 128, blue 64
    press(0);
    EXPECT_EQ(platform.log, QStringList{QStringLiteral("colour")});
    // The line is written alpha, blue, green, red: F is kept from 0xF311, then 0x40 gives 4, 0x80
    // gives 8 and 0xFF gives F. The preview colour below lists red first.
    expectChanged(QStringLiteral("MENU_BG = 0xF48F"));
    // Only the high digits survive: 0xFF, 0x80, 0x40 show as F0, 80, 40.
    EXPECT_EQ(window->PreviewColorOf(u"MENU_BG"), u"F08040");
}

TEST_F(ColourCommands, CancelledDialogOnlyFocusesTheList)
{
    // Cancelling is -1 because 0 is a valid answer, black.
    platform.colourAnswers = {-1};
    const int navigations = window->htmlView()->navigationCount();
    press(0);
    EXPECT_EQ(platform.log, QStringList{QStringLiteral("colour")});
    expectUnchanged(navigations);
    EXPECT_TRUE(list()->hasFocus());
}

TEST_F(ColourCommands, DirectInputShowsTheCurrentSettingAndTakesThreeDigits)
{
    platform.inputAnswers = {QStringLiteral("0F0")};
    press(1);
    ASSERT_EQ(platform.dialogs.size(), 1u);
    EXPECT_EQ(platform.dialogs[0].kind, ScriptedPlatform::Dialog::Input);
    EXPECT_EQ(platform.dialogs[0].text, kMenuBgPrompt);
    EXPECT_EQ(platform.dialogs[0].title, kInputTitle);
    EXPECT_EQ(platform.dialogs[0].defaultText, QStringLiteral("311"));
    EXPECT_TRUE(platform.boxes.empty());
    // The leading zero of 0F0 has to survive: alpha F followed by the three typed digits gives
    // 0xF0F0.
    expectChanged(QStringLiteral("MENU_BG = 0xF0F0"));
}

TEST_F(ColourCommands, WrongLengthIsReportedAndAskedAgainWithTheEntry)
{
    // One digit too many, one too few, then a valid entry, which ends the loop of asking.
    platform.inputAnswers = {QStringLiteral("FFFF"), QStringLiteral("F0"), QStringLiteral("abc")};
    press(1);
    EXPECT_EQ(platform.log, (QStringList{QStringLiteral("input"), QStringLiteral("box"), QStringLiteral("input"),
                                         QStringLiteral("box"), QStringLiteral("input")}));
    ASSERT_EQ(platform.boxes.size(), 2u);
    EXPECT_EQ(platform.boxes[0].text, badEntry(QStringLiteral("FFFF")));
    EXPECT_EQ(platform.boxes[1].text, badEntry(QStringLiteral("F0")));
    for (const auto& box : platform.boxes) {
        EXPECT_EQ(box.style, MsgStyle::Critical);
        EXPECT_EQ(box.title, QStringLiteral("Tinctora"));
    }
    ASSERT_EQ(platform.dialogs.size(), 3u);
    // Each new input starts with the entry just refused. The prompt itself goes on showing 311, as
    // the document has not changed yet.
    const QString defaults[] = {QStringLiteral("311"), QStringLiteral("FFFF"), QStringLiteral("F0")};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(platform.dialogs[i].text, kMenuBgPrompt) << "input " << i;
        EXPECT_EQ(platform.dialogs[i].title, kInputTitle) << "input " << i;
        EXPECT_EQ(platform.dialogs[i].defaultText, defaults[i]) << "input " << i;
    }
    // Lower-case digits go in as typed.
    expectChanged(QStringLiteral("MENU_BG = 0xFabc"));
}

TEST_F(ColourCommands, NonHexEntryIsRefusedLikeAWrongLength)
{
    // GGG and "12 " both have three characters, so a check of the length alone would let them
    // through. The second also shows that the entry is not trimmed to 12.
    platform.inputAnswers = {QStringLiteral("GGG"), QStringLiteral("12 "), QStringLiteral("C84")};
    press(1);
    ASSERT_EQ(platform.boxes.size(), 2u);
    EXPECT_EQ(platform.boxes[0].text, badEntry(QStringLiteral("GGG")));
    EXPECT_EQ(platform.boxes[1].text, badEntry(QStringLiteral("12 ")));
    ASSERT_EQ(platform.dialogs.size(), 3u);
    EXPECT_EQ(platform.dialogs[1].defaultText, QStringLiteral("GGG"));
    EXPECT_EQ(platform.dialogs[2].defaultText, QStringLiteral("12 "));
    expectChanged(QStringLiteral("MENU_BG = 0xFC84"));
}

TEST_F(ColourCommands, CancelAfterAWrongEntryChangesNothingAndKeepsTheFocus)
{
    platform.inputAnswers = {QStringLiteral("12"), QString()};
    const int navigations = window->htmlView()->navigationCount();
    press(1);
    EXPECT_EQ(platform.log, (QStringList{QStringLiteral("input"), QStringLiteral("box"), QStringLiteral("input")}));
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, badEntry(QStringLiteral("12")));
    EXPECT_EQ(platform.dialogs[1].defaultText, QStringLiteral("12"));
    expectUnchanged(navigations);
    // Unlike the cancelled colour dialog, the focus stays on the button that was pressed.
    EXPECT_EQ(QApplication::focusWidget(), button(1));
}

TEST_F(ColourCommands, SameDigitsAgainStillRebuildTheListAndThePage)
{
    // With the old page gone, expectPageOf can only pass if the command writes it anew, even
    // though the document's text stays the same.
    QFile::remove(window->previewPagePath());
    platform.inputAnswers = {QStringLiteral("311")};
    press(1);
    expectChanged(kMenuBgLine);
    EXPECT_EQ(window->documentText(), before);
}

TEST_F(ColourCommands, OtherIndicesDoNothing)
{
    const int navigations = window->htmlView()->navigationCount();
    // Calls the handler directly, so an index needs no button of its own.
    for (const int index : {-1, 2, 3})
        window->cmdCOLOR_Click(index);
    EXPECT_TRUE(platform.log.isEmpty());
    expectUnchanged(navigations);
}

// Start-up without color.ini runs the open command; cancelling it leaves no document.
TEST(ColourCommandsWithoutDocument, NothingIsShownAtAll)
{
    test::ProgramFolder dir;
    ScriptedPlatform platform;
    platform.openAnswers = {QString()};
    Form1 window(platform, dir.path());
    window.Form_Load();
    ASSERT_TRUE(window.documentPath().isEmpty());
    platform.log.clear();
    // Start-up has already recorded its open command, so the log and the dialogs are emptied
    // before the clicks.
    platform.dialogs.clear();
    // click() has no effect on a disabled button, so this holds whether the button is disabled or
    // its handler returns early.
    window.findChild<QPushButton*>(QStringLiteral("cmdCOLOR(0)"))->click();
    window.findChild<QPushButton*>(QStringLiteral("cmdCOLOR(1)"))->click();
    EXPECT_TRUE(platform.log.isEmpty());
    EXPECT_TRUE(platform.dialogs.empty());
    EXPECT_TRUE(platform.boxes.empty());
}

TEST(ColourCommandsWithoutItems, BothButtonsDoNothing)
{
    test::ProgramFolder dir;
    // The file holds nothing but comment lines: a document is open, yet the list is empty and no
    // item can be selected.
    dir.writeLines(QStringLiteral("color.ini"),
                   QStringLiteral("// 色のフォーマット0xABGR(R:赤,G:緑,B:青の16進数)\n// コメントだけ\n"));
    ScriptedPlatform platform;
    Form1 window(platform, dir.path());
    window.Form_Load();
    ASSERT_FALSE(window.documentPath().isEmpty());
    ASSERT_TRUE(window.itemEntries().isEmpty());
    const std::u16string before = window.documentText();
    platform.log.clear();
    window.findChild<QPushButton*>(QStringLiteral("cmdCOLOR(0)"))->click();
    window.findChild<QPushButton*>(QStringLiteral("cmdCOLOR(1)"))->click();
    EXPECT_TRUE(platform.log.isEmpty());
    EXPECT_TRUE(platform.boxes.empty());
    EXPECT_EQ(window.documentText(), before);
}

// An item whose alpha digit is not F: the prompt shows its three colour digits
// and the change keeps its alpha digit.
TEST(ColourCommandsOtherAlpha, DirectInputKeepsTheFilesAlphaDigit)
{
    test::ProgramFolder dir;
    dir.writeLines(QStringLiteral("color.ini"), QStringLiteral("// 色のフォーマット0xABGR(R:赤,G:緑,B:青の16進数)\n"
                                                                "RES_BG = 0xF422\n"
                                                                "RES_TEXT = 0x8123\n"));
    ScriptedPlatform platform;
    Form1 window(platform, dir.path());
    window.Form_Load();
    // Entry 1 is RES_TEXT, the second of the two items.
    window.setListIndex(1);
    platform.inputAnswers = {QStringLiteral("ABC")};
    window.cmdCOLOR_Click(1);
    ASSERT_EQ(platform.dialogs.size(), 1u);
    // No color.txt is written to this folder, and the prompt has (未定義) where the item's name would
    // stand.
    EXPECT_EQ(platform.dialogs[0].text, QStringLiteral("変更する項目:(未定義)\r\n"
                                                       "現在の設定(BBGGRR):123\r\n"
                                                       "色のフォーマット:16進数で青1桁、緑1桁、赤1桁の計3桁"));
    EXPECT_EQ(platform.dialogs[0].defaultText, QStringLiteral("123"));
    // Only the digits after the alpha digit are replaced: 0x8123 with ABC becomes 0x8ABC, not
    // 0xFABC, and RES_BG stays as it was.
    EXPECT_EQ(window.documentText(), test::scheme({u"RES_BG = 0xF422", u"RES_TEXT = 0x8ABC"}));
    EXPECT_EQ(window.listIndex(), 1);
}

}  // namespace
}  // namespace tinctora
