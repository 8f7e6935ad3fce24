// derive: the dark twin of a light scheme, or the light twin of a dark one.
#include "cli/cli.h"
#include "cli/commandline.h"
#include "cli/commands.h"
#include "cli/filenames.h"
#include "cli/output.h"
#include "cli/schemes.h"

#include "core/preview/contrast.h"
#include "core/preview/previewpage.h"
#include "core/preview/variant.h"
#include "files/fileidentity.h"
#include "files/qtext.h"

namespace tinctora::cli {

// Reads one scheme, turns its lightness over and writes the result before judging it: the refused
// exit code can therefore come with a file that was saved.
int derive(const CommandLine& line, QIODevice& out, QIODevice& err)
{
    if (refuseDocumentNames(line, err))
        return kExitRefused;
    const QString path = fullPath(line.operands[0]);
    const Document document = readDocument(path);
    // Told before the warning is looked at, so it also appears for a document that is then
    // refused.
    reportInterruptedSaves(path, err);
    if (!document.warning.isEmpty()) {
        say(err, document.warning);
        return kExitRefused;
    }
    const QString target = fullPath(*line.output);
    // Must precede the write, which would otherwise replace the source.
    if (sameFile(path, target)) {
        say(err, shownFileName(target) + kCrLf + kCrLf +
                     QStringLiteral("読み込んだcolor.iniに作った配色を上書きすることはできません。"));
        return kExitRefused;
    }
    const SchemeVariant variant =
        schemeVariant(document.text, line.dark ? Lightness::Dark : Lightness::Light, line.minimum);
    if (const auto error = writeTextFile(target, variant.text, WriteTarget::Document)) {
        say(err, fileErrorText(*error));
        return kExitRefused;
    }
    QString report;
    // A scheme that already has the wanted lightness is still written to the target; only the
    // message differs.
    if (variant.alreadyWas) {
        report = (line.dark ? QStringLiteral("%1: 既に暗い配色のため、色を変えずに書き込みました。")
                            : QStringLiteral("%1: 既に明るい配色のため、色を変えずに書き込みました。"))
                     .arg(shownFileName(path));
    } else {
        report = QStringLiteral("%1: %2行の色の明度を反転し、%3項目の色をコントラスト比のために直しました。")
                     .arg(shownFileName(path))
                     .arg(variant.turnedOver)
                     .arg(variant.fix.changes.size());
    }
    const std::vector<std::size_t> below = variant.fix.pairsBelowMinimum();
    if (!below.empty()) {
        report += QStringLiteral("\n元のコントラスト比か %1 に届かない組み合わせ %2件:")
                      .arg(qs(ratioText(line.minimum)))
                      .arg(below.size());
        // The pairs are taken from the new text, so the lines show the ratios of the written
        // scheme. The fix's indices are used on this list, which relies on contrastPairs giving
        // the pairs in the fix's order.
        const std::vector<ContrastPair> pairs =
            contrastPairs(previewPage(variant.text, {}, {}), variant.text);
        for (const std::size_t i : below) {
            // The ratio asked for is looked up per pair, as it need not be the minimum of the
            // command line.
            report += QStringLiteral("\n  ") + qs(pairLine(pairs[i])) + QStringLiteral("(求める比 %1)")
                                                                     .arg(qs(ratioText(variant.fix.minimums[i])));
        }
    }
    // The choice depends on the target, because standard output may be taken by the scheme itself.
    QIODevice& told = reportStream(target, out, err);
    say(told, report);
    say(told, QStringLiteral("保存しました。") + kCrLf + kCrLf + shownFileName(target));
    return below.empty() ? kExitSuccess : kExitRefused;
}

}  // namespace tinctora::cli
