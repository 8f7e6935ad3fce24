// The Qt side of the platform: message boxes and the HTML view, driven offscreen.
#include "gui/platform/qtplatform.h"
#include "gui/platform/twips.h"
#include "gui/platform/uifont.h"
#include "gui/preview/webview.h"
#include "support/testfiles.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QLineEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTemporaryDir>
#include <QTextStream>
#include <QSignalSpy>
#include <QTest>
#include <QTextTable>
#include <QTimer>
#include <QTreeWidget>
#include <QTranslator>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace tinctora {
namespace {

// Runs inspect() on the modal box once it is up, then presses keyOrButton.
void whenBoxShows(std::function<void(QMessageBox&)> inspect)
{
    // A zero timer fires only when an event loop runs, and here that is the loop the modal call
    // starts, so this helper has to be called before the call that shows the box. The inspector is
    // copied into the lambda because the helper has returned by then. The inspector itself must
    // end the box, or the modal call does not come back.
    QTimer::singleShot(0, [inspect] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The cast gives null both when no widget is modal and when the modal one is no message
        // box, so this one check covers the two before the reference is formed.
        ASSERT_NE(box, nullptr);
        inspect(*box);
    });
}

// One style number and what the box must make of it. Styles 307 and 51 differ by 256, and in the
// table their expected results differ only in the default button: いいえ for 307, はい for 51.
struct StyleCase {
    int style;
    QMessageBox::Icon icon;
    QStringList buttons;       // their texts, in the box's order
    QString defaultButton;
    // With OK alone, Escape answers 1 as the button would; with はい and いいえ it answers 7, the
    // result of いいえ; where there is a キャンセル it answers 2.
    int escapeResult;          // what Escape (or the close box) answers
};

class MessageBoxStyles : public ::testing::TestWithParam<StyleCase> {};

TEST_P(MessageBoxStyles, ShowIconButtonsAndDefaultAndAnswer)
{
    const StyleCase& c = GetParam();
    QtPlatform platform(QStringLiteral("Tinctora"));
    // Capturing c by reference is enough: the lambda runs inside the messageBox call below, while
    // this frame and the test parameter still exist.
    whenBoxShows([&c](QMessageBox& box) {
        EXPECT_EQ(box.icon(), c.icon);
        EXPECT_EQ(box.windowTitle(), QStringLiteral("Tinctora"));
        // The caller passes "one\r\ntwo"; the box has to hold a plain line feed in place of the
        // pair.
        EXPECT_EQ(box.text(), QStringLiteral("one\ntwo"));
        QStringList texts;
        for (QAbstractButton* b : box.buttons())
            texts << b->text();
        // Both lists are sorted before they are compared, so the check tells which buttons exist
        // and how they are labelled, not where they stand in the box.
        texts.sort();
        QStringList expected = c.buttons;
        expected.sort();
        EXPECT_EQ(texts, expected);
        ASSERT_NE(box.defaultButton(), nullptr);
        EXPECT_EQ(box.defaultButton()->text(), c.defaultButton);
        // The key event is sent straight to the box, so the test does not depend on which window
        // has the focus. It also ends the modal loop, which lets messageBox return the result
        // checked below.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&box, &escape);
    });
    EXPECT_EQ(platform.messageBox(nullptr, QStringLiteral("one\r\ntwo"), c.style), c.escapeResult);
}

// The style number serves as the test's name, so a style may stand in this table once only: gtest
// requires distinct names within a suite.
INSTANTIATE_TEST_SUITE_P(
    Styles, MessageBoxStyles,
    ::testing::Values(StyleCase{0, QMessageBox::NoIcon, {"OK"}, "OK", 1},
                      StyleCase{16, QMessageBox::Critical, {"OK"}, "OK", 1},
                      StyleCase{48, QMessageBox::Warning, {"OK"}, "OK", 1},
                      StyleCase{64, QMessageBox::Information, {"OK"}, "OK", 1},
                      StyleCase{292, QMessageBox::Question, {"はい(&Y)", "いいえ(&N)"}, "いいえ(&N)", 7},
                      StyleCase{307, QMessageBox::Warning, {"はい(&Y)", "いいえ(&N)", "キャンセル"}, "いいえ(&N)", 2},
                      // Enter keeps the work; Escape still cancels.
                      StyleCase{51, QMessageBox::Warning, {"はい(&Y)", "いいえ(&N)", "キャンセル"}, "はい(&Y)", 2}),
    [](const auto& info) { return std::to_string(info.param.style); });

