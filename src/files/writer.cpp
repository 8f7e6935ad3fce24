// The one writer: what a write decides, and in what order, for every system.
// The calls themselves are in system.h, one implementation per system; the
// names of the copies of old bytes are in copies.cpp.
//
// Every write goes to a new file in the target's folder (a scratch file),
// which takes the target's place only once its bytes are on the disk, so that
// an interrupted write (a kill at any call, a full disk, a size limit) leaves
// the old bytes or the new ones. Where the system has files without a name,
// the scratch file has none until just before it takes the target's place;
// otherwise, and from then on, it is ".<target>.tinctora-new", held by its
// writer: a leftover (a kill between the two steps) is one that nobody
// holds, and the next write of that target removes it.
//
// A document that a new file could not stand in for (another name, a folder
// that takes no new file, an owner or attributes that a new file cannot be
// given) is rewritten in place, after a complete copy of its old bytes has
// been put on the disk under a name the user recognises; the copy is removed
// once the new bytes are on the disk, and a kill leaves it to be named later.
#include "files/fileio.h"
#include "files/copies.h"
#include "files/system.h"

#include <QRandomGenerator>
#include <QStringList>

#include <chrono>
#include <thread>
#include <vector>

namespace tinctora::fileio {

namespace {

using Kind = FileError::Kind;
using os::Code;
using os::File;
using os::Native;

FileError failure(Kind kind, const QString& path, Code code, Step step, const Native& where)
{
    return makeError(kind, path, os::reasonOf(code, step, where), code, step);
}

Native scratchNameFor(const Native& base)
{
    Native name = os::fromAscii(".") + base + os::fromAscii(".tinctora-new");
    return name.size() <= os::kNameMax ? name
                                       : os::fromAscii(".tinctora-") + os::shortHash(base) + os::fromAscii(".new");
}

// How a scratch file takes its target's name.
enum class Commit {
    Document, // over the existing document
    Output,   // over whatever has the name
    NewName,  // only where the name is free
};

// The file a write fills before it takes the target's name; removed again
// unless committed.
class ScratchFile {
public:
    ScratchFile() = default;
    ~ScratchFile()
    {
        if (m_kept)
            m_file.reset();
        else
            os::dropScratch(&m_file, m_name);
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    // 0 or the code of the creation; os::kBusy: another writer is writing
    // the same target. A private file is this user's alone until it is
    // given what the old file had; otherwise it gets what any new file in
    // the folder gets (the umask, a default ACL).
    Code create(const Native& folder, const Native& targetBase, bool isPrivate)
    {
        m_folder = folder;
        m_targetBase = targetBase;
        m_scratchPath = os::joined(folder, scratchNameFor(targetBase));
        // A leftover under this name goes first, whichever way it was made;
        // what another put there is left, and a name nobody can foresee taken.
        Code stale = os::removeIfStale(m_scratchPath);
        if (stale == os::kTakenByAnother)
            stale = takeUnforeseenName();
        if (stale != 0)
            return stale;
        const Code nameless = os::createNameless(folder, isPrivate, &m_file);
        if (nameless != os::kNoNameless)
            return nameless;
        Code code = os::createNamed(m_scratchPath, isPrivate, &m_file);
        for (int again = 0; os::exists(code) && m_unforeseen && again < 3; ++again) {
            takeUnforeseenName();
            code = os::createNamed(m_scratchPath, isPrivate, &m_file);
        }
        if (code != 0)
            return os::exists(code) ? os::kBusy : code;
        m_name = m_scratchPath;
        return 0;
    }

    // Writes bytes and puts them on the disk.
    Code fill(std::string_view bytes)
    {
        if (const Code code = os::writeAt(m_file, bytes, 0))
            return code;
        return os::sync(m_file);
    }

    const File& file() const { return m_file; }
    const Native& name() const { return m_name; }
    // Whether a failed commit left the new bytes in this file alone.
    bool kept() const { return m_kept; }

    // Gives the file the name target.
    Code commit(const Native& target, Commit how)
    {
        if (how == Commit::NewName) {
            bool moved = false;
            const Code code = os::nameNew(&m_file, m_name, target, &moved);
            if (code == 0 && moved)
                m_name.clear();
            return code;
        }
        if (m_name.empty()) {
            // A file without a name cannot be renamed: it gets the scratch
            // name first, taking it from a leftover.
            bool moved = false;
            Code code = os::nameNew(&m_file, {}, m_scratchPath, &moved);
            for (int again = 0; os::exists(code) && again < 3; ++again) {
                const Code stale = m_unforeseen ? os::kTakenByAnother : os::removeIfStale(m_scratchPath);
                if (stale == os::kTakenByAnother)
                    takeUnforeseenName();
                else if (stale != 0)
                    break;
                code = os::nameNew(&m_file, {}, m_scratchPath, &moved);
            }
            if (code != 0)
                return os::exists(code) ? os::kBusy : code;
            m_name = m_scratchPath;
        }
        const Code code =
            os::replace(&m_file, m_name, target, how == Commit::Document ? os::How::Document : os::How::Output, &m_kept);
        if (code == 0)
            m_name.clear();
        return code;
    }

private:
    // A name of the scratch file that no other user can have taken before:
    // random. A kill leaves such a name behind only between the file's
    // naming and its rename, and no later write looks for it.
    Code takeUnforeseenName()
    {
        const quint64 random = QRandomGenerator::system()->generate64();
        const Native digits = os::fromAscii(QByteArray::number(random, 16).rightJustified(16, '0').toStdString());
        Native name = os::fromAscii(".") + m_targetBase + os::fromAscii(".tinctora-new-") + digits;
        if (name.size() > os::kNameMax)
            name = os::fromAscii(".tinctora-") + digits + os::fromAscii(".new");
        m_scratchPath = os::joined(m_folder, name);
        m_unforeseen = true;
        return 0;
    }

    Native m_folder;
    Native m_targetBase;
    Native m_scratchPath;
    bool m_unforeseen = false;
    Native m_name;  // the scratch file's name while it has one
    File m_file;
    bool m_kept = false;
};

// ---- copies of the old bytes of a file rewritten in place

// A copy of the old bytes and the record that names it as ours.
struct Backup {
    Native path;
    Native record;
};

// Makes a complete copy of old, on the disk, under the first free backup
// name of file. Its record is written once the copy's bytes are on the disk
// and before the copy takes its name: a copy is never there without the
// record that names it. Empty on a failure, with *code set (0: no name fits)
// or *recordFailure.
std::optional<Backup> makeBackup(const Native& file, std::string_view old, Code* code,
                                 std::optional<FileError>* recordFailure)
{
    *code = 0;
    // What cut-off saves left (records of copies never made, or removed
    // since) goes; the copies still there stay, with their records.
    dropStaleRecords(file);
    for (const BackupName& name : backupNames(file, identityTag(file))) {
        os::Look taken;
        if (os::look(name.path, &taken) == 0 && taken.type != os::Type::Missing)
            continue;  // an earlier interrupted save's copy, or another's file: the next name is taken
        const Native folder = os::folderOf(name.path);
        if (folder != os::folderOf(file))
            os::makeFolders(folder);
        ScratchFile copy;
        *code = copy.create(folder, name.stem, true);
        // A folder that takes no new file: the copy goes to the user's folder.
        if (os::takesNoNewFile(*code))
            continue;
        if (*code == 0)
            *code = copy.fill(old);
        if (*code != 0)
            return std::nullopt;
        Backup backup{name.path, {}};
        if ((*recordFailure = writeRecord(file, name.path, old, &backup.record)))
            return std::nullopt;
        *code = copy.commit(name.path, Commit::NewName);
        if (*code == 0) {
            os::syncFolder(folder);
            return backup;
        }
        removeRecord(backup.record);
        if (!os::exists(*code))
            return std::nullopt;
        // A name taken meanwhile: the next one.
    }
    return std::nullopt;
}

constexpr int kLockWaits = 100;
constexpr std::chrono::milliseconds kLockWait{20};

// Removes the copy once it is not needed, then its record; the removals on
// the disk too.
bool removeBackup(const Backup& backup)
{
    if (os::removeName(backup.path) != 0)
        return false;
    os::syncFolder(os::folderOf(backup.path));
    removeRecord(backup.record);
    return true;
}

// Rewrites the old file itself through fd (opened by its name, read and
// write), so that it stays the same file with all that it carries. First the
// old bytes are copied, complete and on the disk, under a name the user
// recognises beside the file (or in the user's folder when the file's folder
// takes no new file); the copy is removed once the new bytes are on the
// disk. On a failure the old bytes are written back; a kill leaves the copy.
std::optional<FileError> writeInPlace(const QString& path, const Native& file, const File& fd,
                                      std::string_view bytes, FileState* written)
{
    // One rewrite at a time: another's would interleave with this one's
    // bytes and sizes. A writer that holds the file is waited for briefly
    // (a save takes milliseconds), then named.
    Code locked = os::tryLock(fd);
    for (int wait = 0; locked == os::kBusy && wait < kLockWaits; ++wait) {
        std::this_thread::sleep_for(kLockWait);
        locked = os::tryLock(fd);
    }
    if (locked == os::kBusy)
        return makeError(Kind::Unwritable, path, Reason::InUse, locked, Step::OpenToWrite);
    // A file system without locks: the rewrite goes on unlocked.

    qint64 size = 0;
    if (const Code code = os::sizeOf(fd, &size))
        return failure(Kind::Unwritable, path, code, Step::Data, file);
    if (size > kMaxTextFileSize)
        return makeError(Kind::Unwritable, path, Reason::TooLargeToRewrite);
    QByteArray oldBytes;
    if (const Code code = os::readAll(fd, size, kMaxTextFileSize, &oldBytes))
        return failure(Kind::Unwritable, path, code, os::denied(code) ? Step::OpenToRead : Step::Data, file);
    if (oldBytes.size() > kMaxTextFileSize)
        return makeError(Kind::Unwritable, path, Reason::TooLargeToRewrite);
    const std::string_view old(oldBytes.constData(), static_cast<std::size_t>(oldBytes.size()));

    Code backupCode = 0;
    std::optional<FileError> recordFailure;
    const std::optional<Backup> backup = makeBackup(file, old, &backupCode, &recordFailure);
    if (!backup) {
        FileError error = makeError(Kind::Unwritable, path, Reason::NoBackup);
        if (recordFailure) {
            error.copyReason = recordFailure->reason;
            error.copySystemCode = recordFailure->systemCode;
        } else {
            error.copyReason = backupCode != 0 ? os::reasonOf(backupCode, Step::Create, file) : Reason::NameTooLong;
            error.copySystemCode = backupCode;
        }
        return error;
    }

    auto put = [&fd](std::string_view what) {
        Code code = os::writeAt(fd, what, 0);
        if (code == 0)
            code = os::setSize(fd, static_cast<qint64>(what.size()));
        if (code == 0)
            code = os::sync(fd);
        return code;
    };
    if (const Code code = put(bytes)) {
        FileError error = failure(Kind::Unwritable, path, code, Step::Data, file);
        if (put(old) != 0 || !removeBackup(*backup))
            error.oldBytesCopy = os::shown(backup->path);
        return error;
    }
    if (written)
        *written = stateOf(bytes);
    removeBackup(*backup);
    return std::nullopt;
}

std::optional<FileError> writeDocument(const QString& path, const Native& name, std::string_view bytes,
                                       FileState* written)
{
    Native file = name;
    Code code = 0;
    switch (os::resolveLinks(name, &file, &code)) {
    case os::Resolved::Ok:
        break;
    case os::Resolved::Refused:
        return makeError(Kind::Unwritable, path, Reason::LinkRefused);
    case os::Resolved::Failed:
        return failure(Kind::Unwritable, path, code, Step::Look, name);
    }

    os::Look old;
    if ((code = os::look(file, &old)))
        return failure(Kind::Unwritable, path, code, Step::Look, file);
    if (old.type == os::Type::Folder)
        return makeError(Kind::Unwritable, path, Reason::FolderInTheWay);
    // A rename would put a file where the device or the pipe was.
    if (old.type == os::Type::Other)
        return makeError(Kind::Unwritable, path, Reason::NotRegular);
    // Windows neither changes nor replaces a read-only file; said here, as
    // the system would say it, also where it does not hold (Wine for root).
    if (old.readOnly)
        return makeError(Kind::Unwritable, path, Reason::FileWriteDenied);

    // A document that is there already: opened by the system itself, which
    // also says whether this user may change it; a file the user may not
    // change is not replaced behind its back, even where the folder allows it.
    const bool exists = old.type != os::Type::Missing;
    File existing;
    os::Opened opened;
    if (exists) {
        if ((code = os::openDocument(name, file, old, &existing, &opened)))
            return failure(Kind::Unwritable, path, code, Step::OpenToWrite, name);
        if (!opened.sameAsLooked)
            return makeError(Kind::Unwritable, path, Reason::ChangedMeanwhile);
        if (!opened.regular)
            return makeError(Kind::Unwritable, path, Reason::NotRegular);
        file = opened.file;
        // A new file cannot be the other names of this one, nor take the
        // place of a file that may be written but not removed.
        if (opened.links > 1 || os::mayReplace(file) != 0)
            return writeInPlace(path, file, existing, bytes, written);
    }

    const Native folder = os::folderOf(file);
    ScratchFile scratch;
    if ((code = scratch.create(folder, os::baseOf(file), exists))) {
        // A folder that takes no new file: the file itself may still be written.
        if (exists && os::denied(code))
            return writeInPlace(path, file, existing, bytes, written);
        return failure(Kind::Unwritable, path, code, Step::Create, os::joined(folder, scratchNameFor(os::baseOf(file))));
    }
    if (exists && !os::carryOver(existing, file, scratch.file()))
        return writeInPlace(path, file, existing, bytes, written);
    if ((code = scratch.fill(bytes)))
        return failure(Kind::Unwritable, path, code, Step::Data, file);
    // The replacement takes the old file away, which a handle of ours would
    // stand in the way of on some systems.
    if (os::kCloseBeforeReplace)
        existing.reset();
    code = scratch.commit(file, exists ? Commit::Document : Commit::Output);
    if (code != 0 && exists && !scratch.kept() && os::replaceRefused(code)) {
        // The file may be written but not replaced (a sticky folder, no
        // right to remove it, another program that holds it): it is
        // rewritten in place, if it is still the file that was opened.
        os::Opened again;
        existing.reset();
        if (const Code reopened = os::openDocument(file, file, old, &existing, &again))
            return failure(Kind::Unwritable, path, reopened, Step::OpenToWrite, file);
        if (!again.sameAsLooked || again.device != opened.device || again.inode != opened.inode)
            return makeError(Kind::Unwritable, path, Reason::ChangedMeanwhile);
        return writeInPlace(path, file, existing, bytes, written);
    }
    if (code != 0) {
        FileError error = failure(Kind::Unwritable, path, code, exists ? Step::Replace : Step::Create, file);
        if (scratch.kept())
            error.newBytesCopy = os::shown(scratch.name());
        return error;
    }
    os::syncFolder(folder);
    if (written)
        *written = stateOf(bytes);
    return std::nullopt;
}

// A stream takes the bytes where it stands, and is never replaced: there is
// nothing to roll back to.
std::optional<FileError> writeIntoStream(const QString& path, const Native& name, File* stream,
                                         std::string_view bytes, FileState* written)
{
    Code code = os::writeStream(*stream, bytes);
    if (const Code closed = stream->close(); code == 0)
        code = closed;
    if (code != 0)
        return failure(Kind::Unwritable, path, code, Step::Data, name);
    if (written)
        *written = stateOf(bytes);
    return std::nullopt;
}

}  // namespace

QString makeCopyOfOldBytes(const QString& path, const QByteArray& old)
{
    Code code = 0;
    const Native name = os::nativeName(path, &code);
    Native file;
    if (name.empty() || os::resolveLinks(name, &file, &code) != os::Resolved::Ok)
        return {};
    std::optional<FileError> recordFailure;
    const std::optional<Backup> backup = makeBackup(os::linkedFile(file), std::string_view(old.constData(), static_cast<std::size_t>(old.size())), &code,
                   &recordFailure);
    return backup ? os::shown(backup->path) : QString();
}

std::optional<FileError> writeFile(const QString& path, std::string_view bytes, WriteTarget target,
                                   FileState* written)
{
    // An output is the one path that also writes in pieces.
    if (target == WriteTarget::Output) {
        OutputFile output(path);
        std::optional<FileError> error = output.open();
        if (!error)
            error = output.append(bytes);
        if (!error)
            error = output.commit();
        if (!error && written)
            *written = stateOf(bytes);
        return error;
    }
    Code code = 0;
    const Native name = os::nativeName(path, &code);
    if (name.empty())
        return code == 0 ? makeError(Kind::Unwritable, path, Reason::Missing)
                         : failure(Kind::Unwritable, path, code, Step::Look, name);
    if (const Reason refused = os::refusedName(name); refused != Reason::None)
        return makeError(Kind::Unwritable, path, refused);
    File stream;
    if ((code = os::openStream(name, &stream)))
        return failure(Kind::Unwritable, path, code, Step::OpenToWrite, name);
    if (stream.valid())
        return writeIntoStream(path, name, &stream, bytes, written);
    return writeDocument(path, name, bytes, written);
}

}  // namespace tinctora::fileio

namespace tinctora {

using fileio::os::Code;
using fileio::os::Native;

struct OutputFile::Scratch {
    Native file;  // the target's name as the system takes it
    bool exists = false;
    fileio::ScratchFile scratch;
    fileio::os::File stream;  // where the target is a stream: the pieces go straight into it
    qint64 size = 0;
};

OutputFile::OutputFile(const QString& path) : m_path(path) {}

OutputFile::~OutputFile() = default;

std::optional<FileError> OutputFile::open()
{
    namespace os = fileio::os;
    using fileio::Reason;
    using fileio::Step;
    using Kind = FileError::Kind;
    auto fail = [this](FileError error) {
        m_failed = error;
        return error;
    };
    if (m_failed)
        return m_failed;
    auto scratch = std::make_unique<Scratch>();
    Code code = 0;
    scratch->file = os::nativeName(m_path, &code);
    const Native& file = scratch->file;
    if (file.empty())
        return fail(code == 0 ? fileio::makeError(Kind::Unwritable, m_path, Reason::Missing)
                              : fileio::failure(Kind::Unwritable, m_path, code, Step::Look, file));
    if (const Reason refused = os::refusedName(file); refused != Reason::None)
        return fail(fileio::makeError(Kind::Unwritable, m_path, refused));
    if ((code = os::openStream(file, &scratch->stream)))
        return fail(fileio::failure(Kind::Unwritable, m_path, code, Step::OpenToWrite, file));
    if (scratch->stream.valid()) {
        m_scratch = std::move(scratch);
        return std::nullopt;
    }
    os::Look old;
    if ((code = os::look(file, &old)))
        return fail(fileio::failure(Kind::Unwritable, m_path, code, Step::Look, file));
    if (old.type == os::Type::Folder)
        return fail(fileio::makeError(Kind::Unwritable, m_path, Reason::FolderInTheWay));
    // A rename would put a file where the device or the pipe was. The name
    // itself may be a link: the link is what is replaced.
    if (old.type == os::Type::Other)
        return fail(fileio::makeError(Kind::Unwritable, m_path, Reason::NotRegular));
    if (old.readOnly)
        return fail(fileio::makeError(Kind::Unwritable, m_path, Reason::FileWriteDenied));
    scratch->exists = old.type != os::Type::Missing;
    // Said before anything is written: the rename over it would fail.
    if (scratch->exists) {
        if (const Code refused = os::mayReplace(file))
            return fail(fileio::failure(Kind::Unwritable, m_path, refused, Step::Replace, file));
    }
    const Native folder = os::folderOf(file);
    if ((code = scratch->scratch.create(folder, os::baseOf(file), false)))
        return fail(fileio::failure(Kind::Unwritable, m_path, code, Step::Create,
                                    os::joined(folder, fileio::scratchNameFor(os::baseOf(file)))));
    m_scratch = std::move(scratch);
    return std::nullopt;
}

std::optional<FileError> OutputFile::append(std::string_view bytes)
{
    if (m_failed || !m_scratch)
        return m_failed;
    const Code code = m_scratch->stream.valid() ? fileio::os::writeStream(m_scratch->stream, bytes)
                                                : fileio::os::writeAt(m_scratch->scratch.file(), bytes, m_scratch->size);
    if (code != 0) {
        m_failed = fileio::failure(FileError::Kind::Unwritable, m_path, code, fileio::Step::Data, m_scratch->file);
        m_scratch.reset();
        return m_failed;
    }
    m_scratch->size += static_cast<qint64>(bytes.size());
    return std::nullopt;
}

std::optional<FileError> OutputFile::commit()
{
    namespace os = fileio::os;
    using fileio::Step;
    if (m_failed || !m_scratch)
        return m_failed;
    const std::unique_ptr<Scratch> scratch = std::move(m_scratch);
    if (scratch->stream.valid()) {
        if (const Code code = scratch->stream.close())
            m_failed = fileio::failure(FileError::Kind::Unwritable, m_path, code, Step::Data, scratch->file);
        return m_failed;
    }
    if (const Code code = os::sync(scratch->scratch.file())) {
        m_failed = fileio::failure(FileError::Kind::Unwritable, m_path, code, Step::Data, scratch->file);
        return m_failed;
    }
    if (const Code code = scratch->scratch.commit(scratch->file, fileio::Commit::Output)) {
        m_failed = fileio::failure(FileError::Kind::Unwritable, m_path, code,
                                   scratch->exists ? Step::Replace : Step::Create, scratch->file);
        if (scratch->scratch.kept())
            m_failed->newBytesCopy = os::shown(scratch->scratch.name());
        return m_failed;
    }
    os::syncFolder(os::folderOf(scratch->file));
    return std::nullopt;
}

}  // namespace tinctora
