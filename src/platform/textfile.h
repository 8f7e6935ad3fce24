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
    };
    Kind kind;
    QString path;    // as the user sees it (native separators)
    QString reason;  // the system's reason, or what is wrong with the bytes
    int line = 0;    // BadEncoding: the 1-based line that holds the offending bytes
};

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

// Reads a whole file and splits it into lines (see splitLines()).
TextFileRead readTextLines(const QString& path, Cp932Check check = Cp932Check::Decodable);

// Replaces the file at path by text in CP932, written exactly as given: to a
// temporary file beside it, checked, then renamed over the target, so that a
// failed write leaves the old file as it was. The target keeps its permissions
// and a symbolic link stays a link whose target is replaced.
std::optional<FileError> writeTextFile(const QString& path, std::u16string_view text);

// The warning for a file that cannot be read or written: the path, an empty
// line, what failed and why; lines joined by CR LF.
QString fileErrorMessage(const FileError& error);

// Path shown to the user: native separators.
QString displayPath(const QString& path);

}  // namespace tinctora
