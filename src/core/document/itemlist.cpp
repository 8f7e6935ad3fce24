#include "core/document/itemlist.h"

#include "core/document/colorini.h"
#include "core/text/textlines.h"

#include <algorithm>
#include <cstdint>
#include <limits>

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

// The item keys of a document, each with the first catalogue line that
// begins with it. Each catalogue line, in file order, is offered every one of
// its beginnings that is as long as some key; a key still without a line that
// equals it takes it. The beginnings are hashed as they grow, one character at
// a time, so a line costs one step per character up to the longest key, and
// the whole lookup is linear in the text read. (Sorting the catalogue gives the
// same answers, but its comparisons jump all over memory in a long one.)
class KeyTable {
public:
    static constexpr std::size_t kNoLine = std::numeric_limits<std::size_t>::max();

    explicit KeyTable(std::size_t most)
    {
        std::size_t size = 16;
        int bits = 4;
        for (; size < 2 * most; size *= 2)
            ++bits;
        m_slots.assign(size, Slot{});
        m_shift = 64 - bits;
    }

    static std::uint64_t extended(std::uint64_t hash, char16_t c) { return (hash + c + 1) * 0x9E3779B97F4A7C15ull; }

    // The number of the key, a new one if it was not there yet.
    std::uint32_t add(std::u16string_view text)
    {
        std::uint64_t hash = 0;
        for (const char16_t c : text)
            hash = extended(hash, c);
        for (std::size_t s = slotOf(hash, text.size());; s = (s + 1) & (m_slots.size() - 1)) {
            Slot& slot = m_slots[s];
            if (slot.key == kEmpty) {
                slot = {static_cast<std::uint32_t>(m_keys.size()), static_cast<std::uint32_t>(hash)};
                m_keys.push_back({text, hash, kNoLine});
                if (m_lengths.size() <= text.size())
                    m_lengths.resize(text.size() + 1, false);
                m_lengths[text.size()] = true;
                return slot.key;
            }
            const Key& key = m_keys[slot.key];
            if (slot.tag == static_cast<std::uint32_t>(hash) && key.hash == hash && key.text == text)
                return slot.key;
        }
    }

    // Gives catalogue line number line to the keys that it begins with and that have none yet.
    void offer(std::u16string_view line, std::size_t number)
    {
        // A key holds no " = " (it is what stands in front of the first one), so
        // no key reaches past the first " = " of the line.
        std::size_t longest = std::min(line.size(), m_lengths.size() - 1);
        if (const std::size_t separator = line.find(u" = "); separator != std::u16string_view::npos)
            longest = std::min(longest, separator + 2);
        std::uint64_t hash = 0;
        for (std::size_t length = 0;; ++length) {
            if (m_lengths[length])
                offerBeginning(line.substr(0, length), hash, number);
            if (length == longest)
                break;
            hash = extended(hash, line[length]);
        }
    }

    bool allHaveLines() const { return m_found == m_keys.size(); }
    bool empty() const { return m_keys.empty(); }
    std::size_t lineOf(std::uint32_t key) const { return m_keys[key].line; }

private:
    static constexpr std::uint32_t kEmpty = std::numeric_limits<std::uint32_t>::max();
    struct Slot {
        std::uint32_t key = kEmpty;
        std::uint32_t tag = 0;  // the low half of the key's hash
    };
    struct Key {
        std::u16string_view text;
        std::uint64_t hash;
        std::size_t line;
    };

    std::size_t slotOf(std::uint64_t hash, std::size_t length) const
    {
        return static_cast<std::size_t>(((hash ^ (length * 0xC2B2AE3D27D4EB4Full)) * 0xD6E8FEB86659FD93ull) >> m_shift);
    }

    void offerBeginning(std::u16string_view beginning, std::uint64_t hash, std::size_t number)
    {
        for (std::size_t s = slotOf(hash, beginning.size());; s = (s + 1) & (m_slots.size() - 1)) {
            const Slot& slot = m_slots[s];
            if (slot.key == kEmpty)
                return;
            if (slot.tag != static_cast<std::uint32_t>(hash))
                continue;
            Key& key = m_keys[slot.key];
            if (key.line == kNoLine && key.hash == hash && key.text == beginning) {
                key.line = number;
                ++m_found;
                return;
            }
        }
    }

    std::vector<Slot> m_slots;
    int m_shift = 0;
    std::vector<Key> m_keys;
    std::vector<bool> m_lengths;  // whether some key is that long
    std::size_t m_found = 0;
};

}  // namespace

std::u16string_view describeKey(const std::vector<std::u16string>& catalogue, std::u16string_view key)
{
    const auto found = std::find_if(catalogue.begin(), catalogue.end(),
                                    [key](const std::u16string& line) { return startsWith(line, key); });
    if (found == catalogue.end())
        return kUndefinedDescription;
    return descriptionOf(*found);
}

std::vector<DescribedLine> describeItemLines(std::u16string_view documentText,
                                             const std::vector<std::u16string>& catalogue)
{
    std::vector<std::u16string_view> itemLines;
    forEachCrLfLine(documentText, [&](std::u16string_view line) {
        if (!isCommentLine(line))
            itemLines.push_back(line);
    });
    // Schemes repeat few keys; each is looked up once.
    KeyTable keys(itemLines.size());
    std::vector<std::uint32_t> keyOfLine(itemLines.size());
    for (std::size_t i = 0; i < itemLines.size(); ++i)
        keyOfLine[i] = keys.add(itemKey(itemLines[i]));
    for (std::size_t i = 0; i < catalogue.size() && !keys.empty() && !keys.allHaveLines(); ++i)
        keys.offer(catalogue[i], i);

    std::vector<DescribedLine> described(itemLines.size());
    for (std::size_t i = 0; i < itemLines.size(); ++i) {
        const std::size_t line = keys.lineOf(keyOfLine[i]);
        described[i] = {line == KeyTable::kNoLine ? kUndefinedDescription : descriptionOf(catalogue[line]),
                        itemLines[i]};
    }
    return described;
}

std::size_t entryLength(const DescribedLine& item)
{
    return item.description.size() + 1 + item.line.size();
}

void writeEntry(const DescribedLine& item, char16_t* out)
{
    out = std::copy(item.description.begin(), item.description.end(), out);
    *out++ = kIdeographicSpace;
    std::copy(item.line.begin(), item.line.end(), out);
}

std::optional<std::u16string_view> anchorOfEntry(std::u16string_view entry)
{
    const std::size_t quote = entry.find(u'"');
    if (quote == std::u16string_view::npos)
        return std::nullopt;
    return entry.substr(0, quote);
}

}  // namespace tinctora
