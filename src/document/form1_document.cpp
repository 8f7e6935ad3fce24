// Form1's handlers of the colour scheme document and the item list.
#include "app/form1.h"

#include "document/colorini.h"
#include "document/itemlist.h"
#include "platform/platform.h"
#include "platform/textfile.h"
#include "platform/webview.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QStringListModel>

namespace tinctora {

bool Form1::LoadColorIni()
{
    const LoadInProgress loading(*this);
    clearColourHistory();
    m_platform.pumpEvents();
    // Bytes that would come back different from a save are refused here, so that
    // opening and saving never changes what the user did not touch.
    const TextFileRead read = readTextLines(m_documentPath);
    if (read.error) {
        setDocumentText({});
        warnFileError(*read.error);
        return false;
    }
    ColorIniRead document = readColorIni(read.lines);
    setDocumentText(std::move(document.text));
    if (document.error != ColorIniRead::Error::None) {
        m_platform.messageBox(this,
                              QString::fromStdU16String(colorIniWarning(
                                  displayPath(m_documentPath).toStdU16String(), document.error)),
                              MsgStyle::Exclamation);
        return false;
    }
    return true;
}

bool Form1::SaveColorIni()
{
    if (const auto error = writeTextFile(m_documentPath, m_documentText)) {
        warnFileError(*error);
        return false;
    }
    return true;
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
        lines << QString::fromStdU16String(line);
    m_catalogueItems->setStringList(lines);
}

void Form1::RefreshItemList()
{
    if (m_documentText.empty())
        return;
    const std::vector<std::u16string> entries = buildItemList(m_documentText, m_catalogue);
    QStringList list;
    list.reserve(static_cast<qsizetype>(entries.size()));
    for (const std::u16string& entry : entries)
        list << QString::fromStdU16String(entry);
    {
        const QSignalBlocker quiet(cmbCOLOR);
        m_items->setStringList(list);
        cmbCOLOR->setCurrentIndex(-1);
    }
    if (!list.isEmpty())
        setListIndex(0);
    WritePreviewPage();
    showPreviewPage();
    m_builtText = m_documentTextCount;
}

}  // namespace tinctora
