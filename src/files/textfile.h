#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Text files as the program keeps them on disk: CP932, lines ended by CR LF.
namespace tinctora {

// What failed, as data: the window and the tool make the user's sentence of
// it with fileErrorMessage(), in one place.
struct FileError {
    enum class Kind {
        Missing,      // nothing at that path
        Unreadable,   // exists, but cannot be opened or read (rights, a folder, a lock)
        BadEncoding,  // bytes that are not CP932
        Unwritable,   // the write or the replacement of the file failed
        TooLarge,     // larger than any text file the program reads (see kMaxTextFileSize)
    };
    // Why, as the user is told.
    enum class Reason {
        None,              // the kind says it all (TooLarge)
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
        NoBackup,          // an in-place rewrite whose old bytes could not be copied first (see copyReason)
        Utf8,              // BadEncoding: the bytes are UTF-8
        NotCp932,          // BadEncoding: bytes that are no CP932 character (at line)
        NotEncodable,      // a write: a character on line that CP932 has not
        Other,             // anything else: the system's code is shown
    };
    // What the writer or the reader was doing when the system said no: it
    // decides what a "permission denied" or a "no such file" means.
    enum class Step {
        None,
        Look,        // looking the path up: only the folders on the way are looked into
        OpenToRead,  // opening an existing file for reading
        OpenToWrite, // opening an existing file for writing
        Create,      // creating a file in the folder
        Replace,     // a new file taking the name of an existing one
        Data,        // reading, writing, syncing the bytes
    };
    Kind kind;
    QString path;    // as the user sees it (native separators)
    Reason reason = Reason::Other;
    int line = 0;    // BadEncoding, NotEncodable: the 1-based line that holds the offending bytes, 0 for the whole file
    qint64 size = 0; // TooLarge: the file's size in bytes
    Step step = Step::None;
    int systemCode = 0;    // the system's error code (errno, or the Win32 error), 0 when the system said nothing
    Reason copyReason = Reason::None;  // NoBackup: why the copy of the old bytes could not be made
    int copySystemCode = 0;
    QString oldBytesCopy{};  // where the old bytes remain after a rewrite that could not be undone (shown path)
    QString newBytesCopy{};  // where the new bytes remain after a replacement that could not take the name
};

// What a file on disk held when it was read or written, to tell later whether
// another program has changed it since.
struct FileState {
    bool exists = false;
    qint64 size = 0;
    QByteArray digest;  // SHA-256 of the bytes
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
    FileState state;  // what was read, when it was read
};

// Reads a whole regular file (at most kMaxTextFileSize bytes) and splits it
// into lines (see splitLines()).
TextFileRead readTextLines(const QString& path, Cp932Check check = Cp932Check::Decodable);

struct TextFileText {
    std::u16string text;
    std::optional<FileError> error;
    FileState state;  // what was read, when it was read
};

// Reads a whole regular file as readTextLines() does, but leaves its text in
// one piece, for a reader that splits it itself (see forEachLine()).
TextFileText readTextFile(const QString& path);

// What a write may do with the name it is given. Both kinds are written to a
// new file beside the target that then takes the target's place, so that an
// interrupted write (a kill at any point, a full disk, a size limit) leaves
// the old bytes or the new ones, never a mixture, and no temporary file that
// outlives the writer. A name that is, or leads to, a stream (/dev/stdout,
// /dev/fd/N, a character device, a FIFO) is written into where it stands,
// for either kind, and never replaced.
enum class WriteTarget {
    // A file the user keeps, such as a colour scheme. A symbolic link stays a
    // link and the file it names is replaced (a link that the system would not
    // follow for this user is refused); the file keeps its owner, group,
    // permissions, ACLs, extended attributes and other names (hard links).
    // Where a new file could not carry all of that, the old file is rewritten
    // in place, with its old bytes kept in a copy beside it (see
    // interruptedSaveCopies()) until the new bytes are on the disk.
    Document,
    // A file the program makes and can make again: the preview page, a
    // picture, a page of the tool. The name itself gets the new file: a link
    // there is replaced, never written through, and the other names of an old
    // file keep its bytes.
    Output,
};

// Writes text in CP932, exactly as given, to path. On success *written (when
// given) is the state of the file as written.
std::optional<FileError> writeTextFile(const QString& path, std::u16string_view text, WriteTarget target,
                                       FileState* written = nullptr);
// The same for bytes that are not text (a picture).
std::optional<FileError> writeFileBytes(const QString& path, std::string_view bytes, WriteTarget target,
                                        FileState* written = nullptr);

// An output written in pieces, for one too large to hold at once (a page of
// many pictures): the write of writeFileBytes(path, bytes, WriteTarget::Output)
// with its bytes handed over one piece after another. They go to the new file
// beside the target, which takes the target's place only in commit(): until
// then the target keeps its old bytes, and an OutputFile dropped without a
// commit that worked leaves nothing behind.
class OutputFile {
public:
    explicit OutputFile(const QString& path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Makes the new file; what stands in the way of the write (a folder of
    // the target's name, a missing folder, no right to create a file) is
    // said here, before any piece is made.
    std::optional<FileError> open();
    // The next piece. After a failure the write is over: every later call
    // fails with the same error.
    std::optional<FileError> append(std::string_view bytes);
    // Puts the bytes on the disk and gives the file the target's name. (A
    // stream has taken each piece as it came.)
    std::optional<FileError> commit();

private:
    struct Scratch;  // the system's side, in the one writer
    QString m_path;
    std::unique_ptr<Scratch> m_scratch;
    std::optional<FileError> m_failed;
};

// Whether the file at path (links followed) no longer holds what it held in
// state: other bytes, or it appeared or vanished. A file that another program
// wrote again with the same bytes is unchanged. A file that cannot be read
// counts as changed.
bool changedSince(const QString& path, const FileState& state);

// The copies of old bytes that in-place saves of the document at path (under
// any of its names) left when they were interrupted, in the order of their
// names; empty after every save that ended, and while a save of it runs.
// Each holds the whole file as it was before that save, as its record says.
QStringList interruptedSaveCopies(const QString& path);

// The notice for such copies: the document's path, an empty line, what
// happened and where the old bytes are; lines joined by CR LF.
QString interruptedSaveNotice(const QString& path, const QStringList& copies);

// The warning for a file that cannot be read or written: the path, an empty
// line, what failed and why; lines joined by CR LF.
QString fileErrorMessage(const FileError& error);

// The user's own folder of this program's data (the installed layout's
// color.ini, copies of old bytes kept during a save and their records): Tinctora in
// $XDG_DATA_HOME, or in ~/.local/share when that is not set or not an
// absolute path; on Windows, in the user's local application data. Empty
// when the user has no home folder.
QString userDataFolder();

// Path shown to the user: native separators.
QString displayPath(const QString& path);

}  // namespace tinctora
