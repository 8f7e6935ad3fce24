// Reads and writes with the POSIX calls themselves: QFile reports neither the
// system's error code nor lets a save carry over owner, ACLs and extended
// attributes, and QSaveFile always makes a new file.
//
// Every write goes to a new file in the target's folder, made without a name
// where the file system allows it (O_TMPFILE), so that a killed writer leaves
// nothing behind; it gets the name ".<target>.tinctora-new" only just before
// it is renamed over the target. Such a name that outlives its writer (a kill
// between the two steps, or a file system without nameless files) is known
// by the lock its writer held: the next write of that target removes it.
#include "files/fileio.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace tinctora::fileio {

namespace {

using Kind = FileError::Kind;

std::atomic<SystemCallHook> g_systemCallHook{nullptr};

// Runs one system call of the write path (one that returns -1 on failure),
// after the test hook has had its say; interrupted calls are made again.
template <class Call>
auto sys(const char* name, Call call) -> decltype(call())
{
    using Result = decltype(call());
    if (const SystemCallHook hook = g_systemCallHook.load()) {
        if (const int code = hook(name)) {
            errno = code;
            return Result(-1);
        }
    }
    Result result;
    do {
        result = call();
    } while (result == Result(-1) && errno == EINTR);
    return result;
}

// close() is not repeated on EINTR: the descriptor is gone either way.
int closeFd(int fd)
{
    if (const SystemCallHook hook = g_systemCallHook.load()) {
        if (const int code = hook("close")) {
            ::close(fd);
            return code;
        }
    }
    return ::close(fd) != 0 && errno != EINTR ? errno : 0;
}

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
    void reset(int fd)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    // Closes now and says whether the close failed (some file systems report
    // a failed write only here); 0 or the error code.
    int close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd >= 0 ? closeFd(fd) : 0;
    }

private:
    int m_fd;
};

// 0 or the error code. A write that makes no progress means the disk is full.
int writeAllAt(int fd, std::string_view bytes, off_t offset)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = sys("pwrite", [&] {
            return ::pwrite(fd, bytes.data() + done, bytes.size() - done, offset + static_cast<off_t>(done));
        });
        if (n < 0)
            return errno;
        if (n == 0)
            return ENOSPC;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// Reads from the start of fd until its end, at most limit + 1 bytes. 0 or
// the error code. Only the in-place rewrite reads as part of a write.
int readAll(int fd, qint64 expected, qint64 limit, QByteArray* bytes, bool partOfAWrite = false)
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

