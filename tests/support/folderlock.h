#pragma once

// Windows: a folder that refuses new files, for the life of the object. Its
// read-only attribute stops nothing there; its permissions do: everyone is
// denied adding a file or a folder to it, and the old permissions come back
// afterwards.

#include <QString>

#include <string>

namespace tinctora::test {

class NoNewFiles {
public:
    explicit NoNewFiles(const QString& folder);
    ~NoNewFiles();
    NoNewFiles(const NoNewFiles&) = delete;
    NoNewFiles& operator=(const NoNewFiles&) = delete;

    // Whether a new file is refused now: Wine turns permissions into file
    // modes, which do not stop root, so it is tried.
    bool isSet() const { return m_set; }
    const std::string& failure() const { return m_failure; }

private:
    std::wstring m_folder;
    void* m_oldDescriptor = nullptr;  // the folder's security descriptor before
    bool m_changed = false;
    bool m_set = false;
    std::string m_failure;
};

}  // namespace tinctora::test
