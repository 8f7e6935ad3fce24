// The program's real start-up on the offscreen platform, then exit: Form1 in a
// program folder with the shipped color.txt and color.ini, up to the first
// preview laid out in the view. Compare with startup_baseline.
//
//   startup_tinctora [--folder DIR] [--page-out FILE] [--markup-out FILE]
//     --folder DIR     the program folder, holding color.txt and color.ini (a
//                      preview.html left there by an earlier run is what a
//                      second start of the program finds too); without it, a
//                      temporary folder with copies of the shipped files
//     --page-out FILE  where to keep a copy of the page the program wrote
//     --markup-out FILE  where to write, in UTF-8, the markup the view was given
//                      for that page (what startup_baseline shows)
#include "benchplatform.h"

#include "core/app/appinfo.h"
#include "core/preview/previewpage.h"
#include "files/qtext.h"
#include "gui/app/form1.h"
#include "gui/platform/uistyle.h"
#include "gui/preview/webview.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>

namespace {

QString option(const QStringList& arguments, const QString& name)
{
    const qsizetype at = arguments.indexOf(name);
    return at > 0 && at + 1 < arguments.size() ? arguments[at + 1] : QString();
}

}  // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QString title = tinctora::qs(tinctora::app::kApplicationTitle);
    QApplication::setApplicationName(title);
    tinctora::installApplicationStyle();

    const QStringList arguments = QCoreApplication::arguments();
    QString folder = option(arguments, QStringLiteral("--folder"));
    std::optional<QTemporaryDir> temporary;
    if (folder.isEmpty()) {
        folder = temporary.emplace().path();
        const QString shipped = QCoreApplication::applicationDirPath();
        for (const QString& name : {QStringLiteral("color.txt"), QStringLiteral("color.ini")}) {
            if (!QFile::copy(QDir(shipped).filePath(name), QDir(folder).filePath(name))) {
                std::fprintf(stderr, "cannot copy %s from %s\n", qPrintable(name), qPrintable(shipped));
                return 2;
            }
        }
    }

    tinctora::bench::BenchPlatform platform(title);
    tinctora::Form1 window(platform, folder);
    window.Form_Load();
    tinctora::bench::settle(*window.htmlView());
    if (window.documentPath().isEmpty() || window.itemEntries().isEmpty()) {
        std::fputs("the sample scheme did not load\n", stderr);
        return 4;
    }

    if (const QString pageOut = option(arguments, QStringLiteral("--page-out")); !pageOut.isEmpty()) {
        QFile::remove(pageOut);
        if (!QFile::copy(window.previewPagePath(), pageOut))
            return 2;
    }
    if (const QString markupOut = option(arguments, QStringLiteral("--markup-out")); !markupOut.isEmpty()) {
        // The page as the window wrote it, with the marks of its slots, as the view is given it.
        QFile out(markupOut);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 2;
        const tinctora::PreviewPage page = tinctora::previewPage(
            window.documentText(), window.baseCaption().toStdU16String(), tinctora::app::kSampleWebAddress);
        if (out.write(tinctora::markupForView(page).toUtf8()) < 0 || !out.flush())
            return 2;
    }
    return 0;
}
