// The HTML view shows the page it is given as a page read from disk would
// look, whatever page it showed before.
#include "core/preview/previewpage.h"
#include "files/qtext.h"
#include "gui/preview/webview.h"
#include "support/rendering.h"
#include "support/textpoint.h"
#include "support/testfiles.h"

#include "core/app/appinfo.h"
#include "gui/platform/twips.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

#include <gtest/gtest.h>

namespace tinctora {
namespace {

// Passes on only the text of the built page, so showPage gets bare markup here, without the item
// marks that a whole PreviewPage brings along.
QString programPage(std::initializer_list<std::u16string_view> items)
{
    return qs(
        previewPage(test::scheme(items), u"Tinctora Version 0.2.0", u"http://bbs.tinctora.example/").text);
}

// Shows before, then after at the same path; compares with a fresh view of after.
void expectFreshLook(const QString& before, const QString& after)
{
    test::ProgramFolder dir;
    // Both views get the same path, so a difference can come only from what the first view showed
    // before.
    const QString path = dir.file(QStringLiteral("page.html"));
    WebView view;
    view.resize(400, 300);
    view.show();
    view.showPage(path, before);
    // The second call at an unchanged path is the case under test: nothing of the first page's
    // text or colours may be left over.
    view.showPage(path, after);
    EXPECT_EQ(view.currentAddress(), path);

    WebView fresh;
    fresh.resize(400, 300);
    fresh.show();
    fresh.showPage(path, after);
    // The plain text is compared on its own because a mismatch prints both strings, while the
    // comparison of renderings below can only report false.
    EXPECT_EQ(view.toPlainText(), fresh.toPlainText());
    EXPECT_TRUE(test::rendering(*view.document()) == test::rendering(*fresh.document()));
}

// The name becomes part of the test's name, so it must be unique among the cases and made of
// letters, digits and underscores. The pages are UTF-8 literals.
struct ChangeCase {
    const char* name;
    const char* before;
    const char* after;
};

// GoogleTest finds this by argument-dependent lookup. Without it a failing case would be printed
// as the raw bytes of its three pointers.
void PrintTo(const ChangeCase& c, std::ostream* os)
{
    *os << c.name;
}

class ColourChange : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(ColourChange, LooksLikeAFreshLoad)
{
    expectFreshLook(QString::fromUtf8(GetParam().before), QString::fromUtf8(GetParam().after));
}

// In row_and_cell_backgrounds the table's own colour stays while the row and one cell change. In
// nested_fonts only the outer colour changes, so the text after the inner font has to return to
// the new outer colour, #FF0000, while the inner text keeps #002000. In not_a_colour the G makes
// the second value no hexadecimal number, and the view must then do what a fresh one does.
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
    // MENU_WIN_S_BG stands in the second list alone and is the key that goes from missing to
    // coloured. The other five are in both lists with different values.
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
    // QString::replace changes the string in place, so it works on a copy: page itself is still
    // needed unchanged for showPage below.
    const QString path = dir.writeLines(QStringLiteral("page.html"), QString(page).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    WebView shown, read;
    shown.showPage(path, page);
    read.navigate(path);
    // toHtml writes out text and formats but no layout, so neither view has to be shown or given a
    // size.
    EXPECT_EQ(shown.toHtml(), read.toHtml());
}

// The page's long runs of full-width spaces go into one span each: they must
// look as one span for each space did.
TEST(ViewFont, BoldTextIsTheRegularFaceOfTheJapaneseUiFontEmboldened)
{
    WebView view;
    QFont bold = view.font();
    bold.setBold(true);
    // QFontInfo describes the font that was really matched, not the one asked for, so comparing
    // the two infos tells which face each request ended up with.
    const QFontInfo regularInfo(view.font());
    const QFontInfo boldInfo(bold);
#if defined(Q_OS_WIN)
    // The family itself is checked only in the branch below. On Windows the test needs one of
    // these two fonts, and on macOS no family is expected by name.
    if (!QFontDatabase::hasFamily(QStringLiteral("Yu Gothic UI")) && !QFontDatabase::hasFamily(QStringLiteral("Meiryo UI")))
        GTEST_SKIP() << "neither Yu Gothic UI nor Meiryo UI is installed (Wine has neither)";
#elif !defined(Q_OS_MACOS)
    EXPECT_EQ(regularInfo.family(), QStringLiteral("Noto Sans CJK JP"));
#endif
    EXPECT_EQ(regularInfo.pointSize(), 9);
    EXPECT_EQ(boldInfo.family(), regularInfo.family());
    // A separate bold face would bring its own style name. The same style name together with
    // bold() being true means that the regular face is thickened when drawn.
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
    // Guards the premise of the test: if the empty comments did not split the runs, both pages
    // would hold the same spans and the comparison below would prove nothing.
    ASSERT_TRUE(oneByOne.contains(QStringLiteral("<span style=\"white-space:pre\">\u3000</span><!----><span")));
    EXPECT_LT(merged.size(), oneByOne.size());
    // Three spaces inside one span show that a run was merged; the shorter markup alone could have
    // another cause.
    EXPECT_TRUE(merged.contains(QStringLiteral("\">\u3000\u3000\u3000</span>")));

    QTextDocument a, b;
    // Both documents need the same width, or their lines would wrap at different places and the
    // renderings would differ for that reason.
    a.setTextWidth(600);
    b.setTextWidth(600);
    a.setHtml(oneByOne);
    b.setHtml(merged);
    EXPECT_EQ(a.toPlainText(), b.toPlainText());
    EXPECT_TRUE(test::rendering(a) == test::rendering(b));
}

// ---- pointing at the page

PreviewPage pageOf(std::initializer_list<std::u16string_view> items)
{
    // Unlike programPage this keeps the whole PreviewPage, which selects the showPage overload
    // that marks the items.
    return previewPage(test::scheme(items), app::baseCaption(), app::kSampleWebAddress);
}

// The sample scheme as shipped, read as the program reads it.
std::u16string sampleScheme()
{
    // The shipped file is CP932, so its bytes are decoded before previewPage, which works on
    // UTF-16, sees them.
    const QByteArray bytes = test::readBytes(test::shippedFile(QStringLiteral("color.ini")));
    return test::fromCp932(bytes).toStdU16String();
}

// Gives each test a view that already shows the sample scheme's marked page. The members are
// destroyed in reverse order, so the view is gone before its folder is.
class PointedView : public ::testing::Test {
protected:
    test::ProgramFolder dir;
    WebView view;
    PreviewPage page = previewPage(sampleScheme(), app::baseCaption(), app::kSampleWebAddress);

