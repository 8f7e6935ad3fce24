#include "cli/cli.h"
#include "cli/commandline.h"
#include "cli/filenames.h"

#include "files/fileio.h"
#include "gui/platform/qtplatform.h"
#include "gui/platform/uifont.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFont>

#include <memory>

#include <cstdio>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <shellapi.h>
#endif

namespace {

// The arguments after the program's name, read before any application object
// is made: which one to make depends on the command.
QStringList argumentsOf(int argc, char* argv[])
{
    QStringList arguments;
#ifdef Q_OS_WIN
    // Windows hands over the command line in UTF-16: every name is representable.
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    int count = 0;
    if (wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 1; i < count; ++i)
            arguments << QString::fromWCharArray(words[i]);
        LocalFree(words);
    }
#else
    // Names are bytes here; Qt's own decoding would turn a name that is not
    // UTF-8 into another name.
    for (int i = 1; i < argc; ++i)
        arguments << tinctora::cli::decodeFileName(QByteArray(argv[i]));
#endif
    return arguments;
}

// The offscreen platform asks for the session's runtime folder, which a
// shell without a desktop session (a script, a build machine) lacks; Qt's
// note about it says nothing to the user of a command-line tool.
QtMessageHandler qtMessages = nullptr;
void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.startsWith(QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    qtMessages(type, context, message);
}

}  // namespace

int main(int argc, char* argv[])
{
    tinctora::fileio::reportSizeLimitAsError();
#ifdef Q_OS_WIN
    // The page goes out byte for byte, and messages are UTF-8 whatever the
    // console's code page was; the console gets its code page back at the end.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    const UINT consoleCodePage = GetConsoleOutputCP();
    SetConsoleOutputCP(CP_UTF8);
#endif
    int result = 0;
    {
        const tinctora::cli::CommandLine line = tinctora::cli::parseCommandLine(argumentsOf(argc, argv));
        // Pictures are drawn by the window's HTML view, without a display.
        std::unique_ptr<QCoreApplication> application;
        if (line.command && line.command->drawsPictures) {
#ifndef Q_OS_WIN
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
            qtMessages = qInstallMessageHandler(messageHandler);
            application = std::make_unique<QApplication>(argc, argv);
            QApplication::setFont(tinctora::japaneseUiFont());
        } else {
            application = std::make_unique<QCoreApplication>(argc, argv);
        }
        QFile out;
        QFile err;
        // Unbuffered here leaves the buffering to the C library, so that on a
        // terminal the lines of stdout and stderr come out in the order written.
        out.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered);
        err.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered);
        result = tinctora::cli::runCli(line, out, err);
    }
#ifdef Q_OS_WIN
    SetConsoleOutputCP(consoleCodePage);
#endif
    return result;
}
