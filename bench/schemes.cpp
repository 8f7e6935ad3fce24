/*
 * Grows colour schemes of a chosen size from the shipped sample and renders them in the forms the
 * benchmarks read: lines, the older layout, CR LF text and CP932 bytes. makeScheme is the root;
 * ver071Lines takes its result, and cp932Bytes encodes what joinCrLf makes of its lines. Output
 * depends only on the size and the data files, so runs compare. A failed read or encoding ends the
 * process with status 2 instead of letting a benchmark time bad input.
 */
#include "schemes.h"

#include "core/document/colorini.h"
#include "core/document/itemlist.h"
#include "core/text/cp932.h"
#include "core/text/textlines.h"
#include "files/qtext.h"
#include "files/textfile.h"

#include <cstdio>
#include <cstdlib>

namespace tinctora::bench {

namespace {

// Must equal the number of item lines in the shipped color.ini, or Scheme::itemLines no longer
// matches the lines built.
constexpr std::size_t kSampleItems = 70;
constexpr std::size_t kItemsPerScreen = 7;
// Suffixes as the real keys have them; a generated key never holds a real one.
constexpr std::u16string_view kSuffixes[kItemsPerScreen] = {u"_BG",     u"_TEXT",  u"_S_BG", u"_S_TEXT",
                                                            u"_NUMBER", u"_COUNT", u"_BASE"};

// Zero-padded to width, lowest digit first: 42 at width 6 gives "000042". Higher digits are
// dropped, so screen numbers from 1,000,000 on would repeat keys.
std::u16string number(std::size_t n, int width)
{
    std::u16string digits;
    for (int i = 0; i < width; ++i, n /= 10)
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + n % 10));
    return digits;
}

char16_t hex(std::size_t n)
{
    n &= 0xF;
    return static_cast<char16_t>(n < 10 ? u'0' + n : u'A' + (n - 10));
}

}  // namespace

std::vector<std::u16string> shippedLines(std::u16string_view name)
{
    const QString path = QStringLiteral(TINCTORA_SOURCE_DIR "/data/") + qs(name);
    TextFileRead read = readTextLines(path);
    if (read.error) {
        std::fprintf(stderr, "%s\n", qPrintable(fileErrorMessage(*read.error)));
        std::exit(2);
    }
    return std::move(read.lines);
}

// A size below 70 still yields the whole sample, while itemLines keeps the number asked for.
Scheme makeScheme(std::size_t itemLines)
{
    const std::vector<std::u16string> sample = shippedLines(u"color.ini");
    const std::vector<std::u16string> shippedCatalogue = catalogueFromLines(shippedLines(u"color.txt"));

    Scheme scheme;
    scheme.itemLines = itemLines;
    // The header, the example line and the scheme's title.
    scheme.lines.assign(sample.begin(), sample.begin() + 3);
    scheme.catalogue = shippedCatalogue;

    const std::size_t generated = itemLines > kSampleItems ? itemLines - kSampleItems : 0;
    for (std::size_t i = 0; i < generated; ++i) {
        // The last screen may be cut short: 10,000 lines need 9,930 generated ones, which is 1,418
        // full screens and 4 items of another.
        const std::size_t screen = i / kItemsPerScreen;
        const std::u16string name = u"PANEL" + number(screen, 6);
        if (i % kItemsPerScreen == 0) {
            scheme.lines.push_back(u"// 追加の画面" + name);
            scheme.catalogue.push_back(u"// 追加の画面" + name);
        }
        const std::u16string key = name + std::u16string(kSuffixes[i % kItemsPerScreen]);
        // Lowest hex digit first, so neighbouring items differ in colour: i = 291 (0x123) gives
        // 0xF321. Values recur after 4,096 items.
        scheme.lines.push_back(key + u" = 0xF" + hex(i) + hex(i >> 4) + hex(i >> 8));
        // One key in ten has no description and shows as "(未定義)".
        if (i % 10 != 9)
            scheme.catalogue.push_back(key + u" = メニューウィンドウ\"追加の画面" + name + u"の色");
    }
    scheme.lines.insert(scheme.lines.end(), sample.begin() + 3, sample.end());
    // Filtered again, because the loop added a comment line for each screen.
    scheme.catalogue = catalogueFromLines(std::move(scheme.catalogue));
    return scheme;
}

std::vector<std::u16string> ver071Lines(const Scheme& scheme)
{
    std::vector<std::u16string> lines = {u"// 色のフォーマット0xFFBBGGRR", u"// 例：青=0xFFFF0000, 赤=0xFF0000FF"};
    for (std::size_t i = 2; i < scheme.lines.size(); ++i) {
        const std::u16string& line = scheme.lines[i];
        const std::size_t at = line.find(u" = 0x");
        if (isCommentLine(line) || at == std::u16string::npos) {
            lines.push_back(line);
            continue;
        }
        // Skips " = 0x" and the leading F, leaving the three colour digits; each is then doubled,
        // so 0xF321 becomes 0xFF332211.
        const std::u16string_view value = std::u16string_view(line).substr(at + 6);
        std::u16string old = line.substr(0, at) + u" = 0xFF";
        for (const char16_t digit : value) {
            old += digit;
            old += digit;
        }
        lines.push_back(std::move(old));
    }
    return lines;
}

std::u16string joinCrLf(const std::vector<std::u16string>& lines)
{
    std::u16string text;
    for (const std::u16string& line : lines) {
        text += line;
        text += kCrLf;
    }
    return text;
}

std::string cp932Bytes(const std::vector<std::u16string>& lines)
{
    const auto bytes = cp932::encode(joinCrLf(lines));
    if (!bytes) {
        std::fputs("a generated line is not CP932\n", stderr);
        std::exit(2);
    }
    return *bytes;
}

const std::vector<std::u16string>& pageKeys()
{
    static const std::vector<std::u16string> keys = [] {
        std::vector<std::u16string> found;
        for (const std::u16string& line : shippedLines(u"color.ini")) {
            if (!isCommentLine(line))
                found.emplace_back(itemKey(line));
        }
        return found;
    }();
    return keys;
}

}  // namespace tinctora::bench
