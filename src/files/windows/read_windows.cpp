// Whole-file reads on Windows, and the user's data folder.
#include "files/windows/win32.h"

#include <QDir>
#include <QStandardPaths>

#include <algorithm>
#include <vector>

namespace tinctora::fileio {

namespace win32 {

// CreateFileW: 0 or the error code.
DWORD openFile(const std::wstring& name, DWORD access, DWORD share, DWORD disposition, DWORD flags, File* file)
{
    if (const DWORD code = hooked("CreateFileW"))
        return code;
    const HANDLE handle = CreateFileW(name.c_str(), access, share, nullptr, disposition, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return GetLastError();
    file->reset(reinterpret_cast<std::intptr_t>(handle));
    return 0;
}

// Reads from the start of file until its end, at most limit + 1 bytes. 0 or
// the error code. Only the in-place rewrite reads as part of a write.
DWORD readAll(HANDLE file, qint64 expected, qint64 limit, QByteArray* bytes, bool partOfAWrite)
{
    bytes->clear();
    bytes->reserve(static_cast<qsizetype>(std::min(expected, limit) + 1));
    std::vector<char> chunk(65536);
    for (;;) {
        OVERLAPPED position = at(bytes->size());
        DWORD n = 0;
        const auto read = [&] { return ReadFile(file, chunk.data(), static_cast<DWORD>(chunk.size()), &n, &position); };
        DWORD code = 0;
        if (partOfAWrite)
            code = win("ReadFile", read);
        else if (!read())
            code = GetLastError();
        if (code == ERROR_HANDLE_EOF)
            return 0;
        if (code != 0)
            return code;
        if (n == 0)
            return 0;
        bytes->append(chunk.data(), static_cast<qsizetype>(n));
        if (bytes->size() > limit)
            return 0;
    }
}

}  // namespace win32

using namespace win32;
using Kind = FileError::Kind;

std::optional<FileError> readWholeFile(const QString& path, qint64 limit, QByteArray* bytes, FileState* state)
{
    DWORD code = 0;
    const std::wstring name = absolutePath(path, &code);
    if (name.empty())
        return code == ERROR_FILE_NOT_FOUND ? makeError(Kind::Missing, path, Reason::Missing)
                                            : systemError(Kind::Unreadable, path, name, code, Step::Look);
    // A device has no end to read up to.
    if (isDevicePath(name))
        return makeError(Kind::Unreadable, path, Reason::NotRegular);
    // Shared in every way, so that the read stands in no other program's way;
    // a folder opens too (backup semantics), to be told apart.
    File file;
    const HANDLE handle = CreateFileW(name.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        code = GetLastError();
        const Reason reason = reasonOf(code, Step::OpenToRead, name);
        return makeError(reason == Reason::Missing ? Kind::Missing : Kind::Unreadable, path, reason,
                         static_cast<int>(code), Step::OpenToRead);
    }
    file.reset(reinterpret_cast<std::intptr_t>(handle));
    if (GetFileType(handle) != FILE_TYPE_DISK)
        return makeError(Kind::Unreadable, path, Reason::NotRegular);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info))
        return systemError(Kind::Unreadable, path, name, GetLastError(), Step::Data);
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return makeError(Kind::Unreadable, path, Reason::IsFolder);
    const qint64 size = static_cast<qint64>((static_cast<quint64>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    if (size > limit)
        return tooLargeError(path, size);
    if (const DWORD failed = readAll(handle, size, limit, bytes, false))
        return systemError(Kind::Unreadable, path, name, failed, Step::Data);
    // It may have grown while it was read.
    return finishRead(path, limit, bytes, state);
}
}  // namespace tinctora::fileio

namespace tinctora {

QString userDataFolder()
{
    // The user's local application data (AppData\Local), which roams to no other machine.
    const QString local = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return local.isEmpty() ? QString() : QDir::cleanPath(local + QStringLiteral("/Tinctora"));
}

}  // namespace tinctora
