#pragma once

#include <QComboBox>
#include <QStringListModel>

class QFontMetrics;

namespace tinctora {

// An entry of the item list (description + "　" + item line) shortened to
// width pixels: the middle of the description gives way, the item line never
// does, so the key and its value stay readable however long a catalogue's
// descriptions are. An entry that fits is returned as it is.
QString elideItemEntry(const QString& entry, const QFontMetrics& metrics, int width);

// The entries of the item list; each entry's whole text is also its tooltip.
class ItemEntryModel final : public QStringListModel {
public:
    using QStringListModel::QStringListModel;
    QVariant data(const QModelIndex& index, int role) const override;
};

// The drop-down list of items. Its list opens below or above the box like a
// Windows combo box list, at most 20 rows high with a scroll bar (the popup of
// some styles would cover the whole screen), and shows each entry shortened by
// elideItemEntry, in the list and in the box.
class ItemCombo final : public QComboBox {
public:
    explicit ItemCombo(QWidget* parent = nullptr);

    static constexpr int kVisibleRows = 20;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
};

}  // namespace tinctora
