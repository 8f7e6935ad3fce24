// check: reads schemes as the window does and says what it would say.
#include "cli/cli.h"
#include "cli/commandline.h"
#include "cli/commands.h"
#include "cli/filenames.h"
#include "cli/output.h"
#include "cli/pictures.h"
#include "cli/schemes.h"

#include "core/app/appinfo.h"
#include "core/document/lint.h"
#include "core/editing/colourchange.h"
#include "core/preview/contrast.h"
#include "core/preview/coloursources.h"
#include "core/preview/previewpage.h"
#include "core/preview/suggestion.h"
#include "core/text/textlines.h"
#include "files/qtext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>

namespace tinctora::cli {

namespace {

// A pair of the scheme's preview below the minimum, with its suggestion.
struct CheckedPair {
    ContrastPair pair;
    std::optional<ColourSuggestion> suggestion;
    bool changeable = false;  // one of its items takes a colour that shows in the preview
};

std::vector<CheckedPair> pairsBelowMinimum(const std::u16string& text, const CommandLine& line)
{
    const PreviewPage page = previewPage(text, app::baseCaption(), app::kSampleWebAddress);
    // Only an item whose own line the preview reads can take a colour that
    // shows there: a key the scheme lacks, or one the preview takes from a
    // comment or a longer key, cannot.
    const ItemLineReader reader(page, text);
    std::vector<CheckedPair> checked;
    for (ContrastPair& pair : pairsBelow(contrastPairs(page, line.vision), line.minimum)) {
        const bool textChanges = reader.readsItemLine(pair.textKey);
        const bool backgroundChanges = reader.readsItemLine(pair.backgroundKey);
        auto suggestion = suggestColour(pair, line.minimum, line.vision, textChanges, backgroundChanges);
        checked.push_back({std::move(pair), std::move(suggestion), textChanges || backgroundChanges});
    }
    return checked;
}

// The pairs below the minimum, the worst first, or that there are none.
void reportContrast(const QString& path, const std::vector<CheckedPair>& pairs, const CommandLine& line,
                    const std::u16string& text, QIODevice& out)
{
    if (pairs.empty()) {
        say(out, shownFileName(path) + QStringLiteral(": OK"));
        return;
    }
    QString report = shownFileName(path) + QStringLiteral(": コントラスト比が %1 に満たない組み合わせ %2件")
                                .arg(qs(ratioText(line.minimum)))
                                .arg(pairs.size());
    if (line.vision != Vision::Normal)
        report += QStringLiteral("(%1の見え方)").arg(visionName(line.vision));
    for (const CheckedPair& checked : pairs) {
        report += QStringLiteral("\n  ") + qs(pairLine(checked.pair));
        if (!line.suggest)
            continue;
        if (const auto& s = checked.suggestion) {
            report += QStringLiteral("\n    提案(CIEDE2000で最も近い色): %1 = %2 → %3")
                          .arg(qs(s->key), qs(valueWithDigits(text, s->key, s->digits)), qs(ratioText(s->ratio)));
        } else if (checked.changeable) {
            report += QStringLiteral("\n    提案: コントラスト比 %1 に届く色はありません。").arg(qs(ratioText(line.minimum)));
        } else {
            report += QStringLiteral("\n    提案: どちらの色も項目の行から取られていないため、提案できません。");
        }
    }
    say(out, report);
}

// The value as the file writes it: the one the preview takes, or, where the
// preview finds none (a value that is not four digits, drawn black), the
// key's item line's; null for an item the scheme lacks.
QJsonValue valueOf(const std::u16string& text, const std::u16string& key)
{
    if (const auto value = previewValueOf(text, key))
        return qs(*value);
    if (const auto index = itemIndexOfKey(text, key)) {
        if (const auto line = itemLineAt(text, *index))
            return qs(line->substr(key.size() + 3));
    }
    return QJsonValue(QJsonValue::Null);
}

QJsonValue lineValue(std::optional<std::size_t> line)
{
    return line ? QJsonValue(static_cast<qint64>(*line)) : QJsonValue(QJsonValue::Null);
}

// One item of a pair: its key and value, the line the preview takes its
// colour from and the key's item line (the two differ for a ※ pair).
QJsonObject pairItem(const std::u16string& text, const std::u16string& key, const std::vector<ColourSource>& stray)
{
    std::optional<std::size_t> previewLine, itemLine;
    const auto source = std::find_if(stray.begin(), stray.end(), [&](const ColourSource& s) { return s.key == key; });
    if (source != stray.end()) {
        previewLine = source->previewLine;
        itemLine = source->itemLine;
    } else if (const auto index = itemIndexOfKey(text, key)) {
        // The preview reads the item line: find its number.
        std::size_t number = 0, items = 0;
        forEachCrLfLine(text, [&](std::u16string_view line) {
            ++number;
            if (!isCommentLine(line) && items++ == *index)
                itemLine = number;
        });
        previewLine = itemLine;
    }
    return {{QStringLiteral("key"), qs(key)},
            {QStringLiteral("value"), valueOf(text, key)},
            {QStringLiteral("previewLine"), lineValue(previewLine)},
            {QStringLiteral("itemLine"), lineValue(itemLine)},
            {QStringLiteral("stray"), source != stray.end()}};
}

QJsonArray pairsObject(const std::vector<CheckedPair>& pairs, const std::u16string& text)
{
    const auto stray = strayColourSources(previewPage(text, app::baseCaption(), app::kSampleWebAddress), text);
    QJsonArray array;
    for (const CheckedPair& checked : pairs) {
        const ContrastPair& pair = checked.pair;
        QJsonObject object{
            {QStringLiteral("section"), qs(pair.section)},
            {QStringLiteral("text"), pairItem(text, pair.textKey, stray)},
            {QStringLiteral("background"), pairItem(text, pair.backgroundKey, stray)},
            {QStringLiteral("ratio"), pair.ratio},
        };
        if (const auto& s = checked.suggestion) {
            object.insert(QStringLiteral("suggestion"),
                          QJsonObject{{QStringLiteral("key"), qs(s->key)},
                                      {QStringLiteral("value"), qs(valueWithDigits(text, s->key, s->digits))},
                                      {QStringLiteral("ratio"), s->ratio}});
        } else {
            object.insert(QStringLiteral("suggestion"), QJsonValue(QJsonValue::Null));
        }
        array.append(object);
    }
    return array;
}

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
        const std::vector<Finding> findings =
            lintScheme(document.text, previewPage(document.text, app::baseCaption(), app::kSampleWebAddress));
        object.insert(QStringLiteral("findings"), findingsArray(findings));
        // The file loads; what the console may show otherwise fails it only when asked.
        if (line.strict && !findings.empty())
            result = kExitRefused;
        if (line.contrast) {
            // The readability report is about the pairs: the keys whose colour
            // the preview takes elsewhere are its caveat, told beside it.
            reportStraySources(path, document.text, err);
            const std::vector<CheckedPair> pairs = pairsBelowMinimum(document.text, line);
            if (!pairs.empty())
                result = kExitRefused;
            if (line.json)
                object.insert(QStringLiteral("pairs"), pairsObject(pairs, document.text));
            else
                reportContrast(path, pairs, line, document.text, out);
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