    void SetUp() override
    {
        // The cases below point with pixel offsets such as 150 or -120, so where they land depends
        // on the page being laid out at this size.
        view.resize(previewViewSize(QGuiApplication::primaryScreen()));
        view.show();
        view.showPage(dir.file(QStringLiteral("preview.html")), page);
    }

    // The middle of the first character of the occurrence-th text, scrolled into view.
    QPoint on(const QString& text, int occurrence = 0, QPoint offset = {})
    {
        return test::textPoint(view, text, occurrence, offset);
    }
};

// Occurrences count from 0: "ID:" with 0 is the label drawn with RES_ID_HEAD, and with 1 the one
// beside it, RES_ID_HEAD_2.
struct PointCase {
    const char* name;
    const char* text;  // where to point
    int occurrence;
    int dx, dy;        // how far from its first character
    const char* key;   // "" for none
};

void PrintTo(const PointCase& c, std::ostream* os)
{
    *os << c.name;
}

// PointedView is already a ::testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class Point : public PointedView, public ::testing::WithParamInterface<PointCase> {};

TEST_P(Point, NamesTheItemWhoseColourIsDrawnThere)
{
    const PointCase& c = GetParam();
    const auto key = view.itemAt(on(QString::fromUtf8(c.text), c.occurrence, QPoint(c.dx, c.dy)));
    // Both sides turn "no item" into "(none)", which keeps a failure readable. An item with an
    // empty name would still fail, because only a missing value is replaced.
    EXPECT_EQ(key.value_or(QStringLiteral("(none)")).toStdString(), *c.key ? c.key : "(none)");
}

// The text " 4567" begins with the space, so pointing at its first character hits the gap before
// the number and gives RES_BG. The slider is used twice: on the character itself it gives
// RES_BAR_SLIDER, and 40 pixels further down RES_BAR_BG.
INSTANTIATE_TEST_SUITE_P(
    Page, Point,
    ::testing::Values(
        // Texts, each its own item, the two ID labels side by side too.
        PointCase{"post_number", "123", 0, 0, 0, "RES_NUMBER"},
        PointCase{"post_name", "名無しさん", 0, 0, 0, "RES_NAME_BODY"},
        PointCase{"id_label", "ID:", 0, 0, 0, "RES_ID_HEAD"},
        PointCase{"second_id_label", "ID:", 1, 0, 0, "RES_ID_HEAD_2"},
        PointCase{"anchor_post_mail", "[sage]", 1, 0, 0, "RES_A_MAIL"},
        PointCase{"underlined_link", ">>1", 0, 0, 0, "RES_LINK"},
        // Inside a text's run and on its second line (after a line break).
        PointCase{"within_a_text", "Sorrel", 0, 0, 0, "RES_TEXT"},
        PointCase{"caption_line", "Tinctora Version", 0, 0, 0, "RES_TEXT"},
        PointCase{"slider", "■", 0, 0, 0, "RES_BAR_SLIDER"},
        PointCase{"battery", "50%", 0, 0, 0, "MENU_BATTERY_2"},
        PointCase{"thread_count", "500(取得済レス数)", 1, 0, 0, "THREAD_COUNT_2"},
        PointCase{"board_list", "未選択の板一覧3", 1, 0, 0, "ITA_ON_TEXT"},
        PointCase{"menu_window", "未選択のメニュー", 0, 0, 0, "MENU_WIN_TEXT"},
        // The space between two texts is drawn on the row's background.
        PointCase{"space_between_texts", " 4567", 0, 0, 0, "RES_BG"},
        // Beside a line's end, below the slider, in the filler of a base cell.
        PointCase{"beside_a_line", "Sorrelブラウザ", 0, 150, 0, "RES_BG"},
        PointCase{"below_the_slider", "■", 0, 0, 40, "RES_BAR_BG"},
        PointCase{"base_cell", "未選択の板一覧2", 0, 260, 0, "CATE_ON_BASE"},
        // The page's own white and its headings belong to no item.
        PointCase{"left_of_the_menu_window", "選択中のメニュー", 0, -120, 0, ""},
        PointCase{"heading", "メニューバー", 0, 0, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PointedView, MarkedPageLooksLikeThePageItself)
{
    // The marks are named anchors without a link: they draw nothing.
    WebView plain;
    // The size is taken from the marked view so that both pages wrap alike.
    plain.resize(view.size());
    plain.show();
    plain.showPage(dir.file(QStringLiteral("preview.html")), qs(page.text));
    EXPECT_EQ(view.toPlainText(), plain.toPlainText());
    EXPECT_TRUE(test::rendering(*view.document()) == test::rendering(*plain.document()));
    // Makes sure that the marks are really there; otherwise the test would compare two equal
    // pages.
    EXPECT_NE(markupForView(page), adaptForTextBrowser(qs(page.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))));
}

TEST(PointedPages, LookLikeTheirPagesWhateverTheScheme)
{
    // The schemes are an empty one, one with lower-case digits and a commented-out item, and one
    // that colours only a base cell and the menu window.
    for (const PreviewPage& page : {pageOf({}), pageOf({u"RES_BG = 0xfabc", u"RES_TEXT = 0xF123", u"// MENU_BG = 0xF00F"}),
                                    pageOf({u"CATE_ON_BASE = 0xF0F0", u"MENU_WIN_S_BG = 0xF00F"})}) {
        WebView marked, plain;
        marked.resize(633, 281);
        plain.resize(633, 281);
        marked.showPage(QStringLiteral("p.html"), page);
        plain.showPage(QStringLiteral("p.html"), qs(page.text));
        EXPECT_TRUE(test::rendering(*marked.document()) == test::rendering(*plain.document()));
    }
}

TEST_F(PointedView, TheSectionsAnchorsStillScroll)
{
    // The marks are named anchors too, so this checks that a section's name still leads to the
    // section among them.
    view.navigate(dir.file(QStringLiteral("preview.html")), QStringLiteral("メニューウィンドウ"));
    EXPECT_GT(view.verticalScrollBar()->value(), 0);
}

TEST_F(PointedView, AClickNamesTheItemAndADragDoesNot)
{
    QSignalSpy clicked(&view, &WebView::itemClicked);
    // Occurrence 1 is the name in the anchor post, hence RES_A_NAME_BODY and not RES_NAME_BODY.
    // The point is reused below, which holds only as long as the view does not scroll.
    const QPoint name = on(QStringLiteral("名無しさん"), 1);
    const int navigations = view.navigationCount();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, name);
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_EQ(clicked[0][0].toString(), QStringLiteral("RES_A_NAME_BODY"));
    // The view itself goes nowhere.
    EXPECT_EQ(view.navigationCount(), navigations);

    // The press and the release lie 40 pixels apart. From here on each check expects the count to
    // stay at the 1 of the first click.
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, name);
    QTest::mouseMove(view.viewport(), name + QPoint(40, 0));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, name + QPoint(40, 0));
    EXPECT_EQ(clicked.size(), 1) << "a drag selects text";
    QTest::mouseClick(view.viewport(), Qt::RightButton, {}, name);
    EXPECT_EQ(clicked.size(), 1);
    // Finding this heading may scroll the view, so it comes last, after the final use of the
    // stored point.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, on(QStringLiteral("レス本文")));
    EXPECT_EQ(clicked.size(), 1) << "a heading is no item";
}

