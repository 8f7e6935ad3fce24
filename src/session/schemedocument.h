#pragma once

#include "core/document/colorini.h"
#include "core/editing/colourchange.h"
#include "core/editing/colourhistory.h"
#include "files/textfile.h"

#include <QObject>
#include <QString>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tinctora {

// How a load ended: the file read and taken, or why not.
struct DocumentLoad {
    std::optional<FileError> fileError;  // the file could not be read
    // What the format's reader said of the text (its error, the refused line
    // and why); the text itself is the document's.
    ColorIniRead format;
    bool ok() const { return !fileError && format.error == ColorIniRead::Error::None; }
};

// A colour change undone or redone: the lines it set and the list entry it was made on.
struct DocumentStep {
    LineChange change;
    std::size_t itemIndex = 0;
};

// The colour scheme being edited: the file it belongs to, its text, the text
// last loaded or saved, what the file held on disk then, and the history of
// colour changes. Without a path there is no document (nothing to save or
// change), though a text may still be shown.
class SchemeDocument final : public QObject {
    Q_OBJECT
public:
    explicit SchemeDocument(QObject* parent = nullptr);
    ~SchemeDocument() override;

    const QString& path() const { return m_path; }
    bool isOpen() const { return !m_path.isEmpty(); }
    const std::u16string& text() const { return m_text; }
    const std::u16string& savedText() const { return m_savedText; }
    const ColourHistory& history() const { return m_history; }
    // What the file held when it was last read or written here.
    const FileState& diskState() const { return m_state; }
    // Whether the text differs from the text as last loaded or saved. The
    // texts, not a count of edits: undoing back to the saved colours leaves
    // nothing to save.
    bool isModified() const { return isOpen() && m_text != m_savedText; }

    // The start of a load of path: the document names that file and holds no
    // text and no history until take() gives it one, so that nothing of the
    // earlier file is taken for this one's meanwhile.
    void beginLoad(const QString& path);
    // What was read from the path as the document, through the format's
    // reader. A refusal leaves no document (the path is dropped) and, for a
    // file the format refused, the lines read before the refused one as text.
    DocumentLoad take(const TextFileText& read);
    // beginLoad(path), then take() of what the file holds.
    DocumentLoad load(const QString& path);
    // No document: nothing to save; the text stays as shown.
    void close();
    // A text with no document behind it (a file that failed to convert).
    void showText(std::u16string text);
    // Text recovered after a crash, taken in place of the loaded text as
    // changes not yet saved; the history starts anew.
    void takeRecoveredText(std::u16string text);

    // Whether another program has written the file since it was read or written here.
    bool changedOnDisk() const;
    // Writes the text to the document's file; afterwards it is the saved text.
    std::optional<FileError> save();
    // The same to another file, which then is the document's; on failure the
    // document stays the one it was.
    std::optional<FileError> saveAs(const QString& path);

    // The colour digits of the item line behind list entry `index`, on every
    // line that reads as that one, recorded for undo. Nothing when there is
    // no such line. The change's text is taken by the document (left empty).
    std::optional<LineChange> applyColour(std::size_t index, std::u16string_view digits);
    // The document as newText, a change of several lines made at once (the
    // readability list's joint fix, a dark or light variant), recorded as
    // one step: one undo gives back the text before it. name says in the edit
    // menu what it did; itemIndex is the list entry selected again after an
    // undo or redo. Nothing when there is no document, when nothing changes,
    // or when newText has other lines than the text: a step replaces lines,
    // it never adds or removes one. The change's text is taken by the
    // document (left empty).
    std::optional<LineChange> applyLines(std::u16string_view newText, std::u16string_view name, std::size_t itemIndex);
    // The next undo or redo; nothing when there is none, or when the history
    // no longer fits the text (it is cleared then).
    std::optional<DocumentStep> undo();
    std::optional<DocumentStep> redo();

signals:
    // The text or whether it holds unsaved changes changed.
    void changed();

private:
    std::optional<DocumentStep> step(bool back);
    // Sets the text and says so when the text or the modified state changed.
    void setText(std::u16string text);
    void setState(QString path, std::u16string text, std::u16string savedText);

    QString m_path;
    std::u16string m_text;
    std::u16string m_savedText;
    FileState m_state;
    ColourHistory m_history;
};

}  // namespace tinctora
