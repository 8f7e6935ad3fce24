// The HTML view repaints a page whose colours alone have changed in place of a
// new layout; what it shows must be what a fresh load of the same page shows.
#include "platform/webview.h"
#include "preview/previewpage.h"
#include "support/rendering.h"
#include "support/testfiles.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace tinctora {
namespace {

// A page and the places of its colours. Written with each colour slot in
// braces: "<font color=\"#{112233}\">".
struct SlottedPage {
    QString text;
    std::vector<qsizetype> colourSlots;
};

SlottedPage slotted(const char* withBraces)
{
    SlottedPage page;
    for (const QChar c : QString::fromUtf8(withBraces)) {
        if (c == u'{')
            page.colourSlots.push_back(page.text.size());
        else if (c != u'}')
            page.text += c;
    }
    return page;
}

SlottedPage programPage(std::initializer_list<std::u16string_view> items)
{
    const PreviewPage page =
        previewPage(test::scheme(items), u"Tinctora Version 0.2.0", u"http://bbs.tinctora.example/");
    SlottedPage shown{QString::fromStdU16String(page.text), {}};
    for (const PreviewPage::Slot& slot : page.colourSlots)
        shown.colourSlots.push_back(static_cast<qsizetype>(slot.position));
    return shown;
}

// Shows before, then after at the same path; compares with a fresh view of after.
void expectFreshLook(const SlottedPage& before, const SlottedPage& after, bool inPlace)
{
    test::ProgramFolder dir;
    const QString path = dir.file(QStringLiteral("page.html"));
    WebView view;
    view.resize(400, 300);
    view.show();
    view.showPage(path, before.text, before.colourSlots);
    // A selection survives a repaint in place; a reload drops it.
    view.selectAll();
    ASSERT_TRUE(view.textCursor().hasSelection());
    view.showPage(path, after.text, after.colourSlots);
    EXPECT_EQ(view.textCursor().hasSelection(), inPlace);
    EXPECT_EQ(view.currentAddress(), path);

    WebView fresh;
    fresh.resize(400, 300);
    fresh.show();
    fresh.showPage(path, after.text, after.colourSlots);
    EXPECT_EQ(view.toPlainText(), fresh.toPlainText());
    EXPECT_TRUE(test::rendering(*view.document()) == test::rendering(*fresh.document()));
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
    expectFreshLook(slotted(GetParam().before), slotted(GetParam().after), GetParam().inPlace);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, ColourChange,
    ::testing::Values(
        ChangeCase{"text_colour",
                   "<html><body><font color=\"#{112233}\">文字</font>と<font color=\"#{445566}\">二つ目</font></body></html>",
                   "<html><body><font color=\"#{AA0000}\">文字</font>と<font color=\"#{445566}\">二つ目</font></body></html>",
                   true},
        ChangeCase{"row_and_cell_backgrounds",
                   "<table bgcolor=\"#000000\"><tr bgcolor=\"#{102030}\"><td>行</td><td bgcolor=\"#{405060}\">升</td>"
                   "</tr></table>",
                   "<table bgcolor=\"#000000\"><tr bgcolor=\"#{F0E0D0}\"><td>行</td><td bgcolor=\"#{00FF00}\">升</td>"
                   "</tr></table>",
                   true},
        // The outer colour goes to the outer text only.
        ChangeCase{"nested_fonts", "<font color=\"#{100000}\">外<font color=\"#{002000}\">内</font>外</font>",
                   "<font color=\"#{FF0000}\">外<font color=\"#{002000}\">内</font>外</font>", true},
        ChangeCase{"table_background", "<table bgcolor=\"#{000000}\"><tr><td>枠</td></tr></table>",
                   "<table bgcolor=\"#{808080}\"><tr><td>枠</td></tr></table>", true},
        // A colour that is no slot, equal to the first marker the view uses, stays.
        ChangeCase{"other_colour_stays",
                   "<span style=\"color:#000001\">固定</span><font color=\"#{123456}\">変わる</font>",
                   "<span style=\"color:#000001\">固定</span><font color=\"#{654321}\">変わる</font>", true},
        ChangeCase{"same_page", "<font color=\"#{123456}\">同じ</font>", "<font color=\"#{123456}\">同じ</font>", true},
        ChangeCase{"not_a_colour", "<font color=\"#{123456}\">字</font>", "<font color=\"#{12345G}\">字</font>", false},
        ChangeCase{"text_changed_too", "<font color=\"#{123456}\">前</font>", "<font color=\"#{654321}\">後</font>",
                   false},
        // Only the new page's slots may differ: the page on show may have come
        // from disk, without slots of its own.
        ChangeCase{"change_in_a_slot_of_the_new_page",
                   "<font color=\"#{123456}\">字</font><font color=\"#654321\">字</font>",
                   "<font color=\"#123456\">字</font><font color=\"#{654322}\">字</font>", true},
        ChangeCase{"change_outside_the_new_pages_slots",
                   "<font color=\"#{123456}\">字</font><font color=\"#654321\">字</font>",
                   "<font color=\"#123457\">字</font><font color=\"#{654321}\">字</font>", false},
        // Digits that Qt draws nowhere cannot be repainted: a full load shows them.
        ChangeCase{"slot_outside_a_tag", "{123456} は文字", "{654321} は文字", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The program's own page: every slot changes, and a key that was missing
// (black) gets a colour.
TEST(PreviewColourChange, LooksLikeAFreshLoad)
{
    expectFreshLook(programPage({u"RES_BG = 0xF000", u"RES_TEXT = 0xFFFF", u"MENU_BG = 0xF123",
                                 u"CATE_ON_S_BG = 0xF456", u"THREAD_SELECT_TEXT_1 = 0xF789"}),
                    programPage({u"RES_BG = 0xF111", u"RES_TEXT = 0xF0F0", u"MENU_BG = 0xF321",
                                 u"CATE_ON_S_BG = 0xF654", u"THREAD_SELECT_TEXT_1 = 0xF987",
                                 u"MENU_WIN_S_BG = 0xFABC"}),
                    true);
}

// A page shown by showPage and the same page read from disk look the same.
TEST(PreviewColourChange, ShownPageLooksLikeTheFileOnDisk)
{
    const SlottedPage page = programPage({u"RES_BG = 0xF123", u"MENU_TEXT = 0xF0F0"});
    test::ProgramFolder dir;
    const QString path = dir.writeLines(QStringLiteral("page.html"), QString(page.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    WebView shown, read;
    shown.showPage(path, page.text, page.colourSlots);
    read.navigate(path);
    EXPECT_EQ(shown.toHtml(), read.toHtml());
}

// At start-up the view shows the page an earlier run left before the new one
// is written: the new page, differing in its colours, is repainted in place.
TEST(PreviewColourChange, APageReadFromDiskIsRepaintedInPlace)
{
    const SlottedPage before = programPage({u"RES_BG = 0xF123", u"MENU_TEXT = 0xF0F0"});
    const SlottedPage after = programPage({u"RES_BG = 0xF321", u"MENU_TEXT = 0xF0F0", u"ITA_ON_BG = 0xF00F"});
    test::ProgramFolder dir;
    const QString path =
        dir.writeLines(QStringLiteral("page.html"), QString(before.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    WebView view, fresh;
    view.navigate(path, QStringLiteral("レス本文"));
    view.selectAll();
    view.showPage(path, after.text, after.colourSlots);
    EXPECT_TRUE(view.textCursor().hasSelection()) << "the page was loaded afresh";
    fresh.showPage(path, after.text, after.colourSlots);
    EXPECT_TRUE(test::rendering(*view.document()) == test::rendering(*fresh.document()));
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
    QString page = programPage({u"RES_BG = 0xF123"}).text;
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
