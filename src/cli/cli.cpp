#include "cli/cli.h"

#include "cli/commandline.h"
#include "cli/output.h"

#include "core/app/appinfo.h"
#include "files/qtext.h"

namespace tinctora::cli {

namespace {

int runCommand(const CommandLine& line, QIODevice& out, QIODevice& err)
{
    if (line.help) {
        say(out, helpText());
        return kExitSuccess;
    }
    if (line.version) {
        say(out, qs(app::baseCaption()));
        return kExitSuccess;
    }
    if (!line.error.isEmpty()) {
        say(err, QStringLiteral("tinctora-cli: ") + line.error + u'\n' + synopsis());
        return kExitUsage;
    }
    return line.command->run(line, out, err);
}

}  // namespace

int runCli(const QStringList& arguments, QIODevice& out, QIODevice& err)
{
    return runCli(parseCommandLine(arguments), out, err);
}

int runCli(const CommandLine& line, QIODevice& out, QIODevice& err)
{
    Stream output(out);
    Stream errors(err);
    int result = runCommand(line, output, errors);

    // A report, a page, the help or a message cut short by a full disk or a
    // closed pipe is no success. A usage error keeps its own exit code.
    const bool outputWritten = output.finish();
    if (!outputWritten)
        say(errors, QStringLiteral("標準出力に書き出せませんでした。") + kCrLf + QStringLiteral("理由: ") + output.reason());
    const bool errorsWritten = errors.finish();
    if ((!outputWritten || !errorsWritten) && result == kExitSuccess)
        result = kExitRefused;
    return result;
}

}  // namespace tinctora::cli