TEST(BoxLines, LongLinesBreakBetweenCharactersNeverBeforeAClosingMark)
{
    // The width is measured in the interface font itself, as ten times the advance of あ, so the
    // expected breaks hold whatever size that font has on the machine.
    QFont font = japaneseUiFont();
    const QFontMetrics metrics(font);
    const int full = metrics.horizontalAdvance(QChar(0x3042));
    const int width = 10 * full;
    // Ten characters fit; the eleventh is "。", which may not begin a line.
    const QStringList lines = breakBoxLines(QStringLiteral("あいうえおかきくけこ。さしすせそ\r\n短い行"), metrics, width);
    ASSERT_GE(lines.size(), 3);
    // Joining the pieces with nothing between them must give back the whole text less its \r\n,
    // which shows that breaking neither drops nor repeats a character.
    EXPECT_EQ(lines.join(QString()), QStringLiteral("あいうえおかきくけこ。さしすせそ短い行"));
    EXPECT_EQ(lines.constLast(), QStringLiteral("短い行"));
    for (const QString& line : lines) {
        EXPECT_LE(metrics.horizontalAdvance(line), width) << line.toStdString();
        EXPECT_FALSE(line.startsWith(u'。') || line.startsWith(u'」')) << line.toStdString();
        EXPECT_FALSE(line.endsWith(u'「')) << line.toStdString();
    }
    // Ten characters, あ to こ, would fill the line exactly, but then "。" would begin the next. So こ
    // moves down with it: nine characters on the first line, seven on the second.
    EXPECT_EQ(lines[0], QStringLiteral("あいうえおかきくけ"));
    EXPECT_EQ(lines[1], QStringLiteral("こ。さしすせそ"));
    // An opening bracket goes with what follows it.
    const QStringList quoted = breakBoxLines(QStringLiteral("あいうえおかきくけ「こ」"), metrics, width);
    // The bracket is the tenth character and would still fit, but it may not end a line, so the
    // break comes after nine characters and 「こ」 stays together.
    EXPECT_EQ(quoted, (QStringList{"あいうえおかきくけ", "「こ」"}));
    // A path without spaces is broken too, and nothing is lost.
    const QString path = QStringLiteral("/home/user/") + QString(200, u'x') + QStringLiteral("/color.ini");
    EXPECT_EQ(breakBoxLines(path, metrics, width).join(QString()), path);
}

TEST(MessageBox, ALineOfFortyFullWidthCharactersStaysWhole)
{
    QtPlatform platform(QStringLiteral("Tinctora"));
    // Thirty-nine あ and a closing "。" make forty characters. The second text has seventy い, then す
    // and "。", seventy-two in all, so that it must be broken and its last mark could fall at the
    // start of a line.
    const QString forty = QString(39, QChar(0x3042)) + QChar(0x3002);
    const QString longer = QString(70, QChar(0x3044)) + QStringLiteral("す。");
    whenBoxShows([&](QMessageBox& box) {
        const QStringList shown = box.text().split(u'\n');
        EXPECT_EQ(shown.first(), forty);
        // This is the object name Qt gives the text label inside a QMessageBox. Measuring with the
        // label's own font and width checks the text as it is drawn, not as the breaking code
        // estimated it.
        auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        const QFontMetrics metrics(label->font());
        // The label is wide enough for the whole line: Qt's own wrapping never breaks it.
        EXPECT_GE(label->width(), metrics.horizontalAdvance(forty));
        // The forty characters take one line, and the seventy-two need at least two, hence three
        // or more in all.
        EXPECT_GE(shown.size(), 3);
        for (const QString& line : shown) {
            EXPECT_LE(metrics.horizontalAdvance(line), label->width()) << line.toStdString();
            EXPECT_FALSE(line.startsWith(QChar(0x3002))) << line.toStdString();
        }
        box.button(QMessageBox::Ok)->click();
    });
    platform.messageBox(nullptr, forty + QStringLiteral("\r\n") + longer, MsgStyle::Critical);
}

TEST(MessageBox, YesAndNoAnswerSixAndSevenAndAGivenTitleIsShown)
{
    QtPlatform platform(QStringLiteral("Tinctora"));
    for (const auto& [button, result] : {std::pair{QMessageBox::Yes, 6}, std::pair{QMessageBox::No, 7}}) {
        // Before C++20 a lambda cannot capture a structured binding by name, so the init capture
        // makes an ordinary copy of the button.
        whenBoxShows([button = button](QMessageBox& box) {
            EXPECT_EQ(box.windowTitle(), QStringLiteral("Tinctora - 上書き確認"));
            box.button(button)->click();
        });
        EXPECT_EQ(platform.messageBox(nullptr, QStringLiteral("x"), 307, QStringLiteral("Tinctora - 上書き確認")), result);
    }
}

TEST(MessageBox, TextIsNeverTakenForMarkup)
{
    QtPlatform platform(QStringLiteral("Tinctora"));
    whenBoxShows([](QMessageBox& box) {
        // Under Qt's automatic text format, a string such as this one would be taken for rich text
        // and its <b> tags would vanish from the message.
        EXPECT_EQ(box.textFormat(), Qt::PlainText);
        box.button(QMessageBox::Ok)->click();
    });
    platform.messageBox(nullptr, QStringLiteral("<b>C:\\a</b>"), 48);
}

// ---- the readability list

// Runs act() on the readability list once it is up; a list left open after
// act() is closed, so that no test can hang on it.
void whenListShows(std::function<void(QDialog&, QTreeWidget&)> act)
{
    // As with the message box, the timer fires inside the list's own event loop, so this must be
    // called before readabilityList, which blocks until the dialog ends.
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* list = dialog->findChild<QTreeWidget*>(QStringLiteral("pairs"));
        ASSERT_NE(list, nullptr);
        act(*dialog, *list);
        // An act that was meant to leave the list open ends here, and the caller then gets Close
        // with row -1. That is how the no_suggestion case reaches its expected answer, and a case
        // whose input had no effect fails on the answer instead of hanging.
        if (dialog->isVisible())
            dialog->reject();
    });
}

QPushButton* listButton(QDialog& dialog, const char* name)
{
    // Gives null when the dialog has no button of that object name.
    return dialog.findChild<QPushButton*>(QString::fromLatin1(name));
}

