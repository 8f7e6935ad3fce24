#pragma once

// The operating system's calls that the one writer (writer.cpp) makes, with
// one implementation per system: posix/system_posix.cpp and
// windows/system_windows.cpp. They decide nothing of the policy; each says
// what it did with a Code, 0 or the system's own error code (errno, or the
// Win32 error), which the writer keeps for the message and asks about only
// through the predicates below. Each call of the write path goes through the
// test seam of fileio.h (setSystemCallHook) under the system's own name.

#include "files/fileio.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace tinctora::fileio::os {

// A path as the system takes it: bytes on POSIX systems, UTF-16 on Windows.
#ifdef _WIN32
using Native = std::wstring;
#else
using Native = std::string;
#endif

using Code = int;

// An open file (a descriptor, a handle), closed when dropped.
class File {
public:
    File() = default;
    explicit File(std::intptr_t value) : m_value(value) {}
    ~File() { reset(); }
    File(File&& other) noexcept : m_value(std::exchange(other.m_value, kNone)) {}
    File& operator=(File&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_value = std::exchange(other.m_value, kNone);
        }
        return *this;
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool valid() const { return m_value != kNone; }
    std::intptr_t get() const { return m_value; }
    // Closes the file, if open, without a word; then holds value.
    void reset(std::intptr_t value = kNone);
    // Closes now and says whether the close failed (some file systems report
    // a failed write only here).
    Code close();

private:
    static constexpr std::intptr_t kNone = -1;  // also Windows' INVALID_HANDLE_VALUE
    std::intptr_t m_value = kNone;
};

// ---- names

// The system's name for path, absolute on Windows; empty with the code when
// there is none.
Native nativeName(const QString& path, Code* code);
// What the name alone tells against any write of it (a device's reserved
// name, a name beyond the system's limit), or Reason::None.
Reason refusedName(const Native& name);
// As the user sees it: native separators, no prefix that lifts a limit.
QString shown(const Native& path);
Native fromAscii(std::string_view text);
Native folderOf(const Native& path);
Native baseOf(const Native& path);
Native joined(const Native& folder, const Native& name);
// The same text in the form that names one file: case folded where the
// system ignores case.
Native caseKey(const Native& path);
// Sixteen hexadecimal digits made of text.
Native shortHash(const Native& text);

inline constexpr std::size_t kNameMax = 255;

// ---- what is at a name

enum class Type { Missing, Regular, Folder, Link, Other };

struct Look {
    Type type = Type::Missing;
    bool readOnly = false;  // Windows' read-only attribute
    bool ours = true;       // this user's own (where files have owners that a folder may mix)
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
};

// What is at name, a final link not followed. A name whose folder is missing
// is Missing too (the creation then says why). 0 or the code.
Code look(const Native& name, Look* found);

enum class Resolved { Ok, Refused, Failed };
// The file that the links at name finally name (name itself where the
// system follows links only as it opens a file).
Resolved resolveLinks(const Native& name, Native* target, Code* code);

struct Opened {
    Native file;               // the file that the links at name finally name
    int links = 1;             // its names
    bool regular = true;       // a file on a disk
    bool sameAsLooked = true;  // the file that look() found at resolved
    std::uint64_t device = 0;  // what tells it from every other file
    std::uint64_t inode = 0;
};
// What tells the file at name (links followed) from every other file;
// false when there is none.
bool identityOf(const Native& name, std::uint64_t* device, std::uint64_t* inode);
// The file that a link at name (resolved as resolveLinks() does) finally
// names, for a look at what lies beside it.
Native linkedFile(const Native& name);
// Opens the existing document at name for writing (and reading where this
// user may read it), the system following the links on the way.
Code openDocument(const Native& name, const Native& resolved, const Look& looked, File* file, Opened* opened);
// Whether another file may take the place of the file at name (this user may
// remove it, and no other program holds it against that). 0 or the code.
Code mayReplace(const Native& name);
// Locks the document open in file for this writer's rewrite of it, against
// every other writer's (another open of it, here or in another process);
// released as the file is closed. 0, kBusy while another writer holds it,
// or the code of a file system without locks.
Code tryLock(const File& file);
// Opens the file at name for reading and holds it against every writer's
// lock of tryLock() (readers may hold it together) until file is closed.
// 0, kBusy while a writer holds it, or the code of the open or of a file
// system without locks. Outside the write path: no test hook.
Code holdAgainstWriters(const Native& name, File* file);
// Gives fresh what the document old has and a new file would not (owner,
// group, permissions, ACLs, attributes); false when any of it cannot be given.
bool carryOver(const File& old, const Native& oldName, const File& fresh);

