// normalize: a scheme as the window writes it once opened and saved.
#include "cli/cli.h"
#include "cli/commandline.h"
#include "cli/commands.h"
#include "cli/filenames.h"
#include "cli/output.h"
#include "cli/schemes.h"

#include "files/fileidentity.h"

namespace tinctora::cli {

namespace {

AfterReadHook afterReadHook = nullptr;

}  // namespace

void setAfterReadHook(AfterReadHook hook)
{
    afterReadHook = hook;
}

int normalize(const CommandLine& line, QIODevice& out, QIODevice& err)
{
    if (refuseDocumentNames(line, err))
        return kExitRefused;
    const QString path = fullPath(line.operands[0]);
    const Document document = readDocument(path);
    reportInterruptedSaves(path, err);
    if (!document.warning.isEmpty()) {
        say(err, document.warning);
        return kExitRefused;
    }
    const QString target = line.output ? fullPath(*line.output) : path;
    if (afterReadHook)
        afterReadHook(path);
    // Another program (the window, an editor) may have saved the file since
    // it was read: what it wrote is not to be lost under the old text.
    if (sameFile(path, target) && changedSince(path, document.state)) {
        say(err, shownFileName(path) + kCrLf + kCrLf +
                     QStringLiteral("読み込んだ後にほかのプログラムによってファイルが変更されたため、書き込みませんでした。"));
        return kExitRefused;
    }
    if (const auto error = writeTextFile(target, document.text, WriteTarget::Document)) {
        say(err, fileErrorText(*error));
        return kExitRefused;
    }
    say(out, QStringLiteral("保存しました。") + kCrLf + kCrLf + shownFileName(target));
    return kExitSuccess;
}

}  // namespace tinctora::cli