// The tests address these rows by index, so their order matters: row 0 has a suggestion, row 1 has
// none (its flag is false), and row 2 has both a suggestion and a note. The note is what brings
// the mark and the longer tooltip.
const QList<ReadabilityRow> kRows = {
    {QStringLiteral("1.00  レス本文  RES_TEXT #F00000 / RES_BG #F00000"), QStringLiteral("RES_TEXT = 0xF0FF (3.04)"), true, {}},
    {QStringLiteral("1.10  メニューバー  MENU_TEXT #E0E0E0 / MENU_BG #F0F0F0"), QStringLiteral("届く色はありません"), false, {}},
    {QStringLiteral("2.00  書き込みフォーム  FORM_ITA_TEXT #808080 / FORM_TITLE_BG #404040"),
     QStringLiteral("FORM_TITLE_BG = 0xF000 (3.70)"), true, QStringLiteral("FORM_TITLE_BG: プレビューは2行目の色で表示しています")},
};

// One user action on the list and the answer it must give. A row of -1 goes with the answers that
// concern no single row, such as Close.
struct ListCase {
    const char* name;
    std::function<void(QDialog&, QTreeWidget&)> act;
    ReadabilityChoice::Action action;
    int row;
};

// gtest finds this overload by argument-dependent lookup and prints the case's name in a failure
// message; without it the struct would appear as raw bytes.
void PrintTo(const ListCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReadabilityList : public ::testing::TestWithParam<ListCase> {};

TEST_P(ReadabilityList, AnswersWhatTheUserDid)
{
    QtPlatform platform(QStringLiteral("Tinctora"));
    whenListShows(GetParam().act);
    const ReadabilityChoice choice = platform.readabilityList(nullptr, QStringLiteral("組み合わせ:\r\n二行目"), {}, kRows, {}, {});
    EXPECT_EQ(choice.action, GetParam().action);
    EXPECT_EQ(choice.row, GetParam().row);
}

INSTANTIATE_TEST_SUITE_P(
    Actions, ReadabilityList,
    ::testing::Values(
        // Enter applies the suggestion of the row the list stands on, the first at first.
        ListCase{"enter_applies", [](QDialog&, QTreeWidget& list) { QTest::keyClick(&list, Qt::Key_Return); },
                 ReadabilityChoice::Action::ApplySuggestion, 0},
        ListCase{"enter_on_the_third_row",
                 [](QDialog&, QTreeWidget& list) {
                     // The list starts on row 0, so two steps down reach row 2. Key_Enter is the
                     // keypad's key, while the case before this one uses Key_Return, so both are
                     // covered.
                     QTest::keyClick(&list, Qt::Key_Down);
                     QTest::keyClick(&list, Qt::Key_Down);
                     QTest::keyClick(&list, Qt::Key_Enter);
                 },
                 ReadabilityChoice::Action::ApplySuggestion, 2},
        // One click on a suggestion applies it.
        ListCase{"click_on_a_suggestion",
                 [](QDialog&, QTreeWidget& list) {
                     // The click is aimed at the viewport, because item views take their mouse
                     // events there and visualItemRect gives viewport coordinates. The height
                     // comes from the row's rectangle, and the column from the header: five pixels
                     // into section 1, the suggestions.
                     const QRect cell = list.visualItemRect(list.topLevelItem(2));
                     QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                                       QPoint(list.header()->sectionPosition(1) + 5, cell.center().y()));
                 },
                 ReadabilityChoice::Action::ApplySuggestion, 2},
        // A click on the pair only moves the list there.
        ListCase{"click_on_a_pair",
                 [](QDialog& dialog, QTreeWidget& list) {
                     const QRect cell = list.visualItemRect(list.topLevelItem(2));
                     QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(5, cell.center().y()));
                     EXPECT_TRUE(dialog.isVisible());
                     // The click on the pair gives no answer by itself, so the select button is
                     // pressed to bring one out. Row 2 in that answer shows that the click had
                     // moved the list's current row.
                     listButton(dialog, "select")->click();
                 },
                 ReadabilityChoice::Action::SelectText, 2},
        ListCase{"double_click_on_a_pair",
                 [](QDialog&, QTreeWidget& list) {
                     const QPoint at(5, list.visualItemRect(list.topLevelItem(1)).center().y());
                     // A double click follows a click, as the window system sends them.
                     QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
                     QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
                 },
                 ReadabilityChoice::Action::SelectText, 1},
        // A row without a suggestion has nothing to apply; Enter does nothing there.
        ListCase{"no_suggestion",
                 [](QDialog& dialog, QTreeWidget& list) {
                     // One step down lands on row 1, the row without a suggestion. Enter and a
                     // click in its suggestion column are both tried, and the dialog must stay
                     // open after either; whenListShows then closes it.
                     QTest::keyClick(&list, Qt::Key_Down);
                     EXPECT_FALSE(listButton(dialog, "apply")->isEnabled());
                     EXPECT_TRUE(listButton(dialog, "select")->isEnabled());
                     QTest::keyClick(&list, Qt::Key_Return);
                     EXPECT_TRUE(dialog.isVisible());
                     const QRect cell = list.visualItemRect(list.topLevelItem(1));
                     QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                                       QPoint(list.header()->sectionPosition(1) + 5, cell.center().y()));
                     EXPECT_TRUE(dialog.isVisible());
                 },
                 ReadabilityChoice::Action::Close, -1},
        ListCase{"escape_closes", [](QDialog&, QTreeWidget& list) { QTest::keyClick(&list, Qt::Key_Escape); },
                 ReadabilityChoice::Action::Close, -1},
        ListCase{"close_button", [](QDialog& dialog, QTreeWidget&) { listButton(dialog, "close")->click(); },
                 ReadabilityChoice::Action::Close, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadabilityListLook, IsAsWideAsItsLongestRowAndMarksWhatThePreviewTakesElsewhere)
{
    QtPlatform platform(QStringLiteral("Tinctora"));
    whenListShows([](QDialog& dialog, QTreeWidget& list) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Tinctora"));
        // Every row whole: the pair column as wide as its widest text.
        const QFontMetrics metrics(list.font());
        for (int i = 0; i < list.topLevelItemCount(); ++i) {
            EXPECT_GE(list.header()->sectionSize(0), metrics.horizontalAdvance(list.topLevelItem(i)->text(0)))
                << list.topLevelItem(i)->text(0).toStdString();
        }
        EXPECT_EQ(list.topLevelItem(0)->text(0), kRows[0].pair);
        // Only a row with a note is marked: row 0 has none and shows its pair unchanged, while row
        // 2 gets "※ " in front.
        EXPECT_EQ(list.topLevelItem(2)->text(0), QStringLiteral("※ ") + kRows[2].pair);
        EXPECT_EQ(list.topLevelItem(1)->text(1), QStringLiteral("届く色はありません"));
        // The tooltip is made of three lines: the pair as shown with its mark, the suggestion
        // after "提案: ", and the note behind a mark of its own.
        EXPECT_EQ(list.topLevelItem(2)->toolTip(0), QStringLiteral("※ ") + kRows[2].pair +
                                                        QStringLiteral("\n提案: FORM_TITLE_BG = 0xF000 (3.70)\n※ ") +
                                                        kRows[2].note);
        auto* footnote = dialog.findChild<QLabel*>(QStringLiteral("footnote"));
        ASSERT_NE(footnote, nullptr);
        // The footnote is passed in with \r\n and must be shown with a plain line feed, like the
        // text of a message box.
        EXPECT_EQ(footnote->text(), QStringLiteral("色が指定されていない項目 1件(プレビューでは黒): RES_A_BG\n二行目"));
        EXPECT_EQ(footnote->textFormat(), Qt::PlainText);
    });
    platform.readabilityList(nullptr, QStringLiteral("組"), {}, kRows,
                             QStringLiteral("色が指定されていない項目 1件(プレビューでは黒): RES_A_BG\r\n二行目"), {});
}

