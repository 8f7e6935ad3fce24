// The copies of old bytes: their names, beside the file and in the user's
// data folder, their records, and the lookup of those that a cut-off save
// left.
#include "files/copies.h"
#include "files/fileio.h"

#include <QByteArrayList>
#include <QCryptographicHash>
#include <QDir>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <cstring>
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

// ---- records

namespace {

// A record, one line for each of: the document, its identity, the copy, the
// copy's size and its SHA-256. The paths are percent-encoded UTF-8.
struct Record {
    QString document;
    QByteArray identity;  // device:inode, or the volume and the file ID
    QString copy;
    qint64 size = -1;
    QByteArray sha256;  // hexadecimal
};

const QByteArray kRecordHeading = QByteArrayLiteral("tinctora copy of old bytes");
constexpr qint64 kMaxRecordSize = 64 * 1024;

Native recordsFolder()
{
    const QString data = userDataFolder();
    Code code = 0;
    return data.isEmpty() ? Native() : os::nativeName(data + QStringLiteral("/copies"), &code);
}

QByteArray identityText(const Native& file)
{
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    if (!os::identityOf(file, &device, &inode))
        return {};
    return QByteArray::number(static_cast<qulonglong>(device)) + ':' + QByteArray::number(static_cast<qulonglong>(inode));
}

QByteArray sha256Of(std::string_view bytes)
{
    return QCryptographicHash::hash(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                    QCryptographicHash::Sha256)
        .toHex();
}

QByteArray recordText(const Record& record)
{
    return kRecordHeading + "\ndocument " + QUrl::toPercentEncoding(record.document) + "\nidentity " +
           record.identity + "\ncopy " + QUrl::toPercentEncoding(record.copy) + "\nsize " +
           QByteArray::number(record.size) + "\nsha256 " + record.sha256 + '\n';
}

std::optional<Record> parseRecord(const QByteArray& text)
{
    const QByteArrayList lines = text.split('\n');
    if (lines.size() != 7 || lines[0] != kRecordHeading || !lines[6].isEmpty())
        return std::nullopt;
    Record record;
    const char* const keys[] = {"document ", "identity ", "copy ", "size ", "sha256 "};
    QByteArray values[5];
    for (int n = 0; n < 5; ++n) {
        if (!lines[n + 1].startsWith(keys[n]))
            return std::nullopt;
        values[n] = lines[n + 1].mid(static_cast<qsizetype>(std::strlen(keys[n])));
    }
    bool isNumber = false;
    record.document = QString::fromUtf8(QByteArray::fromPercentEncoding(values[0]));
    record.identity = values[1];
    record.copy = QString::fromUtf8(QByteArray::fromPercentEncoding(values[2]));
    record.size = values[3].toLongLong(&isNumber);
    record.sha256 = values[4];
    if (!isNumber || record.identity.isEmpty() || record.copy.isEmpty())
        return std::nullopt;
    return record;
}

// Whether the copy is a file of this user that holds what its record says.
bool holdsRecordedBytes(const Record& record)
{
    Code code = 0;
    const Native copy = os::nativeName(record.copy, &code);
    os::Look look;
    if (copy.empty() || os::look(copy, &look) != 0 || look.type != os::Type::Regular || !look.ours)
        return false;
    QByteArray bytes;
    if (readWholeFile(record.copy, kMaxTextFileSize, &bytes) || bytes.size() != record.size)
        return false;
    return sha256Of(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))) == record.sha256;
}

struct FoundRecord {
    Native path;
    Record record;
};

// The records of the copies of file (links resolved), by its identity: those
// of copies made under any of its names.
std::vector<FoundRecord> recordsOf(const Native& file)
{
    const QByteArray identity = identityText(file);
    const Native folder = recordsFolder();
    if (identity.isEmpty() || folder.empty())
        return {};
    const QString pattern = os::shown(identityTag(file)) + QStringLiteral("-*.record");
    std::vector<FoundRecord> found;
    for (const QString& name :
         QDir(os::shown(folder)).entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        Code code = 0;
        const Native path = os::joined(folder, os::baseOf(os::nativeName(name, &code)));
        QByteArray text;
        if (readWholeFile(os::shown(path), kMaxRecordSize, &text))
            continue;
        std::optional<Record> record = parseRecord(text);
        if (record && record->identity == identity)
            found.push_back({path, std::move(*record)});
    }
    return found;
}

}  // namespace

std::optional<FileError> writeRecord(const Native& file, const Native& copy, std::string_view old, Native* record)
{
    const Native folder = recordsFolder();
    if (folder.empty())
        return makeError(FileError::Kind::Unwritable, os::shown(copy), Reason::FolderMissing);
    os::makeFolders(folder);
    *record = os::joined(folder, identityTag(file) + os::fromAscii("-") + os::shortHash(os::caseKey(copy)) +
                                     os::fromAscii(".record"));
    const Record made{os::shown(file), identityText(file), os::shown(copy), static_cast<qint64>(old.size()),
                      sha256Of(old)};
    const QByteArray text = recordText(made);
    return writeFile(os::shown(*record), std::string_view(text.constData(), static_cast<std::size_t>(text.size())),
                     WriteTarget::Output, nullptr);
}

void removeRecord(const Native& record)
{
    if (os::removeName(record) == 0)
        os::syncFolder(os::folderOf(record));
}

void dropStaleRecords(const Native& file)
{
    for (const FoundRecord& found : recordsOf(file)) {
        if (!holdsRecordedBytes(found.record))
            removeRecord(found.path);
    }
}

namespace {

// The file that path names, links followed; empty when there is none.
Native documentAt(const QString& path)
{
    Code code = 0;
    const Native name = os::nativeName(path, &code);
    if (name.empty() || os::refusedName(name) != Reason::None)
        return {};
    Native file;
    if (os::resolveLinks(name, &file, &code) != os::Resolved::Ok)
        return {};
    return os::linkedFile(file);
}

}  // namespace

QStringList copyRecordsOf(const QString& path)
{
    QStringList records;
    const Native file = documentAt(path);
    if (!file.empty()) {
        for (const FoundRecord& found : recordsOf(file))
            records << os::shown(found.path);
    }
    return records;
}

// The copies that cut-off saves of the file at path left: those that a
// record names, under any name of the file, that still hold what they held.
// None while a writer holds the file: its copy is no cut-off save's.
QStringList backupsOf(const QString& path)
{
    const Native file = documentAt(path);
    if (file.empty())
        return {};
    const std::vector<FoundRecord> records = recordsOf(file);
    if (records.empty())
        return {};
    // Held while the copies are looked at, so that no writer begins (and
    // makes a copy) or ends (and removes one) meanwhile.
    os::File held;
    if (os::holdAgainstWriters(file, &held) == os::kBusy)
        return {};
    QStringList found;
    for (const FoundRecord& record : records) {
        if (!found.contains(record.record.copy) && holdsRecordedBytes(record.record))
            found << record.record.copy;
    }
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace tinctora::fileio
