#pragma once

#include "core/preview/coloursources.h"
#include "core/preview/previewpage.h"
#include "core/preview/vision.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How well the preview's texts stand out from what they are drawn on.
namespace tinctora {

// One place of the page where the text of one item is drawn on the
// background of another. The colours and the ratio are those of the board
// reader, which reads each item's own line: a comment or a longer key that
// the preview takes a colour from first does not count.
struct ContrastPair {
    std::u16string section;  // the anchor of the section that holds it
    std::u16string textKey;
    std::u16string backgroundKey;
    // As the reader sees them (six hexadecimal digits RRGGBB): the board
    // reader's colours, or what a reader with a colour-vision deficiency
    // sees of them.
    std::u16string textColour;
    std::u16string backgroundColour;
    double ratio = 1.0;
    // The board reader's colours themselves, and the values of the item
    // lines they come from (nothing for a key without one: drawn black).
    std::u16string consoleTextColour;
    std::u16string consoleBackgroundColour;
    std::optional<std::u16string> textValue;
    std::optional<std::u16string> backgroundValue;
    // Those item lines, from 1.
    std::optional<std::size_t> textLine;
    std::optional<std::size_t> backgroundLine;
    // Where the preview draws a key in the colour of another line: that line
    // and the item line.
    std::optional<ColourSource> textSource;
    std::optional<ColourSource> backgroundSource;
};

// The relative luminance of an sRGB colour RRGGBB, from 0 (black) to 1 (white),
// as the contrast ratio takes it.
double relativeLuminance(std::u16string_view colour);

// The contrast ratio of two relative luminances, from 1 (the same) to 21.
inline double contrastRatioOfLuminances(double luminance1, double luminance2)
{
    const double lighter = luminance1 > luminance2 ? luminance1 : luminance2;
    const double darker = luminance1 > luminance2 ? luminance2 : luminance1;
    return (lighter + 0.05) / (darker + 0.05);
}

// The contrast ratio of two colours RRGGBB, from 1 (the same) to 21 (black on
// white), by the relative luminance of sRGB colours.
double contrastRatio(std::u16string_view colour1, std::u16string_view colour2);

// Every pair of a text item and the background item it is drawn on, read off
// the page of the document: a text slot belongs to the innermost table, row
// or cell around it whose background is a slot. Each pair is listed once per
// section, in page order. The colours are those of the keys' item lines in
// the document; with a deficiency, the colours and ratios are those that
// reader sees.
std::vector<ContrastPair> contrastPairs(const PreviewPage& page, std::u16string_view documentText,
                                        Vision vision = Vision::Normal);

// The pairs whose ratio is below the minimum, the worst first (ties in page order).
std::vector<ContrastPair> pairsBelow(std::vector<ContrastPair> pairs, double minimum);
// The same as indices into pairs.
std::vector<std::size_t> pairIndicesBelow(const std::vector<ContrastPair>& pairs, double minimum);

// A colour as the readability tools show it: the value as the file writes it
// and the colour it stands for, "0xF422 #202040"; the colour alone for an item
// the file has no value of.
std::u16string colourNotation(const std::optional<std::u16string>& value, std::u16string_view colour);

// One pair as a line of the readability list:
// "1.00  レス本文  RES_TEXT 0xF00F #F00000 / RES_BG 0xF00F #F00000". With a
// deficiency each colour that reader sees otherwise follows it: "#F00000
// (見え方 #665900)".
std::u16string pairLine(const ContrastPair& pair);

// The notes of a pair that the preview draws in other colours than the
// board reader: one for each of its keys, "RES_BG: プレビューは…".
std::vector<std::u16string> pairSourceNotes(const ContrastPair& pair);

// The minimum that the readability check asks for unless told otherwise.
inline constexpr double kDefaultMinimumContrast = 3.0;

// The ratio as shown to the user: two decimals, cut after the second ("4.49").
std::u16string ratioText(double ratio);

}  // namespace tinctora