TEST(ReadabilityListLook, ARowWiderThanTheScreenGivesWayInTheMiddleAndItsTooltipIsWhole)
{
    QtPlatform platform(QStringLiteral("Tinctora"));
    const QString wide = QStringLiteral("1.00  ") + QString(200, u'長') + QStringLiteral("  RES_TEXT #F00000 / RES_BG #F00000");
    whenListShows([wide](QDialog& dialog, QTreeWidget& list) {
        const QRect screen = dialog.screen()->availableGeometry();
        EXPECT_LE(dialog.width(), screen.width());
        // The column is narrower than its text, so the text is cut. Eliding in the middle keeps
        // both ends in sight: the ratio at the front and the two items with their colours at the
        // back.
        EXPECT_LT(list.header()->sectionSize(0), QFontMetrics(list.font()).horizontalAdvance(wide));
        EXPECT_EQ(list.textElideMode(), Qt::ElideMiddle);
        // The row has no note, so no mark comes first and the tooltip begins with the uncut text
        // itself.
        EXPECT_TRUE(list.topLevelItem(0)->toolTip(0).startsWith(wide));
    });
    platform.readabilityList(nullptr, QStringLiteral("組"), {}, {{wide, QStringLiteral("RES_TEXT = 0xF0FF (3.04)"), true, {}}}, {}, {});
}

TEST(ReadabilityListJointFix, ItsAccessKeyAppliesTheSetShownAboveTheButtons)
{
    QtPlatform platform(QStringLiteral("Tinctora"));
    const QString changes =
        QStringLiteral("まとめて修正(変える項目 1件、CIEDE2000の合計 16.88): THREAD_SELECT_BG = 0xFAAA #A0A0A0 → 0xF787 #708070");
    whenListShows([changes](QDialog& dialog, QTreeWidget&) {
        QPushButton* button = listButton(dialog, "jointFix");
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isEnabled());
        auto* text = dialog.findChild<QLabel*>(QStringLiteral("jointFixText"));
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(text->isVisible());
        EXPECT_EQ(text->text(), changes + QStringLiteral("\n二行目"));
        EXPECT_EQ(text->textFormat(), Qt::PlainText);
        // Enter still applies the row's own suggestion; Alt+F the whole set.
        EXPECT_TRUE(listButton(dialog, "apply")->isDefault());
        // An access key answers in the active window; the button shows
        // itself pressed a moment before it clicks.
        QApplication::setActiveWindow(&dialog);
        // The spy is made before the key press, so a dialog that finishes during the press is
        // counted too.
        QSignalSpy finished(&dialog, &QDialog::finished);
        QTest::keyClick(&dialog, Qt::Key_F, Qt::AltModifier);
        // The count is looked at first because wait() sees only signals sent after it starts; it
        // would run into its five-second limit if the dialog had already finished.
        EXPECT_TRUE(finished.count() > 0 || finished.wait(5000));
    });
    const ReadabilityChoice choice =
        platform.readabilityList(nullptr, QStringLiteral("組"), {}, kRows, {}, changes + QStringLiteral("\r\n二行目"));
    EXPECT_EQ(choice.action, ReadabilityChoice::Action::ApplyJointFix);
    // The joint fix changes a set of items, not the suggestion of one row, so no row is reported.
    EXPECT_EQ(choice.row, -1);
}

