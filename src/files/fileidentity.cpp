/*
 * Tells whether two paths lead to one file, by identity on disk first and by folded written name
 * second; either match is enough. identityOf() gives nothing for a path the system cannot open or
 * stat, so a file still to be written is matched through foldedName(), which builds on
 * writtenName(). sameFile() compares one pair, while FileSet keeps both kinds of key from earlier
 * calls and looks a path up in them in the same order.
 */
#include "files/fileidentity.h"

#include "core/conversion/conversion.h"
#include "files/qtext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>


#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace tinctora {

std::filesystem::path systemPath(const QString& path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

std::optional<FileIdentity> identityOf(const QString& path)
{
#ifdef Q_OS_WIN
    // Opening with no access at all is enough to ask who the file is, and
    // disturbs no other program that has it open.
    const HANDLE file = CreateFileW(reinterpret_cast<const wchar_t*>(path.utf16()), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(file, &info);
    // Closed before the result is looked at, so that the handle is released on failure too.
    CloseHandle(file);
    if (!known)
        return std::nullopt;
    // The high half is widened before the shift, which would not fit in 32 bits: high 1 and low 5
    // give 4294967301.
    return FileIdentity{info.dwVolumeSerialNumber,
                        (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
#else
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return FileIdentity{static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino)};
#endif
}

QString writtenName(const QString& path)
{
    QFileInfo info(path);
    if (info.isSymLink())
        info = QFileInfo(info.symLinkTarget());
    // The folder is resolved, not the file, since canonicalFilePath() is empty for what does not
    // exist. If the folder is missing too, the cleaned absolute path stands in.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return QDir::toNativeSeparators(folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath())
                                                     : QDir(folder).filePath(info.fileName()));
}

QString foldedName(const QString& path)
{
    return qs(upperCasedFileName(writtenName(path).toStdU16String()));
}

bool sameFile(const QString& a, const QString& b)
{
    const std::optional<FileIdentity> one = identityOf(a);
    // Two empty optionals compare equal, so without the first test any two missing files would
    // count as one.
    if (one && one == identityOf(b))
        return true;
    return foldedName(a) == foldedName(b);
}

void FileSet::add(const QString& path)
{
    // A file without an identity is still added, by name alone.
    if (const std::optional<FileIdentity> identity = identityOf(path))
        m_identities.insert(*identity);
    m_names.insert(foldedName(path));
}

void FileSet::addWritten(const QString& path)
{
    m_names.insert(foldedName(path));
}

bool FileSet::contains(const QString& path) const
{
    const std::optional<FileIdentity> identity = identityOf(path);
    if (identity && m_identities.contains(*identity))
        return true;
    return m_names.contains(foldedName(path));
}

}  // namespace tinctora
