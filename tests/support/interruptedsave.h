#pragma once

#include "files/fileio.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace tinctora::test {

// Leaves the copy of old, the old bytes of document (which exists), that a
// save rewriting it in place makes first, with the record that names it: what
// a save cut off after that leaves. Made by the writer's own function, with
// the record in the data folder under dataHome (as XDG_DATA_HOME) when given,
// else in the user's. Its path, empty when it could not be made.
inline QString leaveCopyOfOldBytes(const QString& document, const QByteArray& old, const QString& dataHome = {})
{
    const bool had = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    if (!dataHome.isEmpty())
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
    const QString copy = fileio::makeCopyOfOldBytes(document, old);
    if (!dataHome.isEmpty()) {
        if (had)
            qputenv("XDG_DATA_HOME", saved);
        else
            qunsetenv("XDG_DATA_HOME");
    }
    return copy;
}

}  // namespace tinctora::test
