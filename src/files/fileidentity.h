#pragma once

#include <QString>

#include <compare>
#include <filesystem>
#include <optional>
#include <set>

// Names of files as the system takes them, and when two names are one file.
namespace tinctora {

// A path as the system's file functions take it: UTF-16 on Windows, the
// bytes of the locale's encoding elsewhere.
std::filesystem::path systemPath(const QString& path);

// What makes a file the file it is, whatever its name: the device and the
// inode, or the volume and the file ID.
struct FileIdentity {
    unsigned long long device = 0;
    unsigned long long file = 0;
    auto operator<=>(const FileIdentity&) const = default;
};

// The identity of the file at path, links followed; none when there is none.
std::optional<FileIdentity> identityOf(const QString& path);

// The name a file will have once written, for a file that may not exist yet:
// a symbolic link at the name followed and the folder's links resolved, so
// that two spellings of one file give one name.
QString writtenName(const QString& path);

// The written name with its letters folded as Windows compares names.
QString foldedName(const QString& path);

// Two names of one file: one file on disk (a symbolic or hard link, another
// spelling of its folder, a file system that ignores letter case), or, for
// files still to be written, one written name apart from letter case, as a
// conversion compares its paths: a file system may ignore letter case, and a
// second name that differs only there is a slip worth refusing. Every write
// that must not go to a file that is read or has been written asks this.
bool sameFile(const QString& a, const QString& b);

// Files of a batch (those it reads, those it has written), asked whether a
// name is one of them: contains() answers as sameFile() with each file added
// would, in a lookup instead of a comparison with every one of them, so that
// a batch of n files costs n log n, not n squared. A file's identity and
// written name are taken when it is added; they stay true as long as nothing
// replaces the file under that name, which is what the batches ask this for.
class FileSet {
public:
    void add(const QString& path);
    // An output that this batch has just written, which took its name as a
    // new file: known by its written name alone. Its device and inode would
    // stay its own only while nothing replaced it; once another process does,
    // another file may be given the same numbers.
    void addWritten(const QString& path);
    bool contains(const QString& path) const;

private:
    std::set<FileIdentity> m_identities;
    std::set<QString> m_names;  // folded
};

}  // namespace tinctora
