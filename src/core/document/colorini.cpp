#include "core/document/colorini.h"

#include "core/text/textlines.h"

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

namespace {

// Takes the lines of a file one by one into the document text.
class Reader {
public:
    explicit Reader(std::size_t room) { m_result.text.reserve(room); }

    // False once the line is refused.
    bool take(std::u16string_view raw)
    {
        ++m_number;
        if (m_number == 1 && raw != kHeaderLine)
            return refuse(ColorIniRead::Error::Header, raw);
        std::u16string& text = m_result.text;
        if (isCommentLine(raw)) {
            text += raw;
        } else {
            // Spaces are not part of the format: RES_BG=0xF00F and RES _BG = 0x F00F
            // are the same item. An empty line fails here too.
            const std::size_t start = text.size();
            appendNormalised(text, raw);
            if (std::u16string_view(text).substr(start).find(u" = 0x") == std::u16string_view::npos) {
                text.resize(start);
                return refuse(ColorIniRead::Error::Format, raw);
            }
        }
        // A line read from the file holds no CR LF of its own, but may end in a
        // CR-less LF; the document's lines end in exactly one CR LF.
        if (!text.ends_with(kCrLf))
            text += kCrLf;
        return true;
    }

    ColorIniRead result() { return std::move(m_result); }

private:
    bool refuse(ColorIniRead::Error error, std::u16string_view raw)
    {
        m_result.error = error;
        m_result.line = m_number;
        m_result.loneLineFeed = raw.find(u'\n') != std::u16string_view::npos;
        m_result.blankLine = raw.find_first_not_of(u' ') == std::u16string_view::npos;
        return false;
    }

    ColorIniRead m_result;
    int m_number = 0;
};

std::size_t equalsSigns(std::u16string_view text)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), u'='));
}

}  // namespace

ColorIniRead readColorIni(const std::vector<std::u16string>& lines)
{
    // Room for every line, its CR LF and the spaces put around each "=", so
    // that a long text is not copied again and again as it grows.
    std::size_t room = 0;
    for (const std::u16string& raw : lines)
        room += raw.size() + 2 + (isCommentLine(raw) ? 0 : 2 * equalsSigns(raw));
    Reader reader(room);
    for (const std::u16string& raw : lines) {
        if (!reader.take(raw))
            break;
    }
    return reader.result();
}

ColorIniRead readColorIni(std::u16string_view fileText)
{
    // As above: each line end becomes one CR LF, at most one unit longer
    // (a lone CR), and the last line may get one.
    const std::size_t room = fileText.size() + 2 * equalsSigns(fileText) +
                             static_cast<std::size_t>(std::count(fileText.begin(), fileText.end(), u'\r')) + 2;
    Reader reader(room);
    forEachLine(fileText, [&](std::u16string_view raw) { return reader.take(raw); });
    return reader.result();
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

std::u16string lineFeedNote(const ColorIniRead& read)
{
    if (read.error == ColorIniRead::Error::None || !read.loneLineFeed)
        return {};
    return u"原因: このファイルの行末は改行(LF)だけのため、複数の行が1つの行として読まれました。"
           u"color.iniの行末はCR LFです。\r\n"
           u"直し方: テキストエディターで改行コードをCR LF(Windows)にして保存してから、もう一度開いてください。";
}

std::u16string colorIniWarning(std::u16string_view path, const ColorIniRead& read)
{
    std::u16string text = colorIniWarning(path, read.error);
    if (const std::u16string note = lineFeedNote(read); !note.empty()) {
        text += kCrLf;
        text += note;
    }
    return text;
}

bool sameColour(std::u16string_view a, std::u16string_view b)
{
    const auto isColour = [](std::u16string_view value) {
        return value.size() == 6 && startsWith(value, u"0x") &&
               std::all_of(value.begin() + 2, value.end(), [](char16_t c) { return hexDigitValue(c) >= 0; });
    };
    if (a == b)
        return true;
    if (!isColour(a) || !isColour(b))
        return false;
    return std::equal(a.begin() + 2, a.end(), b.begin() + 2,
                      [](char16_t x, char16_t y) { return hexDigitValue(x) == hexDigitValue(y); });
}

std::u16string_view itemKey(std::u16string_view itemLine)
{
    return itemLine.substr(0, itemLine.find(u" = "));
}

}  // namespace tinctora
