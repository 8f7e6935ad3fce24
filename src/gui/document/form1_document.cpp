// Form1's handlers of the colour scheme document and the item list.
#include "gui/app/form1.h"

#include "core/document/colorini.h"
#include "core/document/itemlist.h"
#include "core/editing/colourchange.h"
#include "files/qtext.h"
#include "core/preview/previewpage.h"
#include "core/text/textlines.h"
#include "files/textfile.h"
#include "gui/app/itemcombo.h"
#include "gui/platform/platform.h"
#include "gui/preview/previewpane.h"
#include "gui/preview/webview.h"
#include "session/recovery.h"
#include "session/schemedocument.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QStringListModel>

#include <algorithm>

namespace tinctora {

namespace {

// An entry of the list, made in place as the list's own string.
QString entryOf(const DescribedLine& item)
{
    QString entry(static_cast<qsizetype>(entryLength(item)), Qt::Uninitialized);
    writeEntry(item, reinterpret_cast<char16_t*>(entry.data()));
    return entry;
}

// The colour of an item line's swatch, as the preview draws its value
// (0xABGR as #R0G0B0); invalid for a line without three hexadecimal digits.
QColor swatchOf(std::u16string_view itemLine)
{
    const std::u16string colour = PreviewColorOf(itemLine, itemKey(itemLine));
    if (colour.size() != 6 || !std::all_of(colour.begin(), colour.end(), isHexDigit))
        return {};
    return QColor(QStringLiteral("#") + qs(colour));
}

}  // namespace

bool Form1::LoadColorIni()
{
    const LoadInProgress loading(*this);
    const QString path = m_document->path();
    m_document->beginLoad(path);
    {
        // The caption and the pointer are shown now; the list, the preview and
        // the text box, which the load fills, are drawn once it has: at
        // start-up they would be drawn empty first and filled a moment later.
        QWidget* const held[] = {cmbCOLOR, WebIE, txtCOLOR};
        for (QWidget* widget : held)
            widget->setUpdatesEnabled(false);
        m_platform.pumpEvents();
        for (QWidget* widget : held)
            widget->setUpdatesEnabled(true);
    }
    return takeDocument(readTextFile(path));
}

bool Form1::takeDocument(const TextFileText& read)
{
    // tinctora-cli check names the lines that a save would write in the code
    // page's own form of a character.
    const QString path = m_document->path();
    const DocumentLoad load = m_document->take(read);
    showDocumentText();
    if (load.fileError) {
        warnFileError(*load.fileError);
        return false;
    }
    if (load.format.error != ColorIniRead::Error::None) {
        m_platform.messageBox(this, qs(colorIniWarning(displayPath(path).toStdU16String(), load.format)),
                              MsgStyle::Exclamation);
        return false;
    }
    return true;
}

bool Form1::SaveColorIni()
{
    return reportSave(m_document->save());
}

bool Form1::saveColorIniAs(const QString& path)
{
    return reportSave(m_document->saveAs(path));
}

bool Form1::reportSave(const std::optional<FileError>& error)
{
    // The caption names the document as it stands before any box is shown
    // over it: a failed write leaves it as it was.
    showDocumentCaption();
    m_platform.setBusy(false);
    if (error) {
        warnFileError(*error);
        return false;
    }
    return true;
}

void Form1::cmbCOLOR_Click()
{
    const int index = cmbCOLOR->currentIndex();
    if (commandsBlocked() || index < 0)
        return;
    outlineSelectedItem();
    followEntryAnchor(index);
    showEntryLine(index);
}

std::optional<QString> Form1::entryAnchor(int index) const
{
    const std::u16string entry = cmbCOLOR->itemText(index).toStdU16String();
    const auto anchor = anchorOfEntry(entry);
    if (!anchor)
        return std::nullopt;
    return qs(*anchor);
}

void Form1::followEntryAnchor(int index)
{
    const auto name = entryAnchor(index);
    if (!name || *name == m_currentAnchor)
        return;
    m_currentAnchor = *name;
    m_previewPane->showAnchor(*name);
}

void Form1::showEntryLine(int index)
{
    // The list holds one entry per item line in document order.
    if (const auto place = itemLinePlaceAt(m_document->text(), static_cast<std::size_t>(index)))
        selectDocumentLine(place->at, place->lineNumber, place->length);
}

void Form1::LoadItemCatalog()
{
    TextFileRead read = readTextLines(m_dataDir + QStringLiteral("color.txt"));
    m_catalogueItems->setStringList({});
    if (read.error) {
        // Start-up goes on with an empty catalogue: every item is "(未定義)".
        m_catalogue.clear();
        warnFileError(*read.error);
        return;
    }
    m_catalogue = catalogueFromLines(std::move(read.lines));
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(m_catalogue.size()));
    for (const std::u16string& line : m_catalogue)
        lines << qs(line);
    m_catalogueItems->setStringList(lines);
}

