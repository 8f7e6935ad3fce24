// Where the page draws each colour slot: the marks a view puts into the page
// to tell which item coloured a point.
#include "core/preview/contrast.h"
#include "core/preview/slotmarks.h"

#include <gtest/gtest.h>

#include <map>

namespace tinctora {
namespace {

// A page of the markup given, each "@KEY@" a slot of that key (written as
// six zeros), as the page writer would have made it.
PreviewPage pageOfMarkup(std::u16string_view markup)
{
    PreviewPage page;
    std::map<std::u16string, std::size_t> index;
    for (std::size_t at = 0; at < markup.size();) {
        const std::size_t open = markup.find(u'@', at);
        if (open == std::u16string_view::npos) {
            page.text += markup.substr(at);
            break;
        }
        const std::size_t close = markup.find(u'@', open + 1);
        page.text += markup.substr(at, open - at);
        const std::u16string key(markup.substr(open + 1, close - open - 1));
        const auto [it, added] = index.emplace(key, page.keys.size());
        if (added)
            page.keys.push_back({key});
        page.colourSlots.push_back({page.text.size(), it->second});
        page.text += u"000000";
        at = close + 1;
    }
    return page;
}

// The marks written as "T:KEY", "E" and "C:KEY", each with the text that follows it up to the next tag.
std::vector<std::u16string> describe(const PreviewPage& page)
{
    std::vector<std::u16string> out;
    for (const SlotMark& m : slotMarks(page)) {
        const std::u16string& key = page.keys[page.colourSlots[m.slot].key].name;
        std::u16string mark = m.kind == SlotMark::Kind::TextStart ? u"T:" + key
                              : m.kind == SlotMark::Kind::Cell    ? u"C:" + key
                                                                  : u"E";
        const std::u16string_view rest = std::u16string_view(page.text).substr(m.position);
        out.push_back(mark + u" " + std::u16string(rest.substr(0, rest.find(u'<'))));
    }
    return out;
}

struct MarkCase {
    const char* name;
    std::u16string markup;
    std::vector<std::u16string> marks;
};

void PrintTo(const MarkCase& c, std::ostream* os)
{
    *os << c.name;
}

class Marks : public ::testing::TestWithParam<MarkCase> {};

TEST_P(Marks, StandWhereEachSlotsDrawingBegins)
{
    EXPECT_EQ(describe(pageOfMarkup(GetParam().markup)), GetParam().marks);
}

INSTANTIATE_TEST_SUITE_P(
    Markup, Marks,
    ::testing::Values(
        MarkCase{"text_in_a_row",
                 u"<table><tr bgcolor=\"#@BG@\"><td><font color=\"#@T@\">a</font> b</td></tr></table>",
                 {u"C:BG ", u"T:T a", u"E  b"}},
        // A cell of its own colour in a coloured row; a cell of the row's.
        MarkCase{"cell_in_a_row",
                 u"<table><tr bgcolor=\"#@BG@\"><td>a</td><td bgcolor=\"#@BAR@\" valign=\"top\">b</td></tr></table>",
                 {u"C:BG a", u"C:BAR b"}},
        // The fixed black of a frame is no slot: its cell has no mark, the inner ones do.
        MarkCase{"frame_around_a_table",
                 u"<table bgcolor=\"#000000\"><tr><td>x<table><tr><td bgcolor=\"#@IN@\">y</td></tr></table></td></tr></table>",
                 {u"C:IN y"}},
        MarkCase{"cell_after_a_closed_cell",
                 u"<table><tr bgcolor=\"#@BG@\"><td>a</td></tr><tr><td>b</td></tr></table>", {u"C:BG a"}},
        // An inner font of another slot, then the outer slot's text again.
        MarkCase{"nested_fonts", u"<font color=\"#@A@\">a<font color=\"#@B@\">b</font>c</font>d",
                 {u"T:A a", u"T:B b", u"T:A c", u"E d"}},
        // A font of no slot inside a slot's text leaves it the outer slot's.
        MarkCase{"font_without_slot", u"<font color=\"#@A@\">a<font size=\"2\">b</font>c</font>d",
                 {u"T:A a", u"T:A c", u"E d"}},
        MarkCase{"font_of_no_slot_alone", u"<font color=\"#123456\">a</font>b", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MarksOfThePage, AgreeWithTheReadabilityChecksPairs)
{
    const std::u16string scheme = u"// 色のフォーマット0xABGR(R:赤,G:緑,B:青の16進数)\r\n";
    const PreviewPage page = previewPage(scheme, u"Tinctora Version 0.2.0", u"http://bbs.tinctora.example/");
    const std::vector<SlotMark> marks = slotMarks(page);
    const std::vector<ContrastPair> pairs = contrastPairs(page, scheme);
    auto keyOf = [&](const SlotMark& m) { return page.keys[page.colourSlots[m.slot].key].name; };

    std::size_t texts = 0, cells = 0;
    std::u16string cell;
    for (const SlotMark& m : marks) {
        if (m.kind == SlotMark::Kind::Cell) {
            cell = keyOf(m);
            ++cells;
            continue;
        }
        if (m.kind != SlotMark::Kind::TextStart)
            continue;
        ++texts;
        // Each text starts right after its own <font> tag, and the cell it
        // stands in is the background the check pairs it with.
        EXPECT_EQ(page.text.substr(m.position - 2, 2), u"\">");
        const std::u16string text = keyOf(m);
        EXPECT_TRUE(std::any_of(pairs.begin(), pairs.end(), [&](const ContrastPair& p) {
            return p.textKey == text && p.backgroundKey == cell;
        })) << std::string(text.begin(), text.end());
    }
    std::size_t fonts = 0, innerCells = 0;
    for (std::size_t at = 0; (at = page.text.find(u"<font color=\"#", at)) != std::u16string::npos; ++at)
        ++fonts;
    for (std::size_t at = 0; (at = page.text.find(u"<td", at)) != std::u16string::npos; ++at)
        innerCells += page.text.substr(at - 4, 8) != u"<tr><td>";  // a frame's cell holds the inner table
    EXPECT_EQ(texts, fonts);
    EXPECT_EQ(cells, innerCells);
    EXPECT_GT(cells, 20u);
}

}  // namespace
}  // namespace tinctora
