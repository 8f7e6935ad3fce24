// check: reads schemes as the window does and says what it would say.
#include "cli/cli.h"
#include "cli/commandline.h"
#include "cli/commands.h"
#include "cli/contrastcheck.h"
#include "cli/filenames.h"
#include "cli/output.h"
#include "cli/schemes.h"

#include "core/app/appinfo.h"
#include "core/document/lint.h"
#include "core/preview/coloursources.h"
#include "core/preview/previewpage.h"
#include "files/qtext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace tinctora::cli {

namespace {

// The keys whose colour the preview takes from another line than the one the
// board reader reads: the check's pairs of those keys are not what the
// console shows.
void reportStraySources(const QString& path, const std::u16string& text, const PreviewPage& page, QIODevice& err)
{
    const auto stray = strayColourSources(page, text);
    for (const ColourSource& source : stray) {
        const QString where =
            source.itemLine ? QStringLiteral("Sorrelブラウザは%1行目の項目を読みます。").arg(*source.itemLine)
                            : QStringLiteral("この項目の行はありません。");
        say(err, shownFileName(path) +
                     QStringLiteral(": %1: プレビューは%2行目から色を取りますが、%3")
                         .arg(qs(source.key), QString::number(source.previewLine), where));
    }
}

// A finding as a line of its own, as compilers write theirs, so that an
// editor can go to it: "color.ini:3: 警告: ... [duplicate-key]".
QString findingLine(const QString& path, const Finding& finding)
{
    QString text = shownFileName(path);
    if (finding.line > 0)
        text += QStringLiteral(":%1").arg(finding.line);
    return text + QStringLiteral(": ") + qs(severityName(finding.severity)) + QStringLiteral(": ") + qs(finding.message) +
           QStringLiteral(" [") + qs(finding.code) + u']';
}

QJsonArray findingsArray(const std::vector<Finding>& findings)
{
    QJsonArray array;
    for (const Finding& finding : findings) {
        QJsonObject object{
            {QStringLiteral("severity"),
             finding.severity == Finding::Severity::Error ? QStringLiteral("error") : QStringLiteral("warning")},
            {QStringLiteral("code"), qs(finding.code)},
            {QStringLiteral("line"), finding.line > 0 ? QJsonValue(finding.line) : QJsonValue(QJsonValue::Null)},
            {QStringLiteral("message"), qs(finding.message).replace(kCrLf, QStringLiteral("\n"))},
        };
        if (!finding.key.empty())
            object.insert(QStringLiteral("key"), qs(finding.key));
        array.append(object);
    }
    return array;
}

}  // namespace

int check(const CommandLine& line, QIODevice& out, QIODevice& err)
{
    int result = kExitSuccess;
    QJsonArray report;
    for (const QString& operand : line.operands) {
        if (const auto refusal = nameRefusal(operand)) {
            say(err, *refusal);
            QJsonObject object = refusedObject(fullPath(operand), *refusal);
            object.insert(QStringLiteral("findings"),
                          findingsArray({{Finding::Severity::Error, u"bad-name", 0, {},
                                          object.value(QStringLiteral("reason")).toString().toStdU16String()}}));
            report.append(object);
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
            object.insert(QStringLiteral("findings"), findingsArray(document.refusal));
            report.append(object);
            continue;
        }
        // One page of the scheme for the linter and the readability check.
        const PreviewPage page = previewPage(document.text, app::baseCaption(), app::kSampleWebAddress);
        const std::vector<Finding> findings = lintScheme(document.text, page);
        object.insert(QStringLiteral("findings"), findingsArray(findings));
        // The file loads; what the console may show otherwise fails it only when asked.
        if (line.strict && !findings.empty())
            result = kExitRefused;
        if (line.contrast) {
            // The readability report is about the pairs: the keys whose colour
            // the preview takes elsewhere are its caveat, told beside it.
            reportStraySources(path, document.text, page, err);
            if (checkContrast(path, document.text, page, line, object, out, err) != kExitSuccess)
                result = kExitRefused;
        } else if (!line.json) {
            if (findings.empty())
                say(out, shownFileName(path) + QStringLiteral(": OK"));
            for (const Finding& finding : findings)
                say(out, findingLine(path, finding));
            // Accepted, but not kept byte for byte: normalize writes them.
            for (const int changed : document.otherFormLines)
                say(out, QStringLiteral("%1行目: 別のバイト列でも表せる文字があり、保存するとWindowsと同じバイト列で書き込まれます。")
                             .arg(changed));
        }
        if (!document.otherFormLines.empty()) {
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
