#pragma once

#include <QColor>
#include <QComboBox>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QStringListModel>

class QFontMetrics;

namespace tinctora {

// An entry of the item list (description + "　" + item line) shortened to
// width pixels: the middle of the description gives way, the item line never
// does, so the key and its value stay readable however long a catalogue's
// descriptions are. An entry that fits is returned as it is.
QString elideItemEntry(const QString& entry, const QFontMetrics& metrics, int width);

// The entries of the item list; each entry's whole text is also its tooltip,
// and a swatch of its item line's colour stands beside it.
class ItemEntryModel final : public QStringListModel {
public:
    using QStringListModel::QStringListModel;
    QVariant data(const QModelIndex& index, int role) const override;

    // The entries with their colours, one for each (an invalid one shows no swatch).
    void setEntries(const QStringList& entries, QList<QColor> colours);
    // One entry and its colour in place of what the row held.
    void setEntry(int row, const QString& entry, const QColor& colour);
    // The colour of a row's swatch; invalid for none.
    QColor swatchColour(int row) const;

private:
    QList<QColor> m_colours;
    mutable QHash<QRgb, QIcon> m_swatches;
};

// The drop-down list of items. Its list opens below or above the box like a
// Windows combo box list, at most 20 rows high with a scroll bar (the popup of
// some styles would cover the whole screen), and shows each entry shortened by
// elideItemEntry, in the list and in the box, after its swatch.
class ItemCombo final : public QComboBox {
public:
    explicit ItemCombo(QWidget* parent = nullptr);

    static constexpr int kVisibleRows = 20;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
};

}  // namespace tinctora
