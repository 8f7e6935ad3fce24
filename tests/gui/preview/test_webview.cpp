// The HTML view shows the page it is given as a page read from disk would
// look, whatever page it showed before.
#include "core/preview/previewpage.h"
#include "files/qtext.h"
#include "gui/preview/webview.h"
#include "support/rendering.h"
#include "support/testfiles.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace tinctora {
namespace {

QString programPage(std::initializer_list<std::u16string_view> items)
{
    return qs(
        previewPage(test::scheme(items), u"Tinctora Version 0.2.0", u"http://bbs.tinctora.example/").text);
}

// Shows before, then after at the same path; compares with a fresh view of after.
void expectFreshLook(const QString& before, const QString& after)
{
    test::ProgramFolder dir;
    const QString path = dir.file(QStringLiteral("page.html"));
    WebView view;
    view.resize(400, 300);
    view.show();
    view.showPage(path, before);
    view.showPage(path, after);
    EXPECT_EQ(view.currentAddress(), path);

    WebView fresh;
    fresh.resize(400, 300);
    fresh.show();
    fresh.showPage(path, after);
    EXPECT_EQ(view.toPlainText(), fresh.toPlainText());
    EXPECT_TRUE(test::rendering(*view.document()) == test::rendering(*fresh.document()));
}

struct ChangeCase {
    const char* name;
    const char* before;
    const char* after;
};

void PrintTo(const ChangeCase& c, std::ostream* os)
{
    *os << c.name;
}

class ColourChange : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(ColourChange, LooksLikeAFreshLoad)
{
    expectFreshLook(QString::fromUtf8(GetParam().before), QString::fromUtf8(GetParam().after));
}

INSTANTIATE_TEST_SUITE_P(
    Pages, ColourChange,
    ::testing::Values(
        ChangeCase{"text_colour",
                   "<html><body><font color=\"#112233\">文字</font>と<font color=\"#445566\">二つ目</font></body></html>",
                   "<html><body><font color=\"#AA0000\">文字</font>と<font color=\"#445566\">二つ目</font></body></html>"},
        ChangeCase{"row_and_cell_backgrounds",
                   "<table bgcolor=\"#000000\"><tr bgcolor=\"#102030\"><td>行</td><td bgcolor=\"#405060\">升</td>"
                   "</tr></table>",
                   "<table bgcolor=\"#000000\"><tr bgcolor=\"#F0E0D0\"><td>行</td><td bgcolor=\"#00FF00\">升</td>"
                   "</tr></table>"},
        ChangeCase{"nested_fonts", "<font color=\"#100000\">外<font color=\"#002000\">内</font>外</font>",
                   "<font color=\"#FF0000\">外<font color=\"#002000\">内</font>外</font>"},
        ChangeCase{"not_a_colour", "<font color=\"#123456\">字</font>", "<font color=\"#12345G\">字</font>"},
        ChangeCase{"text_changed_too", "<font color=\"#123456\">前</font>", "<font color=\"#654321\">後</font>"}),
    [](const auto& info) { return std::string(info.param.name); });

// The program's own page: every slot changes, and a key that was missing
// (black) gets a colour.
TEST(PreviewColourChange, LooksLikeAFreshLoad)
{
    expectFreshLook(programPage({u"RES_BG = 0xF000", u"RES_TEXT = 0xFFFF", u"MENU_BG = 0xF123",
                                 u"CATE_ON_S_BG = 0xF456", u"THREAD_SELECT_TEXT_1 = 0xF789"}),
                    programPage({u"RES_BG = 0xF111", u"RES_TEXT = 0xF0F0", u"MENU_BG = 0xF321",
                                 u"CATE_ON_S_BG = 0xF654", u"THREAD_SELECT_TEXT_1 = 0xF987",
                                 u"MENU_WIN_S_BG = 0xFABC"}));
}

// A page shown by showPage and the same page read from disk look the same.
TEST(PreviewColourChange, ShownPageLooksLikeTheFileOnDisk)
{
    const QString page = programPage({u"RES_BG = 0xF123", u"MENU_TEXT = 0xF0F0"});
    test::ProgramFolder dir;
    const QString path = dir.writeLines(QStringLiteral("page.html"), QString(page).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    WebView shown, read;
    shown.showPage(path, page);
    read.navigate(path);
    EXPECT_EQ(shown.toHtml(), read.toHtml());
}

// The page's long runs of full-width spaces go into one span each: they must
// look as one span for each space did.
TEST(ViewFont, BoldTextIsTheRegularFaceOfTheJapaneseUiFontEmboldened)
{
    WebView view;
    QFont bold = view.font();
    bold.setBold(true);
    const QFontInfo regularInfo(view.font());
    const QFontInfo boldInfo(bold);
#if defined(Q_OS_WIN)
    if (!QFontDatabase::hasFamily(QStringLiteral("Yu Gothic UI")) && !QFontDatabase::hasFamily(QStringLiteral("Meiryo UI")))
        GTEST_SKIP() << "neither Yu Gothic UI nor Meiryo UI is installed (Wine has neither)";
#elif !defined(Q_OS_MACOS)
    EXPECT_EQ(regularInfo.family(), QStringLiteral("Noto Sans CJK JP"));
#endif
    EXPECT_EQ(regularInfo.pointSize(), 9);
    EXPECT_EQ(boldInfo.family(), regularInfo.family());
    EXPECT_EQ(boldInfo.styleName(), regularInfo.styleName()) << "a bold face was loaded for the bold text";
    EXPECT_TRUE(boldInfo.bold()) << "the bold text is drawn bold all the same";
}

TEST(Adaptation, RunsOfFullWidthSpacesLookAsSingleSpaces)
{
    QString page = programPage({u"RES_BG = 0xF123"});
    page.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // An empty comment after each space ends every run after one space.
    const QString oneByOne = adaptForTextBrowser(QString(page).replace(QChar(0x3000), QStringLiteral("\u3000<!---->")));
    const QString merged = adaptForTextBrowser(page);
    ASSERT_TRUE(oneByOne.contains(QStringLiteral("<span style=\"white-space:pre\">\u3000</span><!----><span")));
    EXPECT_LT(merged.size(), oneByOne.size());
    EXPECT_TRUE(merged.contains(QStringLiteral("\">\u3000\u3000\u3000</span>")));

    QTextDocument a, b;
    a.setTextWidth(600);
    b.setTextWidth(600);
    a.setHtml(oneByOne);
    b.setHtml(merged);
    EXPECT_EQ(a.toPlainText(), b.toPlainText());
    EXPECT_TRUE(test::rendering(a) == test::rendering(b));
}

}  // namespace
}  // namespace tinctora
