#include "document/itemlist.h"

#include "document/colorini.h"
#include "platform/textlines.h"

#include <algorithm>
#include <unordered_map>

namespace tinctora {

std::vector<std::u16string> catalogueFromLines(std::vector<std::u16string> lines)
{
    std::erase_if(lines, [](const std::u16string& line) { return isCommentLine(line); });
    return lines;
}

std::u16string_view describeKey(const std::vector<std::u16string>& catalogue, std::u16string_view key)
{
    const auto found = std::find_if(catalogue.begin(), catalogue.end(),
                                    [key](const std::u16string& line) { return startsWith(line, key); });
    if (found == catalogue.end())
        return kUndefinedDescription;
    const std::u16string_view line = *found;
    const std::size_t separator = line.find(u" = ");
    // A matching line without " = " gives its text from the third character on.
    return separator == std::u16string_view::npos ? line.substr(std::min<std::size_t>(2, line.size()))
                                                  : line.substr(separator + 3);
}

std::vector<std::u16string> buildItemList(std::u16string_view documentText,
                                          const std::vector<std::u16string>& catalogue)
{
    std::vector<std::u16string> entries;
    // Schemes repeat few keys; look each one up in the catalogue once.
    std::unordered_map<std::u16string_view, std::u16string_view> described;
    forEachCrLfLine(documentText, [&](std::u16string_view line) {
        if (isCommentLine(line))
            return;
        const std::u16string_view key = itemKey(line);
        auto it = described.find(key);
        if (it == described.end())
            it = described.emplace(key, describeKey(catalogue, key)).first;
        std::u16string entry;
        entry.reserve(it->second.size() + 1 + line.size());
        entry += it->second;
        entry += kIdeographicSpace;
        entry += line;
        entries.push_back(std::move(entry));
    });
    return entries;
}

std::optional<std::u16string_view> anchorOfEntry(std::u16string_view entry)
{
    const std::size_t quote = entry.find(u'"');
    if (quote == std::u16string_view::npos)
        return std::nullopt;
    return entry.substr(0, quote);
}

}  // namespace tinctora
