#include "core/preview/coloursources.h"

#include "core/text/textlines.h"

#include <algorithm>
#include <map>

namespace tinctora {

std::vector<ColourSource> strayColourSources(const PreviewPage& page, std::u16string_view documentText)
{
    // The keys' first occurrences in document order, so that one walk down the
    // lines numbers them all.
    std::vector<std::pair<std::size_t, std::size_t>> found;  // position, key
    std::map<std::u16string_view, std::size_t> itemLines;    // key name -> line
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
            itemLines.emplace(line.substr(0, line.find(u" = ")), number);
    }
    std::vector<ColourSource> stray;
    for (std::size_t k = 0; k < page.keys.size(); ++k) {
        if (page.keys[k].found == std::u16string_view::npos || atItemStart[k])
            continue;
        ColourSource source{page.keys[k].name, foundLine[k], std::nullopt};
        // A key found after the last line end stands on a line of its own number.
        if (source.previewLine == 0)
            source.previewLine = number + 1;
        if (const auto it = itemLines.find(page.keys[k].name); it != itemLines.end())
            source.itemLine = it->second;
        stray.push_back(std::move(source));
    }
    return stray;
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
