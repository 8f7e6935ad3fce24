#include "session/recovery.h"

#include "core/document/colorini.h"
#include "files/qtext.h"
#include "files/textfile.h"
#include "session/schemedocument.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace tinctora {

namespace {

constexpr std::u16string_view kMagicLine = u"Tinctora recovery file";
constexpr std::u16string_view kPathKey = u"path=";
constexpr std::u16string_view kIdentityKey = u"identity=";
constexpr std::u16string_view kLineEnd = u"\r\n";

QString identityText(const std::optional<FileIdentity>& identity)
{
    if (!identity)
        return QStringLiteral("none");
    return QString::number(identity->device) + u',' + QString::number(identity->file);
}

// The lines of the head, each without its line end, and the text after the
// empty line that ends it; nothing when the head is not a recovery file's.
struct Parsed {
    QString path;
    QString identity;
    std::u16string text;
};

std::optional<Parsed> parse(std::u16string_view content)
{
    std::u16string_view lines[3];
    std::size_t at = 0;
    for (std::u16string_view& line : lines) {
        const std::size_t end = content.find(kLineEnd, at);
        if (end == std::u16string_view::npos)
            return std::nullopt;
        line = content.substr(at, end - at);
        at = end + kLineEnd.size();
    }
    if (content.substr(at, kLineEnd.size()) != kLineEnd || lines[0] != kMagicLine ||
        !lines[1].starts_with(kPathKey) || !lines[2].starts_with(kIdentityKey))
        return std::nullopt;
    const QByteArray encoded = qs(lines[1].substr(kPathKey.size())).toLatin1();
    return Parsed{QString::fromUtf8(QByteArray::fromPercentEncoding(encoded)), qs(lines[2].substr(kIdentityKey.size())),
                  std::u16string(content.substr(at + kLineEnd.size()))};
}

// The name that stands for the document: its written name (links followed),
// with its letters folded where the file system ignores their case, so that
// two spellings of one file share a recovery file and two files never do.
QString documentKey(const QString& documentPath)
{
#ifdef Q_OS_WIN
    return foldedName(documentPath);
#else
    return writtenName(documentPath);
#endif
}

}  // namespace

QString recoveryFolderIn(const QString& userDataFolder)
{
    if (userDataFolder.isEmpty())
        return {};
    return QDir::toNativeSeparators(QDir(userDataFolder).filePath(QStringLiteral("recovery")));
}

QString recoveryFilePath(const QString& folder, const QString& documentPath)
{
    const QByteArray digest =
        QCryptographicHash::hash(documentKey(documentPath).toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    return QDir::toNativeSeparators(QDir(folder).filePath(QString::fromLatin1(digest) + QStringLiteral(".recovery")));
}

std::u16string recoveryFileText(const QString& documentPath, const std::optional<FileIdentity>& identity,
                                std::u16string_view text)
{
    std::u16string content(kMagicLine);
    content += kLineEnd;
    content += kPathKey;
    content += QString::fromLatin1(documentPath.toUtf8().toPercentEncoding()).toStdU16String();
    content += kLineEnd;
    content += kIdentityKey;
    content += identityText(identity).toStdU16String();
    content += kLineEnd;
    content += kLineEnd;
    content += text;
    return content;
}

std::optional<std::u16string> recoveredText(const QString& folder, const QString& documentPath)
{
    if (folder.isEmpty() || documentPath.isEmpty())
        return std::nullopt;
    const QString file = recoveryFilePath(folder, documentPath);
    const QFileInfo recovery(file);
    const QFileInfo document(documentPath);
    if (!recovery.isFile() || !document.exists() || recovery.lastModified() <= document.lastModified())
        return std::nullopt;
    const TextFileText read = readTextFile(file);
    if (read.error)
        return std::nullopt;
    std::optional<Parsed> parsed = parse(read.text);
    if (!parsed || documentKey(parsed->path) != documentKey(documentPath) ||
        parsed->identity != identityText(identityOf(documentPath)))
        return std::nullopt;
    // Only a text the document could have held: the reader changes nothing of it.
    const ColorIniRead check = readColorIni(parsed->text);
    if (check.error != ColorIniRead::Error::None || check.text != parsed->text)
        return std::nullopt;
    return std::move(parsed->text);
}

DocumentRecovery::DocumentRecovery(SchemeDocument& document, QString folder, QObject* parent)
    : QObject(parent), m_document(document), m_folder(std::move(folder))
{
    connect(&m_document, &SchemeDocument::changed, this, &DocumentRecovery::update);
}

void DocumentRecovery::update()
{
    if (m_folder.isEmpty())
        return;
    if (!m_document.isModified()) {
        discard();
        return;
    }
    const QString path = m_document.path();
    const QString file = recoveryFilePath(m_folder, path);
    if (m_written && *m_written != file)
        discard();
    // The folder is the user's alone: the texts are the user's work.
    if (!QFileInfo(m_folder).isDir()) {
        QDir().mkpath(QFileInfo(m_folder).absolutePath());
        QDir().mkdir(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // A failed write leaves the last one that worked, or none: the document
    // itself is untouched either way, and its own save reports its errors.
    if (!writeTextFile(file, recoveryFileText(path, identityOf(path), m_document.text()), WriteTarget::Output))
        m_written = file;
}

void DocumentRecovery::discard()
{
    if (m_written)
        QFile::remove(*m_written);
    m_written.reset();
}

void DocumentRecovery::removeFor(const QString& documentPath)
{
    if (m_folder.isEmpty() || documentPath.isEmpty())
        return;
    const QString file = recoveryFilePath(m_folder, documentPath);
    if (m_written == file)
        m_written.reset();
    QFile::remove(file);
}

}  // namespace tinctora