std::string folderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string joined(const std::string& folder, const std::string& name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

void syncFolder(const std::string& folder)
{
    const Descriptor fd(sys("open", [&] { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
    if (fd.valid())
        sys("fsync", [&] { return ::fsync(fd.get()); });
}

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

enum class Resolved { Ok, Refused, Failed };

// Follows symbolic links to the file they finally name, which need not exist
// yet: a document's save writes through a link and keeps it a link.
Resolved resolveLinks(std::string path, std::string* target, int* code)
{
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

// A short, fixed name for a target whose own name leaves no room for a suffix.
std::string shortNameFor(const std::string& base)
{
    const QByteArray hash = QCryptographicHash::hash(QByteArray::fromStdString(base), QCryptographicHash::Sha256);
    return hash.toHex().left(16).toStdString();
}

constexpr std::size_t kNameMax = 255;

std::string scratchNameFor(const std::string& base)
{
    std::string name = "." + base + ".tinctora-new";
    return name.size() <= kNameMax ? name : ".tinctora-" + shortNameFor(base) + ".new";
}

// Removes a scratch file that its writer left: one of ours (this user's, a
// regular file) whose lock nobody holds. 0 when it is gone or was never
// there, EBUSY while a writer still holds it or it is not ours, else the
// error code.
int removeIfStale(const std::string& path)
{
    Descriptor fd(
        sys("open", [&] { return ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY); }));
    if (!fd.valid())
        return errno == ENOENT ? 0 : errno == ELOOP ? EBUSY : errno;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
        return EBUSY;
    // A file system without locks cannot tell a leftover from a live
    // writer's file: it is removed, and such a writer's rename then fails
    // with a message instead of replacing anything.
    if (sys("flock", [&] { return ::flock(fd.get(), LOCK_EX | LOCK_NB); }) != 0 && errno == EWOULDBLOCK)
        return EBUSY;
    if (sys("unlink", [&] { return ::unlink(path.c_str()); }) != 0 && errno != ENOENT)
        return errno;
    return 0;
}

// The file a write fills before it takes the target's name; removed again
// unless committed.
class ScratchFile {
public:
    ScratchFile() = default;
    ~ScratchFile()
    {
        if (!m_name.empty())
            ::unlink(m_name.c_str());
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    // 0 or the error code of the creation. The mode is what a file created
    // under that name would get: the umask and a default ACL of the folder
    // apply to it. EBUSY: another writer is writing the same target.
    int create(const std::string& folder, const std::string& targetBase, mode_t mode)
    {
        m_scratchPath = joined(folder, scratchNameFor(targetBase));
        // A leftover under this name goes first, whichever way it was made.
        if (const int code = removeIfStale(m_scratchPath))
            return code;
#ifdef O_TMPFILE
        // A nameless file is given its name through /proc; without it, the file is named from the start.
        if (::access("/proc/self/fd", F_OK) == 0) {
            const int fd =
                sys("open_tmpfile", [&] { return ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode); });
            if (fd >= 0) {
                m_fd.reset(fd);
                m_nameless = true;
                lock();
                return 0;
            }
            // A file system without nameless files says so in one of these ways.
            if (errno != EISDIR && errno != EOPNOTSUPP && errno != EINVAL)
                return errno;
        }
#endif
        const int fd = sys("open", [&] {
            return ::open(m_scratchPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode);
        });
        if (fd < 0)
            return errno == EEXIST ? EBUSY : errno;
        m_fd.reset(fd);
        m_name = m_scratchPath;
        lock();
        return 0;
    }

    // Writes bytes and syncs them: 0 or the error code.
    int fill(std::string_view bytes)
    {
        if (const int code = writeAllAt(m_fd.get(), bytes, 0))
            return code;
        return sys("fsync", [&] { return ::fsync(m_fd.get()); }) != 0 ? errno : 0;
    }

    int fd() const { return m_fd.get(); }

    // Gives the file the name target: over a file of that name (replace), or
    // only when the name is free (EEXIST otherwise). 0 or the error code.
    int commit(const std::string& target, bool replace)
    {
        if (m_nameless) {
            if (!replace)
                return linkNameless(target);
            int code = linkNameless(m_scratchPath);
            if (code == EEXIST && removeIfStale(m_scratchPath) == 0)
                code = linkNameless(m_scratchPath);
            if (code != 0)
                return code == EEXIST ? EBUSY : code;
            m_name = m_scratchPath;
        } else if (!replace) {
            // The destructor removes the scratch name.
            return sys("link", [&] { return ::link(m_name.c_str(), target.c_str()); }) != 0 ? errno : 0;
        }
        if (sys("rename", [&] { return ::rename(m_name.c_str(), target.c_str()); }) != 0)
            return errno;
        m_name.clear();
        return 0;
    }

private:
    void lock()
    {
        // Without locks (some network file systems) a leftover cannot be told
        // from a live writer's file; the write goes on unlocked.
        sys("flock", [&] { return ::flock(m_fd.get(), LOCK_EX | LOCK_NB); });
    }

    int linkNameless(const std::string& target)
    {
        const std::string self = "/proc/self/fd/" + std::to_string(m_fd.get());
        return sys("linkat", [&] {
                   return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW);
               }) != 0
                   ? errno
                   : 0;
    }

    std::string m_scratchPath;
    std::string m_name;  // the scratch file's name while it has one
    Descriptor m_fd;
    bool m_nameless = false;
};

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
        if (sys("fchown", [&] { return ::fchown(fd, owner, group); }) != 0)
            return false;
    }
    std::vector<std::string> wanted;
    std::vector<std::string> present;
    if (!attributeNames(&oldPath, -1, &wanted) || !attributeNames(nullptr, fd, &present))
        return false;
    // A new file may inherit a default ACL of the folder that the old one did not have.
    for (const std::string& name : present) {
        if (std::find(wanted.begin(), wanted.end(), name) == wanted.end() &&
            sys("fremovexattr", [&] { return ::fremovexattr(fd, name.c_str()); }) != 0)
            return false;
    }
    // The permissions before the ACL: setting the ACL sets the group bits to its mask.
    if (sys("fchmod", [&] { return ::fchmod(fd, old.st_mode & 07777); }) != 0)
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
        if (sys("fsetxattr", [&] { return ::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0); }) != 0)
            return false;
    }
    return ::fstat(fd, &mine) == 0 && mine.st_mode == old.st_mode && mine.st_uid == old.st_uid &&
           mine.st_gid == old.st_gid;
}

