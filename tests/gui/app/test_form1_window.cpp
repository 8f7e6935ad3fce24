// The window's controls and menus, the selection handling and the open command.
#include "core/document/colorini.h"
#include "files/qtext.h"
#include "gui/app/form1.h"
#include "gui/preview/webview.h"
#include "support/scriptedplatform.h"
#include "support/testfiles.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tinctora {
namespace {

using test::ScriptedPlatform;

// With no document open the window title is this text alone. With one open it is the file's path,
// " - " and this text.
const QString kBase = QStringLiteral("Tinctora Version 0.2.0");
const QString kHeader = qs(kHeaderLine);

// Fixture that runs a real Form1 on a temporary folder and a scripted platform. A test queues
// dialog answers in platform.openAnswers, calls a menu handler or clicks a control, then checks
// the window, the preview page on disk and what the platform recorded.
class Window : public ::testing::Test {
protected:
    void SetUp() override
    {
        // In each entry the text before the quote mark is the section, which serves as the
        // preview's anchor, and the text after it names the item. Two sections of two items give
        // list indexes 0 and 1 the anchor レス本文, and 2 and 3 the anchor メニューバー.
        dir.writeLines(QStringLiteral("color.txt"),
                       QStringLiteral("// catalogue\nRES_BG = レス本文\"背景\nRES_TEXT = レス本文\"本文\n"
                                      "MENU_BG = メニューバー\"背景\nMENU_TEXT = メニューバー\"文字\n"));
        // OTHER is missing from the catalogue on purpose: it becomes the fifth entry, index 4,
        // which has no section to scroll to.
        dir.writeLines(QStringLiteral("color.ini"),
                       kHeader + QStringLiteral("\nRES_BG = 0xF000\nRES_TEXT = 0xFFFF\nMENU_BG = 0xF111\n"
                                                "MENU_TEXT = 0xF222\nOTHER = 0xF333\n"));
        // Both files must be on disk by now, because Form_Load fills the list from them.
        window = std::make_unique<Form1>(platform, dir.path());
        window->Form_Load();
        // A message box here means the start itself failed. A fatal failure in SetUp keeps the
        // test body from running on a half-loaded window.
        ASSERT_TRUE(platform.boxes.empty());
    }
    QString page() const { return dir.path() + QDir::separator() + QStringLiteral("preview.html"); }
    template <typename T>
    T* child(const char* name) const
    {
        // Controls are found by object name. ASSERT macros work only in functions returning void,
        // so a missing control is reported by name and the null pointer still goes back to the
        // caller.
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    test::ProgramFolder dir;
    ScriptedPlatform platform;
    // Declared last so that it is destroyed first, while the folder and the platform it was built
    // with still exist.
    std::unique_ptr<Form1> window;
};

TEST_F(Window, ControlsSitWhereTheirTwipsSayAtTheScreensDpi)
{
    const qreal dpi = window->screen()->logicalDotsPerInchX();
    // An inch has 1440 twips, so at 96 dpi a width of 855 twips is 57 pixels and a height of 375
    // is 25.
    auto px = [dpi](int twips) { return qRound(twips * dpi / 1440.0); };
    struct Expected {
        const char* name;
        int left, top, width, height;
        QString caption;
    };
    // Neighbouring buttons may overlap by 15 twips, one pixel at 96 dpi: cmdOPEN ends at 855 while
    // cmdSAVE starts at 840.
    const Expected buttons[] = {
        {"cmdOPEN", 0, 0, 855, 375, QStringLiteral("開く(&O)...")},
        {"cmdSAVE", 840, 0, 1335, 375, QStringLiteral("上書き保存(&S)")},
        {"cmdSAVEAS", 2160, 0, 2055, 375, QStringLiteral("名前を付けて保存(&A)...")},
        {"cmdCOLOR(0)", 4440, 0, 1335, 375, QStringLiteral("色を変更(&C)...")},
        {"cmdCOLOR(1)", 5760, 0, 2295, 375, QStringLiteral("色を直接入力して変更(&H)...")},
    };
    for (const Expected& e : buttons) {
        auto* button = child<QPushButton>(e.name);
        ASSERT_NE(button, nullptr);
        // Position and size are each rounded on their own. Rounding the right edge instead could
        // differ by a pixel at other resolutions.
        EXPECT_EQ(button->geometry(), QRect(px(e.left), px(e.top), px(e.width), px(e.height))) << e.name;
        EXPECT_EQ(button->text(), e.caption) << e.name;
    }
    EXPECT_EQ(child<QWidget>("cmbCOLOR")->geometry(), QRect(0, px(405), px(9495), px(300)));
    EXPECT_EQ(child<QWidget>("WebIE")->geometry(), QRect(0, px(720), px(9495), px(4215)));
    EXPECT_EQ(child<QWidget>("txtCOLOR")->geometry(), QRect(0, px(5040), px(9495), px(2295)));
    // A child of a hidden window is never visible, so this check means something only because
    // Form_Load has already shown the window.
    EXPECT_FALSE(child<QWidget>("listCOLOR")->isVisible());
    EXPECT_TRUE(child<QPlainTextEdit>("txtCOLOR")->isReadOnly());
    // Fixed size: the user cannot resize the window.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
}

TEST_F(Window, MenusCarryTheirCaptionsAndShortcuts)
{
    const QList<QAction*> menus = window->menuBar()->actions();
    ASSERT_EQ(menus.size(), 3);
    EXPECT_EQ(menus[0]->text(), QStringLiteral("ファイル(&F)"));
    EXPECT_EQ(menus[1]->text(), QStringLiteral("編集(&E)"));
    EXPECT_EQ(menus[2]->text(), QStringLiteral("ヘルプ(&H)"));
    // Turns a menu into strings that can be compared in one go, order included: a separator
    // becomes "-", other items become caption, bar and shortcuts. Redo gives
    // "やり直し(&R)|Ctrl+Y,Ctrl+Shift+Z", and an item without shortcuts ends in the bar.
    auto items = [](QAction* menu) {
        QStringList shown;
        for (QAction* a : menu->menu()->actions()) {
            QStringList keys;
            for (const QKeySequence& key : a->shortcuts())
                keys << key.toString();
            shown << (a->isSeparator() ? QStringLiteral("-") : a->text() + u'|' + keys.join(u','));
        }
        return shown;
    };
    const QStringList file = items(menus[0]), edit = items(menus[1]), help = items(menus[2]);
    // Nothing to undo or redo in a document just opened.
    EXPECT_EQ(edit, (QStringList{"元に戻す(&U)|Ctrl+Z", "やり直し(&R)|Ctrl+Y,Ctrl+Shift+Z", "-", "読みやすさの確認(&K)...|",
                                 "色覚の見え方(&V)|", "暗い配色を作る(&D)|", "明るい配色を作る(&L)|"}));
    // The vision the preview is drawn for: one of four, normal vision checked.
    QMenu* vision = menus[1]->menu()->actions()[4]->menu();
    // Index 4 counts the separator: undo, redo, separator, readability check, vision. An action
    // without a submenu returns null here.
    ASSERT_NE(vision, nullptr);
    QStringList visions;
    for (QAction* a : vision->actions())
        visions << a->text() + (a->isChecked() ? QStringLiteral("|checked") : QString());
    EXPECT_EQ(visions, (QStringList{"通常の色覚(&N)|checked", "1型2色覚 protanopia(&P)", "2型2色覚 deuteranopia(&D)",
                                    "3型2色覚 tritanopia(&T)"}));
    EXPECT_FALSE(menus[1]->menu()->actions()[0]->isEnabled());
    EXPECT_FALSE(menus[1]->menu()->actions()[1]->isEnabled());
    EXPECT_EQ(file, (QStringList{"color.iniを開く(&O)...|Ctrl+O", "color.iniを上書き保存(&S)|Ctrl+S",
                                 "color.iniに名前を付けて保存(&A)...|", "-",
                                 "ver.0.7.1以前のcolor.iniをver.0.8.0の書式に変換(&C)...|", "-", "終了(&X)|"}));
    EXPECT_EQ(help, (QStringList{"ヘルプ ReadMe.txt(&H)...|F1", "ホームページ(&W)...|", "-", "バージョン情報(&A)...|"}));
}

// Two items of one menu with the same access key only move the highlight
// between them: the key must choose one command.
TEST_F(Window, AccessKeysAreUniqueInEachMenu)
{
    for (QAction* menu : window->menuBar()->actions()) {
        QStringList keys;
        for (QAction* item : menu->menu()->actions()) {
            const qsizetype amp = item->text().indexOf(u'&');
            // Without the test for a missing mark, amp would be -1 and mid(0, 1) would take the
            // caption's first letter as its access key.
            if (item->isSeparator() || amp < 0 || amp + 1 >= item->text().size())
                continue;
            // Access keys ignore case, so both forms must count as the same key.
            const QString key = item->text().mid(amp + 1, 1).toUpper();
            EXPECT_FALSE(keys.contains(key)) << menu->text().toStdString() << ": " << item->text().toStdString();
            keys << key;
        }
    }
}

TEST_F(Window, PickingAnItemScrollsThePreviewOnlyWhenTheSectionChanges)
{
    WebView* view = window->htmlView();
    EXPECT_EQ(view->currentAddress(), page());  // the rebuild ends on the page's top
    EXPECT_EQ(window->CurrentAnchor(), QStringLiteral("レス本文"));
    // Moves are counted because the address alone can't show a second jump to the same anchor.
    int moves = view->navigationCount();

    window->setListIndex(1);  // same section as the first entry: the view stays on top
    EXPECT_EQ(view->navigationCount(), moves);

    window->setListIndex(2);
    EXPECT_EQ(view->currentAddress(), page() + QStringLiteral("#メニューバー"));
    // Exactly one move is expected, and the raised count is the baseline for the checks that
    // follow.
    EXPECT_EQ(view->navigationCount(), ++moves);
    window->setListIndex(3);  // the same section again
    EXPECT_EQ(view->navigationCount(), moves);
    window->setListIndex(4);  // "(未定義)" holds no anchor
    EXPECT_EQ(view->navigationCount(), moves);
    // Coming back from another section goes to the anchor, although the same entry showed the bare
    // page right after loading.
    window->setListIndex(0);
    EXPECT_EQ(view->currentAddress(), page() + QStringLiteral("#レス本文"));
    EXPECT_EQ(window->CurrentAnchor(), QStringLiteral("レス本文"));
}

// A pick shows the item's line in the text box, selected and scrolled into
// view, whether the list, the readability list or a click on the preview made it.
TEST_F(Window, PickingAnItemSelectsItsLineInTheTextBox)
{
    QString text = kHeader + QStringLiteral("\n");
    // The 401 lines should be far more than the box can show, so a pick has to scroll. No key is
    // in the catalogue and the list keeps file order, so index 150 is ITEM_150 with the value
    // 0xF0.
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("// screen %1\nITEM_%1 = 0xF%2\n").arg(i).arg(i % 10);
    platform.openAnswers = {dir.writeLines(QStringLiteral("long.ini"), text)};
    window->MENU_FILE_FILE_Click(0);
    auto* box = child<QPlainTextEdit>("txtCOLOR");
    ASSERT_NE(box, nullptr);
    // A new list leaves the box at its top, nothing selected.
    EXPECT_FALSE(box->textCursor().hasSelection());
    EXPECT_EQ(box->verticalScrollBar()->value(), 0);

    auto* list = child<QComboBox>("cmbCOLOR");
    const std::function<void(int)> picks[] = {
        [this](int index) { window->setListIndex(index); },
        [list](int index) {
            // setCurrentIndex does not emit activated, which Qt reserves for a user's choice, so
            // the signal is sent by hand.
            list->setCurrentIndex(index);
            emit list->activated(index);
        },
    };
    for (const auto& pick : picks) {
        // The order makes the box scroll both down and up, and takes in the last and the first
        // item.
        for (const int index : {150, 3, 199, 0}) {
            pick(index);
            // The selection runs backwards: its anchor is at the end of the line and its position
            // at the start, which keeps the key in view when a line is wide.
            const QTextCursor cursor = box->textCursor();
            EXPECT_EQ(cursor.selectedText(), QStringLiteral("ITEM_%1 = 0xF%2").arg(index).arg(index % 10));
            // The front of the line, where its key stands, is in view.
            EXPECT_EQ(cursor.position(), cursor.block().position()) << index;
            // cursorRect is given in viewport coordinates, so it is compared with the viewport and
            // not with the whole box.
            EXPECT_TRUE(box->viewport()->rect().contains(box->cursorRect(cursor).center())) << index;
        }
    }
}

TEST_F(Window, OpeningAnotherFileReplacesTheDocument)
{
    const QString other = dir.writeLines(QStringLiteral("b.ini"), kHeader + QStringLiteral("\nMENU_BG=0xF0F0\n"));
    platform.openAnswers = {other};
    window->MENU_FILE_FILE_Click(0);

    EXPECT_EQ(platform.dialogs.back().title, QStringLiteral("color.iniを開く - ") + kBase);
    EXPECT_EQ(platform.dialogs.back().folder, dir.path() + QDir::separator());
    EXPECT_EQ(window->documentPath(), other);
    EXPECT_EQ(window->windowTitle(), other + QStringLiteral(" - ") + kBase);
    // The entry is built from the parsed key and value: the file has no spaces around "=", yet the
    // list shows them.
    EXPECT_EQ(window->itemEntries(), QStringList{QStringLiteral("メニューバー\"背景　MENU_BG = 0xF0F0")});
    // Starting at the last "open" leaves out what loading the form logged. The busy state must
    // begin after the dialog has closed and end once the file is read.
    EXPECT_EQ(platform.log.mid(platform.log.lastIndexOf(QStringLiteral("open"))),
              (QStringList{"open", "busy", "pump", "idle"}));
}

TEST_F(Window, CancellingTheOpenDialogKeepsEverything)
{
    const QStringList before = window->itemEntries();
    const QString title = window->windowTitle();
    // A null string is the scripted answer for a cancelled dialog.
    platform.openAnswers = {QString()};
    child<QPushButton>("cmdOPEN")->click();
    // Proves that the dialog did appear. Otherwise a button wired to nothing would pass the checks
    // below.
    EXPECT_EQ(platform.dialogs.size(), 1u);
    EXPECT_EQ(window->itemEntries(), before);
    EXPECT_EQ(window->windowTitle(), title);
    EXPECT_FALSE(window->documentPath().isEmpty());
}

TEST_F(Window, OpeningARejectedFileClosesTheDocumentButKeepsTheList)
{
    const QStringList before = window->itemEntries();
    // The second line has no "=", so reading stops there with a format error.
    const QString bad = dir.writeLines(QStringLiteral("bad.ini"), kHeader + QStringLiteral("\nNOVALUE\n"));
    platform.openAnswers = {bad};
    window->MENU_FILE_FILE_Click(0);

    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_TRUE(platform.boxes[0].text.startsWith(bad + QStringLiteral("\r\n\r\ncolor.iniの読み込み中に書式エラー")));
    EXPECT_EQ(window->documentPath(), QString());
    EXPECT_EQ(window->windowTitle(), kBase);
    EXPECT_EQ(window->itemEntries(), before);
    // The lines read before the faulty one stay in the document: the header is kept and NOVALUE is
    // not.
    EXPECT_EQ(qs(window->documentText()), kHeader + QStringLiteral("\r\n"));
    // The busy state has to end on the error path too.
    EXPECT_FALSE(platform.busy);
}

TEST_F(Window, AnEmptyFileLeavesTheListAndPreviewAsTheyWere)
{
    const QStringList before = window->itemEntries();
    const QByteArray pageBefore = test::readBytes(page());
    const QString empty = dir.write(QStringLiteral("empty.ini"), QByteArray());
    platform.openAnswers = {empty};
    window->MENU_FILE_FILE_Click(0);
    // Unlike a rejected file, an empty one becomes the current document. Only the rebuilding of
    // list and page is skipped.
    EXPECT_EQ(window->documentPath(), empty);
    EXPECT_EQ(window->itemEntries(), before);
    EXPECT_EQ(test::readBytes(page()), pageBefore);
}

TEST_F(Window, TheExitCommandClosesWithoutAQuestion)
{
    ASSERT_TRUE(window->isVisible());
    window->MENU_FILE_END_Click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(Window, CommandsOfAMenuArrayIgnoreTheSeparatorIndex)
{
    // Index 3 is the first separator of the file menu, after open, save and save as. Index 99 lies
    // past its end.
    window->MENU_FILE_FILE_Click(3);
    window->MENU_FILE_FILE_Click(99);
    EXPECT_TRUE(platform.dialogs.empty());
    EXPECT_TRUE(platform.boxes.empty());
}

}  // namespace
}  // namespace tinctora
