// The preview after colour changes: the page brought up to date line by line
// equals the page written afresh, and the view that showed each page in turn
// looks exactly like a view that loads the last page afresh. The first part of the input is a
// color.ini (used when the reader accepts it), the second the changes: for each,
// one byte picks the entry and three more the digits.
#include "fuzzinput.h"

#include "core/document/colorini.h"
#include "core/editing/colourchange.h"
#include "core/preview/previewpage.h"
#include "core/text/textlines.h"
#include "files/qtext.h"
#include "gui/preview/webview.h"
#include "support/rendering.h"

#include <QApplication>
#include <QTextDocument>

using namespace tinctora;

namespace {

constexpr std::u16string_view kBaseCaption = u"Tinctora Version 0.2.0";
constexpr std::u16string_view kWebAddress = u"http://bbs.tinctora.example/";
constexpr std::size_t kMaxChanges = 6;

// The application and the views live until the process ends: destroyed at exit
// they would outlive the platform they were made on.
QApplication& application()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_previewview";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

WebView& view(int which)
{
    static WebView* views = new WebView[2];
    WebView& v = views[which];
    if (!v.isVisible()) {
        v.resize(400, 300);
        v.show();
    }
    return v;
}

}  // namespace

// Fontconfig, below Qt's font database, drops some of what it allocates when
// it first meets a font; that is not this program's to mend.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    application();
    const std::vector<std::string_view> parts = fuzz::splitInput(fuzz::bytesOf(data, size), 2);
    const ColorIniRead read = readColorIni(splitLines(fuzz::textOf(parts[0])));
    if (read.error != ColorIniRead::Error::None)
        return 0;
    std::u16string text = read.text;
    PreviewPage page = previewPage(text, kBaseCaption, kWebAddress);
    const QString path = QStringLiteral("preview.html");

    WebView& changed = view(0);
    changed.navigateBlank();
    changed.showPage(path, qs(page.text));

    static constexpr char16_t kDigits[] = u"0123456789ABCDEFabcdef";
    const std::string_view changes = parts[1];
    for (std::size_t c = 0; c < kMaxChanges && (c + 1) * 4 <= changes.size(); ++c) {
        const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(changes[c * 4 + i]); };
        const auto line = itemLineAt(text, byte(0));
        if (!line)
            break;
        const std::u16string digits = {kDigits[byte(1) % 22], kDigits[byte(2) % 22], kDigits[byte(3) % 22]};
        const std::u16string oldLine(*line);
        LineChange change = changeWholeLines(text, oldLine, lineWithDigits(oldLine, digits));
        text = std::move(change.text);
        updatePreviewPage(page, text, {change.lines.begin(), change.lines.end()});
        FUZZ_CHECK(page.text == previewPage(text, kBaseCaption, kWebAddress).text);
        changed.showPage(path, qs(page.text));
    }

    WebView& fresh = view(1);
    fresh.navigateBlank();
    fresh.showPage(path, qs(page.text));
    FUZZ_CHECK(changed.toPlainText() == fresh.toPlainText());
    FUZZ_CHECK(test::rendering(*changed.document()) == test::rendering(*fresh.document()));
    return 0;
}
