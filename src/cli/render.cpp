// render and gallery: pictures of schemes, one by one or a folder on a page.
#include "cli/cli.h"
#include "cli/commandline.h"
#include "cli/commands.h"
#include "cli/filenames.h"
#include "cli/output.h"
#include "cli/schemes.h"

#include "cli/pictures.h"
#include "core/preview/contrast.h"
#include "files/fileidentity.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace tinctora::cli {

namespace {

bool refusePictures(QIODevice& err)
{
    if (canDrawPictures())
        return false;
    say(err, QStringLiteral("絵を描くためのQApplicationがありません。"));
    return true;
}

}  // namespace

int render(const CommandLine& line, QIODevice& out, QIODevice& err)
{
    if (refusePictures(err) || (line.output && refuseUnrepresentable(err, {&*line.output})))
        return kExitRefused;
    if (line.toDir && !makeTargetFolder(*line.toDir, err))
        return kExitRefused;
    QStringList schemes;
    for (const QString& operand : line.operands) {
        if (isRepresentable(operand))
            schemes << fullPath(operand);
    }
    QStringList written;
    int result = kExitSuccess;
    for (const QString& operand : line.operands) {
        if (refuseUnrepresentable(err, {&operand})) {
            result = kExitRefused;
            continue;
        }
        const QString path = fullPath(operand);
        const QString destination =
            line.output ? fullPath(*line.output)
                        : fullPath(QDir(*line.toDir).filePath(QFileInfo(operand).completeBaseName() + QStringLiteral(".png")));
        const auto isDestination = [&](const QString& file) { return sameFile(file, destination); };
        // A slip of the keyboard, or a scheme whose name ends in .png, must not
        // have a scheme replaced by a picture.
        if (std::any_of(schemes.cbegin(), schemes.cend(), isDestination)) {
            say(err, shownFileName(destination) + kCrLf + kCrLf +
                         QStringLiteral("読み込んだcolor.iniにプレビューの絵を上書きすることはできません。"));
            result = kExitRefused;
            continue;
        }
        // Two schemes of one name in a batch land on one picture: the second
        // would silently replace the first one's.
        if (std::any_of(written.cbegin(), written.cend(), isDestination)) {
            say(err, shownFileName(destination) + kCrLf + kCrLf +
                         QStringLiteral("同じ名前の絵をこの実行で既に書き出したため、上書きしません。"));
            result = kExitRefused;
            continue;
        }
        const Document document = readDocument(path);
        if (!document.warning.isEmpty()) {
            say(err, document.warning);
            result = kExitRefused;
            continue;
        }
        if (!writeBytes(destination, previewPng(document.text, line.vision), err)) {
            result = kExitRefused;
            continue;
        }
        written << destination;
        say(out, shownFileName(destination));
    }
    return result;
}

int gallery(const CommandLine& line, QIODevice& out, QIODevice& err)
{
    const QString& folder = line.operands[0];
    if (refusePictures(err) || refuseUnrepresentable(err, {&folder, &*line.output}))
        return kExitRefused;
    if (!QFileInfo(folder).isDir()) {
        say(err, shownFileName(fullPath(folder)) + kCrLf + kCrLf + QStringLiteral("フォルダーが見つかりません。"));
        return kExitRefused;
    }
    // The folder is listed as convert --to-dir lists one: an entry that
    // cannot be shown is named with the reason, not passed over.
    const std::vector<BatchEntry> listed =
        batchEntries(fullPath(folder), QStringLiteral("通常のファイルではないため、ギャラリーに載せませんでした。"));
    if (listed.empty()) {
        say(err, shownFileName(fullPath(folder)) + kCrLf + kCrLf +
                     QStringLiteral(".iniファイルがないため、ギャラリーを書き出しませんでした。"));
        return kExitRefused;
    }
    const QString destination = fullPath(*line.output);
    // A slip of the keyboard must not put the page where a scheme was.
    const auto isDestination = [&](const BatchEntry& entry) { return sameFile(entry.path, destination); };
    if (std::any_of(listed.cbegin(), listed.cend(), isDestination)) {
        say(err, shownFileName(destination) + kCrLf + kCrLf +
                     QStringLiteral("読み込んだcolor.iniにギャラリーのページを上書きすることはできません。"));
        return kExitRefused;
    }
    int result = kExitSuccess;
    std::vector<GalleryEntry> entries;
    for (const BatchEntry& entry : listed) {
        if (!entry.refusal.isEmpty()) {
            say(err, entry.refusal);
            result = kExitRefused;
            continue;
        }
        Document document = readDocument(entry.path);
        if (!document.warning.isEmpty()) {
            say(err, document.warning);
            result = kExitRefused;
        }
        QString refusal = document.warning;
        refusal.replace(kCrLf, QStringLiteral("\n"));
        entries.push_back({QFileInfo(entry.path).fileName(), std::move(document.text), refusal});
    }
    const GalleryOptions options{kDefaultMinimumContrast, line.vision, line.sortByContrast};
    if (!writeBytes(destination, galleryPage(QDir::toNativeSeparators(QDir(folder).absolutePath()), entries, options), err))
        return kExitRefused;
    say(out, shownFileName(destination));
    return result;
}

}  // namespace tinctora::cli
