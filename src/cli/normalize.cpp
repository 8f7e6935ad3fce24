// normalize: schemes as the window writes them once opened and saved.
#include "cli/cli.h"
#include "cli/commandline.h"
#include "cli/commands.h"
#include "cli/filenames.h"
#include "cli/output.h"
#include "cli/schemes.h"

#include "files/fileidentity.h"
#include "session/schemedocument.h"

namespace tinctora::cli {

namespace {

AfterReadHook afterReadHook = nullptr;

// One scheme read from path and written to output, or saved in place
// without one; false after saying why not.
bool normalizeFile(const QString& path, const std::optional<QString>& output, QIODevice& out, QIODevice& err)
{
    // The window's document, loaded and saved as the window does it.
    SchemeDocument document;
    const TextFileText read = readTextFile(path);
    reportInterruptedSaves(path, err);
    document.beginLoad(path);
    if (!document.take(read).ok()) {
        say(err, documentWarning(path, read));
        return false;
    }
    const QString target = output ? fullPath(*output) : path;
    if (afterReadHook)
        afterReadHook(path);
    // Another program (the window, an editor) may have saved the file since
    // it was read: what it wrote is not to be lost under the old text.
    if (sameFile(path, target) && document.changedOnDisk()) {
        say(err, shownFileName(path) + kCrLf + kCrLf +
                     QStringLiteral("読み込んだ後にほかのプログラムによってファイルが変更されたため、書き込みませんでした。"));
        return false;
    }
    if (const auto error = document.saveAs(target)) {
        say(err, fileErrorText(*error));
        return false;
    }
    say(reportStream(target, out, err), QStringLiteral("保存しました。") + kCrLf + kCrLf + shownFileName(target));
    return true;
}

}  // namespace

void setAfterReadHook(AfterReadHook hook)
{
    afterReadHook = hook;
}

int normalize(const CommandLine& line, QIODevice& out, QIODevice& err)
{
    // A line with --output and more than one file was refused as it was read.
    if (line.output) {
        if (refuseDocumentNames(line, err))
            return kExitRefused;
        return normalizeFile(fullPath(line.operands[0]), line.output, out, err) ? kExitSuccess : kExitRefused;
    }
    // Each file is saved in place as if it were the only one: one refused or
    // changed file does not stop the others.
    int result = kExitSuccess;
    for (const QString& operand : line.operands) {
        if (refuseUnrepresentable(err, {&operand})) {
            result = kExitRefused;
            continue;
        }
        if (!normalizeFile(fullPath(operand), std::nullopt, out, err))
            result = kExitRefused;
    }
    return result;
}

}  // namespace tinctora::cli
