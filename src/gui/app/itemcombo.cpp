#include "gui/app/itemcombo.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QListView>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyledItemDelegate>
#include <QStylePainter>
#include <QToolTip>

namespace tinctora {

namespace {

constexpr QChar kIdeographicSpace(0x3000);
const QString kAssignment = QStringLiteral(" = ");

// A style whose combo boxes drop a list instead of a menu-like popup: only the
// list honours the maximum of visible rows.
class ListPopupStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

class ElidingDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QWidget* widget = option->widget;
        const QStyle* style = widget ? widget->style() : nullptr;
        const int margin = style ? style->pixelMetric(QStyle::PM_FocusFrameHMargin, option, widget) + 1 : 3;
        // What the swatch leaves of the row.
        const int width = style ? style->subElementRect(QStyle::SE_ItemViewItemText, option, widget).width() : option->rect.width();
        option->text = elideItemEntry(option->text, option->fontMetrics, width - 2 * margin);
        option->textElideMode = Qt::ElideNone;
    }
};

}  // namespace

QString elideItemEntry(const QString& entry, const QFontMetrics& metrics, int width)
{
    if (metrics.horizontalAdvance(entry) <= width)
        return entry;
    // The item line begins after the last "　" in front of its " = ".
    const qsizetype assignment = entry.lastIndexOf(kAssignment);
    // The guard matters: a start of -1 would search from the entry's last character and find a
    // space that belongs to no item line.
    const qsizetype space = assignment < 0 ? -1 : entry.lastIndexOf(kIdeographicSpace, assignment);
    if (space < 0)
        return metrics.elidedText(entry, Qt::ElideMiddle, width);
    const QString itemLine = entry.mid(space);
    const int left = width - metrics.horizontalAdvance(itemLine);
    // With a width of 200 and an item line of 120, the description gets 80. With an item line of
    // 195 only 5 are left, less than an ellipsis, so the description is dropped. A negative
    // remainder ends here too.
    if (left < metrics.horizontalAdvance(QChar(0x2026)))
        return metrics.elidedText(itemLine.mid(1), Qt::ElideRight, width);
    return metrics.elidedText(entry.left(space), Qt::ElideMiddle, left) + itemLine;
}

QVariant ItemEntryModel::data(const QModelIndex& index, int role) const
{
    if (role == Qt::DecorationRole) {
        const QColor colour = swatchColour(index.row());
        if (!colour.isValid())
            return {};
        // One icon for each colour: a scheme has at most 4,096.
        auto it = m_swatches.constFind(colour.rgb());
        if (it == m_swatches.cend()) {
            // A square of the colour in a grey frame, seen on white and black alike.
            QPixmap swatch(16, 16);
            swatch.fill(colour);
            QPainter painter(&swatch);
            painter.setPen(QColor(0x80, 0x80, 0x80));
            painter.drawRect(0, 0, swatch.width() - 1, swatch.height() - 1);
            painter.end();
            it = m_swatches.insert(colour.rgb(), QIcon(swatch));
        }
        return *it;
    }
    return QStringListModel::data(index, role == Qt::ToolTipRole ? int(Qt::DisplayRole) : role);
}

void ItemEntryModel::setEntries(const QStringList& entries, QList<QColor> colours)
{
    m_colours = std::move(colours);
    m_colours.resize(entries.size());
    setStringList(entries);
}

void ItemEntryModel::setEntry(int row, const QString& entry, const QColor& colour)
{
    if (row < 0 || row >= m_colours.size())
        return;
    m_colours[row] = colour;
    setData(index(row), entry);
}

QColor ItemEntryModel::swatchColour(int row) const
{
    return row >= 0 && row < m_colours.size() ? m_colours[row] : QColor();
}

ItemCombo::ItemCombo(QWidget* parent) : QComboBox(parent)
{
    auto* style = new ListPopupStyle;
    // setStyle takes no ownership; the parent deletes the style with the combo box.
    style->setParent(this);
    setStyle(style);
    // Long schemes give long lists: rows of one height, and no width taken from the entries.
    auto* list = new QListView(this);
    list->setUniformItemSizes(true);
    list->setTextElideMode(Qt::ElideNone);
    setView(list);
    // The delegate goes to the current view, so this must follow setView.
    setItemDelegate(new ElidingDelegate(this));
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMaxVisibleItems(kVisibleRows);
}

void ItemCombo::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // The label is drawn one pixel in from each side of the field, after the
    // swatch and a gap of 4 pixels.
    const int swatch = option.currentIcon.isNull() ? 0 : option.iconSize.width() + 4;
    option.currentText = elideItemEntry(option.currentText, fontMetrics(), field.width() - 2 - swatch);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

bool ItemCombo::event(QEvent* event)
{
    // With no entry selected there is no text to show, and the base class handles the event.
    if (event->type() == QEvent::ToolTip && currentIndex() >= 0) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), currentText(), this);
        return true;
    }
    return QComboBox::event(event);
}

}  // namespace tinctora
