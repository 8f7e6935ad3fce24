// Whole-file reads on POSIX systems, and the user's data folder.
#include "files/posix/posix.h"

#include <QDir>
#include <QFile>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tinctora::fileio {

namespace posix {

// Reads from the start of fd until its end, at most limit + 1 bytes. 0 or
// the error code. Only a write's own read goes through the test hook.
int readAll(int fd, qint64 expected, qint64 limit, QByteArray* bytes, bool partOfAWrite)
{
    bytes->clear();
    bytes->reserve(static_cast<qsizetype>(std::min(expected, limit) + 1));
    char chunk[65536];
    for (;;) {
        const auto read = [&] { return ::pread(fd, chunk, sizeof chunk, bytes->size()); };
        ssize_t n = 0;
        if (partOfAWrite) {
            n = sys("pread", read);
        } else {
            do {
                n = read();
            } while (n < 0 && errno == EINTR);
        }
        if (n < 0)
            return errno;
        if (n == 0)
            return 0;
        bytes->append(chunk, static_cast<qsizetype>(n));
        if (bytes->size() > limit)
            return 0;
    }
}


}  // namespace posix

namespace {

using Kind = FileError::Kind;

FileError systemError(Kind kind, const QString& path, int code, Step step)
{
    return makeError(kind, path, os::reasonOf(code, step, {}), code, step);
}

}  // namespace

std::optional<FileError> readWholeFile(const QString& path, qint64 limit, QByteArray* bytes, FileState* state)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (name.isEmpty() || ::stat(name.constData(), &info) != 0) {
        const int code = name.isEmpty() ? ENOENT : errno;
        if (code == ENOENT)
            return makeError(Kind::Missing, path, Reason::Missing);
        return systemError(Kind::Unreadable, path, code, Step::Look);
    }
    if (S_ISDIR(info.st_mode))
        return makeError(Kind::Unreadable, path, Reason::IsFolder);
    // A device has no end to read up to (/dev/zero would fill the memory), and
    // opening a pipe waits for a writer: only regular files are read.
    if (!S_ISREG(info.st_mode))
        return makeError(Kind::Unreadable, path, Reason::NotRegular);
    if (info.st_size > limit)
        return tooLargeError(path, info.st_size);

    // Non-blocking, in case a pipe took the file's place since the look.
    const os::File fd(::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.valid()) {
        const int code = errno;
        if (code == ENOENT)
            return makeError(Kind::Missing, path, Reason::Missing);
        return systemError(Kind::Unreadable, path, code, Step::OpenToRead);
    }
    if (::fstat(static_cast<int>(fd.get()), &info) != 0)
        return systemError(Kind::Unreadable, path, errno, Step::Data);
    if (!S_ISREG(info.st_mode))
        return makeError(Kind::Unreadable, path, S_ISDIR(info.st_mode) ? Reason::IsFolder : Reason::NotRegular);
    if (info.st_size > limit)
        return tooLargeError(path, info.st_size);
    if (const int code = posix::readAll(static_cast<int>(fd.get()), info.st_size, limit, bytes, false))
        return systemError(Kind::Unreadable, path, code, Step::Data);
    // It may have grown while it was read.
    return finishRead(path, limit, bytes, state);
}

}  // namespace tinctora::fileio

namespace tinctora {

QString userDataFolder()
{
    // Relative values are to be ignored, as the XDG rules say: they would
    // name a folder below wherever the program was started.
    const QByteArray xdg = qgetenv("XDG_DATA_HOME");
    if (xdg.startsWith('/'))
        return QDir::cleanPath(QFile::decodeName(xdg) + QStringLiteral("/Tinctora"));
    const QByteArray home = qgetenv("HOME");
    if (!home.startsWith('/'))
        return {};
    return QDir::cleanPath(QFile::decodeName(home) + QStringLiteral("/.local/share/Tinctora"));
}

}  // namespace tinctora
