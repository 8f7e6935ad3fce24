#pragma once

#include <string>
#include <string_view>
#include <vector>

// The color.ini format "ver.0.8.0": a fixed header line, comment lines that
// begin with "//", and item lines "KEY = 0xABGR", every line ended by CR LF.
namespace tinctora {

inline constexpr std::u16string_view kHeaderLine = u"// 色のフォーマット0xABGR(R:赤,G:緑,B:青の16進数)";

// An item line as the format keeps it: every ASCII space removed, then one
// space put on each side of every "=".
std::u16string normaliseItemLine(std::u16string_view line);

struct ColorIniRead {
    enum class Error { None, Header, Format };
    // The accepted lines, each followed by CR LF; on an error, those before the
    // rejected line.
    std::u16string text;
    Error error = Error::None;
    int line = 0;  // the rejected line, counted from 1
    // The rejected line holds an LF that ends no line: the file's lines end
    // in LF alone, and it was read as one line.
    bool loneLineFeed = false;
    bool blankLine = false;  // the rejected line is empty or ASCII spaces only
};

// Checks and normalises the lines of a file.
ColorIniRead readColorIni(const std::vector<std::u16string>& lines);
// The same on a file's whole text, split by the rules of splitLines().
ColorIniRead readColorIni(std::u16string_view fileText);

// The warning that names the file and what is wrong with it; lines joined by CR LF.
std::u16string colorIniWarning(std::u16string_view path, ColorIniRead::Error error);

// The lines that follow the warning when a lone LF is its cause (the file's
// lines end in LF alone): what happened and how to mend it, joined by CR LF,
// with no line end before the first; "" otherwise.
std::u16string lineFeedNote(const ColorIniRead& read);

// The warning, then, after a CR LF, lineFeedNote() when there is one.
std::u16string colorIniWarning(std::u16string_view path, const ColorIniRead& read);

// Whether two colour values are one colour: "0x" and four hexadecimal digits
// of equal values, in either letter case (0xFEEE and 0xfeee); any other value
// only as the same text.
bool sameColour(std::u16string_view a, std::u16string_view b);

// The key of an item line: the text before its first " = ".
std::u16string_view itemKey(std::u16string_view itemLine);

}  // namespace tinctora
