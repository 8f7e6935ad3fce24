#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tinctora {

inline constexpr std::u16string_view kCrLf = u"\r\n";

// Splits file text into lines: CR LF or a lone CR ends a line, a lone LF stays
// inside its line. Text after the last line end is a line of its own; a file
// that ends with a line end has no empty line after it.
std::vector<std::u16string> splitLines(std::u16string_view text);

// Calls visit(line) for each line of file text, by the rules of splitLines(),
// until visit returns false.
template <typename Visit>
void forEachLine(std::u16string_view text, Visit&& visit)
{
    std::size_t start = 0;
    for (std::size_t i = 0; (i = text.find(u'\r', i)) != std::u16string_view::npos; ++i) {
        if (!visit(text.substr(start, i - start)))
            return;
        if (i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        visit(text.substr(start));
}

// The same rule on raw bytes (CR and LF are never part of a CP932 double-byte
// character): the 1-based number of the line that holds the byte at offset.
int lineNumberAt(std::string_view bytes, std::size_t offset);

// Calls visit(line) for each line of a document whose lines all end in CR LF;
// text after the last CR LF is not a line.
template <typename Visit>
void forEachCrLfLine(std::u16string_view text, Visit&& visit)
{
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(kCrLf, start)) != std::u16string_view::npos; start = end + 2)
        visit(text.substr(start, end - start));
}

inline bool startsWith(std::u16string_view text, std::u16string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// The value of a hexadecimal digit of either case, or -1 for any other character.
inline int hexDigitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}

inline bool isHexDigit(char16_t c)
{
    return hexDigitValue(c) >= 0;
}

inline bool isCommentLine(std::u16string_view line)
{
    return startsWith(line, u"//");
}

// A number in decimal digits, as the program's texts write one.
inline std::u16string decimalText(std::size_t n)
{
    std::u16string digits;
    do {
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + n % 10));
        n /= 10;
    } while (n > 0);
    return digits;
}

}  // namespace tinctora
