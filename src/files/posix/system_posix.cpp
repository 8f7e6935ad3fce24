// The writer's calls on POSIX systems, and whole-file reads: the calls
// themselves, since QFile reports neither the system's error code nor lets a
// save carry over owner, ACLs and extended attributes, and QSaveFile always
// makes a new file.
#include "files/posix/posix.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>


namespace tinctora::fileio {

namespace {

std::atomic<SystemCallHook> g_systemCallHook{nullptr};

}  // namespace

namespace posix {

SystemCallHook hook()
{
    return g_systemCallHook.load();
}

}  // namespace posix

using posix::fdOf;
using posix::sys;

void setSystemCallHook(SystemCallHook hook)
{
    g_systemCallHook.store(hook);
}

void reportSizeLimitAsError()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

namespace os {

void File::reset(std::intptr_t value)
{
    if (valid())
        ::close(static_cast<int>(m_value));
    m_value = value;
}

// close() is not repeated on EINTR: the descriptor is gone either way.
Code File::close()
{
    if (!valid())
        return 0;
    const int fd = static_cast<int>(std::exchange(m_value, kNone));
    if (const SystemCallHook hook = posix::hook()) {
        if (const int code = hook("close")) {
            ::close(fd);
            return code;
        }
    }
    return ::close(fd) != 0 && errno != EINTR ? errno : 0;
}

// ---- names

Native nativeName(const QString& path, Code* code)
{
    *code = 0;
    return QFile::encodeName(path).toStdString();
}

Reason refusedName(const Native&)
{
    return Reason::None;
}

QString shown(const Native& path)
{
    return displayPath(QFile::decodeName(QByteArray::fromStdString(path)));
}

Native fromAscii(std::string_view text)
{
    return Native(text);
}

Native folderOf(const Native& path)
{
    const auto slash = path.rfind('/');
    if (slash == Native::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

Native baseOf(const Native& path)
{
    const auto slash = path.rfind('/');
    return slash == Native::npos ? path : path.substr(slash + 1);
}

Native joined(const Native& folder, const Native& name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

Native caseKey(const Native& path)
{
    return path;
}

Native shortHash(const Native& text)
{
    const QByteArray hash = QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256);
    return hash.toHex().left(16).toStdString();
}

// ---- what is at a name

Code look(const Native& name, Look* found)
{
    *found = {};
    struct stat info {};
    if (::lstat(name.c_str(), &info) != 0)
        return errno == ENOENT ? 0 : errno;
    found->type = S_ISREG(info.st_mode)   ? Type::Regular
                  : S_ISDIR(info.st_mode) ? Type::Folder
                  : S_ISLNK(info.st_mode) ? Type::Link
                                          : Type::Other;
    found->ours = info.st_uid == ::geteuid();
    found->device = static_cast<std::uint64_t>(info.st_dev);
    found->inode = static_cast<std::uint64_t>(info.st_ino);
    return 0;
}

namespace {

// The system's rule for links in shared folders (Linux's protected_symlinks,
// on by default): in a sticky folder that everyone may write, a link is
// followed only by its owner or when the folder's owner made it. Following
// such a link by hand would step round that rule, so it is refused here as
// the system would refuse it.
bool mayFollow(const std::string& link, const struct stat& linkInfo)
{
    struct stat folder {};
    if (::stat(folderOf(link).c_str(), &folder) != 0)
        return true;
    const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    return !shared || linkInfo.st_uid == ::geteuid() || linkInfo.st_uid == folder.st_uid;
}

}  // namespace

// Follows symbolic links to the file they finally name, which need not exist
// yet: a document's save writes through a link and keeps it a link. Done by
// hand, since the scratch file must be made in the final file's folder.
Resolved resolveLinks(const Native& name, Native* target, Code* code)
{
    Native path = name;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            *target = std::move(path);
            return Resolved::Ok;
        }
        if (!mayFollow(path, info))
            return Resolved::Refused;
        std::string link(PATH_MAX, '\0');
        const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n < 0) {
            *code = errno;
            return Resolved::Failed;
        }
        link.resize(static_cast<std::size_t>(n));
        path = link.front() == '/' ? link : joined(folderOf(path), link);
    }
    *code = ELOOP;
    return Resolved::Failed;
}

bool identityOf(const Native& name, std::uint64_t* device, std::uint64_t* inode)
{
    struct stat info {};
    if (::stat(name.c_str(), &info) != 0)
        return false;
    *device = static_cast<std::uint64_t>(info.st_dev);
    *inode = static_cast<std::uint64_t>(info.st_ino);
    return true;
}

Native linkedFile(const Native& name)
{
    return name;
}

// Opened by its name, so that the system itself follows the links on the
// way; it must be the file that the links were resolved to.
Code openDocument(const Native& name, const Native& resolved, const Look& looked, File* file, Opened* opened)
{
    opened->file = resolved;
    const int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    file->reset(sys("open", [&] { return ::open(name.c_str(), O_RDWR | flags); }));
    // A file that may be written but not read can still be replaced.
    if (!file->valid() && errno == EACCES)
        file->reset(sys("open", [&] { return ::open(name.c_str(), O_WRONLY | flags); }));
    if (!file->valid())
        return errno;
    struct stat info {};
    if (sys("fstat", [&] { return ::fstat(fdOf(*file), &info); }) != 0)
        return errno;
    opened->links = static_cast<int>(info.st_nlink);
    opened->regular = S_ISREG(info.st_mode);
    opened->device = static_cast<std::uint64_t>(info.st_dev);
    opened->inode = static_cast<std::uint64_t>(info.st_ino);
    opened->sameAsLooked = opened->device == looked.device && opened->inode == looked.inode;
    // The open itself may have given the file another identity (overlayfs
    // copies a lower layer's file up as it is opened for writing): it is
    // the file at the resolved name still, which a changed link is not.
    if (!opened->sameAsLooked) {
        struct stat again {};
        opened->sameAsLooked = ::lstat(resolved.c_str(), &again) == 0 && again.st_dev == info.st_dev &&
                               again.st_ino == info.st_ino;
    }
    return 0;
}

// flock() rather than a record lock: a record lock of this process would be
// let go as any of its descriptors of the file closes.
Code tryLock(const File& file)
{
    if (sys("flock", [&] { return ::flock(fdOf(file), LOCK_EX | LOCK_NB); }) == 0)
        return 0;
    return errno == EWOULDBLOCK ? EBUSY : errno;
}

Code holdAgainstWriters(const Native& name, File* file)
{
    file->reset(::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!file->valid())
        return errno;
    if (::flock(fdOf(*file), LOCK_SH | LOCK_NB) == 0)
        return 0;
    return errno == EWOULDBLOCK ? EBUSY : errno;
}

Code mayReplace(const Native&)
{
    return 0;
}

// ---- scratch files

namespace {

// Without locks (some network file systems) a leftover cannot be told from a
// live writer's file; the write goes on unlocked.
void lock(const File& file)
{
    sys("flock", [&] { return ::flock(fdOf(file), LOCK_EX | LOCK_NB); });
}

mode_t modeFor(bool isPrivate)
{
    return isPrivate ? 0600 : 0666;
}

}  // namespace

Code createNameless(const Native& folder, bool isPrivate, File* file)
{
#ifdef O_TMPFILE
    // A nameless file is given its name through /proc; without it, the file is named from the start.
    if (::access("/proc/self/fd", F_OK) != 0)
        return kNoNameless;
    const int fd = sys("open_tmpfile",
                       [&] { return ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, modeFor(isPrivate)); });
    if (fd >= 0) {
        file->reset(fd);
        lock(*file);
        return 0;
    }
    // A file system without nameless files says so in one of these ways.
    if (errno != EISDIR && errno != EOPNOTSUPP && errno != EINVAL)
        return errno;
#else
    (void)folder;
    (void)isPrivate;
    (void)file;
#endif
    return kNoNameless;
}

