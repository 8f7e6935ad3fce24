// The writer's calls on Windows: the Win32 calls themselves, since QFile
// reports neither the system's error code nor lets a save keep a file's
// other names, and QSaveFile's rename drops what the old file carried.
// Windows has no files without a name: a scratch file is named from the
// start and held open with no write sharing by its writer, which tells it
// from a leftover that nobody holds.
#include "files/windows/win32.h"

#include <QCryptographicHash>

#include <algorithm>
#include <string>

namespace tinctora::fileio {

namespace {

using namespace win32;

// 0 or the error code. A write that makes no progress means the disk is full.
DWORD writeAllAt(HANDLE file, std::string_view bytes, qint64 offset)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        OVERLAPPED position = at(offset + static_cast<qint64>(done));
        DWORD n = 0;
        if (const DWORD code =
                win("WriteFile", [&] { return WriteFile(file, bytes.data() + done, chunk, &n, &position); }))
            return code;
        if (n == 0)
            return ERROR_DISK_FULL;
        done += n;
    }
    return 0;
}

// Cuts or extends the file to size bytes: 0 or the error code.
DWORD setSizeOf(HANDLE file, qint64 size)
{
    LARGE_INTEGER end;
    end.QuadPart = size;
    if (const DWORD code = win("SetFilePointerEx", [&] { return SetFilePointerEx(file, end, nullptr, FILE_BEGIN); }))
        return code;
    return win("SetEndOfFile", [&] { return SetEndOfFile(file); });
}

DWORD flushFile(HANDLE file)
{
    return win("FlushFileBuffers", [&] { return FlushFileBuffers(file); });
}

// Opens the existing document that a save will change, by its name, so that
// the system itself follows a link on the way. 0 or the error code.
DWORD openExisting(const std::wstring& name, File* file)
{
    DWORD code = openFile(name, GENERIC_READ | GENERIC_WRITE, kShareAll, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, file);
    // A file that may be written but not read can still be replaced.
    if (code == ERROR_ACCESS_DENIED)
        code = openFile(name, GENERIC_WRITE, kShareAll, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, file);
    return code;
}

// Whether the file at name may be taken away and another put in its place:
// this user may remove it, and no other program holds it without letting it
// be removed. 0 or the error code. A link is asked about itself.
DWORD mayReplaceFile(const std::wstring& name)
{
    File file;
    return openFile(name, DELETE, kShareAll, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                    &file);
}

// The file a link at name finally names; name itself when it is no link.
std::wstring linkTarget(const std::wstring& name, bool isLink, HANDLE opened)
{
    if (!isLink)
        return name;
    std::wstring target(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size =
            GetFinalPathNameByHandleW(opened, target.data(), static_cast<DWORD>(target.size()), VOLUME_NAME_DOS);
        if (size == 0)
            return name;
        if (size < target.size()) {
            target.resize(size);
            return target;
        }
        target.resize(size);
    }
}
}  // namespace

namespace os {

using namespace win32;

void File::reset(std::intptr_t value)
{
    if (valid())
        CloseHandle(reinterpret_cast<HANDLE>(m_value));
    m_value = value;
}

Code File::close()
{
    if (!valid())
        return 0;
    const HANDLE handle = reinterpret_cast<HANDLE>(std::exchange(m_value, kNone));
    if (const DWORD code = hooked("CloseHandle")) {
        CloseHandle(handle);
        return static_cast<Code>(code);
    }
    return CloseHandle(handle) ? 0 : static_cast<Code>(GetLastError());
}

// ---- names

Native nativeName(const QString& path, Code* code)
{
    DWORD failed = 0;
    Native name = absolutePath(path, &failed);
    *code = name.empty() && failed != ERROR_FILE_NOT_FOUND ? static_cast<Code>(failed) : 0;
    return name;
}

Reason refusedName(const Native& name)
{
    if (isDevicePath(name))
        return Reason::NotRegular;
    if (nameTooLong(name))
        return Reason::NameTooLong;
    return Reason::None;
}

QString shown(const Native& path)
{
    return shownPath(path);
}

Native fromAscii(std::string_view text)
{
    return Native(text.begin(), text.end());
}

Native folderOf(const Native& path)
{
    return win32::folderOf(path);
}

Native baseOf(const Native& path)
{
    return win32::baseOf(path);
}

Native joined(const Native& folder, const Native& name)
{
    return win32::joined(folder, name);
}

// Names differing in case only name one file.
Native caseKey(const Native& path)
{
    return QString::fromStdWString(path).toLower().toStdWString();
}

Native shortHash(const Native& text)
{
    const QByteArray hash =
        QCryptographicHash::hash(QString::fromStdWString(text).toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(hash.toHex().left(16)).toStdWString();
}

// ---- what is at a name

Code look(const Native& name, Look* found)
{
    *found = {};
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD code = GetLastError();
        return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? 0 : static_cast<Code>(code);
    }
    found->type = (attributes & FILE_ATTRIBUTE_DIRECTORY)       ? Type::Folder
                  : (attributes & FILE_ATTRIBUTE_REPARSE_POINT) ? Type::Link
                                                                : Type::Regular;
    found->readOnly = attributes & FILE_ATTRIBUTE_READONLY;
    return 0;
}

// The system follows a link as it opens the file: the file it names is
// asked of the open file (see openDocument()).
Resolved resolveLinks(const Native& name, Native* target, Code*)
{
    *target = name;
    return Resolved::Ok;
}

bool identityOf(const Native& name, std::uint64_t* device, std::uint64_t* inode)
{
    File opened(reinterpret_cast<std::intptr_t>(CreateFileW(name.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                                            FILE_FLAG_BACKUP_SEMANTICS, nullptr)));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!opened.valid() || !GetFileInformationByHandle(handleOf(opened), &info))
        return false;
    *device = info.dwVolumeSerialNumber;
    *inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return true;
}

