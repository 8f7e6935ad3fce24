#pragma once

#include "core/document/lint.h"
#include "files/textfile.h"

#include <QByteArray>
#include <QIODevice>
#include <QJsonObject>
#include <QString>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

// What the commands share: files named as the window names them, schemes
// read as the window reads them, and the folders of a batch.
namespace tinctora::cli {

struct CommandLine;

// Paths as the window holds them: absolute, in the system's separators, so
// that messages name files exactly as its boxes do.
QString fullPath(const QString& argument);

// A name that is not UTF-8 is refused by name: turned into a QString it would
// name another file, and the system could not be given it back.
extern const QString kUnrepresentableName;
std::optional<QString> nameRefusal(const QString& argument);

// The first name of the list that cannot be used, refused on err.
bool refuseUnrepresentable(QIODevice& err, std::initializer_list<const QString*> names);

// A command of one file and an optional --output: both names must be usable
// before anything is read or written.
bool refuseDocumentNames(const CommandLine& line, QIODevice& err);

// A dangling link counts: a write would follow it and create its target.
bool occupied(const QString& path);

// The files layer's warning, naming the file as every message names one.
QString fileErrorText(FileError error);

// The window's boxes name the file and the rule; on a terminal the line that
// broke the rule is worth knowing too.
QString lineNote(int line);

struct Document {
    std::u16string text;
    QString warning;                  // empty when the file was accepted
    std::vector<int> otherFormLines;  // lines that a save writes in other bytes
    FileState state;                  // what was read
    // The warning without the file's name and the line, lines joined by
    // "\n", and the line (from 1) where the problem was found, 0 when none.
    QString reason;
    int line = 0;
    // The refusal as findings, each with its code: "unreadable", "bad-encoding"
    // or those of refusalFindings(). Empty when the file was accepted.
    std::vector<Finding> refusal;
};

// A scheme read as the window opens one: the format's reader checks and
// normalises every line.
Document readDocument(const QString& path);

// Why no page or picture is made of what was read: the reading's warning, or,
// for a scheme that the window shows no preview of (an empty one), that there
// is none. Empty when the page is made.
QString pageWarning(const QString& path, const Document& document);

// A file of a machine-readable report: its name as messages name it, whether
// it was accepted, and the reason and the line when not.
QJsonObject documentObject(const QString& path, const Document& document);
QJsonObject refusedObject(const QString& path, const QString& reason);

// The warning the window shows when it opens what was read from path; empty
// when it opens it as a document.
QString documentWarning(const QString& path, const TextFileText& read);

// A save of this file that was cut short left the only copy of its old bytes
// beside it or in the user's folder; whoever looks at the file is told where.
void reportInterruptedSaves(const QString& path, QIODevice& err);

// One entry of a batch: a file to read, or one that is skipped, with the
// message that names it and says why.
struct BatchEntry {
    QString path;
    QString refusal;  // empty: read it
};

// The entries a batch operand stands for: a file itself, or the .ini entries
// of a folder (any letter case, not its subfolders' entries), in name order.
// An .ini entry that cannot be read is listed too, with notAFile or the
// refusal of its name, so that the batch names it instead of passing over it.
std::vector<BatchEntry> batchEntries(const QString& path, const QString& notAFile);

// The folder of --to-dir, made when it is not there; false after saying why.
bool makeTargetFolder(const QString& argument, QIODevice& err);

// Writes bytes that are no scheme (a picture, a page) to path, as outputs are
// written; false after saying why not.
bool writeBytes(const QString& path, const QByteArray& bytes, QIODevice& err);

}  // namespace tinctora::cli
