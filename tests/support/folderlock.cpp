/*
 * Makes a folder refuse new entries by adding a deny entry for Everyone to its access list, and
 * puts the old list back on destruction. The constructor works in steps and stops at the first
 * that fails, leaving the reason in m_failure. m_changed records that the list was replaced and
 * must be restored; m_set, that a trial file was really refused.
 */
#include "support/folderlock.h"

#include <QDir>

#include <windows.h>
#include <aclapi.h>

namespace tinctora::test {

namespace {

std::string failed(const char* call, DWORD code)
{
    return std::string(call) + " failed with error " + std::to_string(code);
}

}  // namespace

NoNewFiles::NoNewFiles(const QString& folder) : m_folder(QDir::toNativeSeparators(folder).toStdWString())
{
    PACL old = nullptr;
    // old points into m_oldDescriptor, so it isn't freed by itself, and the descriptor must live
    // until the destructor has restored from it.
    DWORD code = GetNamedSecurityInfoW(m_folder.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                       &old, nullptr, &m_oldDescriptor);
    if (code != ERROR_SUCCESS) {
        m_failure = failed("GetNamedSecurityInfoW", code);
        return;
    }
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    if (!AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone)) {
        m_failure = failed("AllocateAndInitializeSid", GetLastError());
        return;
    }
    EXPLICIT_ACCESS_W deny{};
    deny.grfAccessPermissions = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY;
    deny.grfAccessMode = DENY_ACCESS;
    deny.grfInheritance = NO_INHERITANCE;
    deny.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    deny.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
    deny.Trustee.ptstrName = static_cast<LPWSTR>(everyone);
    PACL locked = nullptr;
    // Builds a new list from the old entries plus the denial and leaves old as it was. The new
    // list holds its own copy of the SID, which can be freed at once.
    code = SetEntriesInAclW(1, &deny, old, &locked);
    FreeSid(everyone);
    if (code != ERROR_SUCCESS) {
        m_failure = failed("SetEntriesInAclW", code);
        return;
    }
    code = SetNamedSecurityInfoW(m_folder.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, locked,
                                 nullptr);
    LocalFree(locked);
    if (code != ERROR_SUCCESS) {
        m_failure = failed("SetNamedSecurityInfoW", code);
        return;
    }
    // Set before the trial, so that the old list comes back even when the trial shows no effect.
    m_changed = true;
    const std::wstring probe = m_folder + L"\\.tinctora-probe";
    const HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                    FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        m_failure = "the folder's permissions do not stop new files here (Wine turns them into file modes, "
                    "which do not stop root)";
        return;
    }
    m_set = true;
}

NoNewFiles::~NoNewFiles()
{
    if (m_changed) {
        BOOL present = FALSE;
        BOOL defaulted = FALSE;
        PACL old = nullptr;
        // A descriptor without a list is restored as a null one.
        if (GetSecurityDescriptorDacl(m_oldDescriptor, &present, &old, &defaulted))
            SetNamedSecurityInfoW(m_folder.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                  present ? old : nullptr, nullptr);
    }
    LocalFree(m_oldDescriptor);
}

}  // namespace tinctora::test
