#pragma once

// The names of the copies of old bytes that an in-place rewrite makes
// (copies.cpp), which the writer takes and interruptedSaveCopies() looks at.

#include "files/system.h"

#include <vector>

namespace tinctora::fileio {

// A name that a copy of the old bytes of a file may have.
struct BackupName {
    os::Native path;
    os::Native stem;  // the same for all the names in one folder: the copies' scratch file is named after it
};

// A short tag of the file for its copy in the data folder.
os::Native identityTag(const os::Native& file);

// The names a copy of the old bytes of file may have, in the order they are
// taken: beside the file, then in the data folder by tag.
std::vector<BackupName> backupNames(const os::Native& file, const os::Native& tag);

}  // namespace tinctora::fileio
