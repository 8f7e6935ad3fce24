/*
 * Turns a chosen colour into digits, puts them into an item line and rewrites the document around
 * it. Each replacing function hands its task to the next, from replaceWholeLines through
 * changeWholeLines and changeLines to changeLinesTo, whose loop alone builds the new text. Lookups
 * go from a key to an item index to the place of a line. The loops that count items share one
 * rule, that a line which is no comment takes the next index, and must keep it together. Nothing
 * is stored between calls.
 */
#include "core/editing/colourchange.h"

#include "core/document/itemlist.h"
#include "core/text/textlines.h"

namespace tinctora {

namespace {

constexpr std::u16string_view kValueMark = u" = 0x";

// Expects 0 to 15, which the callers ensure by masking with 0xF.
char16_t hexDigit(unsigned value)
{
    return static_cast<char16_t>(value < 10 ? u'0' + value : u'A' + (value - 10));
}

}  // namespace

std::u16string colorDigitsOf(std::uint32_t colorref)
{
    // Each shift brings the high four bits of one channel to the bottom: 0x00F82040 gives F, 2 and
    // 4, so "F24".
    return {hexDigit((colorref >> 20) & 0xF), hexDigit((colorref >> 12) & 0xF), hexDigit((colorref >> 4) & 0xF)};
}

std::u16string_view entryDescription(std::u16string_view entry)
{
    const std::size_t space = entry.rfind(kIdeographicSpace);
    return space == std::u16string_view::npos ? std::u16string_view() : entry.substr(0, space);
}

std::u16string_view entryDescriptionFor(std::u16string_view entry, std::u16string_view itemLine)
{
    // The entry must be strictly longer than the line, or the index of the character before the
    // line would wrap below zero.
    if (entry.size() > itemLine.size() && entry.ends_with(itemLine) &&
        entry[entry.size() - itemLine.size() - 1] == kIdeographicSpace)
        return entry.substr(0, entry.size() - itemLine.size() - 1);
    return entryDescription(entry);
}

std::u16string_view currentSetting(std::u16string_view itemLine)
{
    const std::size_t mark = itemLine.rfind(kValueMark);
    if (mark == std::u16string_view::npos)
        return {};
    // The 1 skips the alpha digit: in "KEY = 0xF123" the mark stands at 3, so the digits start at
    // 3 + 5 + 1 = 9. In a line that ends with "0x" this lies past the end, where substr would
    // throw.
    const std::size_t digits = mark + kValueMark.size() + 1;
    return digits >= itemLine.size() ? std::u16string_view() : itemLine.substr(digits);
}

std::u16string lineWithDigits(std::u16string_view itemLine, std::u16string_view digits)
{
    const std::size_t mark = itemLine.rfind(kValueMark);
    if (mark == std::u16string_view::npos)
        return std::u16string(itemLine);
    const std::size_t alpha = mark + kValueMark.size();
    // Whatever follows the alpha digit is dropped, however long: "KEY = 0xA12345" with "678"
    // becomes "KEY = 0xA678".
    std::u16string line(itemLine.substr(0, alpha));
    // In "KEY = 0x = 123" the space after "0x" opens the next " = ": the value
    // has no alpha digit, and keeping the space would leave one in the line.
    line += alpha < itemLine.size() && itemLine[alpha] != u' ' ? itemLine[alpha] : u'F';
    line += digits;
    return line;
}

std::u16string replaceWholeLines(std::u16string_view documentText, std::u16string_view oldLine,
                                 std::u16string_view newLine)
{
    return changeWholeLines(documentText, oldLine, newLine).text;
}

LineChange changeWholeLines(std::u16string_view documentText, std::u16string_view oldLine,
                            std::u16string_view newLine)
{
    // An empty oldLine would equal every blank line, and the empty piece after a final CR LF too.
    if (oldLine.empty()) {
        LineChange change;
        change.text = documentText;
        return change;
    }
    return changeLines(documentText, newLine,
                       [oldLine](std::size_t, std::u16string_view line) { return line == oldLine; });
}

LineChange changeLines(std::u16string_view documentText, std::u16string_view newLine,
                       const std::function<bool(std::size_t, std::u16string_view)>& pick)
{
    return changeLinesTo(documentText, [&](std::size_t number, std::u16string_view line) {
        return pick(number, line) ? std::optional<std::u16string_view>(newLine) : std::nullopt;
    });
}

LineChange changeLinesTo(
    std::u16string_view documentText,
    const std::function<std::optional<std::u16string_view>(std::size_t, std::u16string_view)>& replacement)
{
    LineChange change;
    std::u16string& text = change.text;
    text.reserve(documentText.size() + 16);
    std::size_t start = 0, lineNumber = 0, itemIndex = 0;
    for (;; ++lineNumber) {
        const std::size_t end = documentText.find(kCrLf, start);
        const std::u16string_view line = documentText.substr(start, end == std::u16string_view::npos ? end : end - start);
        // Called once for each line, comments included, in ascending order; changeLinesAt and
        // changeEachLineAt rely on this to step through their lists.
        if (const auto newLine = replacement(lineNumber, line)) {
            LineChange::Line replaced;
            replaced.oldAt = start;
            replaced.oldLength = line.size();
            replaced.newAt = text.size();
            replaced.newLength = newLine->size();
            replaced.lineNumber = lineNumber;
            replaced.itemIndex = itemIndex;
            change.lines.push_back(replaced);
            text += *newLine;
        } else {
            text += line;
        }
        // The old line decides, so the indices are those of the document before the change,
        // whatever the replacement is.
        if (!isCommentLine(line))
            ++itemIndex;
        // Tested after the line is handled, so text behind the last CR LF gets its turn and no
        // line end is added.
        if (end == std::u16string_view::npos)
            return change;
        text += kCrLf;
        start = end + kCrLf.size();
    }
}

std::optional<std::u16string_view> itemLineAt(std::u16string_view documentText, std::size_t index)
{
    const auto place = itemLinePlaceAt(documentText, index);
    if (!place)
        return std::nullopt;
    return documentText.substr(place->at, place->length);
}

std::optional<ItemLinePlace> itemLinePlaceAt(std::u16string_view documentText, std::size_t index)
{
    std::size_t start = 0, lineNumber = 0;
    for (std::size_t end; (end = documentText.find(kCrLf, start)) != std::u16string_view::npos;
         start = end + 2, ++lineNumber) {
        const std::u16string_view line = documentText.substr(start, end - start);
        // For a comment && skips the decrement, so index counts item lines only: from 1, the first
        // item line takes it to 0 and the second matches.
        if (!isCommentLine(line) && index-- == 0)
            return ItemLinePlace{start, line.size(), lineNumber};
    }
    // Text after the last CR LF is not searched, although changeLinesTo does count it as a line.
    return std::nullopt;
}

std::optional<std::size_t> itemIndexOfKey(std::u16string_view documentText, std::u16string_view key)
{
    std::size_t index = 0, start = 0;
    for (std::size_t end; (end = documentText.find(kCrLf, start)) != std::u16string_view::npos; start = end + 2) {
        const std::u16string_view line = documentText.substr(start, end - start);
        if (isCommentLine(line))
            continue;
        // Requiring " = " right after the key keeps "RES" from matching "RES_BG = 0xF123".
        if (line.starts_with(key) && line.substr(key.size()).starts_with(u" = "))
            return index;
        ++index;
    }
    return std::nullopt;
}

std::u16string valueWithDigits(std::u16string_view documentText, std::u16string_view key,
                               std::u16string_view digits)
{
    const auto index = itemIndexOfKey(documentText, key);
    const auto line = index ? itemLineAt(documentText, *index) : std::nullopt;
    if (!line)
        return u"0xF" + std::u16string(digits);
    const std::u16string changed = lineWithDigits(*line, digits);
    // Adding 3 steps over " = " to the value: in "KEY = 0xA456" the mark is at 3, and the text
    // from 6 on is "0xA456".
    return changed.substr(changed.rfind(kValueMark) + 3);
}

std::u16string directInputPrompt(std::u16string_view description, std::u16string_view currentSetting)
{
    std::u16string prompt(u"変更する項目:");
    prompt += description;
    prompt += kCrLf;
    prompt += u"現在の設定(BBGGRR):";
    prompt += currentSetting;
    prompt += kCrLf;
    prompt += u"色のフォーマット:16進数で青1桁、緑1桁、赤1桁の計3桁";
    return prompt;
}

bool isColorDigitsEntry(std::u16string_view entry)
{
    if (entry.size() != 3)
        return false;
    for (const char16_t c : entry) {
        if (!isHexDigit(c))
            return false;
    }
    return true;
}

std::u16string badEntryMessage(std::u16string_view entry)
{
    std::u16string text(u"入力した色のフォーマットが不正です。(");
    text += entry;
    text += u")";
    text += kCrLf;
    text += u"もう一度確認してください。";
    return text;
}

}  // namespace tinctora
