// The copies of old bytes: their names, beside the file and in the user's
// data folder, and the lookup of those that a cut-off save left.
#include "files/copies.h"
#include "files/fileio.h"

#include <QDir>
#include <QStringList>

#include <string>

namespace tinctora::fileio {

using os::Code;
using os::Native;

namespace {

constexpr int kBackupNames = 9;

// Where the old bytes of a file in a folder that cannot take a copy are kept
// during an in-place save: the user's own data folder. Empty without one.
Native fallbackBackupFolder()
{
    const QString data = userDataFolder();
    Code code = 0;
    return data.isEmpty() ? Native() : os::nativeName(data + QStringLiteral("/backups"), &code);
}

const Native& copySuffix()
{
    static const Native suffix = os::fromAscii(".tinctora-backup");
    return suffix;
}

// The data folder's copies are named after the file and the tag, or after
// the tag alone where the file's name is too long to take more.
Native fallbackStem(const Native& file, const Native& tag)
{
    const Native stem = os::baseOf(file) + os::fromAscii("-") + tag.substr(0, 8) + copySuffix();
    return stem.size() + 2 > os::kNameMax ? tag + copySuffix() : stem;
}

}  // namespace

// A short tag of the file for its copy in the data folder: of its identity,
// so that every name of the file finds the copy (another spelling of its
// folder, a second name); of its path for a file that is not there.
Native identityTag(const Native& file)
{
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    if (!os::identityOf(file, &device, &inode))
        return os::shortHash(os::caseKey(file));
    return os::shortHash(os::fromAscii(std::to_string(device) + ':' + std::to_string(inode)));
}

// The names a copy of the old bytes of file may have, in the order they are taken.
std::vector<BackupName> backupNames(const Native& file, const Native& tag)
{
    std::vector<BackupName> names;
    for (const auto& [folder, stem] : {std::pair{os::folderOf(file), os::baseOf(file) + copySuffix()},
                                       std::pair{fallbackBackupFolder(), fallbackStem(file, tag)}}) {
        if (folder.empty())
            continue;
        for (int n = 1; n <= kBackupNames; ++n) {
            // The number's text is built by appending: GCC 12 takes "-" + a
            // short temporary for an overlapping copy (-Wrestrict) when it
            // inlines the join.
            std::string number = "-";
            number += std::to_string(n);
            const Native name = n == 1 ? stem : stem + os::fromAscii(number);
            if (name.size() <= os::kNameMax)
                names.push_back({os::joined(folder, name), stem});
        }
    }
    return names;
}

// A complete copy of old, on the disk, under the first free backup name of
// file; its path, or empty with *code set (0: no name fits).
QStringList backupsOf(const QString& path)
{
    Code code = 0;
    const Native name = os::nativeName(path, &code);
    if (name.empty() || os::refusedName(name) != Reason::None)
        return {};
    Native file;
    if (os::resolveLinks(name, &file, &code) != os::Resolved::Ok)
        return {};
    file = os::linkedFile(file);
    // The copies of every name of the file: beside it, and in the data
    // folder by the file's identity (under any of its names) or by its path.
    const Native tag = identityTag(file);
    std::vector<Native> candidates;
    for (const Native& byTag : {tag, os::shortHash(os::caseKey(file))}) {
        for (const BackupName& backup : backupNames(file, byTag))
            candidates.push_back(backup.path);
    }
    const Native folder = fallbackBackupFolder();
    if (!folder.empty()) {
        const QString pattern = QStringLiteral("*-") + os::shown(tag.substr(0, 8)) + QStringLiteral(".tinctora-backup*");
        const QStringList otherNames =
            QDir(os::shown(folder)).entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        for (const QString& other : otherNames) {
            Code ignored = 0;
            candidates.push_back(os::joined(folder, os::baseOf(os::nativeName(other, &ignored))));
        }
    }
    // A file of another user under a copy's name (a shared folder) is not
    // one of ours: its bytes are never offered as the user's own.
    QStringList found;
    for (const Native& candidate : candidates) {
        os::Look look;
        const QString shown = os::shown(candidate);
        if (!found.contains(shown) && os::look(candidate, &look) == 0 && look.type == os::Type::Regular && look.ours)
            found << shown;
    }
    return found;
}


}  // namespace tinctora::fileio