Code createNamed(const Native& name, bool isPrivate, File* file)
{
    const int fd = sys("open", [&] {
        return ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, modeFor(isPrivate));
    });
    if (fd < 0)
        return errno;
    file->reset(fd);
    lock(*file);
    return 0;
}

Code removeIfStale(const Native& name)
{
    File file(
        sys("open", [&] { return ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY); }));
    if (!file.valid())
        return errno == ENOENT ? 0 : errno == ELOOP || errno == EACCES ? kTakenByAnother : errno;
    struct stat info {};
    if (::fstat(fdOf(file), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
        return kTakenByAnother;
    // A file system without locks cannot tell a leftover from a live
    // writer's file: it is removed, and such a writer's rename then fails
    // with a message instead of replacing anything.
    if (sys("flock", [&] { return ::flock(fdOf(file), LOCK_EX | LOCK_NB); }) != 0 && errno == EWOULDBLOCK)
        return EBUSY;
    if (sys("unlink", [&] { return ::unlink(name.c_str()); }) != 0 && errno != ENOENT)
        return errno;
    return 0;
}

Code nameNew(File* file, const Native& current, const Native& target, bool* moved)
{
    *moved = false;
    if (!current.empty())
        return sys("link", [&] { return ::link(current.c_str(), target.c_str()); }) != 0 ? errno : 0;
    const std::string self = "/proc/self/fd/" + std::to_string(fdOf(*file));
    return sys("linkat", [&] {
               return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW);
           }) != 0
               ? errno
               : 0;
}

