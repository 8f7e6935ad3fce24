#pragma once

// What the Windows side of the files layer shares between its files: the
// test seam around each Win32 call, the reasons of Win32 errors, names, and
// the calls that the reader and the writer both make.

#include "files/system.h"

#include <QByteArray>
#include <QString>

#include <string>
#include <string_view>

#include <windows.h>

namespace tinctora::fileio::win32 {

using os::File;

// 0, or the error the test hook fails the call with.
DWORD hooked(const char* call);

// Runs one Win32 call of the write path that says with a BOOL whether it
// worked, after the test hook has had its say: 0 or the error code.
template <class Call>
DWORD win(const char* name, Call call)
{
    if (const DWORD code = hooked(name))
        return code;
    if (call())
        return 0;
    const DWORD code = GetLastError();
    return code != 0 ? code : ERROR_GEN_FAILURE;
}

// The same for a call that returns its error code itself.
template <class Call>
DWORD winStatus(const char* name, Call call)
{
    if (const DWORD code = hooked(name))
        return code;
    return call();
}

inline HANDLE handleOf(const File& file)
{
    return reinterpret_cast<HANDLE>(file.get());
}

inline OVERLAPPED at(qint64 offset)
{
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(static_cast<quint64>(offset) & 0xFFFFFFFFu);
    position.OffsetHigh = static_cast<DWORD>(static_cast<quint64>(offset) >> 32);
    return position;
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// ---- names (names_windows.cpp)

std::wstring folderOf(const std::wstring& path);
std::wstring baseOf(const std::wstring& path);
std::wstring joined(const std::wstring& folder, const std::wstring& name);
// The absolute path the system itself makes of path (the current folder
// prepended, "." and ".." taken out, trailing dots and spaces dropped); empty
// with *code set when it makes none.
std::wstring absolutePath(const QString& path, DWORD* code);
// A reserved name (NUL, CON, COM1...) names a device wherever it stands.
bool isDevicePath(const std::wstring& full);
// A name longer than a file system takes, which Windows reports as not found.
bool nameTooLong(const std::wstring& full);
// A path as the user knows it: without the prefix that lifts the length limit.
QString shownPath(const std::wstring& path);
// The reason for a failure on the path full (as the system spelled it).
Reason reasonOf(DWORD code, Step step, const std::wstring& full);
FileError systemError(FileError::Kind kind, const QString& path, const std::wstring& full, DWORD code, Step step);

// ---- calls

// CreateFileW: 0 or the error code.
DWORD openFile(const std::wstring& name, DWORD access, DWORD share, DWORD disposition, DWORD flags, File* file);
// Reads from the start of file until its end, at most limit + 1 bytes. 0 or
// the error code. Only a write's own read goes through the test hook.
DWORD readAll(HANDLE file, qint64 expected, qint64 limit, QByteArray* bytes, bool partOfAWrite);
// Gives the new file the old one's attributes, creation time and
// permissions (security_windows.cpp).
bool carryOverTo(HANDLE old, const BY_HANDLE_FILE_INFORMATION& oldInfo, HANDLE fresh);

}  // namespace tinctora::fileio::win32
