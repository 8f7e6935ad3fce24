/*
 * Turns names given on the command line into full paths and files into Document values, and words
 * what goes wrong as warnings. A name is tested for being representable before its path is used,
 * because a name that fails the test gets a refusal in place of a reading. readDocument first
 * reads the lines and then has readColorIni check them; a failure at either step comes back in the
 * Document, not on err. pageWarning and documentObject then work from that Document. Nothing is
 * kept between calls, so callers may read several files at once and do the saying themselves.
 */
#include "cli/schemes.h"

#include "cli/commandline.h"
#include "cli/filenames.h"
#include "cli/output.h"

#include "core/document/colorini.h"
#include "core/preview/previewpage.h"
#include "files/fileidentity.h"
#include "files/qtext.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace tinctora::cli {

QString fullPath(const QString& argument)
{
    // The path need not exist: a relative one is joined to the current folder without resolving
    // links, so an output that is still to be written can be named too.
    return displayPath(QFileInfo(argument).absoluteFilePath());
}

const QString kUnrepresentableName = QStringLiteral(
    "ファイル名がUTF-8ではない(Windowsで作られたShift_JISの名前など)ため、このファイルは扱えません。\r\n"
    "ファイル名を変えてからやり直してください。");

std::optional<QString> nameRefusal(const QString& argument)
{
    if (isRepresentable(argument))
        return std::nullopt;
    // By string alone: the file system's path classes would decode the name anew.
    const QString absolute = QDir::isAbsolutePath(argument) ? argument : QDir::currentPath() + u'/' + argument;
    // cleanPath folds "." and ".." in the text alone: "../a.ini" typed in /home/u/x is shown as
    // /home/u/a.ini.
    return shownFileName(QDir::toNativeSeparators(QDir::cleanPath(absolute))) + kCrLf + kCrLf + kUnrepresentableName;
}

bool refuseUnrepresentable(QIODevice& err, std::initializer_list<const QString*> names)
{
    // The pointers are followed unchecked, so an optional name must be tested by the caller before
    // its address goes in the list.
    for (const QString* name : names) {
        if (const auto refusal = nameRefusal(*name)) {
            say(err, *refusal);
            return true;
        }
    }
    return false;
}

bool occupied(const QString& path)
{
    const QFileInfo info(path);
    // exists() follows a link and is false when its target is gone; isSymLink() looks at the link
    // itself and catches that case.
    return info.exists() || info.isSymLink();
}

QString fileErrorText(FileError error)
{
    // error is a copy, so the caller's path stays usable for the file system while this one is
    // made fit to show.
    error.path = shownFileName(error.path);
    return fileErrorMessage(error);
}

QString lineNote(int line)
{
    // Starts with a line break because it is appended to a finished warning.
    return QStringLiteral("\r\n問題のある行: %1行目").arg(line);
}

namespace {

// The window's warning for a file that the format's reader refused, with the line.
QString colorIniRefusal(const QString& path, const ColorIniRead& document)
{
    return qs(colorIniWarning(shownFileName(path).toStdU16String(), document)) + lineNote(document.line);
}

// What follows the file's name and the empty line of a warning, with "\n" line ends.
QString reasonOf(const QString& warning)
{
    // The name ends at the first empty line, whose two line ends are the four characters skipped:
    // "a.ini\r\n\r\nX\r\nY" gives "X\nY". A warning without an empty line is kept whole.
    const qsizetype at = warning.indexOf(kCrLf + kCrLf);
    QString reason = at < 0 ? warning : warning.mid(at + 4);
    return reason.replace(kCrLf, QStringLiteral("\n"));
}

}  // namespace

Document readDocument(const QString& path)
{
    TextFileRead read = readTextLines(path, Cp932Check::RoundTrip);
    if (read.error) {
        Document refused{{}, fileErrorText(*read.error), {}, {}, {}, 0, {}};
        refused.reason = reasonOf(refused.warning);
        const bool encoding = read.error->kind == FileError::Kind::BadEncoding;
        if (encoding && read.error->line > 0) {
            // The line stands apart in a report: the reason drops its "N行目: ".
            refused.line = read.error->line;
            // The error is built again without its line, so that the wording leaves it out; the
            // warning made above still has it.
            refused.reason = reasonOf(fileErrorText({read.error->kind, read.error->path, read.error->reason}));
        }
        // Comes last because it copies the line and the reason settled above. documentObject takes
        // its code from this first finding.
        refused.refusal.push_back({Finding::Severity::Error, encoding ? u"bad-encoding" : u"unreadable", refused.line,
                                   {}, refused.reason.toStdU16String()});
        return refused;
    }
    ColorIniRead document = readColorIni(read.lines);
    if (document.error != ColorIniRead::Error::None) {
        // The values follow the order of Document's members. The reason is worded with an empty
        // name and no lineNote, since the line has a member of its own.
        return {{},
                colorIniRefusal(path, document),
                {},
                {},
                reasonOf(qs(colorIniWarning(u"", document))),
                document.line,
                refusalFindings(document)};
    }
    return {std::move(document.text), {}, std::move(read.otherFormLines), read.state, {}, 0, {}};
}

