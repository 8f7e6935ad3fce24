#include "cli/cli.h"
#include "cli/filenames.h"

#include "platform/fileio.h"
#include "platform/qtplatform.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFont>

#include <cstring>
#include <memory>

#include <cstdio>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

namespace {

// Whether the command draws pictures: its first word that is neither an
// option nor an option's value is render or gallery.
bool drawsPictures(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        if (std::strcmp(word, "--") == 0)
            return i + 1 < argc && (std::strcmp(argv[i + 1], "render") == 0 || std::strcmp(argv[i + 1], "gallery") == 0);
        if (std::strcmp(word, "-o") == 0 || std::strcmp(word, "--output") == 0 || std::strcmp(word, "--to-dir") == 0 ||
            std::strcmp(word, "--min") == 0) {
            ++i;
            continue;
        }
        if (word[0] == '-')
            continue;
        return std::strcmp(word, "render") == 0 || std::strcmp(word, "gallery") == 0;
    }
    return false;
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
        // Pictures are drawn by the window's HTML view, without a display.
        std::unique_ptr<QCoreApplication> application;
        if (drawsPictures(argc, argv)) {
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
#ifdef Q_OS_WIN
        // Windows hands over the command line in UTF-16: every name is representable.
        const QStringList arguments = QCoreApplication::arguments().mid(1);
#else
        // Names are bytes here; Qt's own decoding would turn a name that is not
        // UTF-8 into another name.
        QStringList arguments;
        for (int i = 1; i < argc; ++i)
            arguments << tinctora::cli::decodeFileName(QByteArray(argv[i]));
#endif
        result = tinctora::cli::runCli(arguments, out, err);
    }
#ifdef Q_OS_WIN
    SetConsoleOutputCP(consoleCodePage);
#endif
    return result;
}
