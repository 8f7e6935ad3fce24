// render and gallery: pictures of schemes, one by one or a folder on a page.
#include "cli/cli.h"
#include "cli/commandline.h"
#include "cli/commands.h"
#include "cli/filenames.h"
#include "cli/output.h"
#include "cli/schemes.h"

#include "cli/inorder.h"
#include "cli/pictures.h"
#include "core/preview/contrast.h"
#include "files/fileidentity.h"
#include "files/textfile.h"
#include "gui/preview/previewpicture.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

namespace tinctora::cli {

namespace {

// A scheme's picture, or why it was not drawn.
struct Drawn {
    QString warning;
    QByteArray png;
};

// A folder's entry after its text was read.
struct Checked {
    QString skipped;  // not a file to read, said and left off the page
    QString warning;  // the reading's warning: the page says why it was refused
    GalleryRank rank;
};

// A scheme of the page: its entry, and why it was refused (empty when read).
struct Shown {
    std::size_t entry;
    QString refusal;
};

// A scheme's part of the page, and the warning of its second reading.
struct Part {
    QString warning;
    QByteArray bytes;
};

// The page says why in lines of its own.
QString pageRefusal(QString warning)
{
    return warning.replace(kCrLf, QStringLiteral("\n"));
}

std::string_view asView(const QByteArray& bytes)
{
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// Results made ahead of the one to be written: enough that no thread waits
// for the writing, few enough that pictures do not pile up.
std::size_t aheadOf(int threads)
{
    return static_cast<std::size_t>(threads) * 2;
}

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
    FileSet schemes;
    for (const QString& operand : line.operands) {
        if (isRepresentable(operand))
            schemes.add(fullPath(operand));
    }
    // Each scheme is read and drawn on a thread of its own; what is refused,
    // written and said is decided here, in the order of the operands, as if
    // they came one by one.
    const PictureLayout layout = viewPictureLayout();
    const int threads = pictureThreads(line.jobs);
    const auto draw = [&](std::size_t i) {
        Drawn drawn;
        const QString& operand = line.operands[static_cast<qsizetype>(i)];
        if (!isRepresentable(operand))
            return drawn;
        const QString path = fullPath(operand);
        const Document document = readDocument(path);
        drawn.warning = pageWarning(path, document);
        if (drawn.warning.isEmpty())
            drawn.png = previewPng(layout, document.text, line.vision);
        return drawn;
    };
    FileSet written;
    int result = kExitSuccess;
    const auto take = [&](std::size_t i, Drawn drawn) {
        const QString& operand = line.operands[static_cast<qsizetype>(i)];
        if (refuseUnrepresentable(err, {&operand})) {
            result = kExitRefused;
            return true;
        }
        const QString destination =
            line.output ? fullPath(*line.output)
                        : fullPath(QDir(*line.toDir).filePath(QFileInfo(operand).completeBaseName() + QStringLiteral(".png")));
        // A slip of the keyboard, or a scheme whose name ends in .png, must not
        // have a scheme replaced by a picture.
        if (schemes.contains(destination)) {
            say(err, shownFileName(destination) + kCrLf + kCrLf +
                         QStringLiteral("読み込んだcolor.iniにプレビューの絵を上書きすることはできません。"));
            result = kExitRefused;
            return true;
        }
        // Two schemes of one name in a batch land on one picture: the second
        // would silently replace the first one's.
        if (written.contains(destination)) {
            say(err, shownFileName(destination) + kCrLf + kCrLf +
                         QStringLiteral("同じ名前の絵をこの実行で既に書き出したため、上書きしません。"));
            result = kExitRefused;
            return true;
        }
        if (!drawn.warning.isEmpty()) {
            say(err, drawn.warning);
            result = kExitRefused;
            return true;
        }
        if (!writeBytes(destination, drawn.png, err)) {
            result = kExitRefused;
            return true;
        }
        written.addWritten(destination);
        say(reportStream(destination, out, err), shownFileName(destination));
        return true;
    };
    inOrder<Drawn>(static_cast<std::size_t>(line.operands.size()), threads, aheadOf(threads), draw, take);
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
    const GalleryOptions options{kDefaultMinimumContrast, line.vision, line.sortByContrast};
    const int threads = pictureThreads(line.jobs);

    // First the text alone, which is quick: each scheme read and its
    // readability worked out, so that the page's order is known before any
    // picture is drawn. What is refused is said here, in the folder's order.
    int result = kExitSuccess;
    std::vector<Shown> shown;
    std::vector<GalleryRank> ranks;
    const auto check = [&](std::size_t i) {
        Checked checked;
        const BatchEntry& entry = listed[i];
        if (!entry.refusal.isEmpty()) {
            checked.skipped = entry.refusal;
            return checked;
        }
        const Document document = readDocument(entry.path);
        checked.warning = pageWarning(entry.path, document);
        checked.rank = checked.warning.isEmpty() ? galleryRank(document.text, options) : refusedRank();
        return checked;
    };
    inOrder<Checked>(listed.size(), threads, aheadOf(threads), check, [&](std::size_t i, Checked checked) {
        if (!checked.skipped.isEmpty()) {
            say(err, checked.skipped);
            result = kExitRefused;
            return true;
        }
        if (!checked.warning.isEmpty()) {
            say(err, checked.warning);
            result = kExitRefused;
        }
        shown.push_back({i, pageRefusal(checked.warning)});
        ranks.push_back(checked.rank);
        return true;
    });
    const std::vector<std::size_t> order = galleryOrder(ranks, options);
    // Each part is named by its place on the page, which the summary links to.
    const auto anchorOf = [](std::size_t k) { return QStringLiteral("scheme-%1").arg(k + 1); };
    std::vector<GallerySummaryRow> summary;
    for (std::size_t k = 0; k < order.size(); ++k)
        summary.push_back({QFileInfo(listed[shown[order[k]].entry].path).fileName(), anchorOf(k), &ranks[order[k]]});

    // Then the pictures, drawn in the page's order and written to it as each
    // is done: the page is never held whole.
    OutputFile page(destination);
    std::optional<FileError> failed = page.open();
    if (!failed)
        failed = page.append(asView(galleryHead(QDir(QDir(folder).absolutePath()).dirName(), summary, options)));
    const PictureLayout layout = viewPictureLayout();
    const auto draw = [&](std::size_t k) {
        const Shown& scheme = shown[order[k]];
        const BatchEntry& entry = listed[scheme.entry];
        GalleryEntry drawn{QFileInfo(entry.path).fileName(), {}, scheme.refusal, anchorOf(k)};
        QString warning;
        if (drawn.refusal.isEmpty()) {
            // Read again rather than held from the first reading: a file
            // that was changed in between is shown as it is now.
            Document document = readDocument(entry.path);
            warning = pageWarning(entry.path, document);
            drawn.refusal = pageRefusal(warning);
            drawn.text = std::move(document.text);
        }
        return Part{warning, galleryScheme(layout, drawn, options)};
    };
    if (!failed) {
        inOrder<Part>(order.size(), threads, aheadOf(threads), draw, [&](std::size_t, Part part) {
            if (!part.warning.isEmpty()) {
                say(err, part.warning);
                result = kExitRefused;
            }
            failed = page.append(asView(part.bytes));
            return !failed;
        });
    }
    if (!failed)
        failed = page.append(asView(galleryTail()));
    if (!failed)
        failed = page.commit();
    if (failed) {
        say(err, fileErrorText(*failed));
        return kExitRefused;
    }
    say(reportStream(destination, out, err), shownFileName(destination));
    return result;
}

}  // namespace tinctora::cli
