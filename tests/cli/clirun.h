#pragma once

#include "cli/cli.h"

#include <QBuffer>
#include <QString>
#include <QStringList>

namespace tinctora::test {

// One command line of tinctora-cli run in this process, with what it printed.
struct CliRun {
    int exitCode;
    QString out;
    QString err;
};

inline CliRun runCliHere(const QStringList& arguments)
{
    QBuffer out, err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    const int code = cli::runCli(arguments, out, err);
    return {code, QString::fromUtf8(out.data()), QString::fromUtf8(err.data())};
}

}  // namespace tinctora::test
