// Reads and writes on Windows, through QtCore. QSaveFile replaces a file with
// ReplaceFile semantics there, which keeps what Windows keeps of the old file
// (its attributes and security descriptor); hard links and alternate streams
// are not carried over.
#include "platform/fileio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace tinctora::fileio {

namespace {

using Kind = FileError::Kind;

// QFileDevice names the kind of failure, not the system's code: the folder
// and the file are told apart by looking at them.
Reason reasonOf(const QFileDevice& file, const QString& path, bool writing)
{
    const QFileInfo info(path);
    // A read-only file makes the replacement fail, whatever the error says.
    if (writing && info.isFile() && !info.isWritable())
        return Reason::FileWriteDenied;
    switch (file.error()) {
    case QFileDevice::ResourceError:
        return writing ? Reason::DiskFull : Reason::OutOfResources;
    case QFileDevice::PermissionsError:
    case QFileDevice::OpenError:
        if (!QFileInfo(info.absolutePath()).isDir())
            return writing ? Reason::FolderMissing : Reason::Missing;
        if (writing && !info.exists())
            return Reason::FolderWriteDenied;
        return writing ? Reason::FileWriteDenied : Reason::FileReadDenied;
    case QFileDevice::ReadError:
    case QFileDevice::WriteError:
    case QFileDevice::FatalError:
        return Reason::IoFailure;
    case QFileDevice::RenameError:
    case QFileDevice::RemoveError:
    case QFileDevice::CopyError:
        return Reason::InUse;
    default:
        break;
    }
    return Reason::Other;
}

FileError failure(Kind kind, const QString& path, const QFileDevice& file, bool writing)
{
    return makeError(kind, path, reasonOf(file, path, writing), static_cast<int>(file.error()));
}

// Windows reports a name longer than a file system takes (255 characters a
// component) as not found.
bool nameTooLong(const QString& path)
{
    const QStringList names = QDir::fromNativeSeparators(path).split(u'/', Qt::SkipEmptyParts);
    return std::any_of(names.cbegin(), names.cend(), [](const QString& name) { return name.size() > 255; });
}

std::optional<FileError> checkWritable(const QString& path)
{
    const QFileInfo target(path);
    if (nameTooLong(path))
        return makeError(Kind::Unwritable, path, Reason::NameTooLong);
    if (target.isDir())
        return makeError(Kind::Unwritable, path, Reason::FolderInTheWay);
    if (target.exists() && !target.isFile())
        return makeError(Kind::Unwritable, path, Reason::NotRegular);
    return std::nullopt;
}

}  // namespace

std::optional<FileError> readWholeFile(const QString& path, qint64 limit, QByteArray* bytes, FileState* state)
{
    const QFileInfo info(path);
    if (!info.exists() && nameTooLong(path))
        return makeError(Kind::Unreadable, path, Reason::NameTooLong);
    if (!info.exists())
        return makeError(Kind::Missing, path, Reason::Missing);
    if (info.isDir())
        return makeError(Kind::Unreadable, path, Reason::IsFolder);
    if (!info.isFile())
        return makeError(Kind::Unreadable, path, Reason::NotRegular);
    if (info.size() > limit) {
        FileError error = makeError(Kind::TooLarge, path, QString());
        error.size = info.size();
        return error;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failure(Kind::Unreadable, path, file, false);
    *bytes = file.read(limit + 1);
    if (file.error() != QFileDevice::NoError)
        return failure(Kind::Unreadable, path, file, false);
    if (bytes->size() > limit) {
        bytes->clear();
        FileError error = makeError(Kind::TooLarge, path, QString());
        error.size = limit + 1;
        return error;
    }
    if (state)
        *state = stateOf(std::string_view(bytes->constData(), static_cast<std::size_t>(bytes->size())));
    return std::nullopt;
}

std::optional<FileError> replaceFile(const QString& path, std::string_view bytes)
{
    if (auto error = checkWritable(path))
        return error;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failure(Kind::Unwritable, path, file, true);
    const qint64 size = static_cast<qint64>(bytes.size());
    // write() only fills QFileDevice's buffer; a full disk shows when the
    // buffer reaches the file, and commit() would not notice a failed flush.
    if (file.write(bytes.data(), size) != size || !file.flush()) {
        const FileError error = failure(Kind::Unwritable, path, file, true);
        file.cancelWriting();
        return error;
    }
    if (!file.commit())
        return failure(Kind::Unwritable, path, file, true);
    return std::nullopt;
}

std::optional<FileError> overwriteFile(const QString& path, std::string_view bytes)
{
    if (auto error = checkWritable(path))
        return error;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return failure(Kind::Unwritable, path, file, true);
    const qint64 size = static_cast<qint64>(bytes.size());
    if (file.write(bytes.data(), size) != size || !file.flush())
        return failure(Kind::Unwritable, path, file, true);
    file.close();
    if (file.error() != QFileDevice::NoError)
        return failure(Kind::Unwritable, path, file, true);
    return std::nullopt;
}

std::optional<FileError> writeFile(const QString& path, std::string_view bytes, WriteTarget target,
                                   FileState* written)
{
    auto error = target == WriteTarget::Document ? replaceFile(path, bytes) : overwriteFile(path, bytes);
    if (!error && written)
        *written = stateOf(bytes);
    return error;
}

QStringList backupsOf(const QString&)
{
    return {};
}

void setSystemCallHook(SystemCallHook) {}

void reportSizeLimitAsError() {}

}  // namespace tinctora::fileio

namespace tinctora {

QString userDataFolder()
{
    const QString local = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return local.isEmpty() ? QString() : QDir::cleanPath(local + QStringLiteral("/Tinctora"));
}

}  // namespace tinctora