TEST(ReadabilityListJointFix, WithNothingToChangeTheButtonIsDisabled)
{
    QtPlatform platform(QStringLiteral("Tinctora"));
    whenListShows([](QDialog& dialog, QTreeWidget&) {
        // An empty text in the last argument means that there is no joint fix: the button is
        // disabled and its text hidden, and Alt+F has nothing to trigger.
        EXPECT_FALSE(listButton(dialog, "jointFix")->isEnabled());
        EXPECT_FALSE(dialog.findChild<QLabel*>(QStringLiteral("jointFixText"))->isVisible());
        QApplication::setActiveWindow(&dialog);
        QTest::keyClick(&dialog, Qt::Key_F, Qt::AltModifier);
        EXPECT_TRUE(dialog.isVisible());
    });
    const ReadabilityChoice choice = platform.readabilityList(nullptr, QStringLiteral("組"), {}, kRows, {}, {});
    // The access key did not end the dialog, so this answer comes from whenListShows closing it.
    EXPECT_EQ(choice.action, ReadabilityChoice::Action::Close);
}

TEST(NameFilters, GiveQtThePatternsAndAllFilesMatchesNamesWithoutADot)
{
    // The input is a run of description and pattern pairs, each part ended by a NUL. Every pair
    // becomes "description (patterns)" and the entries are joined with ";;". A description that
    // already names its pattern in brackets keeps it, which is why (*.ini) appears twice.
    const QChar nul(u'\0');
    QString first;
    EXPECT_EQ(qtNameFilters(QStringLiteral("設定ファイル(*.ini)") + nul + QStringLiteral("*.ini") + nul +
                                QStringLiteral("全てのファイル(*.*)") + nul + QStringLiteral("*.*") + nul,
                            &first),
              QStringLiteral("設定ファイル(*.ini) (*.ini);;全てのファイル(*.*) (*)"));
    // The first entry is also handed back through the pointer, in exactly the form it has in the
    // joined string. The pointer is optional, as the next call leaves it out.
    EXPECT_EQ(first, QStringLiteral("設定ファイル(*.ini) (*.ini)"));
    // Several patterns are divided by semicolons on the way in and by spaces on the way out.
    EXPECT_EQ(qtNameFilters(QStringLiteral("Text") + nul + QStringLiteral("*.txt;*.log") + nul),
              QStringLiteral("Text (*.txt *.log)"));
}

// Qt's file dialog, which Windows does without: it shows its own
// (gui/platform/windowsdialogs.cpp), which tests/windows/zip_smoke.sh drives
// under Wine.
#ifndef Q_OS_WIN
const QString kFilter = QStringLiteral("設定ファイル(*.ini)") + QChar(0) + QStringLiteral("*.ini") + QChar(0) +
                        QStringLiteral("全てのファイル(*.*)") + QChar(0) + QStringLiteral("*.*") + QChar(0);

// Runs inspect() on the modal file dialog once it is up; inspect ends it.
void whenFileDialogShows(std::function<void(QFileDialog&)> inspect)
{
    // The inspector has to accept or reject the dialog, since this helper, unlike whenListShows,
    // does not close one that is left open.
    QTimer::singleShot(0, [inspect] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        inspect(*dialog);
    });
}

// Picks the filter of that row as the user does, in the dialog's type list.
void chooseFilter(QFileDialog& dialog, int row)
{
    auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(types, nullptr);
    types->setCurrentIndex(row);
    // setCurrentIndex does not send activated, which Qt keeps for a choice made by the user, and
    // the file dialog applies a filter on that signal. Without this line the list would show the
    // new type while the files were still filtered by the old one.
    emit types->activated(row);
}

QStringList filterNames(QFileDialog& dialog)
{
    QStringList names;
    auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    // A dialog without the type list gives an empty result, because the loop's condition tests the
    // pointer first.
    for (int i = 0; types && i < types->count(); ++i)
        names << types->itemText(i);
    return names;
}

TEST(FileDialogs, AllFilesKeepsTheTypedNameAndShowsFilesWithoutADot)
{
    test::ProgramFolder dir;
    dir.write(QStringLiteral("README"), "x");
    QtPlatform platform(QStringLiteral("Tinctora"));
    whenFileDialogShows([](QFileDialog& dialog) {
        // The type list shows the bare descriptions, without the second bracket that qtNameFilters
        // adds for Qt.
        EXPECT_EQ(filterNames(dialog), (QStringList{"設定ファイル(*.ini)", "全てのファイル(*.*)"}));
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), QStringLiteral("color.ini"));
        chooseFilter(dialog, 1);
        EXPECT_EQ(name->text(), QStringLiteral("color.ini"));
        auto* files = dialog.findChild<QFileSystemModel*>();
        ASSERT_NE(files, nullptr);
        // README has no dot, so it matches "*" but would not match "*.*".
        EXPECT_TRUE(QDir::match(files->nameFilters(), QStringLiteral("README")));
        auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        ASSERT_NE(buttons, nullptr);
        buttons->button(QDialogButtonBox::Save)->click();
    });
    const QString chosen = platform.saveFileDialog(nullptr, QStringLiteral("保存"), kFilter, dir.path(),
                                                   QStringLiteral("color.ini"));
    EXPECT_EQ(chosen, dir.file(QStringLiteral("color.ini")));
}

