/*
 * Holds one document as its path, its text and the text last saved, with an undo history beside
 * them. Loads, edits, undo steps and saves all end in setState(), which signals changed() when the
 * text or the modified state differs. An edit is worked out against the current text and recorded
 * in the history before the new text is set, so undo and redo can replay it by line. Loading,
 * closing and taking a recovered text empty the history, since its steps fit only the text they
 * were made on.
 */
#include "session/schemedocument.h"

#include <utility>

namespace tinctora {

SchemeDocument::SchemeDocument(QObject* parent) : QObject(parent) {}

SchemeDocument::~SchemeDocument() = default;

void SchemeDocument::setState(QString path, std::u16string text, std::u16string savedText)
{
    // Both comparisons need the old members, so they come before the moves. The signal waits until
    // all three are set, so a listener reads one consistent state; a new path alone signals
    // nothing.
    const bool wasModified = isModified();
    const bool sameText = text == m_text;
    m_path = std::move(path);
    m_text = std::move(text);
    m_savedText = std::move(savedText);
    if (!sameText || wasModified != isModified())
        emit changed();
}

void SchemeDocument::setText(std::u16string text)
{
    setState(m_path, std::move(text), m_savedText);
}

void SchemeDocument::beginLoad(const QString& path)
{
    m_history.clear();
    m_state = {};
    setState(path, {}, {});
}

DocumentLoad SchemeDocument::take(const TextFileText& read)
{
    // Bytes that are not CP932 are refused by the reader. A character that
    // CP932 can write in two ways loads, and a save writes it in the code
    // page's own form.
    if (read.error) {
        setState({}, {}, {});
        return {read.error, {}};
    }
    // The path is the one beginLoad() set, so that call has to come first.
    m_state = read.state;
    DocumentLoad load{std::nullopt, readColorIni(read.text)};
    std::u16string text = std::move(load.format.text);
    // The text now lives in the document; the caller gets the rest of the reader's result with an
    // empty text.
    load.format.text.clear();
    if (load.format.error != ColorIniRead::Error::None) {
        // A text the format's reader refuses is still kept, but without a path, so save() writes
        // nothing.
        setState({}, std::move(text), {});
        return load;
    }
    std::u16string saved = text;
    setState(m_path, std::move(text), std::move(saved));
    return load;
}

DocumentLoad SchemeDocument::load(const QString& path)
{
    beginLoad(path);
    return take(readTextFile(path));
}

void SchemeDocument::close()
{
    m_history.clear();
    m_state = {};
    setState({}, m_text, {});
}

void SchemeDocument::showText(std::u16string text)
{
    close();
    setText(std::move(text));
}

void SchemeDocument::takeRecoveredText(std::u16string text)
{
    if (!isOpen())
        return;
    // The saved text stays the file's, so the recovered one counts as a change yet to be saved.
    m_history.clear();
    setText(std::move(text));
}

bool SchemeDocument::changedOnDisk() const
{
    return isOpen() && changedSince(m_path, m_state);
}

std::optional<FileError> SchemeDocument::save()
{
    return saveAs(m_path);
}

std::optional<FileError> SchemeDocument::saveAs(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    FileState written;
    if (auto error = writeTextFile(path, m_text, WriteTarget::Document, &written))
        return error;
    // Reached only after a successful write: a failed one leaves path, file state and saved text
    // as they were. The history is kept, so undo works across a save.
    m_state = written;
    setState(path, m_text, m_text);
    return std::nullopt;
}

std::optional<LineChange> SchemeDocument::applyColour(std::size_t index, std::u16string_view digits)
{
    if (!isOpen())
        return std::nullopt;
    // The list holds one entry per item line in document order: the index,
    // not the entry's text, names the line (a key may hold an ideographic space).
    const auto line = itemLineAt(m_text, index);
    if (!line)
        return std::nullopt;
    const std::u16string oldLine(*line);
    const std::u16string newLine = lineWithDigits(oldLine, digits);
    LineChange change = changeWholeLines(m_text, oldLine, newLine);
    if (auto edit = editOf(change, index, oldLine, newLine))
        m_history.record(std::move(*edit));
    setText(std::move(change.text));
    change.text.clear();
    return change;
}

std::optional<LineChange> SchemeDocument::applyLines(std::u16string_view newText, std::u16string_view name,
                                                     std::size_t itemIndex)
{
    if (!isOpen())
        return std::nullopt;
    auto lines = lineEditsBetween(m_text, newText);
    if (!lines || lines->empty())
        return std::nullopt;
    auto change = changeEachLineAt(m_text, *lines, false);
    if (!change)
        return std::nullopt;
    ColourEdit edit;
    edit.itemIndex = itemIndex;
    edit.name = name;
    edit.lines = std::move(*lines);
    m_history.record(std::move(edit));
    setText(std::move(change->text));
    change->text.clear();
    return change;
}

std::optional<DocumentStep> SchemeDocument::undo()
{
    return step(true);
}

std::optional<DocumentStep> SchemeDocument::redo()
{
    return step(false);
}

std::optional<DocumentStep> SchemeDocument::step(bool back)
{
    const ColourEdit* edit = back ? m_history.nextUndo() : m_history.nextRedo();
    if (!isOpen() || !edit)
        return std::nullopt;
    // For an edit from A to B, undo looks for B and puts back A; redo does the reverse.
    const std::u16string& from = back ? edit->after : edit->before;
    const std::u16string& to = back ? edit->before : edit->after;
    auto change = edit->lines.empty() ? changeLinesAt(m_text, edit->lineNumbers, from, to)
                                      : changeEachLineAt(m_text, edit->lines, back);
    if (!change) {
        // One step that no longer fits the text makes the others unreliable too, so all are
        // dropped.
        m_history.clear();
        return std::nullopt;
    }
    // The item index is copied out before the history moves on, and the edit is not read after
    // that.
    DocumentStep done{std::move(*change), edit->itemIndex};
    if (back)
        m_history.undone();
    else
        m_history.redone();
    setText(std::move(done.change.text));
    done.change.text.clear();
    return done;
}

}  // namespace tinctora
