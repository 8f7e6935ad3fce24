// What a new file must carry of the old one on Windows: its attributes,
// creation time and permissions.
#include "files/windows/win32.h"

#include <aclapi.h>

namespace tinctora::fileio::win32 {

namespace {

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

}  // namespace

// Gives the new file the old one's attributes, creation time and
// permissions. False when any of them cannot be given, or the new file would
// have another owner (which only an administrator may give it): the save is
// then made in place. ReplaceFileW merges much of this itself, but not on
// every system that runs the program (Wine's moves the file), and what it
// cannot merge would be lost silently.
bool carryOverTo(HANDLE old, const BY_HANDLE_FILE_INFORMATION& oldInfo, HANDLE fresh)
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

}  // namespace tinctora::fileio::win32
