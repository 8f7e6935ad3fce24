// The Help menu on a started window, and the read-me file that ships beside the program.
#include "core/text/cp932.h"
#include "files/qtext.h"
#include "gui/help/readmeviewer.h"
#include "gui/platform/platform.h"
#include "support/flowfixture.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <functional>

namespace tinctora {
namespace {

using test::FormFlow;
using test::kBase;
using test::kSep;

// A small document, one remark line and one entry, that each help test loads first, so that a
// command which touched it would show in the text or in the item list.
const QString kScheme = QStringLiteral("// 色のフォーマット0xABGR(R:赤,G:緑,B:青の16進数)\nRES_BG = 0xF422\n");

class HelpFlow : public FormFlow {
protected:
    void SetUp() override
    {
        // start comes first: the snapshots below are of the window once it has loaded the scheme,
        // so a later difference can only come from what the test itself did.
        start(kScheme);
        textBefore = form->documentText();
        itemsBefore = form->itemEntries();
    }

    std::u16string textBefore;
    QStringList itemsBefore;

    // The commands read and change nothing of the window's state.
    void expectStateUntouched()
    {
        EXPECT_EQ(form->documentPath(), folder.file(QStringLiteral("color.ini")));
        // The title is built from the document's path, so this also fails when a help command puts
        // a caption of its own on the main window.
        EXPECT_EQ(form->windowTitle(), form->documentPath() + QStringLiteral(" - ") + kBase);
        EXPECT_EQ(form->documentText(), textBefore);
        EXPECT_EQ(form->itemEntries(), itemsBefore);
        EXPECT_FALSE(platform.busy);
    }
};

#ifdef Q_OS_WIN
TEST_F(HelpFlow, ReadMeGoesToTheDefaultHandlerUnderTheHourglass)
{
    form->MENU_HELP_HELP_Click();
    EXPECT_EQ(platform.externalOpens, QStringList{appDir() + QStringLiteral("ReadMe.txt")});
    EXPECT_TRUE(platform.boxes.empty());
    // The log keeps the order of the calls: the pointer turns busy before the handler is called
    // and is given back after it.
    EXPECT_EQ(platform.log, (QStringList{"busy", "external", "idle"}));
}
#else
// Beside the program: CP932, with a line that UTF-8 would turn into mojibake.
const QString kReadMe = QStringLiteral("Tinctora 説明書\n\n①色の変更　～　表示\n検索語はここ\n最後の検索語\n");

class ReadMeViewerFlow : public HelpFlow {
protected:
    // Runs the menu command and then looks for the viewer among the form's children. A missing
    // viewer is only recorded here, since ASSERT cannot be used in a function that returns a
    // value; callers must check for null before they use the result.
    ReadMeViewer* openViewer()
    {
        form->MENU_HELP_HELP_Click();
        auto* viewer = form->findChild<ReadMeViewer*>();
        EXPECT_NE(viewer, nullptr);
        return viewer;
    }
};

TEST_F(ReadMeViewerFlow, ShowsTheCp932TextWithItsPathAsCaption)
{
    folder.writeLines(QStringLiteral("ReadMe.txt"), kReadMe);
    ReadMeViewer* viewer = openViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    // The viewer is a child of the form, which is how findChild reaches it, and yet a top-level
    // window of its own.
    EXPECT_TRUE(viewer->isWindow());
    EXPECT_EQ(viewer->windowTitle(), appDir() + QStringLiteral("ReadMe.txt"));
    // kReadMe ends with a line break that the view's text does not carry, so one is added back
    // before comparing.
    EXPECT_EQ(viewer->textView()->toPlainText() + u'\n', kReadMe);
    EXPECT_TRUE(viewer->textView()->isReadOnly());
    EXPECT_TRUE(platform.externalOpens.isEmpty());
    EXPECT_TRUE(platform.boxes.empty());
    // No "external" entry stands between the two: the text is shown by the program itself, still
    // under the busy pointer.
    EXPECT_EQ(platform.log, (QStringList{"busy", "idle"}));
    // A second press shows the same window again, not another one.
    form->MENU_HELP_HELP_Click();
    EXPECT_EQ(form->findChildren<ReadMeViewer*>().size(), 1);
    expectStateUntouched();
}

TEST_F(ReadMeViewerFlow, CtrlFSearchesSaysWhatIsNotThereAndEscapeClosesTheSearchThenTheViewer)
{
    folder.writeLines(QStringLiteral("ReadMe.txt"), kReadMe);
    // A QPointer turns null when the viewer is deleted, so the checks after each Escape hold
    // whether closing hides the window or destroys it.
    QPointer<ReadMeViewer> viewer = openViewer();
    ASSERT_TRUE(viewer);
    // Only a widget in the active window can have the keyboard focus, and the focus check on the
    // search line depends on that.
    QApplication::setActiveWindow(viewer);
    QTest::keyClick(viewer, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(viewer->searchLine()->isVisible());
    ASSERT_TRUE(viewer->searchLine()->hasFocus());
    viewer->searchLine()->insert(QStringLiteral("検索語"));  // typed through the input method
    QTest::keyClick(viewer->searchLine(), Qt::Key_Return);
    // textCursor returns a copy, so this one stays on the first match. The word stands in the
    // fourth and fifth lines of the text; the first Return must select it in the fourth.
    const QTextCursor first = viewer->textView()->textCursor();
    EXPECT_EQ(first.selectedText(), QStringLiteral("検索語"));
    EXPECT_EQ(first.block().text(), QStringLiteral("検索語はここ"));
    QTest::keyClick(viewer->searchLine(), Qt::Key_Return);
    EXPECT_EQ(viewer->textView()->textCursor().block().text(), QStringLiteral("最後の検索語"));
    // After the last match the search starts again at the top.
    QTest::keyClick(viewer->searchLine(), Qt::Key_Return);
    EXPECT_EQ(viewer->textView()->textCursor().block().text(), QStringLiteral("検索語はここ"));
    // Starting again at the top still found a match, so it must not count as a failed search.
    EXPECT_FALSE(viewer->notFoundLabel()->isVisible());

    // A word that is not there is said so, and the old match is no longer
    // highlighted; the text stays where it was.
    viewer->searchLine()->selectAll();
    // insert replaces what is selected. Without selectAll the new word would be joined to the old
    // one, and a different word would be searched for.
    viewer->searchLine()->insert(QStringLiteral("どこにもない"));
    QTest::keyClick(viewer->searchLine(), Qt::Key_Return);
    EXPECT_TRUE(viewer->notFoundLabel()->isVisible());
    EXPECT_EQ(viewer->notFoundLabel()->text(), QStringLiteral("見つかりません"));
    EXPECT_FALSE(viewer->textView()->textCursor().hasSelection());
    EXPECT_EQ(viewer->textView()->textCursor().block().text(), QStringLiteral("検索語はここ"));
    // A word that is there again: the notice goes.
    viewer->searchLine()->selectAll();
    viewer->searchLine()->insert(QStringLiteral("最後"));
    // The cursor is still in the fourth line, where the failed search left it, so this search
    // finds the word in the fifth.
    QTest::keyClick(viewer->searchLine(), Qt::Key_Return);
    EXPECT_FALSE(viewer->notFoundLabel()->isVisible());
    EXPECT_EQ(viewer->textView()->textCursor().selectedText(), QStringLiteral("最後"));

    // Escape closes the search first, the viewer only on a second Escape.
    QTest::keyClick(viewer->searchLine(), Qt::Key_Escape);
    ASSERT_TRUE(viewer);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_FALSE(viewer->searchLine()->isVisible());
    // The focus has to go back to the text when the search closes, because the next Escape is sent
    // there.
    EXPECT_TRUE(viewer->textView()->hasFocus());
    QTest::keyClick(viewer->textView(), Qt::Key_Escape);
    EXPECT_TRUE(!viewer || !viewer->isVisible());
    EXPECT_TRUE(form->isVisible());
}

TEST_F(ReadMeViewerFlow, AFileThatIsNotCp932IsNotShownAsMojibake)
{
    // Raw bytes are written here, where writeLines takes text. The space after \xfe also ends the
    // escape: a "b" right behind it would be read as one more hex digit.
    folder.write(QStringLiteral("ReadMe.txt"), QByteArray("\x82\xa0\xff\xfe broken\r\n"));
    form->MENU_HELP_HELP_Click();
    EXPECT_EQ(form->findChild<ReadMeViewer*>(), nullptr);
    ASSERT_EQ(platform.boxes.size(), 1u);
    // A file that cannot be decoded gives the same box as one that cannot be opened.
    EXPECT_EQ(platform.boxes[0].text, QStringLiteral("ReadMe.txt を開くことができませんでした。"));
}
#endif

TEST_F(HelpFlow, HomePageGoesToTheDefaultHandler)
{
    form->MENU_HELP_WWW_Click();
    EXPECT_EQ(platform.externalOpens, QStringList{QStringLiteral("http://tinctora.example/")});
    EXPECT_TRUE(platform.boxes.empty());
    EXPECT_EQ(platform.log, (QStringList{"busy", "external", "idle"}));
}

TEST_F(HelpFlow, ALauncherThatFailsAfterStartingGivesTheBoxWithTheAddress)
{
    form->MENU_HELP_WWW_Click();
    // The command has already returned without a box; what it leaves behind is this callback,
    // through which the platform reports later how the launcher ended. False means no failure and
    // shows nothing, true brings the box.
    ASSERT_TRUE(platform.launcherEnded);
    platform.launcherEnded(false);
    EXPECT_TRUE(platform.boxes.empty());
    platform.launcherEnded(true);
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, QStringLiteral("http://tinctora.example/ を開くことができませんでした。"));
    EXPECT_EQ(platform.boxes[0].style, MsgStyle::Critical);
    EXPECT_EQ(platform.boxes[0].title, QStringLiteral("Tinctora"));
    expectStateUntouched();
}

struct FailureCase {
    const char* name;
    // A pointer to member, so that one test body can run either command through std::invoke.
    void (Form1::*command)();
    QString text;
};

// GoogleTest finds this through the argument's namespace and prints the case's name instead of the
// bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class HelpFailure : public HelpFlow, public ::testing::WithParamInterface<FailureCase> {};

// Missing file or no associated program: the handler reports failure.
TEST_P(HelpFailure, ErrorBoxAfterThePointerIsBack)
{
    platform.externalOpenSucceeds = false;
    std::invoke(GetParam().command, *form);
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, GetParam().text);
    EXPECT_EQ(platform.boxes[0].style, MsgStyle::Critical);
    EXPECT_EQ(platform.boxes[0].title, QStringLiteral("Tinctora"));
    EXPECT_EQ(platform.log.last(), QStringLiteral("box"));
    // The pointer must be back before the box waits for the user. With the log busy, external,
    // idle, box, the first "idle" is at index 2, which is 4 - 2; with busy, idle, box it is at 1,
    // which is 3 - 2.
    EXPECT_EQ(platform.log.indexOf(QStringLiteral("idle")), platform.log.size() - 2);
    // At most one, not exactly one: outside Windows the read-me is shown in the program's own
    // viewer and need not reach the handler.
    EXPECT_LE(platform.externalOpens.size(), 1) << "nothing is retried";
    expectStateUntouched();
}

INSTANTIATE_TEST_SUITE_P(
    Commands, HelpFailure,
    ::testing::Values(FailureCase{"read_me", &Form1::MENU_HELP_HELP_Click,
                                  QStringLiteral("ReadMe.txt を開くことができませんでした。")},
                      FailureCase{"home_page", &Form1::MENU_HELP_WWW_Click,
                                  QStringLiteral("http://tinctora.example/ を開くことができませんでした。")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HelpFlow, VersionBox)
{
    form->MENU_HELP_VERSION_Click();
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text,
              QStringLiteral("Tinctora Version 0.2.0\r\n\r\nCopyright (C) 2026 Tinctora developers"));
    EXPECT_EQ(platform.boxes[0].style, MsgStyle::Information);
    EXPECT_EQ(platform.boxes[0].title, QStringLiteral("バージョン情報 - Tinctora"));
    EXPECT_TRUE(platform.externalOpens.isEmpty());
    expectStateUntouched();
}

// Spaces need no quoting: the path is handed over as it is, never as a command line.
TEST(HelpFolder, PathWithSpacesIsPassedUnchanged)
{
    test::ProgramFolder root;
    const QString program = root.file(QStringLiteral("my programs")) + kSep + QStringLiteral("Tinctora 0.2");
    ASSERT_TRUE(QDir().mkpath(program));
    // Locals are destroyed in reverse order, so the form goes before the platform and the folder
    // it was given.
    test::ScriptedPlatform platform;
    // An empty answer cancels the open dialog, should loading bring one up in this new folder.
    platform.openAnswers = {QString()};
    Form1 form(platform, program);
    form.Form_Load();
    // Copied after Form_Load and before the command, so the file is looked for when the command
    // runs, not at the start.
    QFile::copy(test::shippedFile(QStringLiteral("ReadMe.txt")), program + kSep + QStringLiteral("ReadMe.txt"));
    form.MENU_HELP_HELP_Click();
#ifdef Q_OS_WIN
    EXPECT_EQ(platform.externalOpens, QStringList{program + kSep + QStringLiteral("ReadMe.txt")});
#else
    auto* viewer = form.findChild<ReadMeViewer*>();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->windowTitle(), program + kSep + QStringLiteral("ReadMe.txt"));
    EXPECT_TRUE(platform.boxes.empty());
#endif
}

// The read-me that ships beside the program: CP932 with CR LF line ends.
TEST(ShippedReadMe, IsCp932WithCrLfLines)
{
    const QByteArray bytes = test::readBytes(test::shippedFile(QStringLiteral("ReadMe.txt")));
    ASSERT_FALSE(bytes.isEmpty());
    // Both checks are needed. "a\nb" stops at byte 1 because no CR precedes the LF, "a\rb" stops
    // at byte 1 because no LF follows the CR, and "a\r\nb" passes. The index tests come first in
    // each condition and keep the look at the neighbour inside the array.
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "lone LF at byte " << i;
        }
        if (bytes[i] == '\r') {
            ASSERT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << "lone CR at byte " << i;
        }
    }
    ASSERT_TRUE(bytes.endsWith("\r\n"));
    // A view into bytes, not a copy: bytes must stay alive and unchanged while raw is used.
    const std::string_view raw(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    const auto text = cp932::decode(raw);
    ASSERT_TRUE(text.has_value());
    const QString readMe = qs(*text);
    // It names the files that lie beside the program.
    for (const char* name : {"color.ini", "color.txt", "preview.html", "TINCTO.ini"})
        EXPECT_TRUE(readMe.contains(QString::fromLatin1(name))) << name;
}

