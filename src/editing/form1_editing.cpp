// Form1's colour commands: the colour dialog and the direct input of three digits.
#include "app/form1.h"

#include "app/appinfo.h"
#include "editing/colorchange.h"
#include "editing/pickcolor.h"
#include "platform/platform.h"
#include "platform/qtext.h"

#include <QComboBox>

namespace tinctora {

namespace {

// The selected entry of the item list: "description　item line".
std::u16string selectedEntry(const QComboBox& list)
{
    return list.itemText(list.currentIndex()).toStdU16String();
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
    QString entry = qs(currentSetting(entryItemLine(selectedEntry(*cmbCOLOR))));
    for (;;) {
        const std::u16string item = selectedEntry(*cmbCOLOR);
        const QString prompt = qs(directInputPrompt(entryDescription(item), currentSetting(entryItemLine(item))));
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
    const std::u16string entry = selectedEntry(*cmbCOLOR);
    const std::u16string_view oldLine = entryItemLine(entry);
    setDocumentText(replaceWholeLines(m_documentText, oldLine, lineWithDigits(oldLine, digits.toStdU16String())));
    // The list keeps one entry per item line in document order, so the index
    // still names the same item after the rebuild.
    RefreshItemList();
    setListIndex(index);
    cmbCOLOR->setFocus();
}

}  // namespace tinctora
