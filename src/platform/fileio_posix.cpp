// Reads and writes with the POSIX calls themselves: QFile reports neither the
// system's error code nor lets a save carry over owner, ACLs and extended
// attributes, and QSaveFile always makes a new file.
#include "platform/fileio.h"

#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace tinctora::fileio {

namespace {

using Kind = FileError::Kind;

// What the failing call was doing decides what a "permission denied" or a
// "no such file" means to the user.
enum class Step {
    Look,        // stat() of the path: only the folders on the way are looked into
    OpenToRead,  // opening an existing file for reading
    OpenToWrite, // opening an existing file for writing
    Create,      // creating a file in the folder
    Data,        // reading, writing, syncing the bytes
};

Reason reasonOf(int code, Step step)
{
    switch (code) {
    case EACCES:
    case EPERM:
        switch (step) {
        case Step::Look:
            return Reason::FolderDenied;
        case Step::OpenToRead:
            return Reason::FileReadDenied;
        case Step::Create:
            return Reason::FolderWriteDenied;
        case Step::OpenToWrite:
        case Step::Data:
            return Reason::FileWriteDenied;
        }
        break;
    case ENOENT:
        return step == Step::Create ? Reason::FolderMissing : Reason::Missing;
    case ENOTDIR:
        return Reason::NotAFolderOnPath;
    case EISDIR:
        return step == Step::OpenToRead ? Reason::IsFolder : Reason::FolderInTheWay;
    case ENAMETOOLONG:
        return Reason::NameTooLong;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return Reason::DiskFull;
    case EROFS:
        return Reason::ReadOnlyDisk;
    case EBUSY:
    case ETXTBSY:
        return Reason::InUse;
    case ELOOP:
        return Reason::LinkLoop;
    case EMFILE:
    case ENFILE:
    case ENOMEM:
        return Reason::OutOfResources;
    case EIO:
        return Reason::IoFailure;
    case ENXIO:
    case ENODEV:
        return Reason::NotRegular;
    default:
        break;
    }
    return Reason::Other;
}

FileError systemError(Kind kind, const QString& path, int code, Step step)
{
    return makeError(kind, path, reasonOf(code, step), code);
}

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Closes now and says whether the close failed (some file systems report
    // a failed write only here); 0 or the error code.
    int close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd >= 0 && ::close(fd) != 0 ? errno : 0;
    }

private:
    int m_fd;
};

// A file in the target's folder that is removed again unless kept.
class ScratchFile {
public:
    // 0 or the error code of the creation. The mode is what a file created
    // under that name would get: the umask and a default ACL of the folder
    // apply to it.
    int create(const std::string& folder, mode_t mode = 0600)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string path = folder + "/.tinctora-" + std::to_string(QRandomGenerator::global()->generate());
            const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
            if (fd < 0) {
                if (errno == EEXIST)
                    continue;
                return errno;
            }
            m_path = std::move(path);
            m_fd = std::make_unique<Descriptor>(fd);
            return 0;
        }
        return EEXIST;
    }
    ~ScratchFile()
    {
        if (!m_path.empty())
            ::unlink(m_path.c_str());
    }
    ScratchFile() = default;
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    int fd() const { return m_fd->get(); }
    int close() { return m_fd->close(); }
    const std::string& path() const { return m_path; }
    // The file now has another name (or is kept on purpose): do not remove it.
    void release() { m_path.clear(); }

private:
    std::string m_path;
    std::unique_ptr<Descriptor> m_fd;
};

// 0 or the error code. A write that makes no progress means the disk is full.
int writeAllAt(int fd, std::string_view bytes, off_t offset)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, offset + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return ENOSPC;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// Reads from fd until its end, at most limit + 1 bytes. 0 or the error code.
int readAll(int fd, qint64 expected, qint64 limit, QByteArray* bytes)
{
    bytes->clear();
    bytes->reserve(static_cast<qsizetype>(std::min(expected, limit) + 1));
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return 0;
        bytes->append(chunk, static_cast<qsizetype>(n));
        if (bytes->size() > limit)
            return 0;
    }
}

std::string folderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Follows symbolic links to the file they finally name, which need not exist
// yet: a save writes through a link and keeps it a link. 0 or the error code.
int resolveLinks(std::string path, std::string* target)
{
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            *target = std::move(path);
            return 0;
        }
        std::string link(PATH_MAX, '\0');
        const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n < 0)
            return errno;
        link.resize(static_cast<std::size_t>(n));
        path = link.front() == '/' ? link : folderOf(path) + "/" + link;
    }
    return ELOOP;
}

