#pragma once

// The files layer's inside: whole-file reads (one per system, in posix/ and
// windows/) and the one writer (writer.cpp, over the calls of system.h).
// Failures come back as FileErrors.

#include "files/textfile.h"

#include <QStringList>

#include <QByteArray>
#include <QString>

#include <optional>
#include <string_view>

namespace tinctora::fileio {

using Reason = FileError::Reason;
using Step = FileError::Step;

// The user's words for a reason (the system's code for Reason::Other).
QString reasonText(Reason reason, int systemCode = 0);

FileError makeError(FileError::Kind kind, const QString& path, Reason reason, int systemCode = 0,
                    Step step = Step::None);

// A file of size bytes, beyond what is read.
FileError tooLargeError(const QString& path, qint64 size);
// The end of a whole-file read of at most limit bytes into bytes: a file
// that grew beyond it while it was read is too large; otherwise *state
// (when given) is what was read.
std::optional<FileError> finishRead(const QString& path, qint64 limit, QByteArray* bytes, FileState* state);

// Reads the whole regular file at path; a file of more than limit bytes is
// refused (Kind::TooLarge) before it is read. *state (when given) is what was read.
std::optional<FileError> readWholeFile(const QString& path, qint64 limit, QByteArray* bytes,
                                       FileState* state = nullptr);

// See writeFileBytes().
std::optional<FileError> writeFile(const QString& path, std::string_view bytes, WriteTarget target,
                                   FileState* written);

// See interruptedSaveCopies().
QStringList backupsOf(const QString& path);

// The records of copies of the document at path (links followed) that are
// kept in the user's data folder, whatever their copies hold now. For tests.
QStringList copyRecordsOf(const QString& path);

// The copy of old, the old bytes of the document at path (links followed),
// that an in-place rewrite makes before it writes, with its record: what a
// save cut off after that leaves. Its path, or empty when it could not be
// made. For tests, which stand for such a save with it.
QString makeCopyOfOldBytes(const QString& path, const QByteArray& old);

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
