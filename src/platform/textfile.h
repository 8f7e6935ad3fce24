#pragma once

#include <QString>

#include <optional>
#include <string>
#include <vector>

// Text files as the program keeps them on disk: CP932, lines ended by CR LF.
namespace tinctora {

struct FileError {
    enum class Kind {
        Missing,      // nothing at that path
        Unreadable,   // exists, but cannot be opened or read (rights, a folder, a lock)
        BadEncoding,  // bytes that are not CP932
        Unwritable,   // the write or the replacement of the file failed
        TooLarge,     // larger than any text file the program reads (see kMaxTextFileSize)
    };
    Kind kind;
    QString path;    // as the user sees it (native separators)
    QString reason;  // what went wrong, in the user's words: the system's reason or what is wrong with the bytes
    int line = 0;    // BadEncoding: the 1-based line that holds the offending bytes, 0 for the whole file
    qint64 size = 0; // TooLarge: the file's size in bytes
};

// A colour scheme or the item catalogue is a few kilobytes. Reading takes a few
// times the file's size in memory, so a file beyond this is refused before
// anything of it is read.
inline constexpr qint64 kMaxTextFileSize = 64 * 1024 * 1024;

enum class Cp932Check {
    Decodable,   // the bytes must decode
    RoundTrip,   // ... and the lines that a save would write in other bytes are listed
};

struct TextFileRead {
    std::vector<std::u16string> lines;
    std::optional<FileError> error;
    // RoundTrip: the 1-based lines holding a character in the other of its two
    // byte forms (see cp932::otherFormOffsets()), in order.
    std::vector<int> otherFormLines;
};

// Reads a whole regular file (at most kMaxTextFileSize bytes) and splits it
// into lines (see splitLines()).
TextFileRead readTextLines(const QString& path, Cp932Check check = Cp932Check::Decodable);

struct TextFileText {
    std::u16string text;
    std::optional<FileError> error;
};

// Reads a whole regular file as readTextLines() does, but leaves its text in
// one piece, for a reader that splits it itself (see forEachLine()).
TextFileText readTextFile(const QString& path);

// Replaces the file at path by text in CP932, written exactly as given, so
// that a failed write leaves the old file as it was and a finished one keeps
// what the old file had: its owner, group, permissions, ACLs and extended
// attributes, and its other names (hard links). A symbolic link stays a link
// whose target is replaced. Normally the text goes to a temporary file beside
// the target, which is synced and renamed over it; where that new file could
// not carry all of the above, the old file is rewritten in place, its old
// bytes kept until the new ones are on the disk and put back on any failure.
std::optional<FileError> writeTextFile(const QString& path, std::u16string_view text);

// Writes text in CP932 straight into the file at path (created or emptied),
// for files the program writes again and again and can always rebuild, such
// as the preview page: no temporary file, no sync. Every failure is reported.
std::optional<FileError> writeTextFilePlainly(const QString& path, std::u16string_view text);

// The warning for a file that cannot be read or written: the path, an empty
// line, what failed and why; lines joined by CR LF.
QString fileErrorMessage(const FileError& error);

// Path shown to the user: native separators.
QString displayPath(const QString& path);

}  // namespace tinctora
