// The HTML view repaints a page whose colours alone have changed in place of a
// new layout; what it shows must be what a fresh load of the same page shows.
#include "document/colorini.h"
#include "platform/textfile.h"
#include "platform/webview.h"
#include "preview/previewpage.h"
#include "support/testfiles.h"

#include <QImage>
#include <QPainter>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace tinctora {
namespace {

QImage rendering(QTextDocument& document)
{
    QImage image(document.size().toSize(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    document.drawContents(&painter);
    return image;
}

// Shows before, then after at the same path; compares with a fresh view of after.
void expectFreshLook(const QString& before, const QString& after, bool inPlace)
{
    test::ProgramFolder dir;
    const QString page = dir.writeLines(QStringLiteral("page.html"), before);
    WebView view;
    view.resize(400, 300);
    view.show();
    view.navigate(page);
    // A selection survives a repaint in place; a reload drops it.
    view.selectAll();
    ASSERT_TRUE(view.textCursor().hasSelection());
    dir.writeLines(QStringLiteral("page.html"), after);
    view.navigate(page);
    EXPECT_EQ(view.textCursor().hasSelection(), inPlace);

    WebView fresh;
    fresh.resize(400, 300);
    fresh.show();
    fresh.navigate(page);
    EXPECT_EQ(view.toPlainText(), fresh.toPlainText());
    EXPECT_TRUE(rendering(*view.document()) == rendering(*fresh.document()));
}

struct ChangeCase {
    const char* name;
    const char* before;
    const char* after;
    bool inPlace;
};

void PrintTo(const ChangeCase& c, std::ostream* os)
{
    *os << c.name;
}

class ColourChange : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(ColourChange, LooksLikeAFreshLoad)
{
    expectFreshLook(QString::fromUtf8(GetParam().before), QString::fromUtf8(GetParam().after), GetParam().inPlace);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, ColourChange,
    ::testing::Values(
        ChangeCase{"text_colour",
                   "<html><body><font color=\"#112233\">文字</font>と<font color=\"#445566\">二つ目</font></body></html>",
                   "<html><body><font color=\"#AA0000\">文字</font>と<font color=\"#445566\">二つ目</font></body></html>",
                   true},
        ChangeCase{"row_and_cell_backgrounds",
                   "<table bgcolor=\"#000000\"><tr bgcolor=\"#102030\"><td>行</td><td bgcolor=\"#405060\">升</td></tr>"
                   "</table>",
                   "<table bgcolor=\"#000000\"><tr bgcolor=\"#F0E0D0\"><td>行</td><td bgcolor=\"#00FF00\">升</td></tr>"
                   "</table>",
                   true},
        // The outer colour goes to the outer text only.
        ChangeCase{"nested_fonts", "<font color=\"#100000\">外<font color=\"#002000\">内</font>外</font>",
                   "<font color=\"#FF0000\">外<font color=\"#002000\">内</font>外</font>", true},
        ChangeCase{"table_background", "<table bgcolor=\"#000000\"><tr><td>枠</td></tr></table>",
                   "<table bgcolor=\"#808080\"><tr><td>枠</td></tr></table>", true},
        // A colour given by a style, equal to the first marker the view uses,
        // belongs to no attribute and stays.
        ChangeCase{"styled_text_keeps_its_colour",
                   "<span style=\"color:#000001\">固定</span><font color=\"#123456\">変わる</font>",
                   "<span style=\"color:#000001\">固定</span><font color=\"#654321\">変わる</font>", true},
        ChangeCase{"same_page", "<font color=\"#123456\">同じ</font>", "<font color=\"#123456\">同じ</font>", true},
        ChangeCase{"not_a_colour", "<font color=\"#123456\">字</font>", "<font color=\"#12345G\">字</font>", false},
        ChangeCase{"text_changed_too", "<font color=\"#123456\">前</font>", "<font color=\"#654321\">後</font>",
                   false},
        ChangeCase{"attribute_outside_a_tag", "color=\"#123456\" は文字", "color=\"#654321\" は文字", false}),
    [](const auto& info) { return std::string(info.param.name); });

QString pageOf(std::initializer_list<std::u16string_view> items)
{
    return QString::fromStdU16String(previewPageText(test::scheme(items), u"Tinctora Version 0.2.0",
                                                     u"http://bbs.tinctora.example/"));
}

// The program's own page: every slot changes, and a key that was missing
// (black) gets a colour.
TEST(PreviewColourChange, LooksLikeAFreshLoad)
{
    const QString before = pageOf({u"RES_BG = 0xF000", u"RES_TEXT = 0xFFFF", u"MENU_BG = 0xF123",
                                   u"CATE_ON_S_BG = 0xF456", u"THREAD_SELECT_TEXT_1 = 0xF789"});
    const QString after = pageOf({u"RES_BG = 0xF111", u"RES_TEXT = 0xF0F0", u"MENU_BG = 0xF321",
                                  u"CATE_ON_S_BG = 0xF654", u"THREAD_SELECT_TEXT_1 = 0xF987",
                                  u"MENU_WIN_S_BG = 0xFABC"});
    QString crLfBefore = before, crLfAfter = after;
    expectFreshLook(crLfBefore.replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                    crLfAfter.replace(QStringLiteral("\r\n"), QStringLiteral("\n")), true);
}

}  // namespace
}  // namespace tinctora
