#include "core/preview/previewpage.h"

#include "core/text/textlines.h"

#include <algorithm>
#include <map>

namespace tinctora {

namespace {

// The colour that the occurrence of a key at `at` gives: the found line runs
// from there to the next CR LF.
std::u16string colourAt(std::u16string_view documentText, std::size_t at)
{
    if (at == std::u16string_view::npos)
        return {};
    std::u16string_view found = documentText.substr(at);
    found = found.substr(0, found.find(kCrLf));
    const std::size_t x = found.find(u"0x");
    // What follows "0x" and the alpha digit; without "0x", the line from its third character.
    const std::size_t from = x == std::u16string_view::npos ? 2 : x + 3;
    if (from > found.size() || found.size() - from != 3)
        return {};
    const char16_t b = found[from], g = found[from + 1], r = found[from + 2];
    return {r, u'0', g, u'0', b, u'0'};
}

// The six characters of a key's slots on the page: its colour with every
// character that is not a hexadecimal digit written as "0", so that no value
// of the document reaches the page as markup; black when the document gives none.
std::u16string asSlot(std::u16string colour)
{
    if (colour.empty())
        return u"000000";
    for (char16_t& c : colour) {
        if (!isHexDigit(c))
            c = u'0';
    }
    return colour;
}

}  // namespace

std::u16string PreviewColorOf(std::u16string_view documentText, std::u16string_view key)
{
    return colourAt(documentText, documentText.find(key));
}

namespace {

// Where each key first occurs in the text, in one pass over it: a walk down a
// trie of the keys from every position. Searching for each key in turn reads a
// long document once per key.
std::vector<std::size_t> firstOccurrences(std::u16string_view text, const std::vector<std::u16string>& keys)
{
    struct Node {
        std::vector<std::pair<char16_t, std::size_t>> next;
        std::vector<std::size_t> keys;  // the keys that end here
    };
    std::vector<Node> trie(1);
    std::vector<std::size_t> found(keys.size(), std::u16string_view::npos);
    std::size_t missing = 0;
    for (std::size_t k = 0; k < keys.size(); ++k) {
        std::size_t node = 0;
        for (const char16_t c : keys[k]) {
            auto& next = trie[node].next;
            const auto it = std::find_if(next.begin(), next.end(), [c](const auto& edge) { return edge.first == c; });
            if (it != next.end()) {
                node = it->second;
            } else {
                next.emplace_back(c, trie.size());
                node = trie.size();
                trie.emplace_back();
            }
        }
        // An empty key occurs at the start.
        if (node == 0)
            found[k] = 0;
        else
            ++missing;
        trie[node].keys.push_back(k);
    }
    // Most positions hold no first character of a key: a bit per character
    // says so without a walk along the root's edges.
    std::vector<bool> starts(0x10000, false);
    for (const auto& edge : trie[0].next)
        starts[edge.first] = true;
    for (std::size_t at = 0; at < text.size() && missing > 0; ++at) {
        if (!starts[text[at]])
            continue;
        std::size_t node = 0;
        for (std::size_t i = at; i < text.size(); ++i) {
            const auto& next = trie[node].next;
            const auto it = std::find_if(next.begin(), next.end(),
                                         [c = text[i]](const auto& edge) { return edge.first == c; });
            if (it == next.end())
                break;
            node = it->second;
            for (const std::size_t k : trie[node].keys) {
                if (found[k] == std::u16string_view::npos) {
                    found[k] = at;
                    --missing;
                }
            }
        }
    }
    return found;
}

// Writes the page piece by piece and notes every colour slot; the slots are
// filled at the end, once every key of the page is known and looked up.
class PageWriter {
public:
    struct SlotRef {
        std::size_t key;
    };

    PageWriter()
    {
        m_page.text.reserve(16 * 1024);
        m_page.colourSlots.reserve(96);
    }

    PageWriter& operator<<(std::u16string_view text)
    {
        m_page.text += text;
        return *this;
    }
    PageWriter& operator<<(SlotRef slot)
    {
        m_page.colourSlots.push_back({m_page.text.size(), slot.key});
        m_page.text += u"000000";
        return *this;
    }
    // Ends the current write with its line end.
    void end() { m_page.text += kCrLf; }

    SlotRef slot(std::u16string_view key)
    {
        auto it = m_index.find(key);
        if (it == m_index.end()) {
            m_page.keys.push_back({std::u16string(key)});
            it = m_index.emplace(std::u16string(key), m_page.keys.size() - 1).first;
        }
        return {it->second};
    }

