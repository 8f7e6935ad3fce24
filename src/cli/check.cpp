// check: reads schemes as the window does and says what it would say.
#include "cli/cli.h"
#include "cli/commandline.h"
#include "cli/commands.h"
#include "cli/filenames.h"
#include "cli/output.h"
#include "cli/pictures.h"
#include "cli/schemes.h"

#include "core/app/appinfo.h"
#include "core/editing/colourchange.h"
#include "core/preview/contrast.h"
#include "core/preview/coloursources.h"
#include "core/preview/previewpage.h"
#include "core/preview/suggestion.h"
#include "files/qtext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace tinctora::cli {

namespace {

// A pair of the scheme's preview below the minimum, with its suggestion.
struct CheckedPair {
    ContrastPair pair;
    // Empty when no colour was found for the pair; changeable then tells whether one of its items
    // could have been changed at all.
    std::optional<ColourSuggestion> suggestion;
    bool changeable = false;  // one of its items takes a colour that shows in the preview
};

// Builds the preview page from the scheme's text, measures its pairs under the vision asked for
// and keeps those below line.minimum, in the order pairsBelow() gives them. The suggestion is
// worked out with or without --suggest; the reports decide whether to show it.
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
        // Has to come before the push_back, which moves the pair away.
        auto suggestion = suggestColour(pair, line.minimum, line.vision, textChanges, backgroundChanges);
        checked.push_back({std::move(pair), std::move(suggestion), textChanges || backgroundChanges});
    }
    return checked;
}

// The pairs below the minimum, the worst first, or that there are none.
void reportContrast(const QString& path, const std::vector<CheckedPair>& pairs, const CommandLine& line,
                    const std::u16string& text, QIODevice& out)
{
    // This line names neither the minimum nor the vision: it is the same text a check without
    // --contrast prints for an accepted file.
    if (pairs.empty()) {
        say(out, shownFileName(path) + QStringLiteral(": OK"));
        return;
    }
    // arg() binds to the literal alone, not to the sum, so a "%1" inside a file name is left as it
    // is.
    QString report = shownFileName(path) + QStringLiteral(": コントラスト比が %1 に満たない組み合わせ %2件")
                                .arg(qs(ratioText(line.minimum)))
                                .arg(pairs.size());
    if (line.vision != Vision::Normal)
        report += QStringLiteral("(%1の見え方)").arg(visionName(line.vision));
    for (const CheckedPair& checked : pairs) {
        report += QStringLiteral("\n  ") + qs(pairLine(checked.pair));
        if (!line.suggest)
            continue;
        // Three outcomes: a suggestion, an item that could change but no colour that reaches the
        // minimum, or no item line behind either colour.
        if (const auto& s = checked.suggestion) {
            // One arg() call with all three values fills the places in a single pass, so a "%2"
            // inside the scheme's own value is not taken for a place.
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

// JSON null stands for a key without a value in the preview, so the "value" field is present
// either way.
QJsonValue valueOf(const std::u16string& text, const std::u16string& key)
{
    const auto value = previewValueOf(text, key);
    return value ? QJsonValue(qs(*value)) : QJsonValue(QJsonValue::Null);
}

// One object per pair, in the order given. Unlike the text report this does not look at --suggest:
// a suggestion that was found is written regardless, and null covers both reasons for having none.
QJsonArray pairsObject(const std::vector<CheckedPair>& pairs, const std::u16string& text)
{
    QJsonArray array;
    for (const CheckedPair& checked : pairs) {
        const ContrastPair& pair = checked.pair;
        QJsonObject object{
            {QStringLiteral("section"), qs(pair.section)},
            {QStringLiteral("text"),
             QJsonObject{{QStringLiteral("key"), qs(pair.textKey)}, {QStringLiteral("value"), valueOf(text, pair.textKey)}}},
            {QStringLiteral("background"),
             QJsonObject{{QStringLiteral("key"), qs(pair.backgroundKey)},
                         {QStringLiteral("value"), valueOf(text, pair.backgroundKey)}}},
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
    // Same text, caption and address as in pairsBelowMinimum(), so that both speak of the same
    // preview.
    const auto stray = strayColourSources(previewPage(text, app::baseCaption(), app::kSampleWebAddress), text);
    for (const ColourSource& source : stray) {
        const QString where =
            source.itemLine ? QStringLiteral("Sorrelブラウザは%1行目の項目を読みます。").arg(*source.itemLine)
                            : QStringLiteral("この項目の行はありません。");
        // Goes to err and leaves the exit code alone, so under --format json standard output holds
        // nothing but the array.
        say(err, shownFileName(path) +
                     QStringLiteral(": %1: プレビューは%2行目から色を取りますが、%3")
                         .arg(qs(source.key), QString::number(source.previewLine), where));
    }
}

}  // namespace

// Takes the operands one by one and carries on after a refused file, so that it does not hide the
// results of the others. result only moves from success to kExitRefused: with A refused and B
// accepted, the exit code is still 1.
int check(const CommandLine& line, QIODevice& out, QIODevice& err)
{
    int result = kExitSuccess;
    QJsonArray report;
    for (const QString& operand : line.operands) {
        // Judged on the name as typed, before anything is read; the refusal goes to err and into
        // the JSON entry.
        if (const auto refusal = nameRefusal(operand)) {
            say(err, *refusal);
            report.append(refusedObject(fullPath(operand), *refusal));
            result = kExitRefused;
            continue;
        }
        const QString path = fullPath(operand);
        const Document document = readDocument(path);
        // Comes before the warning is looked at, so it is reported for a refused file too.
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
            const std::vector<CheckedPair> pairs = pairsBelowMinimum(document.text, line);
            // Pairs below the minimum make the exit code 1 in the text and the JSON form alike.
            if (!pairs.empty())
                result = kExitRefused;
            if (line.json)
                object.insert(QStringLiteral("pairs"), pairsObject(pairs, document.text));
            else
                reportContrast(path, pairs, line, document.text, out);
        } else if (!line.json) {
            say(out, shownFileName(path) + QStringLiteral(": OK"));
            // Accepted, but not kept byte for byte: normalize writes them.
            for (const int changed : document.otherFormLines)
                say(out, QStringLiteral("%1行目: 別のバイト列でも表せる文字があり、保存するとWindowsと同じバイト列で書き込まれます。")
                             .arg(changed));
        }
        // The text form has just said these lines; for JSON they become an array, and the field is
        // left out when there are none.
        if (!line.contrast && !document.otherFormLines.empty()) {
            QJsonArray lines;
            for (const int changed : document.otherFormLines)
                lines.append(changed);
            object.insert(QStringLiteral("otherFormLines"), lines);
        }
        report.append(object);
    }
    // Written after the loop because the output must be one array. The result of the write is not
    // looked at here: runCli() passes in its own stream and asks finish() whether everything was
    // written.
    if (line.json)
        out.write(QJsonDocument(report).toJson(QJsonDocument::Indented));
    return result;
}

}  // namespace tinctora::cli
