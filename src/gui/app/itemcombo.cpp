/*
 * Shortens combo box entries so that the item line, the part with the " = ", outlasts the
 * description before it. The closed box and the rows of the dropped list both pass their text
 * through the same function, each with the width it has to draw in. Only the text about to be
 * drawn is shortened; the entries keep their full text, which the tooltips show.
 */
#include "gui/app/itemcombo.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QListView>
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
        // The style insets an item's text by this margin on both sides, hence twice the margin off
        // the row's width; 3 stands in when the option carries no widget.
        const int margin = style ? style->pixelMetric(QStyle::PM_FocusFrameHMargin, option, widget) + 1 : 3;
        option->text = elideItemEntry(option->text, option->fontMetrics, option->rect.width() - 2 * margin);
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
    // The string list model has no tooltip text of its own, so the row's full text is given.
    return QStringListModel::data(index, role == Qt::ToolTipRole ? int(Qt::DisplayRole) : role);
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
    // The label is drawn one pixel in from each side of the field.
    option.currentText = elideItemEntry(option.currentText, fontMetrics(), field.width() - 2);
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
