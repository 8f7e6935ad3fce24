#pragma once

#include <string>
#include <string_view>
#include <vector>

// Conversion of the board reader's old color.ini ("ver.0.7.1", colours as
// 0xFFBBGGRR) into the current format ("ver.0.8.0", colours as 0xABGR).
namespace tinctora {

// A value line among source lines 1 and 2, which are the old header: the
// rewrite puts the new header in their place, so its item is not carried over.
struct HeaderItem {
    std::u16string key;
    int line = 0;  // 1 or 2
};

// The value lines (not comments) among the source's first two lines, by the
// key of their normalised form.
std::vector<HeaderItem> ver071HeaderItems(const std::vector<std::u16string>& sourceLines);

// The lines that name them ("" when there are none), joined by CR LF.
std::u16string ver071HeaderItemsNote(const std::vector<HeaderItem>& items);

struct Ver071Conversion {
    // NoItems: both passes went through, but the result holds no item line
    // (a source of comments or of two lines, or one whose LF line ends made it
    // one line): such a file is not written.
    enum class Error { None, Reading, Converting, NoItems };
    std::u16string text;   // the document text built so far (full converted text on success)
    Error error = Error::None;
    int line = 0;          // 1-based source line that failed
    bool loneLineFeeds = false;  // a source line holds an LF that ends no line
    std::vector<HeaderItem> headerItems;  // what the rewrite drops with the old header
};

// Both passes over the source file's lines (first pass: check/normalise; second: rewrite).
Ver071Conversion convertVer071(const std::vector<std::u16string>& sourceLines);

// The 6-line warning text of a failure ending (source path first), lines joined by CR LF.
std::u16string ver071FailureMessage(std::u16string_view sourcePath, Ver071Conversion::Error error);
// The same for a conversion, with its reason when it has no item line.
std::u16string ver071FailureMessage(std::u16string_view sourcePath, const Ver071Conversion& conversion);

// A file name upper-cased code unit by code unit, as Windows compares names.
std::u16string upperCasedFileName(std::u16string_view name);

// Equal once both are upper-cased as Windows compares file names: the
// conversion refuses such a destination.
bool sameConversionPath(std::u16string_view source, std::u16string_view destination);

// The refusals before anything is read.
inline constexpr std::u16string_view kSamePathRefusal = u"変換前と変換後のパスを同じにすることはできません。";
inline constexpr std::u16string_view kMissingSourceRefusal = u"変換前のcolor.iniが存在しません。";

// The closing message once the converted file is written: whether it could be
// opened as the document or not, then where it is. Lines joined by CR LF.
std::u16string ver071ResultMessage(std::u16string_view destinationPath, bool opened);

}  // namespace tinctora
