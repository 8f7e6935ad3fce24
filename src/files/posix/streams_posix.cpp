// Outputs that are streams on POSIX systems: a descriptor of this process
// (/dev/stdout, /dev/fd/N), a character device, a FIFO.
#include "files/posix/posix.h"

#include <climits>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tinctora::fileio::os {

using posix::fdOf;
using posix::sys;

namespace {

// The descriptor that a name of this process's own open files stands for
// (/dev/fd/N, /proc/self/fd/N); -1 for any other name. Opening such a name
// would open the file again, at its start and without the appending that
// the shell asked for: the descriptor itself is written into instead.
int ownDescriptor(const std::string& path)
{
    if (path.compare(0, 5, "/dev/") != 0 && path.compare(0, 6, "/proc/") != 0)
        return -1;
    for (const std::string& prefix :
         {std::string("/dev/fd/"), std::string("/proc/self/fd/"), std::string("/proc/thread-self/fd/"),
          "/proc/" + std::to_string(::getpid()) + "/fd/"}) {
        if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string number = path.substr(prefix.size());
        if (number.size() > 9 || number.find_first_not_of("0123456789") != std::string::npos)
            return -1;
        return std::stoi(number);
    }
    return -1;
}

}  // namespace

Code openStream(const Native& name, File* file)
{
    std::string path = name;
    for (int hop = 0; hop < 40; ++hop) {
        if (const int own = ownDescriptor(path); own >= 0) {
            const int flags = ::fcntl(own, F_GETFL);
            if (flags < 0)
                return errno;
            if ((flags & O_ACCMODE) == O_RDONLY)
                return EBADF;
            const int copy = ::fcntl(own, F_DUPFD_CLOEXEC, 0);
            if (copy < 0)
                return errno;
            file->reset(copy);
            return 0;
        }
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0)
            return 0;
        if (S_ISLNK(info.st_mode)) {
            std::string link(PATH_MAX, '\0');
            const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
            if (n <= 0)
                return 0;
            link.resize(static_cast<std::size_t>(n));
            path = link.front() == '/' ? link : joined(folderOf(path), link);
            continue;
        }
        if (!S_ISCHR(info.st_mode) && !S_ISFIFO(info.st_mode))
            return 0;
        // A FIFO that nobody reads is said at once (ENXIO), not waited for.
        const int fd = sys("open", [&] {
            return ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        });
        if (fd < 0)
            return errno;
        file->reset(fd);
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0)
            ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        return 0;
    }
    return 0;
}

Code writeStream(const File& file, std::string_view bytes)
{
    return posix::writeAll(bytes, [&](std::size_t, std::string_view rest) {
        return sys("write", [&] { return ::write(fdOf(file), rest.data(), rest.size()); });
    });
}

}  // namespace tinctora::fileio::os
