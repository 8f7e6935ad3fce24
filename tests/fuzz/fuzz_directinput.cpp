// The direct input on any typed entry and any item line: an entry passes the
// check exactly when it is three hexadecimal digits, a passed entry becomes the
// line's colour as typed (and the preview's), and the prompt and the error box
// keep their line layout around whatever they quote.
#include "fuzzinput.h"

#include "core/document/colorini.h"
#include "core/editing/colourchange.h"
#include "core/preview/previewpage.h"
#include "core/text/textlines.h"

using namespace tinctora;

namespace {

bool isHex(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::string_view> parts = fuzz::splitInput(fuzz::bytesOf(data, size), 2);
    const std::u16string entry = fuzz::textOf(parts[0]);
    const std::u16string itemLine = parts[1].empty() ? std::u16string(u"RES_BG = 0xF422") : fuzz::textOf(parts[1]);

    const bool passes = isColorDigitsEntry(entry);
    FUZZ_CHECK(passes == (entry.size() == 3 && std::all_of(entry.begin(), entry.end(), isHex)));

    const std::u16string message = badEntryMessage(entry);
    FUZZ_CHECK(message.starts_with(u"入力した色のフォーマットが不正です。("));
    FUZZ_CHECK(message.find(entry) != std::u16string::npos);
    FUZZ_CHECK(fuzz::endsWith(message, u")\r\nもう一度確認してください。"));

    const std::u16string_view setting = currentSetting(itemLine);
    FUZZ_CHECK(fuzz::endsWith(itemLine, setting));
    const std::u16string prompt = directInputPrompt(entry, setting);
    if (entry.find(u"\r\n") == std::u16string::npos && setting.find(u"\r\n") == std::u16string_view::npos) {
        FUZZ_CHECK(fuzz::countOf(prompt, u"\r\n") == 2 && !fuzz::endsWith(prompt, u"\r\n"));
        const fuzz::CrLfLines lines = fuzz::crLfLines(prompt);
        FUZZ_CHECK(lines.lines.size() == 2);
        FUZZ_CHECK(lines.lines[0] == u"変更する項目:" + entry);
        FUZZ_CHECK(lines.lines[1] == u"現在の設定(BBGGRR):" + std::u16string(setting));
        FUZZ_CHECK(lines.tail == u"色のフォーマット:16進数で青1桁、緑1桁、赤1桁の計3桁");
    }

    if (!passes)
        return 0;
    // Taken as typed: the case of the letters stays, in the line and on the page.
    const std::u16string line = lineWithDigits(u"RES_BG = 0xF422", entry);
    FUZZ_CHECK(line == u"RES_BG = 0xF" + entry);
    FUZZ_CHECK(currentSetting(line) == entry);
    std::u16string document(kHeaderLine);
    document += u"\r\n" + line + u"\r\n";
    const ColorIniRead read = readColorIni(splitLines(document));
    FUZZ_CHECK(read.error == ColorIniRead::Error::None && read.text == document);
    FUZZ_CHECK(PreviewColorOf(document, u"RES_BG") ==
               (std::u16string{entry[2], u'0', entry[1], u'0', entry[0], u'0'}));

    const std::u16string changedLine = lineWithDigits(itemLine, entry);
    if (itemLine.find(u" = 0x") != std::u16string::npos)
        FUZZ_CHECK(currentSetting(changedLine) == entry);
    return 0;
}
