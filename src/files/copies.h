#pragma once

// The names of the copies of old bytes that an in-place rewrite makes
// (copies.cpp), which the writer takes and interruptedSaveCopies() looks at,
// and the records by which a copy is known to be ours.

#include "files/system.h"

#include <optional>
#include <string_view>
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

// The records of the copies: a small file in the user's data folder for
// each copy made, written through the one writer before the copy is made
// and removed after it. A copy is named only where a record says that it is
// ours and it still holds what it held when it was made.

// Writes the record of the copy at copy of old, the bytes of file, to the
// disk; *record is its path. Refused where the user has no data folder.
std::optional<FileError> writeRecord(const os::Native& file, const os::Native& copy, std::string_view old,
                                     os::Native* record);
// Removes a record (and its name from the disk).
void removeRecord(const os::Native& record);
// Removes the records of file's copies that no longer hold what their records
// say (a copy that a cut-off save never made, or one removed since); those of
// copies still there stay. Called by a writer that holds the file against
// every other.
void dropStaleRecords(const os::Native& file);

}  // namespace tinctora::fileio
