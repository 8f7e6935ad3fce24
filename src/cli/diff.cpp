// diff: the items two schemes do not share, or share with other values.
#include "cli/cli.h"
#include "cli/commandline.h"
#include "cli/commands.h"
#include "cli/filenames.h"
#include "cli/output.h"
#include "cli/schemes.h"

#include "core/text/textlines.h"
#include "files/qtext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>
#include <vector>

namespace tinctora::cli {

namespace {

// One line of a scheme split at its first " = ". A line without that separator is kept whole as
// the key, with an empty value.
struct Item {
    std::u16string key;
    std::u16string value;
};

// The items of a scheme in document order, each key once: the board reader
// reads a key's first item line.
std::vector<Item> itemsOf(const std::u16string& text)
{
    // The result owns copies of its keys and values, so it may outlive the text. The map beside it
    // holds only views, which do for the length of the walk.
    std::vector<Item> items;
    std::map<std::u16string_view, bool> seen;
    forEachCrLfLine(text, [&](std::u16string_view line) {
        if (isCommentLine(line))
            return;
        // Splitting at the first separator keeps later ones in the value: "A = 1 = 2" gives key
        // "A" and value "1 = 2". With no separator, find() returns npos and substr(0, npos) is the
        // whole line. The value then needs its own test, since npos + 3 wraps round to 2 and would
        // cut the line there.
        const std::size_t equals = line.find(u" = ");
        const std::u16string_view key = line.substr(0, equals);
        if (!seen.emplace(key, true).second)
            return;
        items.push_back({std::u16string(key),
                         std::u16string(equals == std::u16string_view::npos ? std::u16string_view() : line.substr(equals + 3))});
    });
    return items;
}

// The entries of changed and onlyFirst stand in the first scheme's order, those of onlySecond in
// the second's.
struct Difference {
    std::vector<std::pair<Item, std::u16string>> changed;  // the item of one scheme, the other's value
    std::vector<Item> onlyFirst, onlySecond;
};

// The two maps point into the vectors passed in, while the result holds copies. That lets the
// caller pass temporaries and keep the result. With A=1, B=2 against B=3, C=4, A goes to
// onlyFirst, B to changed with "3" beside it, and C to onlySecond.
Difference differenceOf(const std::vector<Item>& first, const std::vector<Item>& second)
{
    std::map<std::u16string_view, const Item*> inSecond, inFirst;
    for (const Item& item : second)
        inSecond.emplace(item.key, &item);
    for (const Item& item : first)
        inFirst.emplace(item.key, &item);
    Difference d;
    for (const Item& item : first) {
        const auto other = inSecond.find(item.key);
        if (other == inSecond.end())
            d.onlyFirst.push_back(item);
        else if (other->second->value != item.value)
            d.changed.push_back({item, other->second->value});
    }
    // Shared keys were compared in the loop above, so only keys missing from the first scheme are
    // looked for here.
    for (const Item& item : second) {
        if (!inFirst.count(item.key))
            d.onlySecond.push_back(item);
    }
    return d;
}

QJsonArray itemsArray(const std::vector<Item>& items)
{
    QJsonArray array;
    for (const Item& item : items)
        array.append(QJsonObject{{QStringLiteral("key"), qs(item.key)}, {QStringLiteral("value"), qs(item.value)}});
    return array;
}

// Writes the same differences from either scheme's side. For B changed from 2 to 3, the first
// scheme's array has value 2 and other 3, the second's has value 3 and other 2.
QJsonArray changedArray(const Difference& d, bool fromSecond)
{
    QJsonArray array;
    for (const auto& [item, other] : d.changed) {
        array.append(QJsonObject{{QStringLiteral("key"), qs(item.key)},
                                 {QStringLiteral("value"), qs(fromSecond ? other : item.value)},
                                 {QStringLiteral("other"), qs(fromSecond ? item.value : other)}});
    }
    return array;
}

// Each line begins with its line break rather than ending with one, so the list can follow a
// heading directly and the last break is left to say().
QString itemLines(const std::vector<Item>& items)
{
    QString lines;
    for (const Item& item : items)
        lines += QStringLiteral("\n  ") + qs(item.key) + QStringLiteral(" = ") + qs(item.value);
    return lines;
}

}  // namespace

// Indexes two operands without a check, so the line must hold both. An unreadable scheme outranks
// any comparison in the exit code.
int diff(const CommandLine& line, QIODevice& out, QIODevice& err)
{
    QString paths[2];
    Document documents[2];
    QJsonObject objects[2];
    bool read = true;
    // A fault in the first operand does not end the loop: both are reported in one run, and the
    // JSON array has an object for each.
    for (int i = 0; i < 2; ++i) {
        const QString& operand = line.operands[i];
        if (const auto refusal = nameRefusal(operand)) {
            say(err, *refusal);
            objects[i] = refusedObject(fullPath(operand), *refusal);
            read = false;
            continue;
        }
        paths[i] = fullPath(operand);
        documents[i] = readDocument(paths[i]);
        reportInterruptedSaves(paths[i], err);
        objects[i] = documentObject(paths[i], documents[i]);
        if (!documents[i].warning.isEmpty()) {
            say(err, documents[i].warning);
            read = false;
        }
    }
    if (!read) {
        // The array keeps its two objects here too, but without "changed" and "only", as nothing
        // was compared.
        if (line.json)
            out.write(QJsonDocument(QJsonArray{objects[0], objects[1]}).toJson(QJsonDocument::Indented));
        return kExitRefused;
    }

    const Difference d = differenceOf(itemsOf(documents[0].text), itemsOf(documents[1].text));
    const bool same = d.changed.empty() && d.onlyFirst.empty() && d.onlySecond.empty();
    if (line.json) {
        // Both lists are inserted even when empty, so equal schemes still give the same keys.
        objects[0].insert(QStringLiteral("changed"), changedArray(d, false));
        objects[0].insert(QStringLiteral("only"), itemsArray(d.onlyFirst));
        objects[1].insert(QStringLiteral("changed"), changedArray(d, true));
        objects[1].insert(QStringLiteral("only"), itemsArray(d.onlySecond));
        out.write(QJsonDocument(QJsonArray{objects[0], objects[1]}).toJson(QJsonDocument::Indented));
        return same ? kExitSuccess : kExitDifferent;
    }
    const QString first = shownFileName(paths[0]), second = shownFileName(paths[1]);
    if (same) {
        // Both names go into a single arg() call: chained calls would replace a "%2" that occurs
        // in the first name.
        say(out, QStringLiteral("%1 と %2 の項目はすべて同じ値です。").arg(first, second));
        return kExitSuccess;
    }
    QString report;
    auto section = [&report](const QString& heading) {
        if (!report.isEmpty())
            report += u'\n';
        report += heading;
    };
    if (!d.changed.empty()) {
        section(QStringLiteral("値が違う項目 %1件 (%2 → %3):").arg(QString::number(d.changed.size()), first, second));
        for (const auto& [item, other] : d.changed)
            report += QStringLiteral("\n  %1: %2 → %3").arg(qs(item.key), qs(item.value), qs(other));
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