// ---- scratch files

// A new file without a name in folder, where the system has them; the code
// kNoNameless where it has none. Private: only this user may read it.
inline constexpr Code kNoNameless = -1;
Code createNameless(const Native& folder, bool isPrivate, File* file);
// A new file of that name, held so that removeIfStale() leaves it alone
// while it is open. An existing name fails (exists()).
Code createNamed(const Native& name, bool isPrivate, File* file);
// Removes a scratch file that its writer left: a regular file of this user
// that no live writer holds. 0 when it is gone or was never there, kBusy while
// a writer holds it, kTakenByAnother where something else has the name (a
// folder, a link, a FIFO, another user's file).
inline constexpr Code kTakenByAnother = -2;
Code removeIfStale(const Native& name);
// Gives file (with the name current, empty for one without a name) the name
// target only where target is free; current then names it too, or (where the
// system moves) no longer.
Code nameNew(File* file, const Native& current, const Native& target, bool* moved);

enum class How {
    Document, // over the existing document, which lends it what it carries (ReplaceFileW)
    Output,   // over whatever has the name, which is not written through
};
// Whether the writer's own handle of a document stands in the way of its
// replacement (Windows), so that it is closed first.
#ifdef _WIN32
inline constexpr bool kCloseBeforeReplace = true;
#else
inline constexpr bool kCloseBeforeReplace = false;
#endif
// Gives file, named current, the name target over what has it. *kept: the
// old file is gone and the new bytes remain only under current.
Code replace(File* file, const Native& current, const Native& target, How how, bool* kept);
// Removes a file the writer made (a copy of old bytes). 0 or the code.
Code removeName(const Native& name);
// Drops a scratch file that did not take its name: closed and removed.
void dropScratch(File* file, const Native& name);
// Puts the folder's names on the disk (no-op where a move writes through).
void syncFolder(const Native& folder);
// Makes path and the folders above it that are missing, for this user alone.
void makeFolders(const Native& path);

// ---- streams

// Where name is, or leads to, what is written into as a stream and never
// replaced (a descriptor of this process such as /dev/stdout, a character
// device, a FIFO): *file open for writing into it. 0 with no file where name
// is no stream; otherwise the code of the open.
Code openStream(const Native& name, File* file);
// Writes bytes at the stream's own position (an appending one appends).
Code writeStream(const File& file, std::string_view bytes);

// ---- bytes

Code writeAt(const File& file, std::string_view bytes, qint64 offset);
// From the start to the end, at most limit + 1 bytes (a write's own read).
Code readAll(const File& file, qint64 expected, qint64 limit, QByteArray* bytes);
Code sizeOf(const File& file, qint64* size);
Code setSize(const File& file, qint64 size);
Code sync(const File& file);

// ---- codes

extern const Code kBusy;  // another writer holds it
bool denied(Code code);
bool exists(Code code);
// A folder that takes no new file: no right, a read-only disk, no folder.
bool takesNoNewFile(Code code);
// A replacement that the system refused although the file may be written.
bool replaceRefused(Code code);
Reason reasonOf(Code code, Step step, const Native& path);

}  // namespace tinctora::fileio::os