QString pageWarning(const QString& path, const Document& document)
{
    // The warning is tested first: a refused document has empty text as well, and would otherwise
    // be reported as an empty scheme.
    if (!document.warning.isEmpty() || hasPreviewPage(document.text))
        return document.warning;
    return shownFileName(path) + kCrLf + kCrLf +
           QStringLiteral("color.iniが空のため、プレビューはありません(ウィンドウでもプレビューは表示されません)。");
}

QJsonObject refusedObject(const QString& path, const QString& reason)
{
    return {{QStringLiteral("path"), shownFileName(path)},
            {QStringLiteral("ok"), false},
            {QStringLiteral("reason"), reasonOf(reason)},
            {QStringLiteral("code"), QStringLiteral("bad-name")}};
}

QJsonObject documentObject(const QString& path, const Document& document)
{
    QJsonObject object{{QStringLiteral("path"), shownFileName(path)}, {QStringLiteral("ok"), document.warning.isEmpty()}};
    if (!document.warning.isEmpty()) {
        object.insert(QStringLiteral("reason"), document.reason);
        // A report holds one code, that of the first finding, even when the refusal has several.
        if (!document.refusal.empty())
            object.insert(QStringLiteral("code"), qs(document.refusal.front().code));
        if (document.line > 0)
            object.insert(QStringLiteral("line"), document.line);
    }
    return object;
}

QString documentWarning(const QString& path, const TextFileText& read)
{
    if (read.error)
        return fileErrorText(*read.error);
    // Works on text already read, so the file is not opened a second time.
    const ColorIniRead document = readColorIni(read.text);
    return document.error == ColorIniRead::Error::None ? QString() : colorIniRefusal(path, document);
}

bool refuseDocumentNames(const CommandLine& line, QIODevice& err)
{
    if (line.output)
        return refuseUnrepresentable(err, {&line.operands[0], &*line.output});
    return refuseUnrepresentable(err, {&line.operands[0]});
}

void reportInterruptedSaves(const QString& path, QIODevice& err)
{
    QStringList copies = interruptedSaveCopies(path);
    if (copies.isEmpty())
        return;
    for (QString& copy : copies)
        copy = shownFileName(copy);
    say(err, interruptedSaveNotice(shownFileName(path), copies));
}

namespace {

// On Windows names are UTF-16 already; elsewhere they are bytes, which go through decodeFileName
// so that isRepresentable can judge the result.
QString entryName(const std::filesystem::path& name)
{
#ifdef Q_OS_WIN
    return QString::fromStdWString(name.native());
#else
    return decodeFileName(QByteArray::fromStdString(name.native()));
#endif
}

}  // namespace

std::vector<BatchEntry> batchEntries(const QString& path, const QString& notAFile)
{
    // A path that does not exist comes this way too: it is returned as an entry to read, and the
    // reading then says what is wrong.
    if (!QFileInfo(path).isDir())
        return {{path, {}}};
    std::vector<BatchEntry> entries;
    std::error_code error;
    const std::filesystem::path folder = systemPath(path);
    for (auto it = std::filesystem::directory_iterator(folder, error); !error && it != std::filesystem::directory_iterator();
         it.increment(error)) {
        const QString name = entryName(it->path().filename());
        if (!name.endsWith(QStringLiteral(".ini"), Qt::CaseInsensitive))
            continue;
        const QString entryPath = displayPath(QDir(path).filePath(name));
        std::error_code statError;
        if (!isRepresentable(name))
            entries.push_back({entryPath, shownFileName(entryPath) + kCrLf + kCrLf + kUnrepresentableName});
        else if (!it->is_regular_file(statError))
            entries.push_back({entryPath, shownFileName(entryPath) + kCrLf + kCrLf + notAFile});
        else
            entries.push_back({entryPath, {}});
    }
    // A directory iterator gives its entries in no set order.
    std::sort(entries.begin(), entries.end(), [](const BatchEntry& a, const BatchEntry& b) {
        return QString::compare(a.path, b.path, Qt::CaseInsensitive) < 0;
    });
    return entries;
}

bool makeTargetFolder(const QString& argument, QIODevice& err)
{
    if (refuseUnrepresentable(err, {&argument}))
        return false;
    const QString folder = fullPath(argument);
    const QFileInfo folderInfo(folder);
    if (folderInfo.exists() && !folderInfo.isDir()) {
        say(err, shownFileName(folder) + kCrLf + kCrLf + QStringLiteral("フォルダーではありません。"));
        return false;
    }
    // mkpath makes the missing parent folders as well.
    if (!folderInfo.exists() && !QDir().mkpath(folder)) {
        say(err, shownFileName(folder) + kCrLf + kCrLf + QStringLiteral("フォルダーを作成できませんでした。"));
        return false;
    }
    return true;
}

bool writeBytes(const QString& path, const QByteArray& bytes, QIODevice& err)
{
    if (const auto error = writeFileBytes(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), WriteTarget::Output)) {
        say(err, fileErrorText(*error));
        return false;
    }
    return true;
}

}  // namespace tinctora::cli
