// The Qt side of the platform: message boxes and the HTML view, driven offscreen.
#include "platform/qtplatform.h"
#include "platform/webview.h"
#include "support/testfiles.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace tinctora {
namespace {

// Runs inspect() on the modal box once it is up, then presses keyOrButton.
void whenBoxShows(std::function<void(QMessageBox&)> inspect)
{
    // messageBox blocks until its box closes, so the timer has to be queued before that call; it
    // then fires from the event loop that the box runs. The function object is copied into the
    // lambda because whenBoxShows has returned by then. Each inspect function must also close the
    // box, or messageBox would not return.
    QTimer::singleShot(0, [inspect] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // A failed assertion here leaves just this lambda, not the test that queued it.
        ASSERT_NE(box, nullptr);
        inspect(*box);
    });
}

// One style number passed to messageBox and what the user must see for it. The answers are the
// numbers messageBox returns: 1 for OK, 2 for cancel, 6 for yes and 7 for no.
struct StyleCase {
    int style;
    QMessageBox::Icon icon;
    QStringList buttons;       // their texts, in the box's order
    QString defaultButton;
    int escapeResult;          // what Escape (or the close box) answers
};

class MessageBoxStyles : public ::testing::TestWithParam<StyleCase> {};

TEST_P(MessageBoxStyles, ShowIconButtonsAndDefaultAndAnswer)
{
    const StyleCase& c = GetParam();
    QtPlatform platform(QStringLiteral("Tinctora"));
    whenBoxShows([&c](QMessageBox& box) {
        EXPECT_EQ(box.icon(), c.icon);
        EXPECT_EQ(box.windowTitle(), QStringLiteral("Tinctora"));
        // The message is passed with CR LF, and the box must hold a plain LF in its place.
        EXPECT_EQ(box.text(), QStringLiteral("one\ntwo"));
        QStringList texts;
        for (QAbstractButton* b : box.buttons())
            texts << b->text();
        // Both lists are sorted, so the check covers which buttons exist and not the order in
        // which the box returns them.
        texts.sort();
        QStringList expected = c.buttons;
        expected.sort();
        EXPECT_EQ(texts, expected);
        ASSERT_NE(box.defaultButton(), nullptr);
        EXPECT_EQ(box.defaultButton()->text(), c.defaultButton);
        // The key event goes straight to the box and closes it, which lets messageBox return.
        // Without a cancel button the answer falls to another one: a yes/no box gives 7, a box
        // with OK alone gives 1.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&box, &escape);
    });
    EXPECT_EQ(platform.messageBox(nullptr, QStringLiteral("one\r\ntwo"), c.style), c.escapeResult);
}

INSTANTIATE_TEST_SUITE_P(
    Styles, MessageBoxStyles,
    ::testing::Values(StyleCase{0, QMessageBox::NoIcon, {"OK"}, "OK", 1},
                      StyleCase{16, QMessageBox::Critical, {"OK"}, "OK", 1},
                      StyleCase{48, QMessageBox::Warning, {"OK"}, "OK", 1},
                      StyleCase{64, QMessageBox::Information, {"OK"}, "OK", 1},
                      StyleCase{292, QMessageBox::Question, {"はい(&Y)", "いいえ(&N)"}, "いいえ(&N)", 7},
                      StyleCase{307, QMessageBox::Warning, {"はい(&Y)", "いいえ(&N)", "キャンセル"}, "いいえ(&N)", 2}),
    [](const auto& info) { return std::to_string(info.param.style); });

TEST(MessageBox, YesAndNoAnswerSixAndSevenAndAGivenTitleIsShown)
{
    QtPlatform platform(QStringLiteral("Tinctora"));
    for (const auto& [button, result] : {std::pair{QMessageBox::Yes, 6}, std::pair{QMessageBox::No, 7}}) {
        // The init-capture makes a copy under the same name, since C++17 does not let a lambda
        // capture a structured binding directly.
        whenBoxShows([button = button](QMessageBox& box) {
            EXPECT_EQ(box.windowTitle(), QStringLiteral("Tinctora - 上書き確認"));
            box.button(button)->click();
        });
        // The fourth argument replaces the title given to the constructor, which is what the box
        // shows when the argument is left out.
        EXPECT_EQ(platform.messageBox(nullptr, QStringLiteral("x"), 307, QStringLiteral("Tinctora - 上書き確認")), result);
    }
}

TEST(MessageBox, TextIsNeverTakenForMarkup)
{
    QtPlatform platform(QStringLiteral("Tinctora"));
    whenBoxShows([](QMessageBox& box) {
        // With its default format QMessageBox guesses from the content, and would take the b tags
        // for rich text and hide them.
        EXPECT_EQ(box.textFormat(), Qt::PlainText);
        box.button(QMessageBox::Ok)->click();
    });
    platform.messageBox(nullptr, QStringLiteral("<b>C:\\a</b>"), 48);
}

TEST(NameFilters, KeepDisplayNamesThatAlreadyShowTheirPattern)
{
    // The input is a list of name and pattern pairs, with a NUL after each string. The result is
    // in Qt's form: filters are joined by two semicolons, and the patterns of one filter are
    // separated by spaces, so "*.txt;*.log" becomes "(*.txt *.log)".
    const QChar nul(u'\0');
    QString first;
    EXPECT_EQ(qtNameFilters(QStringLiteral("設定ファイル(*.ini)") + nul + QStringLiteral("*.ini") + nul +
                                QStringLiteral("全てのファイル(*.*)") + nul + QStringLiteral("*.*") + nul,
                            &first),
              QStringLiteral("設定ファイル(*.ini);;全てのファイル(*.*)"));
    EXPECT_EQ(first, QStringLiteral("設定ファイル(*.ini)"));
    EXPECT_EQ(qtNameFilters(QStringLiteral("Text") + nul + QStringLiteral("*.txt;*.log") + nul),
              QStringLiteral("Text (*.txt *.log)"));
}

class HtmlView : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The 200 rows between the anchors push the second one well below the 200 pixel high view,
        // so reaching it needs scrolling. The 200 breaks after it leave room to scroll that far.
        QString html = QStringLiteral("<html><body><a name=\"上\">上</a><br><nobr>レス　本文</nobr>");
        for (int i = 0; i < 200; ++i)
            html += QStringLiteral("<br>行");
        html += QStringLiteral("<a name=\"下\">下</a><br>");
        for (int i = 0; i < 200; ++i)
            html += QStringLiteral("<br>");
        html += QStringLiteral("</body></html>\n");
        page = dir.writeLines(QStringLiteral("page.html"), html);
        view.resize(400, 200);
        view.show();
    }
    // Members are destroyed in reverse order, so the view goes before the folder that holds its
    // page.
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
    EXPECT_EQ(view.currentAddress(), page + QStringLiteral("#下"));
    view.navigate(page);  // without an anchor: back to the top
    EXPECT_EQ(view.verticalScrollBar()->value(), 0);
}

TEST_F(HtmlView, ReadsAPageRewrittenSinceAndBlanks)
{
    view.navigate(page);
    // The path stays the same, so the second navigate must read the file again and not keep the
    // page because its address is unchanged.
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
