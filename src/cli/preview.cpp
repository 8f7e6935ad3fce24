// preview: the page the window writes, to a file or to standard output.
#include "cli/cli.h"
#include "cli/commandline.h"
#include "cli/commands.h"
#include "cli/filenames.h"
#include "cli/output.h"
#include "cli/schemes.h"

#include "core/app/appinfo.h"
#include "core/preview/previewpage.h"
#include "core/text/cp932.h"
#include "files/fileidentity.h"

namespace tinctora::cli {

int preview(const CommandLine& line, QIODevice& out, QIODevice& err)
{
    if (refuseDocumentNames(line, err))
        return kExitRefused;
    const QString path = fullPath(line.operands[0]);
    const Document document = readDocument(path);
    if (!document.warning.isEmpty()) {
        say(err, document.warning);
        return kExitRefused;
    }
    const std::u16string page = previewPageText(document.text, app::baseCaption(), app::kSampleWebAddress);

    if (line.output) {
        const QString pagePath = fullPath(*line.output);
        // A slip of the keyboard must not put a page where the scheme was.
        if (sameFile(path, pagePath)) {
            say(err, shownFileName(pagePath) + kCrLf + kCrLf +
                         QStringLiteral("読み込んだcolor.iniにプレビューページを上書きすることはできません。"));
            return kExitRefused;
        }
        if (const auto error = writeTextFile(pagePath, page, WriteTarget::Output)) {
            say(err, fileErrorText(*error));
            return kExitRefused;
        }
        return kExitSuccess;
    }

    // The page holds the fixed text and characters read from a CP932 file, so
    // it always encodes; a failed write of standard output is caught by runCli.
    const std::optional<std::string> bytes = cp932::encode(page);
    if (!bytes) {
        say(err, QStringLiteral("プレビューページをShift_JIS(CP932)で書き出せませんでした。"));
        return kExitRefused;
    }
    out.write(bytes->data(), static_cast<qint64>(bytes->size()));
    return kExitSuccess;
}

}  // namespace tinctora::cli