// Names of the extended attributes of a file (ACLs among them, as
// system.posix_acl_*). A file system without them has none.
bool attributeNames(const std::string* path, int fd, std::vector<std::string>* names)
{
    names->clear();
    for (;;) {
        const ssize_t size = path ? ::listxattr(path->c_str(), nullptr, 0) : ::flistxattr(fd, nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP;
        std::string list(static_cast<std::size_t>(size), '\0');
        const ssize_t got = path ? ::listxattr(path->c_str(), list.data(), list.size())
                                 : ::flistxattr(fd, list.data(), list.size());
        if (got < 0) {
            if (errno == ERANGE)  // an attribute was added meanwhile
                continue;
            return false;
        }
        for (std::size_t start = 0; start < static_cast<std::size_t>(got);) {
            const std::size_t end = list.find('\0', start);
            names->push_back(list.substr(start, end - start));
            start = end + 1;
        }
        return true;
    }
}

// Gives the new file in fd the owner, group, permissions and extended
// attributes of the old one. False when any of them cannot be given: the
// save is then made in place.
bool carryOver(const std::string& oldPath, const struct stat& old, int fd)
{
    struct stat mine {};
    if (::fstat(fd, &mine) != 0)
        return false;
    if (mine.st_uid != old.st_uid || mine.st_gid != old.st_gid) {
        const uid_t owner = mine.st_uid != old.st_uid ? old.st_uid : static_cast<uid_t>(-1);
        const gid_t group = mine.st_gid != old.st_gid ? old.st_gid : static_cast<gid_t>(-1);
        if (::fchown(fd, owner, group) != 0)
            return false;
    }
    std::vector<std::string> wanted;
    std::vector<std::string> present;
    if (!attributeNames(&oldPath, -1, &wanted) || !attributeNames(nullptr, fd, &present))
        return false;
    // A new file may inherit a default ACL of the folder that the old one did not have.
    for (const std::string& name : present) {
        if (std::find(wanted.begin(), wanted.end(), name) == wanted.end() && ::fremovexattr(fd, name.c_str()) != 0)
            return false;
    }
    // The permissions before the ACL: setting the ACL sets the group bits to its mask.
    if (::fchmod(fd, old.st_mode & 07777) != 0)
        return false;
    for (const std::string& name : wanted) {
        const ssize_t size = ::getxattr(oldPath.c_str(), name.c_str(), nullptr, 0);
        if (size < 0)
            return false;
        std::string value(static_cast<std::size_t>(size), '\0');
        const ssize_t got = ::getxattr(oldPath.c_str(), name.c_str(), value.data(), value.size());
        if (got < 0)
            return false;
        value.resize(static_cast<std::size_t>(got));
        if (::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0)
            return false;
    }
    return ::fstat(fd, &mine) == 0 && mine.st_mode == old.st_mode && mine.st_uid == old.st_uid &&
           mine.st_gid == old.st_gid;
}

void syncFolder(const std::string& folder)
{
    const Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid())
        ::fsync(fd.get());
}

// Rewrites the old file itself, so that it stays the same inode with all that
// the inode carries. The old bytes are kept in memory and, where the folder
// allows, in a synced copy beside it, until the new bytes are on the disk; on
// any failure they are written back.
std::optional<FileError> writeInPlace(const QString& path, const std::string& target, std::string_view bytes)
{
    Descriptor fd(::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.valid())
        return systemError(Kind::Unwritable, path, errno, Step::OpenToWrite);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return systemError(Kind::Unwritable, path, errno, Step::Data);
    if (!S_ISREG(info.st_mode))
        return makeError(Kind::Unwritable, path, Reason::NotRegular);
    if (info.st_size > kMaxTextFileSize)
        return makeError(Kind::Unwritable, path, Reason::TooLargeToRewrite);
    QByteArray oldBytes;
    if (const int code = readAll(fd.get(), info.st_size, kMaxTextFileSize, &oldBytes))
        return systemError(Kind::Unwritable, path, code, Step::Data);
    if (oldBytes.size() > kMaxTextFileSize)
        return makeError(Kind::Unwritable, path, Reason::TooLargeToRewrite);
    const std::string_view old(oldBytes.constData(), static_cast<std::size_t>(oldBytes.size()));

    ScratchFile backup;
    bool backedUp = backup.create(folderOf(target)) == 0;
    if (backedUp)
        backedUp = writeAllAt(backup.fd(), old, 0) == 0 && ::fsync(backup.fd()) == 0 && backup.close() == 0;

    int code = writeAllAt(fd.get(), bytes, 0);
    if (code == 0 && ::ftruncate(fd.get(), static_cast<off_t>(bytes.size())) != 0)
        code = errno;
    if (code == 0 && ::fsync(fd.get()) != 0)
        code = errno;
    if (code == 0)
        code = fd.close();
    if (code == 0)
        return std::nullopt;

    FileError error = systemError(Kind::Unwritable, path, code, Step::Data);
    const Descriptor again(fd.valid() ? -1 : ::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    const int restoreFd = fd.valid() ? fd.get() : again.get();
    const bool restored = restoreFd >= 0 && writeAllAt(restoreFd, old, 0) == 0 &&
                          ::ftruncate(restoreFd, static_cast<off_t>(old.size())) == 0 && ::fsync(restoreFd) == 0;
    if (!restored) {
        if (backedUp) {
            backup.release();
            error.reason += QStringLiteral("\r\n元の内容は次のファイルに残っています: ") +
                            displayPath(QFile::decodeName(QByteArray::fromStdString(backup.path())));
        } else {
            error.reason += QStringLiteral("\r\nファイルを元の内容に戻せませんでした。");
        }
    }
    return error;
}

}  // namespace