// Where the old bytes of a file in a folder that cannot take a copy are kept
// during an in-place save: the user's own data folder. Empty without one.
std::string fallbackBackupFolder()
{
    const QString data = userDataFolder();
    return data.isEmpty() ? std::string() : QFile::encodeName(data + QStringLiteral("/backups")).toStdString();
}

// Makes path and the folders above it that are missing, for this user alone.
void makeFolders(const std::string& path)
{
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        ::mkdir(path.substr(0, slash).c_str(), 0700);
        if (slash == std::string::npos)
            return;
    }
}

constexpr int kBackupNames = 9;

// A name that a copy of the old bytes of a file may have.
struct BackupName {
    std::string path;
    std::string stem;  // the same for all the names in one folder: the copies' scratch file is named after it
};

// The names a copy of the old bytes of file may have, in the order they are taken.
std::vector<BackupName> backupNames(const std::string& file)
{
    std::vector<BackupName> names;
    const std::string base = baseOf(file);
    const std::string fallback = fallbackBackupFolder();
    for (const auto& [folder, stem] :
         {std::pair{folderOf(file), base + ".tinctora-backup"},
          std::pair{fallback, base + "-" + shortNameFor(file).substr(0, 8) + ".tinctora-backup"}}) {
        if (folder.empty() || stem.size() + 2 > kNameMax)
            continue;
        for (int n = 1; n <= kBackupNames; ++n)
            names.push_back({joined(folder, n == 1 ? stem : stem + "-" + std::to_string(n)), stem});
    }
    return names;
}

// A complete, synced copy of old under the first free backup name of file;
// its path, or empty with *code set.
std::string makeBackup(const std::string& file, std::string_view old, int* code)
{
    *code = EEXIST;
    for (const BackupName& name : backupNames(file)) {
        const std::string folder = folderOf(name.path);
        if (folder != folderOf(file))
            makeFolders(folder);
        ScratchFile copy;
        *code = copy.create(folder, name.stem, 0600);
        // A folder that takes no new file: the copy goes to the user's folder.
        if (*code == EACCES || *code == EPERM || *code == EROFS || *code == ENOENT)
            continue;
        if (*code == 0)
            *code = copy.fill(old);
        if (*code == 0)
            *code = copy.commit(name.path, false);
        if (*code == EEXIST)
            continue;  // an earlier interrupted save's copy: kept, the next name is taken
        if (*code != 0)
            return {};
        syncFolder(folder);
        return name.path;
    }
    return {};
}

QString shownPath(const std::string& path)
{
    return displayPath(QFile::decodeName(QByteArray::fromStdString(path)));
}

// Rewrites the old file itself through fd (opened by its name, read and
// write), so that it stays the same inode with all that the inode carries.
// First the old bytes are copied, complete and synced, under a name the user
// recognises beside the file (or in the user's folder when the file's folder
// takes no new file); the copy is removed once the new bytes are on the disk.
// On a failure the old bytes are written back; a kill leaves the copy.
std::optional<FileError> writeInPlace(const QString& path, const std::string& file, int fd, std::string_view bytes,
                                      FileState* written)
{
    struct stat info {};
    if (sys("fstat", [&] { return ::fstat(fd, &info); }) != 0)
        return systemError(Kind::Unwritable, path, errno, Step::Data);
    if (info.st_size > kMaxTextFileSize)
        return makeError(Kind::Unwritable, path, Reason::TooLargeToRewrite);
    QByteArray oldBytes;
    if (const int code = readAll(fd, info.st_size, kMaxTextFileSize, &oldBytes, true))
        return systemError(Kind::Unwritable, path, code == EBADF ? EACCES : code,
                           code == EBADF ? Step::OpenToRead : Step::Data);
    if (oldBytes.size() > kMaxTextFileSize)
        return makeError(Kind::Unwritable, path, Reason::TooLargeToRewrite);
    const std::string_view old(oldBytes.constData(), static_cast<std::size_t>(oldBytes.size()));

    int backupCode = 0;
    const std::string backup = makeBackup(file, old, &backupCode);
    if (backup.empty()) {
        FileError error = makeError(Kind::Unwritable, path, Reason::NoBackup);
        error.reason += QStringLiteral("\r\n") + reasonText(reasonOf(backupCode, Step::Create), backupCode);
        return error;
    }

    int code = writeAllAt(fd, bytes, 0);
    if (code == 0 && sys("ftruncate", [&] { return ::ftruncate(fd, static_cast<off_t>(bytes.size())); }) != 0)
        code = errno;
    if (code == 0 && sys("fsync", [&] { return ::fsync(fd); }) != 0)
        code = errno;
    if (code == 0) {
        if (written)
            *written = stateOf(bytes);
        if (sys("unlink", [&] { return ::unlink(backup.c_str()); }) == 0)
            syncFolder(folderOf(backup));
        return std::nullopt;
    }

    FileError error = systemError(Kind::Unwritable, path, code, Step::Data);
    const bool restored = writeAllAt(fd, old, 0) == 0 &&
                          sys("ftruncate", [&] { return ::ftruncate(fd, static_cast<off_t>(old.size())); }) == 0 &&
                          sys("fsync", [&] { return ::fsync(fd); }) == 0;
    if (restored) {
        if (sys("unlink", [&] { return ::unlink(backup.c_str()); }) == 0)
            syncFolder(folderOf(backup));
    } else {
        error.reason += QStringLiteral("\r\n元の内容は次のファイルに残っています: ") + shownPath(backup);
    }
    return error;
}