TEST_F(PointedView, TheTooltipSaysWhatItsDescriberSays)
{
    // The describer answers for one item only, and an empty answer means no tooltip. The "<b>" in
    // its text is there for the check on markup below.
    view.setItemToolTip([](const QString& key) { return key == u"RES_DATE" ? QStringLiteral("日付 <b>") : QString(); });
    const QPoint date = on(QStringLiteral("4567/89/01"));
    EXPECT_EQ(view.toolTipAt(date), QStringLiteral("日付 <b>"));
    EXPECT_EQ(view.toolTipAt(on(QStringLiteral("123"))), QString()) << "the describer has nothing to say";
    EXPECT_EQ(view.toolTipAt(on(QStringLiteral("メニューバー"))), QString()) << "no item";

    // The event is sent by hand, so the test need not hover and wait. It carries the point twice,
    // in the viewport's coordinates and in the screen's.
    QHelpEvent help(QEvent::ToolTip, date, view.viewport()->mapToGlobal(date));
    QCoreApplication::sendEvent(view.viewport(), &help);
    EXPECT_TRUE(QToolTip::isVisible());
    // Shown as plain text: the description's "<b>" is not markup.
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("&lt;b&gt;"))) << QToolTip::text().toStdString();
    // QToolTip would take a text with tags for rich text, so the view has to escape it first.
    EXPECT_FALSE(QToolTip::text().contains(QStringLiteral("<b>"))) << QToolTip::text().toStdString();
    // The tooltip belongs to the whole application, not to this view, and would otherwise stay up
    // into the next test.
    QToolTip::hideText();
}

TEST_F(PointedView, APageReadFromDiskNamesNothing)
{
    const QString path = dir.writeLines(QStringLiteral("disk.html"), qs(page.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // The same text as the marked page, but read from a file: no marks come with it, and the names
    // of the page shown in SetUp must not live on.
    view.navigate(path);
    EXPECT_EQ(view.itemAt(on(QStringLiteral("名無しさん"))), std::nullopt);
    // Showing the marked page at this same path brings the names back, so they follow the page
    // shown and not its address.
    view.showPage(path, page);
    EXPECT_EQ(view.itemAt(on(QStringLiteral("名無しさん"))), QStringLiteral("RES_NAME_BODY"));
    view.navigateBlank();
    // A blank page has no text to look for, so a fixed point is used.
    EXPECT_EQ(view.itemAt(QPoint(10, 10)), std::nullopt);
}

}  // namespace
}  // namespace tinctora