std::optional<FileError> readWholeFile(const QString& path, qint64 limit, QByteArray* bytes)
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
    auto tooLarge = [&](qint64 size) {
        FileError error = makeError(Kind::TooLarge, path, QString());
        error.size = size;
        return error;
    };
    if (info.st_size > limit)
        return tooLarge(info.st_size);

    // Non-blocking, in case a pipe took the file's place since the look.
    const Descriptor fd(::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.valid()) {
        const int code = errno;
        if (code == ENOENT)
            return makeError(Kind::Missing, path, Reason::Missing);
        return systemError(Kind::Unreadable, path, code, Step::OpenToRead);
    }
    if (::fstat(fd.get(), &info) != 0)
        return systemError(Kind::Unreadable, path, errno, Step::Data);
    if (!S_ISREG(info.st_mode))
        return makeError(Kind::Unreadable, path, S_ISDIR(info.st_mode) ? Reason::IsFolder : Reason::NotRegular);
    if (info.st_size > limit)
        return tooLarge(info.st_size);
    if (const int code = readAll(fd.get(), info.st_size, limit, bytes))
        return systemError(Kind::Unreadable, path, code, Step::Data);
    // It grew while it was read.
    if (bytes->size() > limit) {
        bytes->clear();
        return tooLarge(limit + 1);
    }
    return std::nullopt;
}

std::optional<FileError> replaceFile(const QString& path, std::string_view bytes)
{
    std::string target;
    if (const int code = resolveLinks(QFile::encodeName(path).toStdString(), &target))
        return systemError(Kind::Unwritable, path, code, Step::Look);

    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT)
        return systemError(Kind::Unwritable, path, errno, Step::Look);
    if (exists) {
        if (S_ISDIR(old.st_mode))
            return makeError(Kind::Unwritable, path, Reason::FolderInTheWay);
        // A rename would put a file where the device or the pipe was.
        if (!S_ISREG(old.st_mode))
            return makeError(Kind::Unwritable, path, Reason::NotRegular);
        // A file the user may not change is not replaced behind its back,
        // even where the folder would allow it.
        Descriptor probe(::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
        if (!probe.valid())
            return systemError(Kind::Unwritable, path, errno, Step::OpenToWrite);
        // A new file cannot be the other names of this one.
        if (old.st_nlink > 1)
            return writeInPlace(path, target, bytes);
    }

    const std::string folder = folderOf(target);
    ScratchFile scratch;
    // A new file gets what any new file in the folder gets; a replacement is
    // private until it has the old file's owner and permissions.
    if (const int code = scratch.create(folder, exists ? 0600 : 0666))
        return systemError(Kind::Unwritable, path, code, Step::Create);
    if (exists && !carryOver(target, old, scratch.fd()))
        return writeInPlace(path, target, bytes);

    int code = writeAllAt(scratch.fd(), bytes, 0);
    if (code == 0 && ::fsync(scratch.fd()) != 0)
        code = errno;
    if (code == 0)
        code = scratch.close();
    if (code != 0)
        return systemError(Kind::Unwritable, path, code, Step::Data);

    if (::rename(scratch.path().c_str(), target.c_str()) != 0) {
        code = errno;
        // A sticky folder lets only the owner replace a file that others may write.
        if (exists && (code == EACCES || code == EPERM))
            return writeInPlace(path, target, bytes);
        return systemError(Kind::Unwritable, path, code, Step::Create);
    }
    scratch.release();
    syncFolder(folder);
    return std::nullopt;
}

std::optional<FileError> overwriteFile(const QString& path, std::string_view bytes)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    const bool exists = ::stat(name.constData(), &info) == 0;
    if (!exists && errno != ENOENT)
        return systemError(Kind::Unwritable, path, errno, Step::Look);
    if (exists && S_ISDIR(info.st_mode))
        return makeError(Kind::Unwritable, path, Reason::FolderInTheWay);
    if (exists && !S_ISREG(info.st_mode))
        return makeError(Kind::Unwritable, path, Reason::NotRegular);

    Descriptor fd(::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666));
    if (!fd.valid())
        return systemError(Kind::Unwritable, path, errno, exists ? Step::OpenToWrite : Step::Create);
    int code = writeAllAt(fd.get(), bytes, 0);
    if (code == 0)
        code = fd.close();
    if (code != 0)
        return systemError(Kind::Unwritable, path, code, Step::Data);
    return std::nullopt;
}

}  // namespace tinctora::fileio
