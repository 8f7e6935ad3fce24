// Reads and writes with the Win32 calls themselves: QFile reports neither the
// system's error code nor lets a save keep a file's other names, and
// QSaveFile's rename drops what the old file carried.
//
// Every write goes to a new file ".<target>.tinctora-new" in the target's
// folder, which its writer holds open until the file takes the target's
// place. Such a file that outlives its writer (a kill) is one that nobody
// holds open: the next write of that target removes it.
#include "files/fileio.h"

#include <QCryptographicHash>
#include <QDir>
#include <QStandardPaths>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <string>
#include <vector>

#include <windows.h>
#include <aclapi.h>

namespace tinctora::fileio {

namespace {

using Kind = FileError::Kind;

// Not among MinGW's names.
constexpr DWORD kQuotaExceeded = 1295;

std::atomic<SystemCallHook> g_systemCallHook{nullptr};

// The hook speaks errno, the codes a test can name on every system; each
// becomes the Win32 error of the same meaning.
DWORD win32ErrorFor(int code)
{
    switch (code) {
    case EACCES:
    case EPERM:
        return ERROR_ACCESS_DENIED;
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_DIRECTORY;
    case ENOSPC:
        return ERROR_DISK_FULL;
    case EIO:
        return ERROR_IO_DEVICE;
    case EROFS:
        return ERROR_WRITE_PROTECT;
    case EBUSY:
    case ETXTBSY:
    case EWOULDBLOCK:
        return ERROR_SHARING_VIOLATION;
    case EEXIST:
        return ERROR_FILE_EXISTS;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case ELOOP:
        return ERROR_CANT_RESOLVE_FILENAME;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EFBIG:
        return ERROR_FILE_TOO_LARGE;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    default:
        break;
    }
    return ERROR_GEN_FAILURE;
}

// 0, or the error the test hook fails the call with.
DWORD hooked(const char* call)
{
    const SystemCallHook hook = g_systemCallHook.load();
    const int code = hook ? hook(call) : 0;
    return code != 0 ? win32ErrorFor(code) : 0;
}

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

// What the failing call was doing decides what an "access denied" or a "not
// found" means to the user.
enum class Step {
    Look,        // looking the path up: only the folders on the way are looked into
    OpenToRead,  // opening an existing file for reading
    OpenToWrite, // opening an existing file for writing
    Create,      // creating a file in the folder
    Replace,     // a new file taking the name of an existing one
    Data,        // reading, writing, flushing the bytes
};

Reason reasonOf(DWORD code, Step step)
{
    switch (code) {
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
        switch (step) {
        case Step::Look:
            return Reason::FolderDenied;
        case Step::OpenToRead:
            return Reason::FileReadDenied;
        case Step::Create:
            return Reason::FolderWriteDenied;
        case Step::OpenToWrite:
        case Step::Replace:
        case Step::Data:
            return Reason::FileWriteDenied;
        }
        break;
    case ERROR_FILE_NOT_FOUND:
        return Reason::Missing;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
        return step == Step::Create ? Reason::FolderMissing : Reason::Missing;
    case ERROR_DIRECTORY:
        return Reason::NotAFolderOnPath;
    case ERROR_INVALID_NAME:
        // No file has a name the system refuses, such as a wildcard pattern
        // that matched nothing and stayed as typed: there is none to read.
        if (step == Step::OpenToRead)
            return Reason::Missing;
        break;
    case ERROR_FILENAME_EXCED_RANGE:
        return Reason::NameTooLong;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case kQuotaExceeded:
        return Reason::DiskFull;
    case ERROR_WRITE_PROTECT:
        return Reason::ReadOnlyDisk;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
    case ERROR_DELETE_PENDING:
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
        return Reason::InUse;
    case ERROR_CANT_RESOLVE_FILENAME:
        return Reason::LinkLoop;
    case ERROR_TOO_MANY_OPEN_FILES:
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_NO_SYSTEM_RESOURCES:
        return Reason::OutOfResources;
    case ERROR_CRC:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_WRITE_FAULT:
    case ERROR_READ_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE:
    case ERROR_NOT_READY:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_NETNAME_DELETED:
    case ERROR_UNEXP_NET_ERR:
        return Reason::IoFailure;
    default:
        break;
    }
    return Reason::Other;
}

// ---- names

std::wstring folderOf(const std::wstring& path)
{
    const auto slash = path.rfind(L'\\');
    if (slash == std::wstring::npos)
        return L".";
    std::wstring folder = path.substr(0, slash);
    // "C:" alone is the current folder of drive C, not its root.
    if (folder.empty() || folder.back() == L':')
        folder += L'\\';
    return folder;
}

std::wstring baseOf(const std::wstring& path)
{
    const auto slash = path.rfind(L'\\');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring joined(const std::wstring& folder, const std::wstring& name)
{
    return !folder.empty() && folder.back() == L'\\' ? folder + name : folder + L'\\' + name;
}

// The absolute path the system itself makes of path (the current folder
// prepended, "." and ".." taken out, trailing dots and spaces dropped); empty
// with *code set when it makes none.
std::wstring absolutePath(const QString& path, DWORD* code)
{
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    *code = ERROR_FILE_NOT_FOUND;
    if (name.empty())
        return {};
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size = GetFullPathNameW(name.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (size == 0) {
            *code = GetLastError();
            return {};
        }
        if (size < full.size()) {
            full.resize(size);
            return full;
        }
        full.resize(size);
    }
}

// A reserved name (NUL, CON, COM1...) names a device wherever it stands.
bool isDevicePath(const std::wstring& full)
{
    return full.rfind(L"\\\\.\\", 0) == 0;
}

constexpr std::size_t kNameMax = 255;

// A name longer than a file system takes, which Windows reports as not found.
bool nameTooLong(const std::wstring& full)
{
    std::size_t start = 0;
    while (start <= full.size()) {
        const auto end = full.find(L'\\', start);
        const std::size_t length = (end == std::wstring::npos ? full.size() : end) - start;
        if (length > kNameMax)
            return true;
        if (end == std::wstring::npos)
            break;
        start = end + 1;
    }
    return false;
}

// Whether a part of the path that should be a folder is a file: the nearest
// part that exists says so.
bool fileOnThePath(const std::wstring& full)
{
    for (std::wstring folder = folderOf(full); folder.size() > 3 && folder.back() != L'\\';
         folder = folderOf(folder)) {
        const DWORD attributes = GetFileAttributesW(folder.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES)
            return !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    }
    return false;
}

// The reason for a failure on the path full (as the system spelled it).
Reason reasonOf(DWORD code, Step step, const std::wstring& full)
{
    const bool notFound = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ||
                          code == ERROR_INVALID_NAME || code == ERROR_FILENAME_EXCED_RANGE;
    // So is a path beyond the old limit, where long paths are not enabled.
    const bool beyondTheLimit = full.size() >= MAX_PATH && full.rfind(L"\\\\?\\", 0) != 0;
    if (notFound && (beyondTheLimit || nameTooLong(full)))
        return Reason::NameTooLong;
    if (code == ERROR_PATH_NOT_FOUND && fileOnThePath(full))
        return Reason::NotAFolderOnPath;
    return reasonOf(code, step);
}

FileError systemError(Kind kind, const QString& path, const std::wstring& full, DWORD code, Step step)
{
    return makeError(kind, path, reasonOf(code, step, full), static_cast<int>(code));
}

// A path as the user knows it: without the prefix that lifts the length limit.
QString shownPath(const std::wstring& path)
{
    std::wstring shown = path;
    if (shown.rfind(L"\\\\?\\UNC\\", 0) == 0)
        shown = L"\\\\" + shown.substr(8);
    else if (shown.rfind(L"\\\\?\\", 0) == 0)
        shown = shown.substr(4);
    return displayPath(QString::fromStdWString(shown));
}

// A short, fixed name for a target whose own name leaves no room for a suffix.
std::wstring shortNameFor(const std::wstring& text)
{
    const QByteArray hash =
        QCryptographicHash::hash(QString::fromStdWString(text).toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(hash.toHex().left(16)).toStdWString();
}

std::wstring scratchNameFor(const std::wstring& base)
{
    std::wstring name = L"." + base + L".tinctora-new";
    return name.size() <= kNameMax ? name : L".tinctora-" + shortNameFor(base) + L".new";
}

// ---- handles

class Handle {
public:
    Handle() = default;
    ~Handle()
    {
        if (valid())
            CloseHandle(m_handle);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return m_handle; }
    bool valid() const { return m_handle != INVALID_HANDLE_VALUE; }
    void reset(HANDLE handle)
    {
        if (valid())
            CloseHandle(m_handle);
        m_handle = handle;
    }
    // Closes now and says whether the close failed: 0 or the error code.
    DWORD close()
    {
        if (!valid())
            return 0;
        const HANDLE handle = m_handle;
        m_handle = INVALID_HANDLE_VALUE;
        if (const DWORD code = hooked("CloseHandle")) {
            CloseHandle(handle);
            return code;
        }
        return CloseHandle(handle) ? 0 : GetLastError();
    }

private:
    HANDLE m_handle = INVALID_HANDLE_VALUE;
};

// CreateFileW: 0 or the error code.
DWORD openFile(const std::wstring& name, DWORD access, DWORD share, DWORD disposition, DWORD flags, Handle* file)
{
    if (const DWORD code = hooked("CreateFileW"))
        return code;
    const HANDLE handle = CreateFileW(name.c_str(), access, share, nullptr, disposition, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return GetLastError();
    file->reset(handle);
    return 0;
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

OVERLAPPED at(qint64 offset)
{
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(static_cast<quint64>(offset) & 0xFFFFFFFFu);
    position.OffsetHigh = static_cast<DWORD>(static_cast<quint64>(offset) >> 32);
    return position;
}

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

// Reads from the start of file until its end, at most limit + 1 bytes. 0 or
// the error code. Only the in-place rewrite reads as part of a write.
DWORD readAll(HANDLE file, qint64 expected, qint64 limit, QByteArray* bytes, bool partOfAWrite = false)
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

// Cuts or extends the file to size bytes: 0 or the error code.
DWORD setSize(HANDLE file, qint64 size)
{
    LARGE_INTEGER end;
    end.QuadPart = size;
    if (const DWORD code = win("SetFilePointerEx", [&] { return SetFilePointerEx(file, end, nullptr, FILE_BEGIN); }))
        return code;
    return win("SetEndOfFile", [&] { return SetEndOfFile(file); });
}

DWORD flush(HANDLE file)
{
    return win("FlushFileBuffers", [&] { return FlushFileBuffers(file); });
}

// Removes a scratch file that its writer left: one that nobody holds open,
// which an open without any sharing proves; closing that handle deletes it.
// 0 when it is gone, ERROR_SHARING_VIOLATION while a writer still holds it.
DWORD removeIfStale(const std::wstring& path)
{
    Handle leftover;
    const DWORD code = openFile(path, DELETE, 0, OPEN_EXISTING,
                                FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, &leftover);
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
        return 0;
    if (code != 0)
        return ERROR_SHARING_VIOLATION;
    return leftover.close() == 0 ? 0 : ERROR_SHARING_VIOLATION;
}

// How a scratch file takes its target's name.
enum class Commit {
    Replace,   // over the existing document, which lends it its attributes and security (ReplaceFileW)
    Overwrite, // over whatever has the name, which is not written through
    NewName,   // only where the name is free
};

// The file a write fills before it takes the target's name; removed again
// unless committed.
class ScratchFile {
public:
    ScratchFile() = default;
    ~ScratchFile()
    {
        m_file.reset(INVALID_HANDLE_VALUE);
        if (!m_name.empty() && !m_keep)
            DeleteFileW(m_name.c_str());
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    // 0 or the error code of the creation; ERROR_SHARING_VIOLATION: another
    // writer is writing the same target. The file gets what any new file in
    // the folder gets.
    DWORD create(const std::wstring& folder, const std::wstring& targetBase)
    {
        const std::wstring name = joined(folder, scratchNameFor(targetBase));
        if (const DWORD code = removeIfStale(name))
            return code;
        // Held with no write sharing: whoever else opens it only reads.
        const DWORD code = openFile(name, GENERIC_READ | GENERIC_WRITE | READ_CONTROL | WRITE_DAC,
                                    FILE_SHARE_READ, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, &m_file);
        if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS)
            return ERROR_SHARING_VIOLATION;
        if (code == 0)
            m_name = name;
        return code;
    }

    // Writes bytes and flushes them to the disk: 0 or the error code.
    DWORD fill(std::string_view bytes)
    {
        if (const DWORD code = writeAllAt(m_file.get(), bytes, 0))
            return code;
        return flush(m_file.get());
    }

    HANDLE handle() const { return m_file.get(); }
    const std::wstring& name() const { return m_name; }

    // Gives the file the name target: 0 or the error code.
    DWORD commit(const std::wstring& target, Commit how)
    {
        // Held up to here, which tells a live writer's file from a leftover;
        // the replacement wants it closed.
        if (const DWORD code = m_file.close())
            return code;
        DWORD code = 0;
        switch (how) {
        case Commit::Replace:
            code = win("ReplaceFileW", [&] {
                return ReplaceFileW(target.c_str(), m_name.c_str(), nullptr, 0, nullptr, nullptr);
            });
            // The old file is gone and the new one is still under its own
            // name: it takes the name now free.
            if (code == ERROR_UNABLE_TO_MOVE_REPLACEMENT) {
                code = move(target, 0);
                // Nowhere else are the new bytes: kept, and named to the user.
                m_keep = code != 0;
            }
            break;
        case Commit::Overwrite:
            code = move(target, MOVEFILE_REPLACE_EXISTING);
            break;
        case Commit::NewName:
            code = move(target, 0);
            break;
        }
        if (code == 0)
            m_name.clear();
        return code;
    }

    // Whether a failed commit left the new bytes in this file alone.
    bool kept() const { return m_keep; }

private:
    DWORD move(const std::wstring& target, DWORD flags)
    {
        return win("MoveFileExW", [&] {
            return MoveFileExW(m_name.c_str(), target.c_str(), flags | MOVEFILE_WRITE_THROUGH);
        });
    }

    std::wstring m_name;
    Handle m_file;
    bool m_keep = false;
};

// ---- what a new file must carry of the old one

// The attributes a user sets on a file and that a save keeps. Read-only is
// refused before; the archive bit is the system's, which sets it on a change.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_TEMPORARY;

// The owner and the permissions of a file; empty on a file system without
// them (FAT).
class Security {
public:
    ~Security() { LocalFree(m_descriptor); }
    Security() = default;
    Security(const Security&) = delete;
    Security& operator=(const Security&) = delete;

    // 0 or the error code.
    DWORD read(HANDLE file)
    {
        const DWORD code = winStatus("GetSecurityInfo", [&] {
            return GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                   &m_owner, nullptr, &m_dacl, nullptr, &m_descriptor);
        });
        if (code == ERROR_NOT_SUPPORTED || code == ERROR_INVALID_FUNCTION)
            return 0;
        return code;
    }
    bool empty() const { return m_descriptor == nullptr; }
    bool sameOwner(const Security& other) const
    {
        return empty() || other.empty() || (m_owner && other.m_owner && EqualSid(m_owner, other.m_owner));
    }
    bool protectedDacl() const
    {
        SECURITY_DESCRIPTOR_CONTROL control = 0;
        DWORD revision = 0;
        return m_descriptor && GetSecurityDescriptorControl(m_descriptor, &control, &revision) &&
               (control & SE_DACL_PROTECTED);
    }
    // Gives file these permissions: what was set on the file itself stays
    // its own, what it inherited it inherits again from the same folder.
    DWORD giveTo(HANDLE file) const
    {
        if (empty())
            return 0;
        const SECURITY_INFORMATION what = DACL_SECURITY_INFORMATION | (protectedDacl()
                                                                            ? PROTECTED_DACL_SECURITY_INFORMATION
                                                                            : UNPROTECTED_DACL_SECURITY_INFORMATION);
        return winStatus("SetSecurityInfo", [&] {
            return SetSecurityInfo(file, SE_FILE_OBJECT, what, nullptr, nullptr, m_dacl, nullptr);
        });
    }

private:
    PSID m_owner = nullptr;
    PACL m_dacl = nullptr;
    PSECURITY_DESCRIPTOR m_descriptor = nullptr;
};

// Gives the new file the old one's attributes, creation time and
// permissions. False when any of them cannot be given, or the new file would
// have another owner (which only an administrator may give it): the save is
// then made in place. ReplaceFileW merges much of this itself, but not on
// every system that runs the program (Wine's moves the file), and what it
// cannot merge would be lost silently.
bool carryOver(HANDLE old, const BY_HANDLE_FILE_INFORMATION& oldInfo, HANDLE fresh)
{
    Security oldSecurity;
    Security freshSecurity;
    if (oldSecurity.read(old) != 0 || freshSecurity.read(fresh) != 0 || !oldSecurity.sameOwner(freshSecurity))
        return false;
    if (oldSecurity.giveTo(fresh) != 0)
        return false;
    FILE_BASIC_INFO basic{};
    basic.CreationTime.LowPart = oldInfo.ftCreationTime.dwLowDateTime;
    basic.CreationTime.HighPart = static_cast<LONG>(oldInfo.ftCreationTime.dwHighDateTime);
    basic.FileAttributes = (oldInfo.dwFileAttributes & kKeptAttributes) | FILE_ATTRIBUTE_ARCHIVE;
    if (win("SetFileInformationByHandle",
            [&] { return SetFileInformationByHandle(fresh, FileBasicInfo, &basic, sizeof basic); }) != 0)
        return false;
    // Only what was asked for is looked at: Wine shows the new file, whose
    // name begins with a dot, as hidden until it has the target's name.
    const DWORD wanted = oldInfo.dwFileAttributes & kKeptAttributes;
    BY_HANDLE_FILE_INFORMATION freshInfo{};
    return GetFileInformationByHandle(fresh, &freshInfo) && (freshInfo.dwFileAttributes & wanted) == wanted;
}

// ---- copies of the old bytes of a file rewritten in place

// Where the old bytes of a file in a folder that cannot take a copy are kept
// during an in-place save: the user's own data folder. Empty without one.
std::wstring fallbackBackupFolder()
{
    const QString data = userDataFolder();
    DWORD code = 0;
    return data.isEmpty() ? std::wstring() : absolutePath(data + QStringLiteral("/backups"), &code);
}

// Makes path and the folders above it that are missing.
void makeFolders(const std::wstring& path)
{
    for (std::size_t slash = path.find(L'\\');; slash = path.find(L'\\', slash + 1)) {
        CreateDirectoryW(path.substr(0, slash).c_str(), nullptr);
        if (slash == std::wstring::npos)
            return;
    }
}

constexpr int kBackupNames = 9;

// The names a copy of the old bytes of file may have, in the order they are taken.
std::vector<std::wstring> backupNames(const std::wstring& file)
{
    std::vector<std::wstring> names;
    const std::wstring base = baseOf(file);
    const std::wstring fallback = fallbackBackupFolder();
    // Names differing in case only name one file.
    const std::wstring key = QString::fromStdWString(file).toLower().toStdWString();
    for (const auto& [folder, stem] : {std::pair{folderOf(file), base},
                                       std::pair{fallback, base + L"-" + shortNameFor(key).substr(0, 8)}}) {
        if (folder.empty())
            continue;
        for (int n = 1; n <= kBackupNames; ++n) {
            std::wstring name = stem + L".tinctora-backup" + (n == 1 ? std::wstring() : L"-" + std::to_wstring(n));
            if (name.size() <= kNameMax)
                names.push_back(joined(folder, name));
        }
    }
    return names;
}

// A complete, flushed copy of old under the first free backup name of file;
// its path, or empty with *code set.
std::wstring makeBackup(const std::wstring& file, std::string_view old, DWORD* code)
{
    *code = ERROR_FILE_EXISTS;
    for (const std::wstring& name : backupNames(file)) {
        const std::wstring folder = folderOf(name);
        if (folder != folderOf(file))
            makeFolders(folder);
        ScratchFile copy;
        *code = copy.create(folder, baseOf(name));
        // A folder that takes no new file: the copy goes to the user's folder.
        if (*code == ERROR_ACCESS_DENIED || *code == ERROR_WRITE_PROTECT || *code == ERROR_PATH_NOT_FOUND)
            continue;
        if (*code == 0)
            *code = copy.fill(old);
        if (*code == 0)
            *code = copy.commit(name, Commit::NewName);
        if (*code == ERROR_FILE_EXISTS || *code == ERROR_ALREADY_EXISTS)
            continue;  // an earlier interrupted save's copy: kept, the next name is taken
        if (*code != 0)
            return {};
        return name;
    }
    return {};
}

DWORD removeBackup(const std::wstring& backup)
{
    return win("DeleteFileW", [&] { return DeleteFileW(backup.c_str()); });
}

// Rewrites the old file itself through file (opened by its name, read and
// write), so that it stays the same file with its other names and all that
// it carries. First the old bytes are copied, complete and flushed, under a
// name the user recognises beside the file (or in the user's folder when the
// file's folder takes no new file); the copy is removed once the new bytes
// are on the disk. On a failure the old bytes are written back; a kill
// leaves the copy.
std::optional<FileError> writeInPlace(const QString& path, const std::wstring& name, HANDLE file,
                                      std::string_view bytes, FileState* written)
{
    LARGE_INTEGER size{};
    if (const DWORD code = win("GetFileSizeEx", [&] { return GetFileSizeEx(file, &size); }))
        return systemError(Kind::Unwritable, path, name, code, Step::Data);
    if (size.QuadPart > kMaxTextFileSize)
        return makeError(Kind::Unwritable, path, Reason::TooLargeToRewrite);
    QByteArray oldBytes;
    if (const DWORD code = readAll(file, size.QuadPart, kMaxTextFileSize, &oldBytes, true))
        return systemError(Kind::Unwritable, path, name, code,
                           code == ERROR_ACCESS_DENIED ? Step::OpenToRead : Step::Data);
    if (oldBytes.size() > kMaxTextFileSize)
        return makeError(Kind::Unwritable, path, Reason::TooLargeToRewrite);
    const std::string_view old(oldBytes.constData(), static_cast<std::size_t>(oldBytes.size()));

    DWORD backupCode = 0;
    const std::wstring backup = makeBackup(name, old, &backupCode);
    if (backup.empty()) {
        FileError error = makeError(Kind::Unwritable, path, Reason::NoBackup);
        error.reason += QStringLiteral("\r\n") + reasonText(reasonOf(backupCode, Step::Create), static_cast<int>(backupCode));
        return error;
    }

    DWORD code = writeAllAt(file, bytes, 0);
    if (code == 0)
        code = setSize(file, static_cast<qint64>(bytes.size()));
    if (code == 0)
        code = flush(file);
    if (code == 0) {
        if (written)
            *written = stateOf(bytes);
        removeBackup(backup);
        return std::nullopt;
    }

    FileError error = systemError(Kind::Unwritable, path, name, code, Step::Data);
    const bool restored = writeAllAt(file, old, 0) == 0 && setSize(file, static_cast<qint64>(old.size())) == 0 &&
                          flush(file) == 0;
    if (!restored || removeBackup(backup) != 0)
        error.reason += QStringLiteral("\r\n元の内容は次のファイルに残っています: ") + shownPath(backup);
    return error;
}

// Opens the existing document that a save will change, by its name, so that
// the system itself follows a link on the way. 0 or the error code.
DWORD openDocument(const std::wstring& name, Handle* file)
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
DWORD mayReplace(const std::wstring& name)
{
    Handle file;
    return openFile(name, DELETE, kShareAll, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                    &file);
}

bool sameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b)
{
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

// The file a link at name finally names; name itself when it is no link.
std::wstring linkTarget(const std::wstring& name, DWORD attributes, HANDLE opened)
{
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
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

void setSystemCallHook(SystemCallHook hook)
{
    g_systemCallHook.store(hook);
}

// Windows has no file-size limit that ends a process.
void reportSizeLimitAsError() {}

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
    Handle file;
    const HANDLE handle = CreateFileW(name.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        code = GetLastError();
        const Reason reason = reasonOf(code, Step::OpenToRead, name);
        return makeError(reason == Reason::Missing ? Kind::Missing : Kind::Unreadable, path, reason,
                         static_cast<int>(code));
    }
    file.reset(handle);
    if (GetFileType(handle) != FILE_TYPE_DISK)
        return makeError(Kind::Unreadable, path, Reason::NotRegular);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info))
        return systemError(Kind::Unreadable, path, name, GetLastError(), Step::Data);
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return makeError(Kind::Unreadable, path, Reason::IsFolder);
    auto tooLarge = [&](qint64 size) {
        FileError error = makeError(Kind::TooLarge, path, QString());
        error.size = size;
        return error;
    };
    const qint64 size = static_cast<qint64>((static_cast<quint64>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    if (size > limit)
        return tooLarge(size);
    if (const DWORD failed = readAll(handle, size, limit, bytes))
        return systemError(Kind::Unreadable, path, name, failed, Step::Data);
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
    DWORD code = 0;
    const std::wstring name = absolutePath(path, &code);
    if (name.empty())
        return code == ERROR_FILE_NOT_FOUND ? makeError(Kind::Unwritable, path, Reason::Missing)
                                            : systemError(Kind::Unwritable, path, name, code, Step::Look);
    if (isDevicePath(name))
        return makeError(Kind::Unwritable, path, Reason::NotRegular);
    if (nameTooLong(name))
        return makeError(Kind::Unwritable, path, Reason::NameTooLong);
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

    const DWORD attributes = GetFileAttributesW(name.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (!exists) {
        code = GetLastError();
        if (code != ERROR_FILE_NOT_FOUND)
            return systemError(Kind::Unwritable, path, name, code,
                               code == ERROR_PATH_NOT_FOUND ? Step::Create : Step::Look);
    }
    if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return makeError(Kind::Unwritable, path, Reason::FolderInTheWay);
    // Windows neither changes nor replaces a read-only file; said here, as
    // the system would say it, also where it does not hold (Wine for root).
    if (exists && (attributes & FILE_ATTRIBUTE_READONLY))
        return makeError(Kind::Unwritable, path, Reason::FileWriteDenied);

    // A document that is there already: opened by the system itself, which
    // also says whether this user may change it.
    Handle existing;
    BY_HANDLE_FILE_INFORMATION info{};
    std::wstring file = name;
    const bool keep = exists;
    if (keep) {
        code = openDocument(name, &existing);
        if (code != 0)
            return systemError(Kind::Unwritable, path, name, code, Step::OpenToWrite);
        if (GetFileType(existing.get()) != FILE_TYPE_DISK)
            return makeError(Kind::Unwritable, path, Reason::NotRegular);
        code = win("GetFileInformationByHandle", [&] { return GetFileInformationByHandle(existing.get(), &info); });
        if (code != 0)
            return systemError(Kind::Unwritable, path, name, code, Step::Data);
        // A link stays a link: the file it names is the one replaced.
        file = linkTarget(name, attributes, existing.get());
        // A new file cannot be the other names of this one, nor take the
        // place of a file that may be written but not removed.
        if (info.nNumberOfLinks > 1 || mayReplace(file) != 0)
            return writeInPlace(path, file, existing.get(), bytes, written);
    }

    const std::wstring folder = folderOf(file);
    ScratchFile scratch;
    if (const DWORD failed = scratch.create(folder, baseOf(file))) {
        // A folder that takes no new file: the file itself may still be written.
        if (keep && failed == ERROR_ACCESS_DENIED)
            return writeInPlace(path, file, existing.get(), bytes, written);
        return systemError(Kind::Unwritable, path, joined(folder, scratchNameFor(baseOf(file))), failed, Step::Create);
    }
    if (keep && !carryOver(existing.get(), info, scratch.handle()))
        return writeInPlace(path, file, existing.get(), bytes, written);
    if (const DWORD failed = scratch.fill(bytes))
        return systemError(Kind::Unwritable, path, file, failed, Step::Data);
    if (keep) {
        // The replacement moves the old file away, which an open handle of
        // ours would stand in the way of.
        existing.reset(INVALID_HANDLE_VALUE);
    }
    code = scratch.commit(file, keep ? Commit::Replace : Commit::NewName);
    if (code != 0 && keep && !scratch.kept() &&
        (code == ERROR_ACCESS_DENIED || code == ERROR_UNABLE_TO_REMOVE_REPLACED || code == ERROR_SHARING_VIOLATION)) {
        // The file may be written but not replaced (no right to remove it,
        // or another program holds it without letting it go): it is
        // rewritten in place, if it is still the file that was opened.
        BY_HANDLE_FILE_INFORMATION again{};
        const DWORD reopened = openDocument(file, &existing);
        if (reopened != 0)
            return systemError(Kind::Unwritable, path, file, reopened, Step::OpenToWrite);
        if (!GetFileInformationByHandle(existing.get(), &again) || !sameFile(info, again))
            return makeError(Kind::Unwritable, path, Reason::ChangedMeanwhile);
        return writeInPlace(path, file, existing.get(), bytes, written);
    }
    if (code != 0) {
        FileError error =
            systemError(Kind::Unwritable, path, file, code, exists ? Step::Replace : Step::Create);
        if (scratch.kept())
            error.reason += QStringLiteral("\r\n保存する内容は次のファイルに残っています: ") + shownPath(scratch.name());
        return error;
    }
    if (written)
        *written = stateOf(bytes);
    return std::nullopt;
}

QStringList backupsOf(const QString& path)
{
    DWORD code = 0;
    const std::wstring name = absolutePath(path, &code);
    if (name.empty() || isDevicePath(name))
        return {};
    std::wstring file = name;
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        Handle opened;
        opened.reset(CreateFileW(name.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!opened.valid())
            return {};
        file = linkTarget(name, attributes, opened.get());
    }
    QStringList found;
    for (const std::wstring& backup : backupNames(file)) {
        const DWORD kind = GetFileAttributesW(backup.c_str());
        if (kind != INVALID_FILE_ATTRIBUTES && !(kind & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
            found << shownPath(backup);
    }
    return found;
}

}  // namespace tinctora::fileio

namespace tinctora {

struct OutputFile::Scratch {
    std::wstring file;  // the target's absolute name
    bool exists = false;
    fileio::ScratchFile scratch;
    qint64 size = 0;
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
    DWORD code = 0;
    scratch->file = fileio::absolutePath(m_path, &code);
    const std::wstring& file = scratch->file;
    if (file.empty())
        return fail(code == ERROR_FILE_NOT_FOUND ? fileio::makeError(Kind::Unwritable, m_path, Reason::Missing)
                                                 : fileio::systemError(Kind::Unwritable, m_path, file, code, Step::Look));
    if (fileio::isDevicePath(file))
        return fail(fileio::makeError(Kind::Unwritable, m_path, Reason::NotRegular));
    if (fileio::nameTooLong(file))
        return fail(fileio::makeError(Kind::Unwritable, m_path, Reason::NameTooLong));
    const DWORD attributes = GetFileAttributesW(file.c_str());
    scratch->exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (!scratch->exists) {
        code = GetLastError();
        if (code != ERROR_FILE_NOT_FOUND)
            return fail(fileio::systemError(Kind::Unwritable, m_path, file, code,
                                            code == ERROR_PATH_NOT_FOUND ? Step::Create : Step::Look));
    }
    if (scratch->exists && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return fail(fileio::makeError(Kind::Unwritable, m_path, Reason::FolderInTheWay));
    // Windows neither changes nor replaces a read-only file; said here, as
    // the system would say it, also where it does not hold (Wine for root).
    if (scratch->exists && (attributes & FILE_ATTRIBUTE_READONLY))
        return fail(fileio::makeError(Kind::Unwritable, m_path, Reason::FileWriteDenied));
    // Said before anything is written: the rename over it would fail.
    if (scratch->exists) {
        if (const DWORD failed = fileio::mayReplace(file))
            return fail(fileio::systemError(Kind::Unwritable, m_path, file, failed, Step::Replace));
    }
    const std::wstring folder = fileio::folderOf(file);
    if (const DWORD failed = scratch->scratch.create(folder, fileio::baseOf(file)))
        return fail(fileio::systemError(Kind::Unwritable, m_path,
                                        fileio::joined(folder, fileio::scratchNameFor(fileio::baseOf(file))), failed,
                                        Step::Create));
    m_scratch = std::move(scratch);
    return std::nullopt;
}

std::optional<FileError> OutputFile::append(std::string_view bytes)
{
    if (m_failed || !m_scratch)
        return m_failed;
    if (const DWORD code = fileio::writeAllAt(m_scratch->scratch.handle(), bytes, m_scratch->size)) {
        m_failed = fileio::systemError(FileError::Kind::Unwritable, m_path, m_scratch->file, code, fileio::Step::Data);
        m_scratch.reset();
        return m_failed;
    }
    m_scratch->size += static_cast<qint64>(bytes.size());
    return std::nullopt;
}

std::optional<FileError> OutputFile::commit()
{
    if (m_failed || !m_scratch)
        return m_failed;
    const std::unique_ptr<Scratch> scratch = std::move(m_scratch);
    using fileio::Step;
    if (const DWORD code = fileio::flush(scratch->scratch.handle())) {
        m_failed = fileio::systemError(FileError::Kind::Unwritable, m_path, scratch->file, code, Step::Data);
        return m_failed;
    }
    if (const DWORD code = scratch->scratch.commit(scratch->file, fileio::Commit::Overwrite)) {
        m_failed = fileio::systemError(FileError::Kind::Unwritable, m_path, scratch->file, code,
                                       scratch->exists ? Step::Replace : Step::Create);
        if (scratch->scratch.kept())
            m_failed->reason +=
                QStringLiteral("\r\n保存する内容は次のファイルに残っています: ") + fileio::shownPath(scratch->scratch.name());
        return m_failed;
    }
    return std::nullopt;
}

QString userDataFolder()
{
    // The user's local application data (AppData\Local), which roams to no other machine.
    const QString local = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return local.isEmpty() ? QString() : QDir::cleanPath(local + QStringLiteral("/Tinctora"));
}

}  // namespace tinctora
