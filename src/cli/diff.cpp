// diff: the items two schemes do not share, or share with other values.
#include "cli/cli.h"
#include "cli/commandline.h"
#include "cli/commands.h"
#include "cli/filenames.h"
#include "cli/output.h"
#include "cli/schemes.h"

#include "core/document/colorini.h"
#include "core/text/textlines.h"
#include "files/qtext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>
#include <vector>

namespace tinctora::cli {

namespace {

// Key and occurrence together identify an item across the two schemes; the value is what gets
// compared.
struct Item {
    std::u16string key;
    std::u16string value;
    int occurrence = 1;  // a key given twice is compared line by line: its first, its second ...
};

// The items of a scheme in document order, each item line once.
std::vector<Item> itemsOf(const std::u16string& text)
{
    std::vector<Item> items;
    // The keys are views into text, which outlives the map.
    std::map<std::u16string_view, int> seen;
    forEachCrLfLine(text, [&](std::u16string_view line) {
        if (isCommentLine(line))
            return;
        // The line is split at its first " = ", and a later one stays in the value. In "Key = 10"
        // it is found at 3, so the key is the first three characters and the value starts at 6.
        // Without one, the whole line is the key and the value is empty.
        const std::size_t equals = line.find(u" = ");
        const std::u16string_view key = line.substr(0, equals);
        items.push_back({std::u16string(key),
                         std::u16string(equals == std::u16string_view::npos ? std::u16string_view() : line.substr(equals + 3)),
                         ++seen[key]});
    });
    return items;
}

struct Changed {
    Item item;              // of one scheme
    std::u16string other;   // the other's value
    bool sameColour = false;  // only the spelling differs (with --exact)
};

// Each list keeps document order: changed and onlyFirst that of the first scheme, onlySecond that
// of the second.
struct Difference {
    std::vector<Changed> changed;
    std::vector<Item> onlyFirst, onlySecond;
};

using Place = std::pair<std::u16string_view, int>;  // key, occurrence

// Looks up each item by key and occurrence in the other scheme, so moving a line to another place
// makes no difference unless it changes the order among lines of one key.
Difference differenceOf(const std::vector<Item>& first, const std::vector<Item>& second, bool exact)
{
    // The maps hold views and pointers into the two vectors, which must not change while the maps
    // are in use. The result holds copies and may outlive them.
    std::map<Place, const Item*> inSecond, inFirst;
    for (const Item& item : second)
        inSecond.emplace(Place{item.key, item.occurrence}, &item);
    for (const Item& item : first)
        inFirst.emplace(Place{item.key, item.occurrence}, &item);
    Difference d;
    for (const Item& item : first) {
        // If the first scheme has a key twice and the second once, the first lines are compared
        // with each other and the second line goes to onlyFirst.
        const auto other = inSecond.find(Place{item.key, item.occurrence});
        if (other == inSecond.end()) {
            d.onlyFirst.push_back(item);
            continue;
        }
        const std::u16string& value = other->second->value;
        if (value == item.value)
            continue;
        // The texts differ at this point, so true means one colour in two spellings. That is
        // dropped without --exact, and kept and marked with it.
        const bool colour = sameColour(value, item.value);
        if (!colour || exact)
            d.changed.push_back({item, value, colour});
    }
    // Only missing items are sought here; those found in both were compared in the loop above.
    for (const Item& item : second) {
        if (!inFirst.count(Place{item.key, item.occurrence}))
            d.onlySecond.push_back(item);
    }
    return d;
}

// A key as the report names it: with its place when it is not the key's first line.
QString keyName(const Item& item)
{
    return item.occurrence == 1 ? qs(item.key) : QStringLiteral("%1(%2つ目の行)").arg(qs(item.key)).arg(item.occurrence);
}

// The occurrence is written from the second line of a key on; without it, the first is meant.
QJsonObject itemObject(const Item& item)
{
    QJsonObject object{{QStringLiteral("key"), qs(item.key)}, {QStringLiteral("value"), qs(item.value)}};
    if (item.occurrence > 1)
        object.insert(QStringLiteral("occurrence"), item.occurrence);
    return object;
}

QJsonArray itemsArray(const std::vector<Item>& items)
{
    QJsonArray array;
    for (const Item& item : items)
        array.append(itemObject(item));
    return array;
}

// Each change is told from the side of the file it is listed under: for values a and b, the first
// file gets value a and other b, the second value b and other a. The key and occurrence are the
// same on both sides.
QJsonArray changedArray(const Difference& d, bool fromSecond)
{
    QJsonArray array;
    for (const Changed& changed : d.changed) {
        QJsonObject object = itemObject(changed.item);
        // Replaces the value itemObject() put in, which is that of the first scheme.
        object.insert(QStringLiteral("value"), qs(fromSecond ? changed.other : changed.item.value));
        object.insert(QStringLiteral("other"), qs(fromSecond ? changed.item.value : changed.other));
        if (changed.sameColour)
            object.insert(QStringLiteral("sameColour"), true);
        array.append(object);
    }
    return array;
}

QString itemLines(const std::vector<Item>& items)
{
    QString lines;
    for (const Item& item : items)
        lines += QStringLiteral("\n  ") + keyName(item) + QStringLiteral(" = ") + qs(item.value);
    return lines;
}

}  // namespace

// Both operands are gone through even when the first fails, so that one run tells the faults of
// both.
int diff(const CommandLine& line, QIODevice& out, QIODevice& err)
{
    QString paths[2];
    Document documents[2];
    QJsonObject objects[2];
    bool read = true;
    for (int i = 0; i < 2; ++i) {
        const QString& operand = line.operands[i];
        if (const auto refusal = nameRefusal(operand)) {
            say(err, *refusal);
            // A refused name still gets its object, which keeps the JSON array at two entries in
            // the order of the operands.
            objects[i] = refusedObject(fullPath(operand), *refusal);
            read = false;
            continue;
        }
        paths[i] = fullPath(operand);
        documents[i] = readDocument(paths[i]);
        reportInterruptedSaves(paths[i], err);
        // Made before the warning is checked, so a document that is refused has an entry as well.
        objects[i] = documentObject(paths[i], documents[i]);
        if (!documents[i].warning.isEmpty()) {
            say(err, documents[i].warning);
            read = false;
        }
    }
    if (!read) {
        if (line.json)
            out.write(QJsonDocument(QJsonArray{objects[0], objects[1]}).toJson(QJsonDocument::Indented));
        return kExitRefused;
    }

    // The two item lists are temporaries that live until the end of this statement, long enough
    // because the difference copies what it keeps.
    const Difference d = differenceOf(itemsOf(documents[0].text), itemsOf(documents[1].text), line.exact);
    const bool same = d.changed.empty() && d.onlyFirst.empty() && d.onlySecond.empty();
    if (line.json) {
        objects[0].insert(QStringLiteral("changed"), changedArray(d, false));
        objects[0].insert(QStringLiteral("only"), itemsArray(d.onlyFirst));
        objects[1].insert(QStringLiteral("changed"), changedArray(d, true));
        objects[1].insert(QStringLiteral("only"), itemsArray(d.onlySecond));
        out.write(QJsonDocument(QJsonArray{objects[0], objects[1]}).toJson(QJsonDocument::Indented));
        // Schemes that differ have an exit code of their own, apart from that for schemes that
        // could not be compared.
        return same ? kExitSuccess : kExitDifferent;
    }
    const QString first = shownFileName(paths[0]), second = shownFileName(paths[1]);
    if (same) {
        say(out, QStringLiteral("%1 と %2 の項目はすべて同じ値です。").arg(first, second));
        return kExitSuccess;
    }
    QString report;
    // Puts a line break between sections but not before the first, whichever of the three that
    // turns out to be.
    auto section = [&report](const QString& heading) {
        if (!report.isEmpty())
            report += u'\n';
        report += heading;
    };
    if (!d.changed.empty()) {
        // The count is made a string so that all three go into one arg() call: with chained calls,
        // a file name containing "%1" would itself be filled in.
        section(QStringLiteral("値が違う項目 %1件 (%2 → %3):").arg(QString::number(d.changed.size()), first, second));
        for (const Changed& changed : d.changed) {
            report += QStringLiteral("\n  %1: %2 → %3").arg(keyName(changed.item), qs(changed.item.value), qs(changed.other));
            if (changed.sameColour)
                report += QStringLiteral(" (同じ色で、書き方だけが違います)");
        }
    }
    if (!d.onlyFirst.empty()) {
        section(QStringLiteral("%1 にだけある項目 %2件:").arg(first, QString::number(d.onlyFirst.size())));
        report += itemLines(d.onlyFirst);
    }
    if (!d.onlySecond.empty()) {
        section(QStringLiteral("%1 にだけある項目 %2件:").arg(second, QString::number(d.onlySecond.size())));
        report += itemLines(d.onlySecond);
    }
    say(out, report);
    return kExitDifferent;
}

}  // namespace tinctora::cli
