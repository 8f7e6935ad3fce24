#pragma once

#include "files/fileidentity.h"

#include <QObject>
#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace tinctora {

class SchemeDocument;

// The folder of recovery files in the user's data folder (see
// userDataFolder()); empty when that is unknown.
QString recoveryFolderIn(const QString& userDataFolder);

// The recovery file of the document at documentPath: named after the file's
// written name (with its letters folded on Windows, whose names ignore their
// case), so that two spellings of one file share a recovery file, through a
// digest, so that no name of the document's can make it a path outside the
// folder.
QString recoveryFilePath(const QString& folder, const QString& documentPath);

// What a recovery file holds: a line that says what it is, the document's
// path (percent-encoded UTF-8, so that any name can be written in CP932) and
// the file's identity when it was written, an empty line, then the
// document's text exactly. Lines are ended by CR LF.
std::u16string recoveryFileText(const QString& documentPath, const std::optional<FileIdentity>& identity,
                                std::u16string_view text);

// The text kept for the document at documentPath, when its recovery file is
// newer than the file, names that path, was written for the file that is
// there now (not one put in its place since) and holds a text that the
// format's reader takes as it is.
std::optional<std::u16string> recoveredText(const QString& folder, const QString& documentPath);

// Keeps a document's text in its recovery file while it holds unsaved
// changes: written after each change, removed once the document is saved or
// back to the saved text. What ends the program keeps it: only discard()
// removes it otherwise.
class DocumentRecovery final : public QObject {
    Q_OBJECT
public:
    // An empty folder keeps nothing.
    DocumentRecovery(SchemeDocument& document, QString folder, QObject* parent = nullptr);

    const QString& folder() const { return m_folder; }
    // The recovery file last written, if it is still there.
    const std::optional<QString>& writtenFile() const { return m_written; }
    // The changes were set aside by the user: their recovery file goes.
    void discard();
    // The recovery file of the document's own file goes (an offer declined).
    void removeFor(const QString& documentPath);

private:
    void update();

    SchemeDocument& m_document;
    QString m_folder;
    std::optional<QString> m_written;
};

}  // namespace tinctora
