#pragma once

// The system side of the text-file module: whole-file reads and the two kinds
// of write, one implementation per operating system (fileio_posix.cpp,
// fileio_windows.cpp). Failures come back as FileErrors whose reason is one of
// the texts below.

#include "files/textfile.h"

#include <QStringList>

#include <QByteArray>
#include <QString>

#include <optional>
#include <string_view>

namespace tinctora::fileio {

// Why a file could not be read or written, as the user is told.
enum class Reason {
    Missing,           // no file of that name
    FolderMissing,     // the folder to write into does not exist
    NotAFolderOnPath,  // a part of the path that should be a folder is a file
    IsFolder,          // a read: the path names a folder
    FolderInTheWay,    // a write: a folder has the file's name
    NotRegular,        // a device, a pipe, a socket
    FileReadDenied,    // no permission to read the file
    FileWriteDenied,   // no permission to change the file (or it is locked against change)
    FolderDenied,      // no permission to open a folder on the path
    FolderWriteDenied, // no permission to create a file in the folder
    NameTooLong,       // a name or the whole path beyond the system's limit
    DiskFull,          // no space left (or the user's quota is used up)
    ReadOnlyDisk,      // the file system is mounted read-only
    InUse,             // another program holds the file
    LinkLoop,          // symbolic links that lead round in a circle
    OutOfResources,    // the system ran out of memory or file handles
    IoFailure,         // the device reported an error
    TooLargeToRewrite, // a file to be rewritten in place whose old bytes are too many to keep
    SizeLimit,         // the process may not write a file that large (ulimit -f)
    LinkRefused,       // a symbolic link in a shared folder that the system would not follow for this user
    ChangedMeanwhile,  // a link on the path was changed while the file was being written
    NoBackup,          // an in-place rewrite whose old bytes could not be copied first
    Other,             // anything else: the system's code is shown
};

QString reasonText(Reason reason, int systemCode = 0);

FileError makeError(FileError::Kind kind, const QString& path, const QString& reason, int line = 0);
FileError makeError(FileError::Kind kind, const QString& path, Reason reason, int systemCode = 0);

// Reads the whole regular file at path; a file of more than limit bytes is
// refused (Kind::TooLarge) before it is read. *state (when given) is what was read.
std::optional<FileError> readWholeFile(const QString& path, qint64 limit, QByteArray* bytes,
                                       FileState* state = nullptr);

// See writeFileBytes().
std::optional<FileError> writeFile(const QString& path, std::string_view bytes, WriteTarget target,
                                   FileState* written);

// See interruptedSaveCopies().
QStringList backupsOf(const QString& path);

FileState stateOf(std::string_view bytes);

// A test seam: called before each system call of the write path with the
// call's name, it returns 0 to let the call go on, or an errno value that the
// call then fails with as if the system had said so (on Windows, as the Win32
// error of the same meaning). A test may also end the process there, to stand
// for a kill at that point. Null in the program.
using SystemCallHook = int (*)(const char* call);
void setSystemCallHook(SystemCallHook hook);

// Makes a write beyond the process's file-size limit fail with an error
// instead of ending the process (SIGXFSZ on POSIX systems); called first
// thing by every program that writes files.
void reportSizeLimitAsError();

}  // namespace tinctora::fileio