Native linkedFile(const Native& name)
{
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return name;
    File opened(reinterpret_cast<std::intptr_t>(
        CreateFileW(name.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)));
    return opened.valid() ? linkTarget(name, true, handleOf(opened)) : name;
}

Code openDocument(const Native& name, const Native&, const Look& looked, File* file, Opened* opened)
{
    if (const DWORD code = openExisting(name, file))
        return static_cast<Code>(code);
    opened->file = name;
    if (GetFileType(handleOf(*file)) != FILE_TYPE_DISK) {
        opened->regular = false;
        return 0;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (const DWORD code = win("GetFileInformationByHandle",
                               [&] { return GetFileInformationByHandle(handleOf(*file), &info); }))
        return static_cast<Code>(code);
    opened->links = static_cast<int>(info.nNumberOfLinks);
    opened->device = info.dwVolumeSerialNumber;
    opened->inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    // A link stays a link: the file it names is the one replaced.
    opened->file = linkTarget(name, looked.type == Type::Link, handleOf(*file));
    return 0;
}

// The whole file, as far as it may ever grow.
Code tryLock(const File& file)
{
    OVERLAPPED whole{};
    const DWORD code = win("LockFileEx", [&] {
        return LockFileEx(handleOf(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD,
                          &whole);
    });
    return static_cast<Code>(code == ERROR_LOCK_VIOLATION ? ERROR_SHARING_VIOLATION : code);
}

// A shared lock of the whole file; a program that holds the file without
// letting it be read is a writer too.
Code holdAgainstWriters(const Native& name, File* file)
{
    const HANDLE handle =
        CreateFileW(name.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return static_cast<Code>(GetLastError());
    file->reset(reinterpret_cast<std::intptr_t>(handle));
    OVERLAPPED whole{};
    if (LockFileEx(handle, LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole))
        return 0;
    const DWORD code = GetLastError();
    return static_cast<Code>(code == ERROR_LOCK_VIOLATION ? ERROR_SHARING_VIOLATION : code);
}

Code mayReplace(const Native& name)
{
    return static_cast<Code>(mayReplaceFile(name));
}

bool carryOver(const File& old, const Native&, const File& fresh)
{
    BY_HANDLE_FILE_INFORMATION info{};
    return GetFileInformationByHandle(handleOf(old), &info) && carryOverTo(handleOf(old), info, handleOf(fresh));
}

// ---- scratch files

Code createNameless(const Native&, bool, File*)
{
    return kNoNameless;
}

// Held with no write sharing: whoever else opens it only reads. The file
// gets what any new file in the folder gets; a private one is given the old
// file's permissions before it has a name that others see.
Code createNamed(const Native& name, bool, File* file)
{
    return static_cast<Code>(openFile(name, GENERIC_READ | GENERIC_WRITE | READ_CONTROL | WRITE_DAC, FILE_SHARE_READ,
                                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, file));
}

// Removes a scratch file that its writer left: one that nobody holds open,
// which an open without any sharing proves; closing that handle deletes it.
// 0 when it is gone, ERROR_SHARING_VIOLATION while a writer still holds it.
Code removeIfStale(const Native& path)
{
    File leftover;
    const DWORD code = openFile(path, DELETE, 0, OPEN_EXISTING,
                                FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, &leftover);
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
        return 0;
    // Held by a live writer; anything else there is not for us to remove.
    if (code == ERROR_SHARING_VIOLATION)
        return ERROR_SHARING_VIOLATION;
    if (code != 0)
        return kTakenByAnother;
    return leftover.close() == 0 ? 0 : ERROR_SHARING_VIOLATION;
}

namespace {

DWORD moveFile(const Native& from, const Native& to, DWORD flags)
{
    return win("MoveFileExW", [&] { return MoveFileExW(from.c_str(), to.c_str(), flags | MOVEFILE_WRITE_THROUGH); });
}

}  // namespace

// The file is held up to here, which tells a live writer's file from a
// leftover; a move wants it closed.
Code nameNew(File* file, const Native& current, const Native& target, bool* moved)
{
    *moved = false;
    if (const Code code = file->close())
        return code;
    const DWORD code = moveFile(current, target, 0);
    *moved = code == 0;
    return static_cast<Code>(code);
}

Code replace(File* file, const Native& current, const Native& target, How how, bool* kept)
{
    *kept = false;
    if (const Code code = file->close())
        return code;
    if (how == How::Output)
        return static_cast<Code>(moveFile(current, target, MOVEFILE_REPLACE_EXISTING));
    DWORD code = win("ReplaceFileW",
                     [&] { return ReplaceFileW(target.c_str(), current.c_str(), nullptr, 0, nullptr, nullptr); });
    // The old file is gone and the new one is still under its own name: it
    // takes the name now free.
    if (code == ERROR_UNABLE_TO_MOVE_REPLACEMENT) {
        code = moveFile(current, target, 0);
        // Nowhere else are the new bytes: kept, and named to the user.
        *kept = code != 0;
    }
    return static_cast<Code>(code);
}

Code removeName(const Native& name)
{
    return static_cast<Code>(win("DeleteFileW", [&] { return DeleteFileW(name.c_str()); }));
}

void dropScratch(File* file, const Native& name)
{
    file->reset();
    if (!name.empty())
        DeleteFileW(name.c_str());
}

// A move writes through (MOVEFILE_WRITE_THROUGH); a folder has no handle to flush.
void syncFolder(const Native&) {}

void makeFolders(const Native& path)
{
    for (std::size_t slash = path.find(L'\\');; slash = path.find(L'\\', slash + 1)) {
        CreateDirectoryW(path.substr(0, slash).c_str(), nullptr);
        if (slash == std::wstring::npos)
            return;
    }
}

// ---- streams

// A device's reserved name is refused (refusedName()); nothing else is a stream.
Code openStream(const Native&, File*)
{
    return 0;
}

Code writeStream(const File& file, std::string_view bytes)
{
    return static_cast<Code>(writeAllAt(handleOf(file), bytes, 0));
}

// ---- bytes

Code writeAt(const File& file, std::string_view bytes, qint64 offset)
{
    return static_cast<Code>(writeAllAt(handleOf(file), bytes, offset));
}

Code readAll(const File& file, qint64 expected, qint64 limit, QByteArray* bytes)
{
    return static_cast<Code>(win32::readAll(handleOf(file), expected, limit, bytes, true));
}

Code sizeOf(const File& file, qint64* size)
{
    LARGE_INTEGER got{};
    if (const DWORD code = win("GetFileSizeEx", [&] { return GetFileSizeEx(handleOf(file), &got); }))
        return static_cast<Code>(code);
    *size = got.QuadPart;
    return 0;
}

Code setSize(const File& file, qint64 size)
{
    return static_cast<Code>(setSizeOf(handleOf(file), size));
}

Code sync(const File& file)
{
    return static_cast<Code>(flushFile(handleOf(file)));
}

// ---- codes

const Code kBusy = ERROR_SHARING_VIOLATION;

bool denied(Code code)
{
    return code == ERROR_ACCESS_DENIED;
}

bool exists(Code code)
{
    return code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS;
}

bool takesNoNewFile(Code code)
{
    return code == ERROR_ACCESS_DENIED || code == ERROR_WRITE_PROTECT || code == ERROR_PATH_NOT_FOUND;
}

// No right to remove the file, or another program holds it without letting it go.
bool replaceRefused(Code code)
{
    return code == ERROR_ACCESS_DENIED || code == ERROR_UNABLE_TO_REMOVE_REPLACED || code == ERROR_SHARING_VIOLATION;
}

Reason reasonOf(Code code, Step step, const Native& path)
{
    return win32::reasonOf(static_cast<DWORD>(code), step, path);
}

}  // namespace os

}  // namespace tinctora::fileio