Code replace(File*, const Native& current, const Native& target, How, bool* kept)
{
    *kept = false;
    return sys("rename", [&] { return ::rename(current.c_str(), target.c_str()); }) != 0 ? errno : 0;
}

Code removeName(const Native& name)
{
    return sys("unlink", [&] { return ::unlink(name.c_str()); }) != 0 ? errno : 0;
}

// The name goes before the descriptor, and with it the lock: a writer that
// found it unlocked in between could remove a file that is its own by then.
void dropScratch(File* file, const Native& name)
{
    if (!name.empty())
        ::unlink(name.c_str());
    file->reset();
}

void syncFolder(const Native& folder)
{
    const File fd(sys("open", [&] { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
    if (fd.valid())
        sys("fsync", [&] { return ::fsync(fdOf(fd)); });
}

void makeFolders(const Native& path)
{
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        ::mkdir(path.substr(0, slash).c_str(), 0700);
        if (slash == std::string::npos)
            return;
    }
}

// ---- bytes

Code writeAt(const File& file, std::string_view bytes, qint64 offset)
{
    return posix::writeAll(bytes, [&](std::size_t done, std::string_view rest) {
        return sys("pwrite", [&] {
            return ::pwrite(fdOf(file), rest.data(), rest.size(), static_cast<off_t>(offset + static_cast<qint64>(done)));
        });
    });
}

// A file opened only for writing cannot be read: that is a read denied.
Code readAll(const File& file, qint64 expected, qint64 limit, QByteArray* bytes)
{
    const int code = posix::readAll(fdOf(file), expected, limit, bytes, true);
    return code == EBADF ? EACCES : code;
}

Code sizeOf(const File& file, qint64* size)
{
    struct stat info {};
    if (sys("fstat", [&] { return ::fstat(fdOf(file), &info); }) != 0)
        return errno;
    *size = static_cast<qint64>(info.st_size);
    return 0;
}

Code setSize(const File& file, qint64 size)
{
    return sys("ftruncate", [&] { return ::ftruncate(fdOf(file), static_cast<off_t>(size)); }) != 0 ? errno : 0;
}

Code sync(const File& file)
{
    return sys("fsync", [&] { return ::fsync(fdOf(file)); }) != 0 ? errno : 0;
}

// ---- codes

const Code kBusy = EBUSY;

bool denied(Code code)
{
    return code == EACCES || code == EPERM;
}

bool exists(Code code)
{
    return code == EEXIST;
}

bool takesNoNewFile(Code code)
{
    return denied(code) || code == EROFS || code == ENOENT;
}

// A sticky folder lets only the owner replace a file that others may write;
// a file that is a mount point of its own (a bind mount of one file, as a
// container's volume) cannot be renamed over at all.
bool replaceRefused(Code code)
{
    return denied(code) || code == EBUSY;
}

// What the failing call was doing decides what a "permission denied" or a
// "no such file" means to the user.
Reason reasonOf(Code code, Step step, const Native&)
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
        case Step::Replace:
            return Reason::FolderWriteDenied;
        case Step::None:
        case Step::OpenToWrite:
        case Step::Data:
            return Reason::FileWriteDenied;
        }
        break;
    case ENOENT:
        return step == Step::Create || step == Step::Replace ? Reason::FolderMissing : Reason::Missing;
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
    case EFBIG:
        return Reason::SizeLimit;
    case EROFS:
        return Reason::ReadOnlyDisk;
    case EBUSY:
    case ETXTBSY:
    case EWOULDBLOCK:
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

}  // namespace os

}  // namespace tinctora::fileio
