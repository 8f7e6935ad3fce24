#pragma once

// What the POSIX side of the files layer shares between its files: the test
// seam around each system call, and the read that the reader and the writer
// both make.

#include "files/system.h"

#include <QByteArray>

#include <cerrno>
#include <string_view>

#include <sys/types.h>

namespace tinctora::fileio::posix {

// The test seam's hook (see setSystemCallHook()), or null.
SystemCallHook hook();

// Runs one system call of the write path (one that returns -1 on failure),
// after the test hook has had its say; interrupted calls are made again.
template <class Call>
auto sys(const char* name, Call call) -> decltype(call())
{
    using Result = decltype(call());
    if (const SystemCallHook test = hook()) {
        if (const int code = test(name)) {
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

// Writes all of bytes by write(done, rest) calls, each returning what it
// wrote or -1: 0 or the error code. A write that makes no progress means the
// disk is full.
template <class Write>
int writeAll(std::string_view bytes, Write write)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(done, bytes.substr(done));
        if (n < 0)
            return errno;
        if (n == 0)
            return ENOSPC;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

inline int fdOf(const os::File& file)
{
    return static_cast<int>(file.get());
}

// Reads from the start of fd until its end, at most limit + 1 bytes. 0 or
// the error code. Only a write's own read goes through the test hook.
int readAll(int fd, qint64 expected, qint64 limit, QByteArray* bytes, bool partOfAWrite);

}  // namespace tinctora::fileio::posix