constexpr int kNotResolved = -1;

// Opens the existing file that a document's save will change, by its name,
// so that the system itself follows the links on the way; it must be the
// file that the links were resolved to (kNotResolved when a link changed
// in between).
int openDocument(const std::string& name, const struct stat& resolved, Descriptor* fd)
{
    const int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    fd->reset(sys("open", [&] { return ::open(name.c_str(), O_RDWR | flags); }));
    // A file that may be written but not read can still be replaced.
    if (!fd->valid() && errno == EACCES)
        fd->reset(sys("open", [&] { return ::open(name.c_str(), O_WRONLY | flags); }));
    if (!fd->valid())
        return errno;
    struct stat opened {};
    if (sys("fstat", [&] { return ::fstat(fd->get(), &opened); }) != 0)
        return errno;
    return opened.st_dev == resolved.st_dev && opened.st_ino == resolved.st_ino ? 0 : kNotResolved;
}

}  // namespace

void setSystemCallHook(SystemCallHook hook)
{
    g_systemCallHook.store(hook);
}

void reportSizeLimitAsError()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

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
    if (state)
        *state = stateOf(std::string_view(bytes->constData(), static_cast<std::size_t>(bytes->size())));
    return std::nullopt;
}

std::optional<FileError> writeFile(const QString& path, std::string_view bytes, WriteTarget target,
                                   FileState* written)
{
    const std::string name = QFile::encodeName(path).toStdString();
    if (name.empty())
        return makeError(Kind::Unwritable, path, Reason::Missing);
    // An output is the one path that also writes in pieces.
    if (target == WriteTarget::Output) {
        OutputFile output(path);
        std::optional<FileError> error = output.open();
        if (!error)
            error = output.append(bytes);
        if (!error)
            error = output.commit();
        if (!error && written)
            *written = stateOf(bytes);
        return error;
    }

    std::string file = name;
    int resolveCode = 0;
    switch (resolveLinks(name, &file, &resolveCode)) {
    case Resolved::Ok:
        break;
    case Resolved::Refused:
        return makeError(Kind::Unwritable, path, Reason::LinkRefused);
    case Resolved::Failed:
        return systemError(Kind::Unwritable, path, resolveCode, Step::Look);
    }

    struct stat old {};
    const bool exists = ::lstat(file.c_str(), &old) == 0;
    if (!exists && errno != ENOENT)
        return systemError(Kind::Unwritable, path, errno, Step::Look);
    if (exists && S_ISDIR(old.st_mode))
        return makeError(Kind::Unwritable, path, Reason::FolderInTheWay);
    // A rename would put a file where the device or the pipe was.
    if (exists && !S_ISREG(old.st_mode))
        return makeError(Kind::Unwritable, path, Reason::NotRegular);

    // A document that is there already: opened by the system itself, which
    // also says whether this user may change it; a file the user may not
    // change is not replaced behind its back, even where the folder allows it.
    Descriptor existing;
    const bool keep = exists;
    if (keep) {
        const int code = openDocument(name, old, &existing);
        if (code == kNotResolved)
            return makeError(Kind::Unwritable, path, Reason::ChangedMeanwhile);
        if (code != 0)
            return systemError(Kind::Unwritable, path, code, Step::OpenToWrite);
        // A new file cannot be the other names of this one.
        if (old.st_nlink > 1)
            return writeInPlace(path, file, existing.get(), bytes, written);
    }

    const std::string folder = folderOf(file);
    ScratchFile scratch;
    // A new file gets what any new file in the folder gets; a replacement is
    // private until it has the old file's owner and permissions.
    if (const int code = scratch.create(folder, baseOf(file), keep ? 0600 : 0666)) {
        // A folder that takes no new file: the file itself may still be written.
        if (keep && (code == EACCES || code == EPERM))
            return writeInPlace(path, file, existing.get(), bytes, written);
        return systemError(Kind::Unwritable, path, code, Step::Create);
    }
    if (keep && !carryOver(file, old, scratch.fd()))
        return writeInPlace(path, file, existing.get(), bytes, written);
    if (const int code = scratch.fill(bytes))
        return systemError(Kind::Unwritable, path, code, Step::Data);
    if (const int code = scratch.commit(file, true)) {
        // A sticky folder lets only the owner replace a file that others may write.
        if (keep && (code == EACCES || code == EPERM))
            return writeInPlace(path, file, existing.get(), bytes, written);
        return systemError(Kind::Unwritable, path, code, Step::Create);
    }
    syncFolder(folder);
    if (written)
        *written = stateOf(bytes);
    return std::nullopt;
}

