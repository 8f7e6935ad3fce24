#include "document/colorini.h"

#include "platform/textlines.h"

#include <algorithm>

namespace tinctora {

namespace {

void appendNormalised(std::u16string& out, std::u16string_view line)
{
    for (const char16_t c : line) {
        if (c == u' ')
            continue;
        if (c == u'=')
            out += u" = ";
        else
            out += c;
    }
}

}  // namespace

std::u16string normaliseItemLine(std::u16string_view line)
{
    std::u16string out;
    out.reserve(line.size() + 4);
    appendNormalised(out, line);
    return out;
}

ColorIniRead readColorIni(const std::vector<std::u16string>& lines)
{
    ColorIniRead result;
    // Room for every line, its CR LF and the spaces put around each "=", so
    // that a long text is not copied again and again as it grows.
    std::size_t size = 0;
    for (const std::u16string& raw : lines) {
        size += raw.size() + 2;
        if (!isCommentLine(raw))
            size += 2 * static_cast<std::size_t>(std::count(raw.begin(), raw.end(), u'='));
    }
    result.text.reserve(size);
    int number = 0;
    for (const std::u16string& raw : lines) {
        ++number;
        if (number == 1 && raw != kHeaderLine) {
            result.error = ColorIniRead::Error::Header;
            result.line = number;
            return result;
        }
        if (isCommentLine(raw)) {
            result.text += raw;
        } else {
            // Spaces are not part of the format: RES_BG=0xF00F and RES _BG = 0x F00F
            // are the same item. An empty line fails here too.
            const std::size_t start = result.text.size();
            appendNormalised(result.text, raw);
            if (std::u16string_view(result.text).substr(start).find(u" = 0x") == std::u16string_view::npos) {
                result.text.resize(start);
                result.error = ColorIniRead::Error::Format;
                result.line = number;
                return result;
            }
        }
        // A line read from the file holds no CR LF of its own, but may end in a
        // CR-less LF; the document's lines end in exactly one CR LF.
        if (!result.text.ends_with(kCrLf))
            result.text += kCrLf;
    }
    return result;
}

std::u16string colorIniWarning(std::u16string_view path, ColorIniRead::Error error)
{
    std::u16string text(path);
    text += u"\r\n\r\n";
    if (error == ColorIniRead::Error::Header) {
        text += u"color.iniの書式がver.0.8.0の書式に対応していない可能性があります。\r\n"
                u"「color.ini書式変換モード」で開き、ver.0.8.0の書式に変換する必要があります。";
    } else {
        text += u"color.iniの読み込み中に書式エラーを検出しました。\r\n"
                u"color.iniの\"//\"で始まる行以外で\" = 0x\"が見つかりませんでした。\r\n"
                u"ver.0.8.0以降のSorrelブラウザのZIPに含まれるcolor.iniでやり直してください。";
    }
    return text;
}

std::u16string_view itemKey(std::u16string_view itemLine)
{
    return itemLine.substr(0, itemLine.find(u" = "));
}

}  // namespace tinctora
