// check: reads schemes as the window does and says what it would say.
#include "cli/cli.h"
#include "cli/commandline.h"
#include "cli/commands.h"
#include "cli/contrastcheck.h"
#include "cli/filenames.h"
#include "cli/output.h"
#include "cli/schemes.h"

#include "core/app/appinfo.h"
#include "core/preview/coloursources.h"
#include "core/preview/previewpage.h"
#include "files/qtext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tinctora::cli {

namespace {

// The keys whose colour the preview takes from another line than the one the
// board reader reads: the check's pairs of those keys are not what the
// console shows.
void reportStraySources(const QString& path, const std::u16string& text, QIODevice& err)
{
    const auto stray = strayColourSources(previewPage(text, app::baseCaption(), app::kSampleWebAddress), text);
    for (const ColourSource& source : stray) {
        const QString where =
            source.itemLine ? QStringLiteral("Sorrelブラウザは%1行目の項目を読みます。").arg(*source.itemLine)
                            : QStringLiteral("この項目の行はありません。");
        say(err, shownFileName(path) +
                     QStringLiteral(": %1: プレビューは%2行目から色を取りますが、%3")
                         .arg(qs(source.key), QString::number(source.previewLine), where));
    }
}

}  // namespace

int check(const CommandLine& line, QIODevice& out, QIODevice& err)
{
    int result = kExitSuccess;
    QJsonArray report;
    for (const QString& operand : line.operands) {
        if (const auto refusal = nameRefusal(operand)) {
            say(err, *refusal);
            report.append(refusedObject(fullPath(operand), *refusal));
            result = kExitRefused;
            continue;
        }
        const QString path = fullPath(operand);
        const Document document = readDocument(path);
        reportInterruptedSaves(path, err);
        QJsonObject object = documentObject(path, document);
        if (!document.warning.isEmpty()) {
            say(err, document.warning);
            result = kExitRefused;
            report.append(object);
            continue;
        }
        reportStraySources(path, document.text, err);
        if (line.contrast) {
            if (checkContrast(path, document.text, line, object, out, err) != kExitSuccess)
                result = kExitRefused;
        } else if (!line.json) {
            say(out, shownFileName(path) + QStringLiteral(": OK"));
            // Accepted, but not kept byte for byte: normalize writes them.
            for (const int changed : document.otherFormLines)
                say(out, QStringLiteral("%1行目: 別のバイト列でも表せる文字があり、保存するとWindowsと同じバイト列で書き込まれます。")
                             .arg(changed));
        }
        if (!line.contrast && !document.otherFormLines.empty()) {
            QJsonArray lines;
            for (const int changed : document.otherFormLines)
                lines.append(changed);
            object.insert(QStringLiteral("otherFormLines"), lines);
        }
        report.append(object);
    }
    if (line.json)
        out.write(QJsonDocument(report).toJson(QJsonDocument::Indented));
    return result;
}

}  // namespace tinctora::cli
