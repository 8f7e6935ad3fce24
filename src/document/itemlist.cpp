#include "document/itemlist.h"

#include "document/colorini.h"
#include "platform/textlines.h"

#include <algorithm>
#include <cstring>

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

// Code unit order, as the string views' own operator< has it, with four
// units compared at once while they are equal: keys and catalogue lines often
// share long beginnings (RES_ID_HEAD, RES_ID_HEAD_2 ...).
bool unitsLess(std::u16string_view a, std::u16string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    std::size_t i = 0;
    while (i + 4 <= n && std::memcmp(a.data() + i, b.data() + i, 4 * sizeof(char16_t)) == 0)
        i += 4;
    for (; i < n; ++i) {
        if (a[i] != b[i])
            return a[i] < b[i];
    }
    return a.size() < b.size();
}

// A text and where it came from: its catalogue position, or its item line.
using Placed = std::pair<std::u16string_view, std::size_t>;

bool placedLess(const Placed& a, const Placed& b)
{
    return unitsLess(a.first, b.first);
}

// Gives every item line the description of the first catalogue line that
// begins with its key, without a walk through the whole catalogue for each
// key: a scheme with as many keys as its catalogue has lines would take
// quadratic time. Sorted, the lines that begin with a key stand side by side,
// and the first of them in file order is the least position in that run. With
// the keys sorted too (equal keys side by side, looked up once), the runs are
// found in one pass down the sorted lines.
void describeKeys(const std::vector<std::u16string>& catalogue, std::vector<Placed>& keys,
                  std::vector<std::u16string_view>& descriptions)
{
    const std::size_t n = catalogue.size();
    std::vector<Placed> lines(n);
    for (std::size_t i = 0; i < n; ++i)
        lines[i] = {catalogue[i], i};
    std::sort(lines.begin(), lines.end(), placedLess);
    // A segment tree over the sorted lines: each node holds the least catalogue
    // position below it.
    std::vector<std::size_t> least(2 * n);
    for (std::size_t i = 0; i < n; ++i)
        least[n + i] = lines[i].second;
    for (std::size_t i = n; i-- > 1;)
        least[i] = std::min(least[2 * i], least[2 * i + 1]);

    std::sort(keys.begin(), keys.end(), placedLess);
    const auto begins = [&](std::size_t i, std::u16string_view key) { return startsWith(lines[i].first, key); };
    std::size_t first = 0;
    for (std::size_t k = 0; k < keys.size();) {
        const std::u16string_view key = keys[k].first;
        std::size_t next = k + 1;
        while (next < keys.size() && keys[next].first == key)
            ++next;
        while (first < n && unitsLess(lines[first].first, key))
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
                                 [&prefix = key](const Placed& line) { return startsWith(line.first, prefix); }) -
            lines.begin());
        if (end != first) {
            std::size_t position = n;
            for (std::size_t l = first + n, h = end + n; l < h; l /= 2, h /= 2) {
                if (l % 2 == 1)
                    position = std::min(position, least[l++]);
                if (h % 2 == 1)
                    position = std::min(position, least[--h]);
            }
            const std::u16string_view description = descriptionOf(catalogue[position]);
            for (; k < next; ++k)
                descriptions[keys[k].second] = description;
        }
        k = next;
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
    std::vector<std::u16string_view> itemLines;
    forEachCrLfLine(documentText, [&](std::u16string_view line) {
        if (!isCommentLine(line))
            itemLines.push_back(line);
    });
    std::vector<Placed> keys(itemLines.size());
    for (std::size_t i = 0; i < itemLines.size(); ++i)
        keys[i] = {itemKey(itemLines[i]), i};
    std::vector<std::u16string_view> descriptions(itemLines.size(), kUndefinedDescription);
    describeKeys(catalogue, keys, descriptions);

    std::vector<std::u16string> entries;
    entries.reserve(itemLines.size());
    for (std::size_t i = 0; i < itemLines.size(); ++i) {
        std::u16string entry;
        entry.reserve(descriptions[i].size() + 1 + itemLines[i].size());
        entry += descriptions[i];
        entry += kIdeographicSpace;
        entry += itemLines[i];
        entries.push_back(std::move(entry));
    }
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
