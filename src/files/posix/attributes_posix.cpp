// What a new file must carry of the old one on POSIX systems: owner, group,
// permissions, extended attributes (ACLs among them) and inode flags.
#include "files/posix/posix.h"

#include <algorithm>
#include <string>
#include <vector>

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#ifdef __linux__
#include <linux/fs.h>
#endif

namespace tinctora::fileio::os {

using posix::fdOf;
using posix::sys;

namespace {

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

#ifdef __linux__
// The inode flags that a user sets (chattr) and a save keeps: no dump, no
// access times, synchronous writes, compression or none, no copy on write,
// data journalling. The file system's own (extents, inline data) are its own.
constexpr int kCarriedFlags =
    FS_NODUMP_FL | FS_NOATIME_FL | FS_SYNC_FL | FS_COMPR_FL | FS_NOCOMP_FL | FS_NOCOW_FL | FS_JOURNAL_DATA_FL;
#endif

// Gives fd, still empty (some flags take only on an empty file), the old
// file's inode flags. False when it cannot have them.
bool carryFlags(int oldFd, int fd)
{
#ifdef __linux__
    int old = 0;
    // A file system without such flags has none to keep.
    if (::ioctl(oldFd, FS_IOC_GETFLAGS, &old) != 0 || (old & kCarriedFlags) == 0)
        return true;
    int fresh = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &fresh) != 0)
        return false;
    int wanted = (fresh & ~kCarriedFlags) | (old & kCarriedFlags);
    if (wanted != fresh && sys("ioctl", [&] { return ::ioctl(fd, FS_IOC_SETFLAGS, &wanted); }) != 0)
        return false;
    return ::ioctl(fd, FS_IOC_GETFLAGS, &fresh) == 0 && (fresh & kCarriedFlags) == (old & kCarriedFlags);
#else
    (void)oldFd;
    (void)fd;
    return true;
#endif
}

}  // namespace

// Gives the new file the owner, group, permissions, extended attributes and
// inode flags of the old one.
bool carryOver(const File& oldFile, const Native& oldPath, const File& freshFile)
{
    struct stat old {};
    if (::fstat(fdOf(oldFile), &old) != 0)
        return false;
    const int fd = fdOf(freshFile);
    if (!carryFlags(fdOf(oldFile), fd))
        return false;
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


}  // namespace tinctora::fileio::os
