#include "core/conversion/conversion.h"

#include "core/document/colorini.h"
#include "core/text/textlines.h"

#include <algorithm>
#include <iterator>

namespace tinctora {

namespace {

// The second header line of the current format: two examples of the new layout.
constexpr std::u16string_view kExampleLine = u"// 例：青=0xFF00, 赤=0xF00F";

// Every old value line carries an opaque alpha written "FF" in upper case.
constexpr std::u16string_view kOldValueMark = u" = 0xFF";
constexpr std::u16string_view kAssignment = u" = ";
// "0x" and eight digits FF BB GG RR.
constexpr std::size_t kOldValueLength = 10;

// The first pass: every line must be a comment or a value line of the old
// format. Lines 1 and 2 are checked too, although the rewrite drops them.
bool readAndCheck(const std::vector<std::u16string>& sourceLines, Ver071Conversion& result)
{
    int number = 0;
    for (const std::u16string& raw : sourceLines) {
        ++number;
        if (isCommentLine(raw)) {
            result.text += raw;
        } else {
            // An empty line or one of spaces only fails here: it has no value.
            const std::u16string line = normaliseItemLine(raw);
            if (line.find(kOldValueMark) == std::u16string::npos) {
                result.error = Ver071Conversion::Error::Reading;
                result.line = number;
                return false;
            }
            result.text += line;
        }
        if (!result.text.ends_with(kCrLf))
            result.text += kCrLf;
    }
    return true;
}

// The second pass over the checked text: new header, comments as they are,
// values cut down to the high digit of each two-digit field.
void rewrite(std::u16string_view work, Ver071Conversion& result)
{
    std::u16string& out = result.text;
    int number = 0;
    std::size_t start = 0;
    for (std::size_t end; (end = work.find(kCrLf, start)) != std::u16string_view::npos; start = end + 2) {
        const std::u16string_view line = work.substr(start, end - start);
        ++number;
        if (number == 1) {
            out += kHeaderLine;
        } else if (number == 2) {
            out += kExampleLine;
        } else if (isCommentLine(line)) {
            // A line indented before its "//" was checked as a value line and
            // arrives here normalised; it is kept as the comment it now is.
            out += line;
        } else {
            const std::size_t at = line.find(kAssignment);
            const std::size_t valueStart = at + kAssignment.size();
            out += line.substr(0, valueStart);
            const std::u16string_view value = line.substr(valueStart);
            // The digits themselves are not checked: the old reader did not either.
            if (value.size() != kOldValueLength) {
                result.error = Ver071Conversion::Error::Converting;
                result.line = number;
                return;
            }
            for (const std::size_t i : {0, 1, 2, 4, 6, 8})
                out += value[i];
        }
        out += kCrLf;
    }
}

// Upper case as Windows folds file names: each UTF-16 code unit on its own, by
// its simple upper-case mapping ("ǆ" and "ǅ" become "Ǆ"; "ß" and the dotless
// and dotted I keep their own letters).
char16_t fileNameUpperCase(char16_t c)
{
    struct Run {
        char16_t first, last;
        int step, delta;
    };
    static constexpr Run kRuns[] = {
#include "core/conversion/filenamecase_table.inc"
    };
    const Run* run = std::upper_bound(std::begin(kRuns), std::end(kRuns), c,
                                      [](char16_t unit, const Run& r) { return unit < r.first; });
    if (run == std::begin(kRuns))
        return c;
    --run;
    if (c > run->last || (c - run->first) % run->step != 0)
        return c;
    return static_cast<char16_t>(c + run->delta);
}

}  // namespace

std::vector<HeaderItem> ver071HeaderItems(const std::vector<std::u16string>& sourceLines)
{
    std::vector<HeaderItem> items;
    for (std::size_t i = 0; i < sourceLines.size() && i < 2; ++i) {
        if (!isCommentLine(sourceLines[i]))
            items.push_back({std::u16string(itemKey(normaliseItemLine(sourceLines[i]))), static_cast<int>(i) + 1});
    }
    return items;
}

std::u16string ver071HeaderItemsNote(const std::vector<HeaderItem>& items)
{
    if (items.empty())
        return {};
    std::u16string text(u"※1行目と2行目は古い書式の見出しとして読み飛ばされるため、"
                        u"次の項目は変換後のcolor.iniに入りません。");
    for (const HeaderItem& item : items) {
        text += kCrLf;
        text += item.line == 1 ? u"1行目: " : u"2行目: ";
        text += item.key;
    }
    return text;
}

Ver071Conversion convertVer071(const std::vector<std::u16string>& sourceLines)
{
    Ver071Conversion result;
    result.loneLineFeeds = std::any_of(sourceLines.begin(), sourceLines.end(), [](const std::u16string& line) {
        return line.find(u'\n') != std::u16string::npos;
    });
    result.headerItems = ver071HeaderItems(sourceLines);
    if (!readAndCheck(sourceLines, result))
        return result;
    const std::u16string work = std::move(result.text);
    result.text.clear();
    rewrite(work, result);
    if (result.error != Ver071Conversion::Error::None)
        return result;
    // A file of the header alone would "convert successfully" into a scheme
    // of nothing: the user's colours are lost somewhere, and is told where.
    bool hasItem = false;
    forEachCrLfLine(result.text, [&](std::u16string_view line) { hasItem = hasItem || !isCommentLine(line); });
    if (!hasItem)
        result.error = Ver071Conversion::Error::NoItems;
    return result;
}

std::u16string ver071FailureMessage(std::u16string_view sourcePath, Ver071Conversion::Error error)
{
    if (error == Ver071Conversion::Error::None)
        return {};
    std::u16string text(sourcePath);
    text += u"\r\n\r\n";
    if (error == Ver071Conversion::Error::NoItems) {
        text += u"変換後のcolor.iniに色の項目の行が1つもないため、変換しませんでした。";
        return text;
    }
    if (error == Ver071Conversion::Error::Reading) {
        text += u"color.iniの読み込み中に書式エラーを検出しました。\r\n"
                u"color.iniの\"//\"で始まる行以外で\" = 0xFF\"が見つかりませんでした。\r\n";
    } else {
        text += u"書式の変換に失敗しました。\r\n"
                u"\"0xFFBBGGRR\"の形式になっていない可能性があります。\r\n";
    }
    text += u"ver0.7.1以前のSorrelブラウザのZIPに含まれるcolor.iniでやり直してください。\r\n"
            u"または指定されたcolor.iniの書式は既にver.0.8.0以降に対応している可能性があります。";
    return text;
}

std::u16string ver071FailureMessage(std::u16string_view sourcePath, const Ver071Conversion& conversion)
{
    std::u16string text = ver071FailureMessage(sourcePath, conversion.error);
    if (conversion.error != Ver071Conversion::Error::NoItems)
        return text;
    text += kCrLf;
    if (conversion.loneLineFeeds) {
        text += u"変換前のファイルの行末は改行(LF)だけのため、ファイル全体が1行目(古い書式の見出し)として読まれました。\r\n"
                u"テキストエディターで改行コードをCR LF(Windows)にして保存してから、やり直してください。";
    } else if (!conversion.headerItems.empty()) {
        text += ver071HeaderItemsNote(conversion.headerItems);
    } else {
        text += u"変換前のファイルの3行目以降に、色の項目の行(\"//\"で始まらない行)がありません。";
    }
    return text;
}

std::u16string upperCasedFileName(std::u16string_view name)
{
    std::u16string upper(name);
    for (char16_t& c : upper)
        c = fileNameUpperCase(c);
    return upper;
}

bool sameConversionPath(std::u16string_view source, std::u16string_view destination)
{
    return source.size() == destination.size() && upperCasedFileName(source) == upperCasedFileName(destination);
}

std::u16string ver071ResultMessage(std::u16string_view destinationPath, bool opened)
{
    std::u16string text(opened ? u"変換に成功しました。"
                               : u"変換に成功しましたが、変換後のcolor.ini読み込みに失敗しました。");
    text += u"\r\n\r\n変換後のcolor.ini(ver.0.8.0書式)：\r\n";
    text += destinationPath;
    return text;
}

}  // namespace tinctora