TEST(FileDialogs, TheOpenDialogListsSettingsFilesFirstAndEveryFileOnRequest)
{
    test::ProgramFolder dir;
    QtPlatform platform(QStringLiteral("Tinctora"));
    whenFileDialogShows([](QFileDialog& dialog) {
        EXPECT_EQ(dialog.selectedNameFilter(), QStringLiteral("設定ファイル(*.ini)"));
        auto* files = dialog.findChild<QFileSystemModel*>();
        ASSERT_NE(files, nullptr);
        EXPECT_FALSE(QDir::match(files->nameFilters(), QStringLiteral("README")));
        EXPECT_TRUE(QDir::match(files->nameFilters(), QStringLiteral("color.ini")));
        chooseFilter(dialog, 1);
        EXPECT_TRUE(QDir::match(files->nameFilters(), QStringLiteral("README")));
        // The test ends the dialog by rejecting it, and a cancelled dialog answers with an empty
        // string.
        dialog.reject();
    });
    EXPECT_EQ(platform.openFileDialog(nullptr, QStringLiteral("開く"), kFilter, dir.path()), QString());
}

// Room for the file list's columns: 760 by 480 pixels at 96 dpi at least,
// more on a screen of more dots per inch.
TEST(FileDialogs, BothDialogsHaveRoomForTheirColumns)
{
    test::ProgramFolder dir;
    QtPlatform platform(QStringLiteral("Tinctora"));
    QWidget owner;
    owner.resize(640, 533);
    owner.show();
    // One check serves both dialogs. It compares against the owner's screen, and it rejects the
    // dialog at the end so that each of the two calls returns.
    const auto expectRoomy = [&owner](QFileDialog& dialog) {
        const QScreen* screen = owner.screen();
        EXPECT_GE(dialog.width(), pixelsAcross(kFileDialogWidthTwips, screen));
        EXPECT_GE(dialog.height(), pixelsDown(kFileDialogHeightTwips, screen));
        // This fixes the minimum itself, apart from any real screen. At 1440 twips to the inch,
        // 760 pixels at 96 dpi are 11400 twips; the same length at 192 dpi would be 1520 pixels.
        EXPECT_GE(pixelsAcross(kFileDialogWidthTwips, nullptr), 760);
        EXPECT_LE(dialog.width(), screen->availableGeometry().width());
        EXPECT_LE(dialog.height(), screen->availableGeometry().height());
        dialog.reject();
    };
    whenFileDialogShows(expectRoomy);
    platform.openFileDialog(&owner, QStringLiteral("開く"), kFilter, dir.path());
    whenFileDialogShows(expectRoomy);
    platform.saveFileDialog(&owner, QStringLiteral("保存"), kFilter, dir.path(), QStringLiteral("color.ini"));
}

#endif

TEST(QtTexts, JapaneseLabelsLoadFromQtsFolderAndAMissingOneIsReportedOnce)
{
    {
        QTranslator translator;
        QString errors;
        QTextStream stream(&errors);
        ASSERT_TRUE(installJapaneseQtTexts(translator, QLibraryInfo::path(QLibraryInfo::TranslationsPath), stream))
            << errors.toStdString();
        EXPECT_TRUE(errors.isEmpty());
        // Any text other than the English source counts as translated, so the test does not depend
        // on the wording of Qt's Japanese file.
        EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
        // The translator is taken out again so that the second half starts without Japanese texts;
        // its last check expects the English source to come back.
        QCoreApplication::removeTranslator(&translator);
    }
    test::ProgramFolder empty;
    QTranslator translator;
    QString errors;
    QTextStream stream(&errors);
    EXPECT_FALSE(installJapaneseQtTexts(translator, empty.path(), stream));
    // One line feed in the stream means one line of report, which must name both the missing file
    // and the folder searched.
    EXPECT_EQ(errors.count(u'\n'), 1);
    EXPECT_TRUE(errors.contains(QStringLiteral("qtbase_ja.qm")));
    EXPECT_TRUE(errors.contains(empty.path()));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
}