    PreviewPage take(std::u16string_view documentText)
    {
        std::vector<std::u16string> names;
        for (const PreviewPage::Key& key : m_page.keys)
            names.push_back(key.name);
        const std::vector<std::size_t> found = firstOccurrences(documentText, names);
        std::vector<std::u16string> colours;
        for (std::size_t k = 0; k < found.size(); ++k) {
            m_page.keys[k].found = found[k];
            colours.push_back(asSlot(colourAt(documentText, found[k])));
        }
        for (const PreviewPage::Slot& slot : m_page.colourSlots)
            m_page.text.replace(slot.position, 6, colours[slot.key]);
        return std::move(m_page);
    }

private:
    PreviewPage m_page;
    std::map<std::u16string, std::size_t, std::less<>> m_index;
};

constexpr std::u16string_view kFrame =
    u"<table border=\"0\" bgcolor=\"#000000\" cellspacing=\"0\" cellpadding=\"0\"><tr><td>";
constexpr std::u16string_view kCentredFrame =
    u"<table align=\"center\" border=\"0\" bgcolor=\"#000000\" cellspacing=\"0\" cellpadding=\"0\"><tr><td>";
constexpr std::u16string_view kInnerRow = u"<table border=\"0\" cellspacing=\"1\" cellpadding=\"2\"><tr bgcolor=\"#";
constexpr std::u16string_view kInnerCells = u"<table border=\"0\" cellspacing=\"1\" cellpadding=\"2\"><tr>";
constexpr std::u16string_view kFontOpen = u"<font color=\"#";
constexpr std::u16string_view kTableEnd = u"</td></tr></table>";
constexpr std::u16string_view kBaseSpacing =
    u"<nobr>\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000"
    u"\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000.</nobr><br>";

void anchorLine(PageWriter& w, std::u16string_view name)
{
    w << u"<a name=\"" << name << u"\">" << name << u"</a><br>";
    w.end();
}

// Writes of the "レス本文" section, and of "レスアンカ" with the RES_A_ keys.
void postSection(PageWriter& w, std::u16string_view anchor, std::u16string_view prefix,
                 std::u16string_view baseCaption, std::u16string_view sampleWebAddress)
{
    auto key = [&](std::u16string_view name) { return w.slot(std::u16string(prefix) + std::u16string(name)); };
    anchorLine(w, anchor);
    w << kFrame;
    w.end();
    w << kInnerRow << key(u"BG") << u"\"><td>";
    w.end();
    w << u"<nobr>" << kFontOpen << key(u"NUMBER") << u"\">123</font> ";
    w << kFontOpen << key(u"NAME_HEAD") << u"\">名前:</font>";
    w << kFontOpen << key(u"NAME_BODY") << u"\">名無しさん＠お腹いっぱい。</font>";
    w << kFontOpen << key(u"MAIL") << u"\">[sage]</font> ";
    w << kFontOpen << key(u"DATE") << u"\">4567/89/01(日) 23:45:67</font> ";
    w << kFontOpen << key(u"ID_HEAD") << u"\">ID:</font>";
    w << kFontOpen << key(u"ID_HEAD_2") << u"\">ID:</font>";
    w << kFontOpen << key(u"ID_BODY") << u"\">ABCdef12</font></nobr><br>";
    w.end();
    w << kFontOpen << key(u"LINK") << u"\"><u>&gt;&gt;1</u></font><br>";
    w.end();
    w << kFontOpen << key(u"LINK") << u"\"><u>" << sampleWebAddress << u"</u></font><br>";
    w.end();
    w << kFontOpen << key(u"TEXT") << u"\">" << anchor << u"。Sorrelブラウザ<br>";
    w.end();
    w << baseCaption << u"</font><br>";
    w.end();
    w << u"</td><td bgcolor=\"#" << key(u"BAR_BG") << u"\" valign=\"top\">";
    w.end();
    w << kFontOpen << key(u"BAR_SLIDER") << u"\"><b>■</b></font>";
    w.end();
    w << kTableEnd;
    w.end();
    w << kTableEnd;
    w.end();
}

void threadFrame(PageWriter& w, std::u16string_view prefix, std::u16string_view number, std::u16string_view title)
{
    auto key = [&](std::u16string_view name) { return w.slot(std::u16string(prefix) + std::u16string(name)); };
    w << kFrame;
    w.end();
    w << kInnerRow << key(u"BG") << u"\"><td>";
    w.end();
    w << u"\u3000\u3000\u3000" << kFontOpen << key(u"NUMBER") << u"\">" << number << u"</font>";
    w.end();
    w << u" " << kFontOpen << key(u"CATEGORY") << u"\">カテゴリー</font>";
    w.end();
    w << u" " << kFontOpen << key(u"TEXT_1") << u"\">" << title << u"(dat未取得)</font>";
    w.end();
    w << u"\u3000" << kFontOpen << key(u"COUNT_1") << u"\">500(総レス数)</font><br>";
    w.end();
    w << u"<nobr>\u3000\u3000\u3000" << kFontOpen << key(u"NUMBER") << u"\">" << number << u"</font>";
    w.end();
    w << u" " << kFontOpen << key(u"CATEGORY") << u"\">カテゴリー</font>";
    w.end();
    w << u" " << kFontOpen << key(u"TEXT_2") << u"\">" << title << u"(dat取得済)</font>";
    w.end();
    w << u"\u3000" << kFontOpen << key(u"COUNT_1") << u"\">1001(総レス数)</font>";
    w.end();
    w << u"\u3000" << kFontOpen << key(u"COUNT_2") << u"\">500(取得済レス数)</font></nobr><br>";
    w.end();
    w << kTableEnd;
    w.end();
    w << kTableEnd;
    w.end();
}

// One cell of a list column: its background, then one line per entry.
void listCell(PageWriter& w, std::u16string_view bgKey, std::u16string_view textKey,
              std::u16string_view label, int first, int last)
{
    w << u"<td bgcolor=\"#" << w.slot(bgKey) << u"\">";
    w.end();
    for (int n = first; n <= last; ++n) {
        const char16_t digit[] = {static_cast<char16_t>(u'0' + n), 0};
        w << kFontOpen << w.slot(textKey) << u"\"><nobr>" << label << digit
          << u"</nobr></font><br>";
        w.end();
    }
    w << u"</td>";
    w.end();
}

void baseCell(PageWriter& w, std::u16string_view baseKey)
{
    w << u"<td bgcolor=\"#" << w.slot(baseKey) << u"\">";
    w.end();
    w << kBaseSpacing;
    w.end();
    w << u"</td>";
    w.end();
}

// "カテゴリーにフォーカス" (focus CATE_ON / ITA_OFF) and "板一覧にフォーカス" (CATE_OFF / ITA_ON).
void focusSection(PageWriter& w, std::u16string_view anchor, std::u16string_view cate, std::u16string_view ita)
{
    auto k = [](std::u16string_view a, std::u16string_view b) { return std::u16string(a) + std::u16string(b); };
    // One frame: the category's and the board list's cells in one state, then the base.
    const auto frame = [&](std::u16string_view bg, std::u16string_view text, std::u16string_view state, int first,
                           int last) {
        w << kFrame;
        w.end();
        w << kInnerCells;
        w.end();
        listCell(w, k(cate, bg), k(cate, text), k(state, u"のカテゴリー"), first, last);
        listCell(w, k(ita, bg), k(ita, text), k(state, u"の板一覧"), first, last);
        baseCell(w, k(cate, u"_BASE"));
        w << u"</tr></table>";
        w.end();
        w << kTableEnd;
        w.end();
    };
    anchorLine(w, anchor);
    frame(u"_S_BG", u"_S_TEXT", u"選択中", 1, 1);
    frame(u"_BG", u"_TEXT", u"未選択", 2, 5);
}

void menuWindowFrame(PageWriter& w, std::u16string_view bgKey, std::u16string_view textKey, std::u16string_view label)
{
    w << kCentredFrame;
    w.end();
    w << kInnerRow << w.slot(bgKey) << u"\"><td>";
    w.end();
    w << kFontOpen << w.slot(textKey) << u"\"><nobr>" << label << u"</nobr></font><br>";
    w.end();
    w << kTableEnd;
    w.end();
    w << kTableEnd;
    w.end();
}

}  // namespace

PreviewPage previewPage(std::u16string_view documentText, std::u16string_view baseCaption,
                        std::u16string_view sampleWebAddress)
{
    PageWriter w;
    for (const std::u16string_view line :
         {u"<html>", u"<head>", u"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">",
          u"<title></title>", u"</head>", u"<body topmargin=\"5\" leftmargin=\"7\">"}) {
        w << line;
        w.end();
    }

    postSection(w, u"レス本文", u"RES_", baseCaption, sampleWebAddress);
    postSection(w, u"レスアンカ", u"RES_A_", baseCaption, sampleWebAddress);

    anchorLine(w, u"メニューバー");
    w << kFrame;
    w.end();
    w << kInnerRow << w.slot(u"MENU_BG") << u"\"><td>";
    w.end();
    w << u"<nobr>" << kFontOpen << w.slot(u"MENU_TEXT")
      << u"\">○ : 決定\u3000× : 終了\u3000□ : お気に入り\u3000△ : 更新\u3000\u3000\u3000R : メニュー切替</font>";
    w.end();
    w << u"\u3000" << kFontOpen << w.slot(u"MENU_BATTERY_1") << u"\">100%</font>";
    w.end();
    w << u"\u3000" << kFontOpen << w.slot(u"MENU_BATTERY_2") << u"\">50%</font>";
    w.end();
    w << u"\u3000" << kFontOpen << w.slot(u"MENU_BATTERY_3") << u"\">10%</font></nobr><br>";
    w.end();
    w << kTableEnd;
    w.end();
    w << kTableEnd;
    w.end();

    anchorLine(w, u"スレ一覧・お気に入りスレ");
    threadFrame(w, u"THREAD_SELECT_", u"1", u"選択中のスレタイ1");
    threadFrame(w, u"THREAD_", u"2", u"未選択のスレタイ2");

    focusSection(w, u"カテゴリーにフォーカス", u"CATE_ON", u"ITA_OFF");
    focusSection(w, u"板一覧にフォーカス", u"CATE_OFF", u"ITA_ON");

    anchorLine(w, u"書き込みフォーム");
    w << kFrame;
    w.end();
    w << kInnerRow << w.slot(u"FORM_TITLE_BG") << u"\"><td>";
    w.end();
    w << u"<nobr>" << kFontOpen << w.slot(u"FORM_ITA_TEXT") << u"\">\u3000書き込む板名</font>";
    w.end();
    w << kFontOpen << w.slot(u"FORM_TITLE_TEXT")
      << u"\">\u3000書き込むスレッドのタイトル\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000"
         u"\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000.</font></nobr><br>";
    w.end();
    w << kTableEnd;
    w.end();
    w << kTableEnd;
    w.end();

    anchorLine(w, u"メニューウィンドウ");
    menuWindowFrame(w, u"MENU_WIN_S_BG", u"MENU_WIN_S_TEXT", u"選択中のメニュー");
    menuWindowFrame(w, u"MENU_WIN_BG", u"MENU_WIN_TEXT", u"未選択のメニュー");

    for (const std::u16string_view line : {u"<a name=\"カーソル\">カーソル(変更のみ可能。プレビューは未対応)</a><br>",
                                           u"<br><br><br><br><br>", u"<br><br><br><br><br>", u"<br><br>",
                                           u"</body>", u"</html>"}) {
        w << line;
        w.end();
    }
    return w.take(documentText);
}

std::u16string previewPageText(std::u16string_view documentText, std::u16string_view baseCaption,
                               std::u16string_view sampleWebAddress)
{
    return previewPage(documentText, baseCaption, sampleWebAddress).text;
}

namespace {

// Where a key first occurs after the change, given where it first occurred
// before. The text in front of the first replaced line is as it was, and no
// key holds a CR LF, so an occurrence never straddles the edge of a replaced
// line: an occurrence can only appear or vanish inside a replaced line.
std::size_t foundAfter(std::size_t before, std::u16string_view key, std::u16string_view text,
                       const std::vector<ReplacedLine>& replaced)
{
    const bool had = before != std::u16string_view::npos;
    if (had && before < replaced.front().oldAt)
        return before;
    // Replaced lines up to the old occurrence held no earlier one; their new text may.
    const ReplacedLine* last = nullptr;
    for (const ReplacedLine& line : replaced) {
        if (had && line.oldAt > before)
            break;
        const std::size_t at = text.substr(line.newAt, line.newLength).find(key);
        if (at != std::u16string_view::npos)
            return line.newAt + at;
        last = &line;
    }
    if (!had)
        return std::u16string_view::npos;
    // The old occurrence stood inside a replaced line that no longer holds it:
    // the next one lies further on.
    if (before < last->oldAt + last->oldLength)
        return text.find(key, last->newAt + last->newLength);
    return before - (last->oldAt + last->oldLength) + (last->newAt + last->newLength);
}

}  // namespace

void updatePreviewPage(PreviewPage& page, std::u16string_view newDocumentText,
                       const std::vector<ReplacedLine>& replaced)
{
    if (replaced.empty())
        return;
    std::vector<std::u16string> colours(page.keys.size());
    std::vector<bool> changed(page.keys.size(), false);
    for (std::size_t k = 0; k < page.keys.size(); ++k) {
        PreviewPage::Key& key = page.keys[k];
        const std::size_t found = foundAfter(key.found, key.name, newDocumentText, replaced);
        if (found == key.found && found < replaced.front().oldAt)
            continue;
        key.found = found;
        colours[k] = asSlot(colourAt(newDocumentText, found));
        changed[k] = true;
    }
    for (const PreviewPage::Slot& slot : page.colourSlots) {
        if (changed[slot.key])
            page.text.replace(slot.position, 6, colours[slot.key]);
    }
}

}  // namespace tinctora