void Form1::RefreshItemList()
{
    rebuildFromDocument(nullptr);
}

void Form1::rebuildFromDocument(const LineChange* change)
{
    const std::u16string& text = m_document->text();
    if (text.empty())
        return;
    // A change is only worth taking as such when the list was built from the
    // text before it: after a rejected load the list is still the earlier
    // document's.
    if (!m_itemsFromText || (change && !rebuildChangedEntries(*change)))
        change = nullptr;
    if (!change) {
        // Each entry is made once, as the list's own string.
        const std::vector<DescribedLine> described = describeItemLines(text, m_catalogue);
        QStringList list;
        QList<QColor> colours;
        list.reserve(static_cast<qsizetype>(described.size()));
        colours.reserve(static_cast<qsizetype>(described.size()));
        for (const DescribedLine& item : described) {
            list << entryOf(item);
            colours << swatchOf(item.line);
        }
        const QSignalBlocker quiet(cmbCOLOR);
        m_items->setEntries(list, std::move(colours));
    }
    if (m_items->rowCount() > 0) {
        // The first entry is selected, and its section becomes the view's, but
        // neither its line nor its section is shown: a new list leaves the
        // text box at its top, and the page, written afresh below, is shown
        // from its top. Sending the view to the section of the page still on
        // disk would only lay that page out for nothing.
        {
            const QSignalBlocker quiet(cmbCOLOR);
            cmbCOLOR->setCurrentIndex(0);
        }
        if (const auto anchor = entryAnchor(0); anchor && !commandsBlocked())
            m_currentAnchor = *anchor;
    } else {
        const QSignalBlocker quiet(cmbCOLOR);
        cmbCOLOR->setCurrentIndex(-1);
    }
    if (change) {
        if (const auto error = m_previewPane->updatePage(text, {change->lines.begin(), change->lines.end()}))
            warnFileError(*error);
    } else {
        WritePreviewPage();
    }
    showPreviewPage();
    outlineSelectedItem();
    m_itemsFromText = true;
}

bool Form1::rebuildChangedEntries(const LineChange& change)
{
    const int rows = m_items->rowCount();
    for (const LineChange::Line& line : change.lines) {
        if (line.itemIndex >= static_cast<std::size_t>(rows))
            return false;
    }
    for (const LineChange::Line& line : change.lines) {
        const auto newLine = std::u16string_view(m_document->text()).substr(line.newAt, line.newLength);
        m_items->setEntry(static_cast<int>(line.itemIndex), entryOf({describeKey(m_catalogue, itemKey(newLine)), newLine}),
                          swatchOf(newLine));
    }
    return true;
}

void Form1::offerRecovery()
{
    if (!m_recovery)
        return;
    const QString path = m_document->path();
    const std::optional<std::u16string> text = recoveredText(m_recovery->folder(), path);
    if (!text)
        return;
    if (*text == m_document->text()) {
        // Nothing that the file does not hold already.
        m_recovery->removeFor(path);
        return;
    }
    const int answer = m_platform.messageBox(
        this,
        path + QStringLiteral("\r\n\r\nこのファイルには、前回保存されずに終わった変更が残っています。\r\n"
                              "残っている変更を復元しますか？\r\n\r\n"
                              "はい: 変更を復元します(保存するまでファイルは書き換えません)\r\n"
                              "いいえ: 残っている変更を破棄します\r\n"
                              "キャンセル: ファイルの内容で開き、残っている変更は次の変更まで残します"),
        MsgStyle::YesNoCancelExclamationYesDefault);
    if (answer == MsgResult::Yes) {
        m_document->takeRecoveredText(*text);
        showDocumentText();
        RefreshItemList();
    } else if (answer == MsgResult::No) {
        m_recovery->removeFor(path);
    }
}

}  // namespace tinctora
