// The Windows side's names and reasons: Win32 errors as the user is told
// them, paths as the system makes them, and the test seam's hook.
#include "files/windows/win32.h"

#include <QDir>

#include <atomic>
#include <cerrno>

namespace tinctora::fileio {

namespace {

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

}  // namespace

void setSystemCallHook(SystemCallHook hook)
{
    g_systemCallHook.store(hook);
}

// Windows has no file-size limit that ends a process.
void reportSizeLimitAsError() {}

namespace win32 {

DWORD hooked(const char* call)
{
    const SystemCallHook hook = g_systemCallHook.load();
    const int code = hook ? hook(call) : 0;
    return code != 0 ? win32ErrorFor(code) : 0;
}

// What the failing call was doing decides what an "access denied" or a "not
// found" means to the user.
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
        case Step::None:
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

FileError systemError(FileError::Kind kind, const QString& path, const std::wstring& full, DWORD code, Step step)
{
    return makeError(kind, path, reasonOf(code, step, full), static_cast<int>(code), step);
}

}  // namespace win32

}  // namespace tinctora::fileio
