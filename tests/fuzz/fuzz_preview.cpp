// PreviewColorOf and the page on any document text and key. A colour is six
// characters with a "0" after each digit, or none; the page always has its 156
// CR LF lines down to the last anchor, and a page made from a document that can be
// written in CP932 can be written too.
#include "fuzzinput.h"

#include "core/document/colorini.h"
#include "core/preview/previewpage.h"
#include "core/text/textlines.h"

using namespace tinctora;

namespace {

constexpr std::u16string_view kBaseCaption = u"Tinctora Version 0.2.0";
constexpr std::u16string_view kWebAddress = u"http://bbs.tinctora.example/";

// Every CR of the text is the start of a CR LF.
bool onlyCrLf(std::u16string_view text)
{
    for (std::size_t i = text.find(u'\r'); i != std::u16string_view::npos; i = text.find(u'\r', i + 1)) {
        if (i + 1 == text.size() || text[i + 1] != u'\n')
            return false;
    }
    return true;
}

void checkColour(std::u16string_view document, std::u16string_view key)
{
    const std::u16string colour = PreviewColorOf(document, key);
    if (colour.empty())
        return;
    FUZZ_CHECK(colour.size() == 6);
    FUZZ_CHECK(colour[1] == u'0' && colour[3] == u'0' && colour[5] == u'0');
    // The digits come from the line of the key's first occurrence.
    const std::size_t at = document.find(key);
    FUZZ_CHECK(at != std::u16string_view::npos);
    std::u16string_view line = document.substr(at);
    line = line.substr(0, line.find(u"\r\n"));
    FUZZ_CHECK(line.size() >= 3);
    FUZZ_CHECK(line.substr(line.size() - 3) == (std::u16string{colour[4], colour[2], colour[0]}));
}

void checkPage(std::u16string_view document)
{
    const std::u16string page = previewPageText(document, kBaseCaption, kWebAddress);
    FUZZ_CHECK(fuzz::endsWith(page, u"\r\n"));
    // One pass: the page is long and this runs for every input.
    std::size_t crLf = 0, loneCr = 0;
    for (std::size_t i = 0; i < page.size(); ++i) {
        if (page[i] != u'\r')
            continue;
        if (i + 1 < page.size() && page[i + 1] == u'\n')
            ++crLf;
        else
            ++loneCr;
    }
    FUZZ_CHECK(crLf == 156);
    // Only a lone CR of the document itself, inside a colour slot, could end
    // a line of the page early.
    if (onlyCrLf(document))
        FUZZ_CHECK(loneCr == 0);
    FUZZ_CHECK(page.find(u"<a name=\"カーソル\">") != std::u16string::npos);
    if (cp932::encode(document))
        FUZZ_CHECK(cp932::encode(page).has_value());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::string_view> parts = fuzz::splitInput(fuzz::bytesOf(data, size), 2);
    const std::u16string document = fuzz::textOf(parts[0]);
    const std::u16string key = fuzz::textOf(parts[1]);

    checkColour(document, key);
    checkColour(document, u"RES_BG");
    checkPage(document);
    const ColorIniRead read = readColorIni(splitLines(document));
    if (read.error == ColorIniRead::Error::None && read.text != document) {
        checkColour(read.text, key);
        checkPage(read.text);
    }
    return 0;
}