#ifndef Q_OS_WIN
// A launcher that exits with the given status, as xdg-open does without a handler (4).
QString fakeLauncher(const test::ProgramFolder& dir, int status)
{
    // The status is part of the file name, so launchers with different statuses can stand in one
    // folder: status 4 gives launcher4, whose script is "exit 4".
    const QString path = dir.write(QStringLiteral("launcher%1").arg(status),
                                   QStringLiteral("#!/bin/sh\nexit %1\n").arg(status).toLatin1());
    // The script is started as a program, so its owner needs the right to execute it.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Runs the event loop until the launcher has ended; true when it reported failure.
bool launcherFailed(QtPlatform& platform, const QString& target, bool isLocalFile)
{
    QEventLoop loop;
    // The optional keeps "not reported yet" apart from a reported success, which is false.
    std::optional<bool> failed;
    const bool started = platform.openExternally(target, isLocalFile, [&](bool f) {
        failed = f;
        loop.quit();
    });
    EXPECT_TRUE(started);
    if (!started)
        return false;
    // The report may already have come before this point. Its quit() would then have had no effect
    // on a loop that was not running, and exec() would wait for a second one.
    if (!failed)
        loop.exec();
    // The launcher's process object goes once the loop is left.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return failed.value_or(false);
}

TEST(Launcher, AFailureAfterStartingIsReportedAndASuccessIsNot)
{
    test::ProgramFolder dir;
    QtPlatform platform(QStringLiteral("Tinctora"));
    platform.setLauncher(fakeLauncher(dir, 4));
    EXPECT_TRUE(launcherFailed(platform, QStringLiteral("http://tinctora.example/"), false));
    platform.setLauncher(fakeLauncher(dir, 0));
    EXPECT_FALSE(launcherFailed(platform, QStringLiteral("http://tinctora.example/"), false));
}

TEST(Launcher, NoLauncherAtAllFailsAtOnce)
{
    test::ProgramFolder dir;
    QtPlatform platform(QStringLiteral("Tinctora"));
    // The path names a file that was not created, so starting it fails and the call itself answers
    // false instead of reporting later.
    platform.setLauncher(dir.file(QStringLiteral("no-such-launcher")));
    EXPECT_FALSE(platform.openExternally(QStringLiteral("http://tinctora.example/"), false, [](bool) {}));
    // A missing local file never reaches the launcher.
    platform.setLauncher(fakeLauncher(dir, 0));
    // The launcher set here would exit with 0, so the refusal can come only from the missing file.
    EXPECT_FALSE(platform.openExternally(dir.file(QStringLiteral("ReadMe.txt")), true, [](bool) {}));
}
#else
TEST(Launcher, AFailureAfterStartingIsReportedAndASuccessIsNot)
{
    GTEST_SKIP() << "Windows' shell answers at once whether it opened the target; no launcher runs on";
}
#endif

// The lines of the first table cell of a page as QTextBrowser lays it out
// (a <br> is a line separator inside the cell's block).
QStringList firstCellLines(const QString& html)
{
    // The page is laid out by Qt's own document class, and its blocks are walked until one lies in
    // a table. Cell (0, 0) of that table is then split into lines. A page without a table gives an
    // empty list.
    QTextDocument document;
    document.setHtml(html);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextCursor cursor(block);
        if (QTextTable* table = cursor.currentTable()) {
            const QTextTableCell cell = table->cellAt(0, 0);
            QString text;
            // A paragraph separator is put after every block and the last one is cut off, so
            // paragraphs and <br> breaks can be split in one step. Two blocks "a" and "b" become
            // "a", U+2029, "b". An empty last line survives the split, and the tests count on
            // that.
            for (auto it = cell.begin(); !it.atEnd(); ++it)
                text += it.currentBlock().text() + QChar(0x2029);
            text.chop(1);
            QStringList lines = text.split(QRegularExpression(QStringLiteral("[\\x{2028}\\x{2029}]")));
            for (QString& line : lines)
                line = line.trimmed();
            return lines;
        }
    }
    return {};
}

QColor centreColour(const QPixmap& pixmap)
{
    const QImage image = pixmap.toImage();
    // The middle of the picture is far from the edges, where scaling could blend the colour with
    // the surroundings.
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

TEST(PictureIcon, ReadsEachPictureWhenASizeItServesIsFirstAskedFor)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto file = [&dir](int size) { return dir.filePath(QStringLiteral("%1.png").arg(size)); };
    // Made before its pictures exist: making an icon reads nothing.
    QIcon icon = iconOfPictures({{256, file(256)}, {16, file(16)}, {32, file(32)}});
    EXPECT_FALSE(icon.isNull());
    // The pictures were given as 256, 16, 32 and come back in ascending order. The sizes are known
    // from the list itself, as no file exists yet.
    EXPECT_EQ(icon.availableSizes(), (QList<QSize>{{16, 16}, {32, 32}, {256, 256}}));
    EXPECT_TRUE(icon.availableSizes(QIcon::Disabled).isEmpty());
    // The size drawn is square and follows the shorter side asked for, up to the largest picture:
    // 20 stays 20, 300 becomes 256, and 40 by 20 becomes 20 by 20.
    EXPECT_EQ(icon.actualSize(QSize(20, 20)), QSize(20, 20));
    EXPECT_EQ(icon.actualSize(QSize(300, 300)), QSize(256, 256));
    EXPECT_EQ(icon.actualSize(QSize(40, 20)), QSize(20, 20));

    const auto write = [&file](int size, Qt::GlobalColor colour) {
        QPixmap picture(size, size);
        picture.fill(colour);
        ASSERT_TRUE(picture.save(file(size), "PNG"));
    };
    write(16, Qt::red);
    write(32, Qt::green);
    write(256, Qt::blue);

    struct Case {
        int asked;
        int drawn;
        QColor colour;
    };
    // The smallest picture that is at least as large as the request is used and scaled down: 12
    // takes the red 16, 20 the green 32, and 48 the blue 256. A request for 300 exceeds them all,
    // so the largest is drawn at its own 256 and not enlarged.
    for (const Case& c : {Case{16, 16, Qt::red}, Case{12, 12, Qt::red}, Case{20, 20, Qt::green},
                          Case{32, 32, Qt::green}, Case{48, 48, Qt::blue}, Case{300, 256, Qt::blue}}) {
        const QPixmap pixmap = icon.pixmap(QSize(c.asked, c.asked));
        EXPECT_EQ(pixmap.size(), QSize(c.drawn, c.drawn)) << c.asked;
        EXPECT_EQ(centreColour(pixmap), c.colour) << c.asked;
    }
    // Each picture is read once: a file changed since is not read again.
    write(32, Qt::yellow);
    // Green is what this file held at the first request of 20; the yellow written since must not
    // show.
    EXPECT_EQ(centreColour(icon.pixmap(QSize(32, 32))), QColor(Qt::green));
    // Other modes are the style's: a disabled icon is not drawn in its colour.
    const QPixmap disabled = icon.pixmap(QSize(16, 16), QIcon::Disabled);
    EXPECT_EQ(disabled.size(), QSize(16, 16));
    EXPECT_NE(centreColour(disabled), QColor(Qt::red));
}

