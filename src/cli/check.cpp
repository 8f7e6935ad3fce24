// check: reads schemes as the window does and says what it would say.
#include "cli/cli.h"
#include "cli/commandline.h"
#include "cli/commands.h"
#include "cli/filenames.h"
#include "cli/output.h"
#include "cli/schemes.h"

#include "core/app/appinfo.h"
#include "core/preview/contrast.h"
#include "core/preview/previewpage.h"
#include "files/qtext.h"

namespace tinctora::cli {

namespace {

// The pairs of the scheme's preview whose contrast is below the minimum, the
// worst first; true when there are none.
bool reportContrast(const QString& path, const std::u16string& text, double minimum, QIODevice& out)
{
    const std::vector<ContrastPair> pairs =
        pairsBelow(contrastPairs(previewPage(text, app::baseCaption(), app::kSampleWebAddress)), minimum);
    if (pairs.empty()) {
        say(out, shownFileName(path) + QStringLiteral(": OK"));
        return true;
    }
    QString report = shownFileName(path) + QStringLiteral(": コントラスト比が %1 に満たない組み合わせ %2件")
                                .arg(qs(ratioText(minimum)))
                                .arg(pairs.size());
    for (const ContrastPair& pair : pairs)
        report += QStringLiteral("\n  ") + qs(pairLine(pair));
    say(out, report);
    return false;
}

}  // namespace

int check(const CommandLine& line, QIODevice& out, QIODevice& err)
{
    int result = kExitSuccess;
    for (const QString& operand : line.operands) {
        if (refuseUnrepresentable(err, {&operand})) {
            result = kExitRefused;
            continue;
        }
        const QString path = fullPath(operand);
        const Document document = readDocument(path);
        reportInterruptedSaves(path, err);
        if (document.warning.isEmpty() && line.contrast) {
            if (!reportContrast(path, document.text, line.minimum, out))
                result = kExitRefused;
        } else if (document.warning.isEmpty()) {
            say(out, shownFileName(path) + QStringLiteral(": OK"));
            // Accepted, but not kept byte for byte: normalize writes them.
            for (const int changed : document.otherFormLines)
                say(out, QStringLiteral("%1行目: 別のバイト列でも表せる文字があり、保存するとWindowsと同じバイト列で書き込まれます。")
                             .arg(changed));
        } else {
            say(err, document.warning);
            result = kExitRefused;
        }
    }
    return result;
}

}  // namespace tinctora::cli
