#pragma once

#include <string>
#include <string_view>
#include <vector>

// Colour schemes of any size for the benchmarks, grown from the shipped sample:
// the sample's header, then generated screens (a comment line and seven item
// lines each, most of them described in the catalogue), then the sample's own
// seventy items last, so that every key the preview page looks up is found
// only after the whole generated part has been searched.
namespace tinctora::bench {

struct Scheme {
    std::vector<std::u16string> lines;      // as read from color.ini, without line ends
    std::vector<std::u16string> catalogue;  // color.txt's lines, comments removed
    std::size_t itemLines = 0;
};

// itemLines >= 70; exactly the shipped sample (and its catalogue) at 70.
Scheme makeScheme(std::size_t itemLines);

// The same scheme in the old "ver.0.7.1" layout (colours as 0xFFBBGGRR).
std::vector<std::u16string> ver071Lines(const Scheme& scheme);

// Lines joined with CR LF after each, as they lie in a file.
std::u16string joinCrLf(const std::vector<std::u16string>& lines);
// The same text in CP932, as the file's bytes.
std::string cp932Bytes(const std::vector<std::u16string>& lines);

// The keys of the shipped sample: the seventy the preview page shows.
const std::vector<std::u16string>& pageKeys();

// A shipped data file (data/color.ini ...) as lines.
std::vector<std::u16string> shippedLines(std::u16string_view name);

}  // namespace tinctora::bench