TEST(PictureIcon, APictureThatCannotBeReadDrawsNothing)
{
    const QIcon icon = iconOfPictures({{16, QStringLiteral("/no/such/picture.png")}});
    EXPECT_TRUE(icon.pixmap(QSize(16, 16)).isNull());
    // An icon made from no pictures at all behaves like one whose picture is missing: the pixmap
    // is null.
    EXPECT_TRUE(iconOfPictures({}).pixmap(QSize(16, 16)).isNull());
}

TEST(PageAdaptation, ALineBreakThatEndsACellDrawsNoEmptyLine)
{
    // The first cell ends in a break followed by a line feed, the second in an upper-case break
    // directly before its end tag, so both forms are met in one page.
    const QString page = QStringLiteral("<html><body><table><tr><td>\n一行目<br>\n二行目<br>\n</td>"
                                        "<td>右<BR></td></tr></table></body></html>\n");
    const QString adapted = adaptForTextBrowser(page);
    EXPECT_TRUE(adapted.contains(QStringLiteral("一行目<br>"))) << "a break inside the cell stays";
    EXPECT_TRUE(adapted.contains(QStringLiteral("二行目\n</td>")));
    EXPECT_TRUE(adapted.contains(QStringLiteral("右</td>")));
    EXPECT_EQ(firstCellLines(adapted), (QStringList{"一行目", "二行目"}));
    // As the page stands, the view would draw a third, empty line.
    EXPECT_EQ(firstCellLines(page), (QStringList{"一行目", "二行目", ""}));
}

TEST(PageAdaptation, OnlyBreaksThatWhiteSpaceSeparatesFromTheCellsEndAreDropped)
{
    struct Case {
        const char16_t* markup;
        const char16_t* adapted;
    };
    // The match ignores case, accepts <br/> and <br />, and leaves the white space before the end
    // tag in place. Of two breaks at the end, one is dropped and the other stays. A break before
    // </tr>, the tag <bra>, the form "<br / >" and a tag cut off at the end of the text are left
    // as they are.
    for (const Case& c : {
             Case{u"a<br></td>", u"a</td>"},
             Case{u"a<BR/>\r\n\t </TD>", u"a\r\n\t </TD>"},
             Case{u"a<br />\n</td>b<Br></tD>", u"a\n</td>b</tD>"},
             Case{u"a<br><br></td>", u"a<br></td>"},
             Case{u"a<br>b</td>", u"a<br>b</td>"},
             Case{u"a<br></tr>", u"a<br></tr>"},
             Case{u"a<br / ></td>", u"a<br / ></td>"},
             Case{u"a<bra></td>", u"a<bra></td>"},
             Case{u"a<br", u"a<br"},
             Case{u"a<br>", u"a<br>"},
             // An ideographic space is text, not markup space: the line it stands on is drawn.
             Case{u"a<br>\u3000</td>", u"a<br><span style=\"white-space:pre\">\u3000</span></td>"},
         }) {
        EXPECT_EQ(adaptForTextBrowser(QString::fromUtf16(c.markup)), QString::fromUtf16(c.adapted))
            << QString::fromUtf16(c.markup).toStdString();
    }
}

// A page much taller than the 200-pixel view, with one named anchor at the top and one far down,
// both with Japanese names, so that scrolling to an anchor shows in the scroll bar.
class HtmlView : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString html = QStringLiteral("<html><body><a name=\"上\">上</a><br><nobr>レス　本文</nobr>");
        for (int i = 0; i < 200; ++i)
            html += QStringLiteral("<br>行");
        html += QStringLiteral("<a name=\"下\">下</a><br>");
        // The empty lines after the lower anchor leave room beneath it, so the view can scroll
        // that far instead of stopping at the end of the page.
        for (int i = 0; i < 200; ++i)
            html += QStringLiteral("<br>");
        html += QStringLiteral("</body></html>\n");
        page = dir.writeLines(QStringLiteral("page.html"), html);
        view.resize(400, 200);
        view.show();
    }
    test::ProgramFolder dir;
    QString page;
    WebView view;
};

TEST_F(HtmlView, ShowsACp932PageAndScrollsToAnAnchor)
{
    view.navigate(page);
    EXPECT_TRUE(view.toPlainText().contains(QStringLiteral("レス　本文")));
    EXPECT_EQ(view.verticalScrollBar()->value(), 0);
    view.navigate(page, QStringLiteral("下"));
    EXPECT_GT(view.verticalScrollBar()->value(), 0);
    // The address shown is the page's path with the anchor behind a "#", with the Japanese name
    // kept as it was given.
    EXPECT_EQ(view.currentAddress(), page + QStringLiteral("#下"));
    view.navigate(page);  // without an anchor: back to the top
    EXPECT_EQ(view.verticalScrollBar()->value(), 0);
}

TEST_F(HtmlView, ReadsAPageRewrittenSinceAndBlanks)
{
    view.navigate(page);
    // The file is rewritten under the same name, so the second navigate gets the address already
    // shown; it must read the file again rather than keep what it has.
    dir.writeLines(QStringLiteral("page.html"), QStringLiteral("<html><body>新しい</body></html>\n"));
    view.navigate(page);
    EXPECT_EQ(view.toPlainText().trimmed(), QStringLiteral("新しい"));
    view.navigateBlank();
    EXPECT_TRUE(view.toPlainText().isEmpty());
    EXPECT_EQ(view.currentAddress(), QStringLiteral("about:blank"));
}

TEST_F(HtmlView, AMissingPageShowsNothing)
{
    view.navigate(dir.file(QStringLiteral("none.html")));
    EXPECT_TRUE(view.toPlainText().isEmpty());
}

}  // namespace
}  // namespace tinctora