QStringList backupsOf(const QString& path)
{
    std::string file;
    int code = 0;
    if (resolveLinks(QFile::encodeName(path).toStdString(), &file, &code) != Resolved::Ok)
        return {};
    QStringList found;
    for (const BackupName& name : backupNames(file)) {
        struct stat info {};
        if (::lstat(name.path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            found << shownPath(name.path);
    }
    return found;
}

}  // namespace tinctora::fileio

namespace tinctora {

struct OutputFile::Scratch {
    std::string file;  // the target's name as the system takes it
    fileio::ScratchFile scratch;
    off_t size = 0;
};

OutputFile::OutputFile(const QString& path) : m_path(path) {}

OutputFile::~OutputFile() = default;

std::optional<FileError> OutputFile::open()
{
    using fileio::Reason;
    using fileio::Step;
    using Kind = FileError::Kind;
    auto fail = [this](FileError error) {
        m_failed = error;
        return error;
    };
    if (m_failed)
        return m_failed;
    auto scratch = std::make_unique<Scratch>();
    scratch->file = QFile::encodeName(m_path).toStdString();
    if (scratch->file.empty())
        return fail(fileio::makeError(Kind::Unwritable, m_path, Reason::Missing));
    struct stat old {};
    const bool exists = ::lstat(scratch->file.c_str(), &old) == 0;
    if (!exists && errno != ENOENT)
        return fail(fileio::systemError(Kind::Unwritable, m_path, errno, Step::Look));
    if (exists && S_ISDIR(old.st_mode))
        return fail(fileio::makeError(Kind::Unwritable, m_path, Reason::FolderInTheWay));
    // A rename would put a file where the device or the pipe was. The name
    // itself may be a link: the link is what is replaced.
    if (exists && !S_ISREG(old.st_mode) && !S_ISLNK(old.st_mode))
        return fail(fileio::makeError(Kind::Unwritable, m_path, Reason::NotRegular));
    // A new file gets what any new file in the folder gets.
    if (const int code = scratch->scratch.create(fileio::folderOf(scratch->file), fileio::baseOf(scratch->file), 0666))
        return fail(fileio::systemError(Kind::Unwritable, m_path, code, Step::Create));
    m_scratch = std::move(scratch);
    return std::nullopt;
}

std::optional<FileError> OutputFile::append(std::string_view bytes)
{
    if (m_failed || !m_scratch)
        return m_failed;
    if (const int code = fileio::writeAllAt(m_scratch->scratch.fd(), bytes, m_scratch->size)) {
        m_failed = fileio::systemError(FileError::Kind::Unwritable, m_path, code, fileio::Step::Data);
        m_scratch.reset();
        return m_failed;
    }
    m_scratch->size += static_cast<off_t>(bytes.size());
    return std::nullopt;
}

std::optional<FileError> OutputFile::commit()
{
    if (m_failed || !m_scratch)
        return m_failed;
    const std::unique_ptr<Scratch> scratch = std::move(m_scratch);
    const int fd = scratch->scratch.fd();
    if (fileio::sys("fsync", [&] { return ::fsync(fd); }) != 0) {
        m_failed = fileio::systemError(FileError::Kind::Unwritable, m_path, errno, fileio::Step::Data);
        return m_failed;
    }
    if (const int code = scratch->scratch.commit(scratch->file, true)) {
        m_failed = fileio::systemError(FileError::Kind::Unwritable, m_path, code, fileio::Step::Create);
        return m_failed;
    }
    fileio::syncFolder(fileio::folderOf(scratch->file));
    return std::nullopt;
}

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