// Gives an empty string when the file cannot be decoded. Callers must stop on that themselves, by
// testing for empty text or for a heading that is not found.
QString shippedReadMe()
{
    const QByteArray bytes = test::readBytes(test::shippedFile(QStringLiteral("ReadMe.txt")));
    const auto text = cp932::decode(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    return text ? qs(*text) : QString();
}

// Every menu and item of the window, as the menu shows it, is told of, with
// its shortcut; and so is the command-line tool.
TEST_F(HelpFlow, TheShippedReadMeTellsOfEveryMenuItemAndTheTool)
{
    const QString readMe = shippedReadMe();
    ASSERT_FALSE(readMe.isEmpty());
    for (QAction* menu : form->menuBar()->actions()) {
        EXPECT_TRUE(readMe.contains(menu->text())) << menu->text().toStdString();
        // menu() is null for a plain action, so this walk relies on each entry of the menu bar
        // opening a menu. An item that opens a submenu is checked by its own text, but the
        // submenu's items are not visited.
        for (QAction* item : menu->menu()->actions()) {
            if (item->isSeparator())
                continue;
            // The text is compared exactly as the action holds it, so renaming an item calls for
            // the same change in the read-me.
            EXPECT_TRUE(readMe.contains(item->text())) << item->text().toStdString();
            // Each shortcut of an item is checked, not just the first. toString gives the portable
            // form, such as Ctrl+S, whatever the language of the system.
            for (const QKeySequence& key : item->shortcuts())
                EXPECT_TRUE(readMe.contains(key.toString())) << item->text().toStdString();
        }
    }
    for (const char* tool : {"tinctora-cli check", "tinctora-cli render", "tinctora-cli convert", "tinctora-cli --help"})
        EXPECT_TRUE(readMe.contains(QString::fromLatin1(tool))) << tool;
}

// Each system's user finds where the files are: beside TINCTO.exe in the
// Windows folder, in the user's data folder when installed.
TEST(ShippedReadMe, TellsEachSystemWhereTheFilesAre)
{
    const QString readMe = shippedReadMe();
    const qsizetype firstSteps = readMe.indexOf(QStringLiteral("■ 使い方"));
    const qsizetype menus = readMe.indexOf(QStringLiteral("■ メニュー"));
    ASSERT_GE(firstSteps, 0);
    // The second heading has to follow the first, or the length passed to mid below would not be
    // positive. With the headings at 10 and 50, mid(10, 40) takes the first section up to, but not
    // including, the second heading.
    ASSERT_GT(menus, firstSteps);
    const QString steps = readMe.mid(firstSteps, menus - firstSteps);
    for (const char* place : {"Windows", "TINCTO.exe", "Linux", "~/.local/share/Tinctora/"})
        EXPECT_TRUE(steps.contains(QString::fromUtf8(place))) << place;
    // These places may be named anywhere in the read-me, while those above must stand in the
    // first-steps section.
    for (const char* place : {"/usr/share/tinctora/", "/usr/bin/", "展開したフォルダー"})
        EXPECT_TRUE(readMe.contains(QString::fromUtf8(place))) << place;
}

}  // namespace
}  // namespace tinctora
