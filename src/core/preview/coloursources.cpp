#include "core/preview/coloursources.h"

#include "core/text/textlines.h"

#include <algorithm>
#include <map>

namespace tinctora {

namespace {

std::u16string numberText(std::size_t n)
{
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

// Where each key of the page is found: its line, whether that is the start of
// the key's own item line, and the key's first item line.
struct Found {
    std::size_t line = 0;
    bool atItemStart = false;
    std::optional<std::size_t> itemLine;
    std::u16string_view itemLineText;
};

std::vector<Found> foundKeys(const PreviewPage& page, std::u16string_view documentText)
{
    // The keys' first occurrences in document order, so that one walk down the
    // lines numbers them all.
    std::vector<std::pair<std::size_t, std::size_t>> found;  // position, key
    std::map<std::u16string_view, std::pair<std::size_t, std::u16string_view>> itemLines;  // key name -> line
    for (std::size_t k = 0; k < page.keys.size(); ++k) {
        if (page.keys[k].found != std::u16string_view::npos)
            found.emplace_back(page.keys[k].found, k);
    }
    std::sort(found.begin(), found.end());
    std::vector<std::size_t> foundLine(page.keys.size(), 0);
    std::vector<bool> atItemStart(page.keys.size(), false);
    auto next = found.begin();
    std::size_t number = 0;
    std::size_t start = 0;
    for (std::size_t end; (end = documentText.find(kCrLf, start)) != std::u16string_view::npos; start = end + 2) {
        ++number;
        const std::u16string_view line = documentText.substr(start, end - start);
        for (; next != found.end() && next->first < end + 2; ++next) {
            foundLine[next->second] = number;
            const std::u16string_view name = page.keys[next->second].name;
            atItemStart[next->second] = next->first == start && !isCommentLine(line) &&
                                        line.substr(0, line.find(u" = ")) == name;
        }
        if (!isCommentLine(line))
            itemLines.emplace(line.substr(0, line.find(u" = ")), std::pair{number, line});
    }
    std::vector<Found> keys(page.keys.size());
    for (std::size_t k = 0; k < page.keys.size(); ++k) {
        // A key found after the last line end stands on a line of its own number.
        keys[k].line = foundLine[k] == 0 ? number + 1 : foundLine[k];
        keys[k].atItemStart = atItemStart[k];
        if (const auto it = itemLines.find(page.keys[k].name); it != itemLines.end()) {
            keys[k].itemLine = it->second.first;
            keys[k].itemLineText = it->second.second;
        }
    }
    return keys;
}

}  // namespace

std::vector<ColourSource> strayColourSources(const PreviewPage& page, std::u16string_view documentText)
{
    const std::vector<Found> found = foundKeys(page, documentText);
    std::vector<ColourSource> stray;
    for (std::size_t k = 0; k < page.keys.size(); ++k) {
        if (page.keys[k].found != std::u16string_view::npos && !found[k].atItemStart)
            stray.push_back({page.keys[k].name, found[k].line, found[k].itemLine});
    }
    return stray;
}

ItemLineReader::ItemLineReader(const PreviewPage& page, std::u16string_view documentText)
{
    const std::vector<Found> found = foundKeys(page, documentText);
    for (std::size_t k = 0; k < page.keys.size(); ++k) {
        if (page.keys[k].found != std::u16string_view::npos && found[k].atItemStart)
            m_keys.push_back(page.keys[k].name);
    }
    std::sort(m_keys.begin(), m_keys.end());
}

bool ItemLineReader::readsItemLine(std::u16string_view key) const
{
    return std::binary_search(m_keys.begin(), m_keys.end(), key, std::less<>());
}

std::vector<ItemColour> itemColours(const PreviewPage& page, std::u16string_view documentText)
{
    const std::vector<Found> found = foundKeys(page, documentText);
    std::vector<ItemColour> colours(page.keys.size());
    for (std::size_t k = 0; k < page.keys.size(); ++k) {
        const std::u16string& key = page.keys[k].name;
        ItemColour& colour = colours[k];
        colour.colour = u"000000";
        if (found[k].itemLine) {
            // The line alone is a document in which the key stands first on its item line.
            std::u16string line(found[k].itemLineText);
            line += kCrLf;
            colour.line = found[k].itemLine;
            colour.value = previewValueOf(line, key);
            // A value the console cannot read as a colour (0xEEE) is drawn
            // black, and named as the line writes it.
            if (!colour.value) {
                const std::size_t equals = found[k].itemLineText.find(u" = ");
                if (equals != std::u16string_view::npos)
                    colour.value = std::u16string(found[k].itemLineText.substr(equals + 3));
            }
            if (std::u16string drawn = PreviewColorOf(line, key); !drawn.empty())
                colour.colour = std::move(drawn);
        }
        if (page.keys[k].found != std::u16string_view::npos && !found[k].atItemStart)
            colour.stray = ColourSource{key, found[k].line, found[k].itemLine};
    }
    return colours;
}

std::u16string colourSourceNote(const ColourSource& source)
{
    std::u16string note = u"プレビューは" + numberText(source.previewLine) + u"行目の色で表示しています(";
    if (source.itemLine)
        note += u"Sorrelブラウザは" + numberText(*source.itemLine) + u"行目の項目を読みます)。";
    else
        note += u"この項目の行はありません)。";
    return note;
}

std::optional<std::u16string> previewValueOf(std::u16string_view documentText, std::u16string_view key)
{
    if (PreviewColorOf(documentText, key).empty())
        return std::nullopt;
    std::u16string_view found = documentText.substr(documentText.find(key));
    found = found.substr(0, found.find(kCrLf));
    // Without "0x" the colour is the line's last three characters: the line is the value.
    const std::size_t x = found.find(u"0x");
    return std::u16string(x == std::u16string_view::npos ? found : found.substr(x, 6));
}

}  // namespace tinctora
