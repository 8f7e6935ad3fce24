// preview: the page the window writes, to a file, to standard output or,
// for any number of schemes, into a folder.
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

#include <QDir>
#include <QFileInfo>

namespace tinctora::cli {

namespace {

const QString kPageOverScheme = QStringLiteral("読み込んだcolor.iniにプレビューページを上書きすることはできません。");

std::u16string pageOf(const Document& document)
{
    return previewPageText(document.text, app::baseCaption(), app::kSampleWebAddress);
}

// Each scheme's page under its own name with .html: every step as preview
// --output takes it for one scheme, so that the batch writes the same pages
// and says the same things in the same order.
int previewToFolder(const CommandLine& line, QIODevice& err)
{
    if (!makeTargetFolder(*line.toDir, err))
        return kExitRefused;
    // A page is refused over any scheme of the run, not only its own: one
    // read later would be gone before it was read.
    FileSet schemes;
    for (const QString& operand : line.operands) {
        if (isRepresentable(operand))
            schemes.add(fullPath(operand));
    }
    FileSet written;
    int result = kExitSuccess;
    for (const QString& operand : line.operands) {
        if (refuseUnrepresentable(err, {&operand})) {
            result = kExitRefused;
            continue;
        }
        const QString path = fullPath(operand);
        const Document document = readDocument(path);
        if (const QString warning = pageWarning(path, document); !warning.isEmpty()) {
            say(err, warning);
            result = kExitRefused;
            continue;
        }
        const QString pagePath =
            fullPath(QDir(*line.toDir).filePath(QFileInfo(operand).completeBaseName() + QStringLiteral(".html")));
        if (schemes.contains(pagePath)) {
            say(err, shownFileName(pagePath) + kCrLf + kCrLf + kPageOverScheme);
            result = kExitRefused;
            continue;
        }
        // Two schemes of one name land on one page: the second would silently
        // replace the first one's.
        if (written.contains(pagePath)) {
            say(err, shownFileName(pagePath) + kCrLf + kCrLf +
                         QStringLiteral("同じ名前のプレビューページをこの実行で既に書き出したため、上書きしません。"));
            result = kExitRefused;
            continue;
        }
        if (const auto error = writeTextFile(pagePath, pageOf(document), WriteTarget::Output)) {
            say(err, fileErrorText(*error));
            result = kExitRefused;
            continue;
        }
        written.addWritten(pagePath);
    }
    return result;
}

}  // namespace

int preview(const CommandLine& line, QIODevice& out, QIODevice& err)
{
    if (line.toDir)
        return previewToFolder(line, err);
    if (refuseDocumentNames(line, err))
        return kExitRefused;
    const QString path = fullPath(line.operands[0]);
    const Document document = readDocument(path);
    if (const QString warning = pageWarning(path, document); !warning.isEmpty()) {
        say(err, warning);
        return kExitRefused;
    }
    const std::u16string page = pageOf(document);

    if (line.output) {
        const QString pagePath = fullPath(*line.output);
        // A slip of the keyboard must not put a page where the scheme was.
        if (sameFile(path, pagePath)) {
            say(err, shownFileName(pagePath) + kCrLf + kCrLf + kPageOverScheme);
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
