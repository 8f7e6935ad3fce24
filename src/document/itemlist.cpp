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

namespace {

std::u16string_view descriptionOf(std::u16string_view line)
{
    const std::size_t separator = line.find(u" = ");
    // A matching line without " = " gives its text from the third character on.
    return separator == std::u16string_view::npos ? line.substr(std::min<std::size_t>(2, line.size()))
                                                  : line.substr(separator + 3);
}

// Gives every key the description of the first catalogue line that begins
// with it, without a walk through the whole catalogue for each key: a scheme
// with as many keys as its catalogue has lines would take quadratic time.
// Sorted, the lines that begin with a key stand side by side, and the first
// of them in file order is the least position in that run. With the keys
// sorted too, the runs are found in one pass down the sorted lines.
void describeKeys(const std::vector<std::u16string>& catalogue,
                  std::unordered_map<std::u16string_view, std::u16string_view>& described)
{
    using Line = std::pair<std::u16string_view, std::size_t>;  // a line and its catalogue position
    const std::size_t n = catalogue.size();
    std::vector<Line> lines(n);
    for (std::size_t i = 0; i < n; ++i)
        lines[i] = {catalogue[i], i};
    std::sort(lines.begin(), lines.end());
    // A segment tree over the sorted lines: each node holds the least catalogue
    // position below it.
    std::vector<std::size_t> least(2 * n);
    for (std::size_t i = 0; i < n; ++i)
        least[n + i] = lines[i].second;
    for (std::size_t i = n; i-- > 1;)
        least[i] = std::min(least[2 * i], least[2 * i + 1]);

    // Each key with the place of its description.
    std::vector<std::pair<std::u16string_view, std::u16string_view*>> keys;
    keys.reserve(described.size());
    for (auto& [key, description] : described)
        keys.emplace_back(key, &description);
    std::sort(keys.begin(), keys.end());

    const auto begins = [&](std::size_t i, std::u16string_view key) { return startsWith(lines[i].first, key); };
    std::size_t first = 0;
    for (const auto& [key, description] : keys) {
        while (first < n && lines[first].first < key)
            ++first;
        // The end of the run: steps that double until a line does not begin
        // with the key, then a binary search in the last step. A key that many
        // lines begin with costs no more than a few probes.
        std::size_t lo = first, hi = first;
        for (std::size_t step = 1; hi < n && begins(hi, key); step *= 2) {
            lo = hi + 1;
            hi = std::min(n, first + step);
        }
        const std::size_t end = static_cast<std::size_t>(
            std::partition_point(lines.begin() + static_cast<std::ptrdiff_t>(lo),
                                 lines.begin() + static_cast<std::ptrdiff_t>(hi),
                                 [&prefix = key](const Line& line) { return startsWith(line.first, prefix); }) -
            lines.begin());
        if (end == first)
            continue;
        std::size_t position = n;
        for (std::size_t l = first + n, h = end + n; l < h; l /= 2, h /= 2) {
            if (l % 2 == 1)
                position = std::min(position, least[l++]);
            if (h % 2 == 1)
                position = std::min(position, least[--h]);
        }
        *description = descriptionOf(catalogue[position]);
    }
}

}  // namespace

std::u16string_view describeKey(const std::vector<std::u16string>& catalogue, std::u16string_view key)
{
    const auto found = std::find_if(catalogue.begin(), catalogue.end(),
                                    [key](const std::u16string& line) { return startsWith(line, key); });
    if (found == catalogue.end())
        return kUndefinedDescription;
    return descriptionOf(*found);
}

std::vector<std::u16string> buildItemList(std::u16string_view documentText,
                                          const std::vector<std::u16string>& catalogue)
{
    // Schemes repeat few keys; look each one up in the catalogue once.
    std::unordered_map<std::u16string_view, std::u16string_view> described;
    std::size_t itemLines = 0;
    forEachCrLfLine(documentText, [&](std::u16string_view line) {
        if (isCommentLine(line))
            return;
        ++itemLines;
        described.emplace(itemKey(line), kUndefinedDescription);
    });
    describeKeys(catalogue, described);

    std::vector<std::u16string> entries;
    entries.reserve(itemLines);
    forEachCrLfLine(documentText, [&](std::u16string_view line) {
        if (isCommentLine(line))
            return;
        const std::u16string_view description = described.find(itemKey(line))->second;
        std::u16string entry;
        entry.reserve(description.size() + 1 + line.size());
        entry += description;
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
