#include "cli/cli.h"
#include "cli/filenames.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

int main(int argc, char* argv[])
{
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
        QCoreApplication application(argc, argv);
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
