// Form1's colour commands: the colour dialog and the direct input of three digits.
#include "app/form1.h"

#include "app/appinfo.h"
#include "editing/colorchange.h"
#include "editing/pickcolor.h"
#include "platform/platform.h"
#include "platform/qtext.h"

#include <algorithm>

#include <QComboBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStringListModel>
#include <QTextBlock>
#include <QTextCursor>

namespace tinctora {

namespace {

// The selected entry of the item list: "description　item line".
std::u16string selectedEntry(const QComboBox& list)
{
    return list.itemText(list.currentIndex()).toStdU16String();
}

// The description of an entry made for itemLine: what stands before the
// ideographic space in front of the line. A key may hold an ideographic space
// of its own, so the entry is not split at its last one.
std::u16string_view descriptionFor(std::u16string_view entry, std::u16string_view itemLine)
{
    if (entry.size() > itemLine.size() && entry.substr(entry.size() - itemLine.size()) == itemLine)
        return entry.substr(0, entry.size() - itemLine.size() - 1);
    return entryDescription(entry);
}

}  // namespace

void Form1::cmdCOLOR_Click(int index)
{
    // Without a document, or with one that has no item lines, there is no item to change.
    if (commandsBlocked() || m_documentPath.isEmpty() || cmbCOLOR->currentIndex() < 0)
        return;
    switch (index) {
    case 0:
        pickColorCommand();
        break;
    case 1:
        directInputCommand();
        break;
    default:
        break;
    }
}

void Form1::pickColorCommand()
{
    const std::int32_t colour = PickColor(m_platform, this);
    if (colour == -1) {
        cmbCOLOR->setFocus();
        return;
    }
    ApplyItemColor(qs(colorDigitsOf(static_cast<std::uint32_t>(colour))));
}

void Form1::directInputCommand()
{
    const QString title = QStringLiteral("色を直接入力して変更 - ") + qs(app::kApplicationTitle);
    const auto line = itemLineAt(m_documentText, static_cast<std::size_t>(cmbCOLOR->currentIndex()));
    if (!line)
        return;
    const std::u16string itemLine(*line);
    QString entry = qs(currentSetting(itemLine));
    for (;;) {
        const std::u16string item = selectedEntry(*cmbCOLOR);
        const QString prompt = qs(directInputPrompt(descriptionFor(item, itemLine), currentSetting(itemLine)));
        entry = m_platform.inputBox(this, prompt, title, entry);
        if (entry.isEmpty())
            return;
        if (isColorDigitsEntry(entry.toStdU16String())) {
            ApplyItemColor(entry);
            return;
        }
        // Shown again with the refused entry, so the user can correct it.
        m_platform.messageBox(this, qs(badEntryMessage(entry.toStdU16String())), MsgStyle::Critical);
    }
}

void Form1::ApplyItemColor(const QString& digits)
{
    const int index = cmbCOLOR->currentIndex();
    if (index < 0)
        return;
    // The list holds one entry per item line in document order: the index, not
    // the entry's text, names the line (a key may hold an ideographic space).
    const auto line = itemLineAt(m_documentText, static_cast<std::size_t>(index));
    if (!line)
        return;
    const std::u16string oldLine(*line);
    const int scrollX = txtCOLOR->horizontalScrollBar()->value();
    const int scrollY = txtCOLOR->verticalScrollBar()->value();
    LineChange change = changeWholeLines(m_documentText, oldLine, lineWithDigits(oldLine, digits.toStdU16String()));
    if (!refreshChangedLines(change)) {
        setDocumentText(std::move(change.text));
        RefreshItemList();
    }
    // The list keeps one entry per item line in document order, so the index
    // still names the same item after the rebuild.
    setListIndex(index);
    cmbCOLOR->setFocus();
    showItemLine(change, index, scrollX, scrollY);
}

bool Form1::refreshChangedLines(LineChange& change)
{
    if (m_builtText != m_documentTextCount || !m_textBoxMirrors || change.lines.empty())
        return false;
    const int rows = m_items->rowCount();
    std::vector<QString> entries;
    entries.reserve(change.lines.size());
    for (const LineChange::Line& line : change.lines) {
        if (line.itemIndex >= static_cast<std::size_t>(rows))
            return false;
        const QString entry = m_items->data(m_items->index(static_cast<int>(line.itemIndex))).toString();
        const QStringView oldLine = QStringView(m_documentText).sliced(static_cast<qsizetype>(line.oldAt),
                                                                        static_cast<qsizetype>(line.oldLength));
        if (!entry.endsWith(oldLine))
            return false;
        QString updated = entry.first(entry.size() - oldLine.size());
        updated += QStringView(change.text).sliced(static_cast<qsizetype>(line.newAt),
                                                   static_cast<qsizetype>(line.newLength));
        entries.push_back(std::move(updated));
    }

    // The text box: each line where it stands, from the last so that the
    // places of the earlier ones stay as they are.
    QTextDocument* box = txtCOLOR->document();
    box->setUndoRedoEnabled(false);
    QTextCursor cursor(box);
    cursor.beginEditBlock();
    for (auto it = change.lines.rbegin(); it != change.lines.rend(); ++it) {
        const auto at = static_cast<int>(it->oldAt - it->lineNumber);
        cursor.setPosition(at);
        cursor.setPosition(at + static_cast<int>(it->oldLength), QTextCursor::KeepAnchor);
        QString text = QString::fromStdU16String(change.text.substr(it->newAt, it->newLength));
        cursor.insertText(text);
    }
    cursor.endEditBlock();
    m_documentText = std::move(change.text);
    const unsigned long long text = ++m_documentTextCount;

    // The rest as RefreshItemList does it: the entries, the first one
    // selected, the page written and shown.
    for (std::size_t i = 0; i < entries.size(); ++i)
        m_items->setData(m_items->index(static_cast<int>(change.lines[i].itemIndex)), entries[i]);
    {
        const QSignalBlocker quiet(cmbCOLOR);
        cmbCOLOR->setCurrentIndex(-1);
    }
    setListIndex(0);
    updatePreviewPage(m_preview, m_documentText, {change.lines.begin(), change.lines.end()});
    m_previewWritten = writePreviewText();
    showPreviewPage();
    m_builtText = text;
    return true;
}

void Form1::showItemLine(const LineChange& change, int index, int scrollX, int scrollY)
{
    // The text box stays where the user left it, unless the line is out of view.
    txtCOLOR->horizontalScrollBar()->setValue(scrollX);
    txtCOLOR->verticalScrollBar()->setValue(scrollY);
    const auto line = std::find_if(change.lines.begin(), change.lines.end(), [index](const LineChange::Line& l) {
        return l.itemIndex == static_cast<std::size_t>(index);
    });
    if (line == change.lines.end())
        return;
    const int at = m_textBoxMirrors
                       ? static_cast<int>(line->newAt - line->lineNumber)
                       : txtCOLOR->document()->findBlockByNumber(static_cast<int>(line->lineNumber)).position();
    // The cursor at the front of the line, so that its key is what comes into view.
    QTextCursor cursor(txtCOLOR->document());
    cursor.setPosition(at + static_cast<int>(line->newLength));
    cursor.setPosition(at, QTextCursor::KeepAnchor);
    txtCOLOR->setTextCursor(cursor);
    txtCOLOR->ensureCursorVisible();
}

}  // namespace tinctora
