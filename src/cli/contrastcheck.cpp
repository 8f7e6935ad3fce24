/*
 * Measures the contrast of a scheme's text and background pairs, finds one joint set of colour
 * changes for them, and tells the result as JSON or as a report. checkContrast has checked()
 * compute everything once, then hands that result unchanged to report() or to the JSON builders,
 * and last to writeFixed() when a fixed scheme is asked for. The parts are tied together by
 * position: the failing pairs and the fix's per-pair results are all looked up by an index into
 * the same list of pairs. The exit code follows the failing pairs, or with --fix what the fix
 * achieves.
 */
#include "cli/contrastcheck.h"

#include "cli/cli.h"
#include "cli/commandline.h"
#include "cli/filenames.h"
#include "cli/output.h"
#include "cli/pictures.h"
#include "cli/schemes.h"

#include "core/editing/colourchange.h"
#include "core/preview/contrast.h"
#include "core/preview/jointfix.h"
#include "core/preview/previewpage.h"
#include "files/fileidentity.h"
#include "files/qtext.h"

#include <QJsonArray>
#include <QJsonValue>

namespace tinctora::cli {

namespace {

// The scheme's pairs, the joint fix of them all, and those below the minimum.
struct Checked {
    // The order must stay as it was when the other two members were computed: sorting or filtering
    // this list afterwards would make their indices point at other pairs.
    std::vector<ContrastPair> pairs;
    // Its changeable and ratios are read with an index into pairs.
    JointFix fix;
    std::vector<std::size_t> below;  // indices into pairs, the worst first
};

// The pairs come first because both later steps take them. The vision goes into the measuring and
// into the fix, so both judge colours as the same eye sees them.
Checked checked(const std::u16string& text, const PreviewPage& page, const CommandLine& line)
{
    Checked c;
    c.pairs = contrastPairs(page, text, line.vision);
    // The fix is given all pairs, not just the failing ones, which keeps its per-pair results on
    // the indices of pairs.
    c.fix = jointFix(c.pairs, line.minimum, line.vision);
    c.below = pairIndicesBelow(c.pairs, line.minimum);
    return c;
}

QString changeText(const std::u16string& text, const ColourSuggestion& s)
{
    return qs(s.key) + QStringLiteral(" = ") +
           qs(colourNotation(valueWithDigits(text, s.key, s.digits), s.colour));
}

// The joint set's part of one pair: the changes of its items and the ratio
// they give it.
QString suggestionLine(const Checked& c, std::size_t pair, const std::u16string& text, double minimum)
{
    // Nothing is computed afresh for this pair: its part is picked out of the joint set, and
    // either side is empty when that item is not changed.
    const PairFix fix = pairFix(c.fix, c.pairs, pair);
    QStringList changes;
    for (const auto* s : {&fix.text, &fix.background}) {
        if (*s)
            changes << changeText(text, **s);
    }
    // A pair can be without changes for two reasons, and changeable tells them apart: neither item
    // has a line that could be changed, or no colour reaches the minimum.
    if (changes.isEmpty()) {
        if (!c.fix.changeable[pair])
            return QStringLiteral("提案: どちらの項目にも項目の行がないため、提案できません。");
        return QStringLiteral("提案: コントラスト比 %1 に届く色はありません。").arg(qs(ratioText(minimum)));
    }
    QString line = QStringLiteral("提案(全体でCIEDE2000の合計が最も小さい組): %1 → %2")
                       .arg(changes.join(QStringLiteral(", ")), qs(ratioText(fix.ratio)));
    // A change can help and still fall short: with a minimum of 4.5 and a fixed ratio of 4.2, the
    // changes are shown and this note follows them.
    if (fix.ratio < minimum)
        line += QStringLiteral("(コントラスト比 %1 には届きません)").arg(qs(ratioText(minimum)));
    return line;
}

// Starts with a line break because it is appended to a report that already has its heading and
// pairs. Here each change of the joint set stands once, with its own difference; the heading has
// their number and total.
QString fixLines(const Checked& c, const std::u16string& documentText, double minimum)
{
    QString text = QStringLiteral("\n  修正(変える項目 %1件、CIEDE2000の合計 %2):")
                       .arg(c.fix.changes.size())
                       .arg(QString::number(c.fix.totalDifference, 'f', 2));
    for (const ItemChange& change : c.fix.changes) {
        const std::u16string to = valueWithDigits(documentText, change.key, change.digits);
        text += QStringLiteral("\n    %1 = %2 → %3 (CIEDE2000 %4)")
                    .arg(qs(change.key), qs(colourNotation(change.value, change.fromColour)),
                         qs(colourNotation(to, change.colour)), QString::number(change.difference, 'f', 2));
    }
    // What the joint set could not lift to the minimum, again as indices into pairs.
    const std::vector<std::size_t> still = c.fix.pairsBelowMinimum();
    if (!still.empty()) {
        text += QStringLiteral("\n  修正してもコントラスト比 %1 に届かない組み合わせ %2件:")
                    .arg(qs(ratioText(minimum)))
                    .arg(still.size());
        for (const std::size_t i : still)
            text += QStringLiteral("\n    ") + qs(pairLine(c.pairs[i]));
    }
    return text;
}

void report(const QString& path, const Checked& c, const CommandLine& line, const std::u16string& text, QIODevice& out)
{
    // This ends the report with --fix too: without a failing pair there are no suggestions and no
    // fix lines.
    if (c.below.empty()) {
        say(out, shownFileName(path) + QStringLiteral(": OK"));
        return;
    }
    QString report = shownFileName(path) + QStringLiteral(": コントラスト比が %1 に満たない組み合わせ %2件")
                                .arg(qs(ratioText(line.minimum)))
                                .arg(c.below.size());
    if (line.vision != Vision::Normal)
        report += QStringLiteral("(%1の見え方)").arg(visionName(line.vision));
    // The worst pair is told first, as below is ordered.
    for (const std::size_t i : c.below) {
        report += QStringLiteral("\n  ") + qs(pairLine(c.pairs[i]));
        // What the console shows is judged; the preview's other colour is
        // named, with the line it comes from, so that the author mends that
        // line rather than the other item.
        for (const std::u16string& note : pairSourceNotes(c.pairs[i]))
            report += QStringLiteral("\n    ※ ") + qs(note);
        // An item that belongs to several failing pairs can have its change repeated under each of
        // them, since every suggestion is a part of the one joint set.
        if (line.suggest)
            report += QStringLiteral("\n    ") + suggestionLine(c, i, text, line.minimum);
    }
    if (line.fix)
        report += fixLines(c, text, line.minimum);
    say(out, report);
}

// An absent value becomes null, while a value that is present but empty stays an empty string, so
// a reader can tell the two apart.
QJsonValue valueOf(const std::optional<std::u16string>& value)
{
    return value ? QJsonValue(qs(*value)) : QJsonValue(QJsonValue::Null);
}

// A missing line is null rather than a number. The cast is needed because QJsonValue has no
// constructor for std::size_t.
QJsonValue lineValue(std::optional<std::size_t> line)
{
    return line ? QJsonValue(static_cast<qint64>(*line)) : QJsonValue(QJsonValue::Null);
}

// One item of a pair: its key, its value as the file writes it and the colour
// the console draws, the line the preview takes its colour from and the
// key's item line (the two differ for a ※ item, which also has the note).
QJsonObject itemObject(const std::u16string& key, const std::optional<std::u16string>& value,
                       const std::u16string& colour, std::optional<std::size_t> itemLine,
                       const std::optional<ColourSource>& source)
{
    QJsonObject item{{QStringLiteral("key"), qs(key)},
                     {QStringLiteral("value"), valueOf(value)},
                     {QStringLiteral("colour"), QStringLiteral("#") + qs(colour)},
                     {QStringLiteral("previewLine"), lineValue(source ? std::optional(source->previewLine) : itemLine)},
                     {QStringLiteral("itemLine"), lineValue(itemLine)},
                     {QStringLiteral("stray"), source.has_value()}};
    // The key is left out without a source, so readers should look at stray first.
    if (source)
        item.insert(QStringLiteral("note"), qs(colourSourceNote(*source)));
    return item;
}

// Unlike changeText(), this keeps the value and the colour in separate fields.
QJsonObject suggestionObject(const std::u16string& text, const ColourSuggestion& s)
{
    return {{QStringLiteral("key"), qs(s.key)},
            {QStringLiteral("value"), qs(valueWithDigits(text, s.key, s.digits))},
            {QStringLiteral("colour"), QStringLiteral("#") + qs(s.colour)},
            {QStringLiteral("ratio"), s.ratio}};
}

QJsonArray pairsArray(const Checked& c, const std::u16string& text)
{
    QJsonArray array;
    for (const std::size_t i : c.below) {
        const ContrastPair& pair = c.pairs[i];
        // This ratio is the one measured before any change; ratioWithFix below is its counterpart.
        QJsonObject object{
            {QStringLiteral("section"), qs(pair.section)},
            {QStringLiteral("text"), itemObject(pair.textKey, pair.textValue, pair.consoleTextColour, pair.textLine,
                                                pair.textSource)},
            {QStringLiteral("background"), itemObject(pair.backgroundKey, pair.backgroundValue,
                                                      pair.consoleBackgroundColour, pair.backgroundLine,
                                                      pair.backgroundSource)},
            {QStringLiteral("ratio"), pair.ratio},
        };
        // The joint set's changes of the pair's items: its text item's first.
        const PairFix fix = pairFix(c.fix, c.pairs, i);
        QJsonArray changes;
        for (const auto* s : {&fix.text, &fix.background}) {
            if (*s)
                changes.append(suggestionObject(text, **s));
        }
        // The first change is the text item's if it has one, else the background's. The explicit
        // null matters: first() of an empty array is undefined, and inserting that into a
        // QJsonObject removes the key.
        object.insert(QStringLiteral("suggestion"), changes.isEmpty() ? QJsonValue(QJsonValue::Null) : changes.first());
        object.insert(QStringLiteral("suggestions"), changes);
        object.insert(QStringLiteral("ratioWithFix"), fix.ratio);
        array.append(object);
    }
    return array;
}

// The JSON counterpart of fixLines(). Both arrays are written even when empty.
QJsonObject fixObject(const Checked& c, const std::u16string& text)
{
    QJsonArray changes;
    for (const ItemChange& change : c.fix.changes) {
        const std::u16string to = valueWithDigits(text, change.key, change.digits);
        changes.append(QJsonObject{
            {QStringLiteral("key"), qs(change.key)},
            {QStringLiteral("from"), QJsonObject{{QStringLiteral("value"), valueOf(change.value)},
                                                 {QStringLiteral("colour"), QStringLiteral("#") + qs(change.fromColour)}}},
            {QStringLiteral("to"), QJsonObject{{QStringLiteral("value"), qs(to)},
                                               {QStringLiteral("colour"), QStringLiteral("#") + qs(change.colour)}}},
            {QStringLiteral("difference"), change.difference}});
    }
    QJsonArray still;
    for (const std::size_t i : c.fix.pairsBelowMinimum()) {
        const ContrastPair& pair = c.pairs[i];
        // Here text and background are bare keys, not the objects pairsArray() writes, and the
        // ratio is the one after the changes.
        still.append(QJsonObject{{QStringLiteral("section"), qs(pair.section)},
                                 {QStringLiteral("text"), qs(pair.textKey)},
                                 {QStringLiteral("background"), qs(pair.backgroundKey)},
                                 {QStringLiteral("ratio"), c.fix.ratios[i]}});
    }
    return {{QStringLiteral("changes"), changes},
            {QStringLiteral("totalDifference"), c.fix.totalDifference},
            {QStringLiteral("reachesMinimum"), c.fix.reachesMinimum()},
            {QStringLiteral("pairsBelow"), still}};
}

// The fixed scheme, written as a save writes one; never over the scheme it
// was read from.
bool writeFixed(const QString& path, const std::u16string& text, const Checked& c, const QString& output,
                QIODevice& out, QIODevice& err, bool json)
{
    // The comparison has to come before the write, while the scheme that was read is still whole.
    const QString target = fullPath(output);
    if (sameFile(path, target)) {
        say(err, shownFileName(target) + kCrLf + kCrLf +
                     QStringLiteral("読み込んだcolor.iniに修正した配色を上書きすることはできません。"));
        return false;
    }
    // A fix without changes still leads to a write, so --output gets its file for a scheme that
    // already passes.
    if (const auto error = writeTextFile(target, documentWithChanges(text, c.fix.changes), WriteTarget::Document)) {
        say(err, fileErrorText(*error));
        return false;
    }
    // Only the success message is dropped for JSON; the failures above are told on err in both
    // formats.
    if (!json)
        say(reportStream(target, out, err), QStringLiteral("保存しました。") + kCrLf + kCrLf + shownFileName(target));
    return true;
}

}  // namespace

// The findings are told or stored before the fixed scheme is written, so a failed write does not
// lose them.
int checkContrast(const QString& path, const std::u16string& text, const PreviewPage& page, const CommandLine& line,
                  QJsonObject& object, QIODevice& out, QIODevice& err)
{
    const Checked c = checked(text, page, line);
    if (line.json) {
        object.insert(QStringLiteral("pairs"), pairsArray(c, text));
        if (line.fix)
            object.insert(QStringLiteral("fix"), fixObject(c, text));
    } else {
        // With the fixed scheme written to standard output, the report goes
        // beside it, to standard error.
        report(path, c, line, text, line.output ? reportStream(fullPath(*line.output), out, err) : out);
    }
    int result = c.below.empty() ? kExitSuccess : kExitRefused;
    // With --fix the first result is replaced, not combined: a scheme with failing pairs succeeds
    // when the fix lifts them all, unless writing it then fails.
    if (line.fix) {
        result = c.fix.reachesMinimum() ? kExitSuccess : kExitRefused;
        if (line.output && !writeFixed(path, text, c, *line.output, out, err, line.json))
            result = kExitRefused;
    }
    return result;
}

}  // namespace tinctora::cli
