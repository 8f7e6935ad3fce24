// Form1's preview page: written from the document on every rebuild of the item list.
#include "gui/app/form1.h"

#include "core/document/colorini.h"
#include "core/document/itemlist.h"
#include "core/editing/colourchange.h"
#include "core/preview/coloursources.h"
#include "files/qtext.h"
#include "files/textfile.h"
#include "gui/platform/platform.h"
#include "gui/preview/previewpane.h"
#include "gui/preview/webview.h"
#include "session/schemedocument.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace tinctora {

QString strayColourNote(const ColourSource& source)
{
    return qs(colourSourceNote(source));
}

std::u16string Form1::PreviewColorOf(std::u16string_view key) const
{
    return tinctora::PreviewColorOf(m_document->text(), key);
}

void Form1::WritePreviewPage()
{
    if (const auto error = m_previewPane->writePage(m_document->text(), m_baseCaption.toStdU16String()))
        warnFileError(*error);
}

QWidget* Form1::makeWebIE(QWidget* parent)
{
    WebIE = new WebView(parent);
    WebIE->setObjectName(QStringLiteral("WebIE"));
    // A file dropped on the page is the window's to open.
    WebIE->setAcceptDrops(false);
    m_previewPane = std::make_unique<PreviewPane>(*WebIE);
    connect(WebIE, &WebView::itemClicked, this, &Form1::pickPreviewItem);
    WebIE->setItemToolTip([this](const QString& key) { return previewItemToolTip(key); });
    return WebIE;
}

void Form1::pickPreviewItem(const QString& key)
{
    if (commandsBlocked() || !m_document->isOpen())
        return;
    // The key's first item line, as the board reader reads it; a key the
    // document lacks has no entry to pick.
    const auto index = itemIndexOfKey(m_document->text(), key.toStdU16String());
    if (!index || static_cast<int>(*index) >= cmbCOLOR->count())
        return;
    // As a pick in the list itself: the entry becomes the current one, then
    // the list says it was chosen.
    const auto entry = static_cast<int>(*index);
    {
        const QSignalBlocker quiet(cmbCOLOR);
        cmbCOLOR->setCurrentIndex(entry);
    }
    emit cmbCOLOR->activated(entry);
}

QString Form1::previewItemToolTip(const QString& key) const
{
    if (!m_document->isOpen())
        return {};
    const std::u16string& text = m_document->text();
    const std::u16string name = key.toStdU16String();
    const auto index = itemIndexOfKey(text, name);
    const auto line = index ? itemLineAt(text, *index) : std::nullopt;
    QString tip = line ? qs(*line) : key + QStringLiteral(" (このcolor.iniにない項目のため、黒で表示しています)");
    tip += QStringLiteral("\n") + qs(describeKey(m_catalogue, name));
    for (const ColourSource& source : strayColourSources(m_previewPane->page(), text)) {
        if (source.key == name)
            tip += QStringLiteral("\n") + strayColourNote(source);
    }
    return tip;
}

void Form1::showBlankPage()
{
    m_previewPane->showBlank();
}

void Form1::showPreviewPage()
{
    m_previewPane->show();
}

void Form1::outlineSelectedItem()
{
    const int index = cmbCOLOR->currentIndex();
    const auto line = index >= 0 && m_document->isOpen() ? itemLineAt(m_document->text(), static_cast<std::size_t>(index))
                                                         : std::nullopt;
    WebIE->setOutlinedItem(line ? qs(itemKey(*line)) : QString());
}

}  // namespace tinctora
