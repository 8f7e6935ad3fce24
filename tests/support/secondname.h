#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace tinctora::test {

// Gives file the second name name (a hard link), which makes a save rewrite
// it in place.
inline bool secondName(const QString& file, const QString& name)
{
#ifdef Q_OS_WIN
    return CreateHardLinkW(QDir::toNativeSeparators(name).toStdWString().c_str(),
                           QDir::toNativeSeparators(file).toStdWString().c_str(), nullptr);
#else
    return ::link(QFile::encodeName(file).constData(), QFile::encodeName(name).constData()) == 0;
#endif
}

}  // namespace tinctora::test
