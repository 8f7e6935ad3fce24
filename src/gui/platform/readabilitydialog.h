#pragma once

#include "gui/platform/platform.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace tinctora {

// The readability list: the pairs that read badly, each with the colour that
// would make it read well. As wide as its longest row allows within the
// screen; a row that does not fit is shortened in the middle, and every row's
// tooltip is the whole row.
class ReadabilityDialog final : public QDialog {
    Q_OBJECT
public:
    ReadabilityDialog(QWidget* owner, const QString& title, const QString& prompt, const QList<ReadabilityRow>& rows,
                      const QString& footnote);

    ReadabilityChoice choice() const { return m_choice; }
    // The button that applies one set of changes for every pair, with what
    // it changes shown above the buttons; without a call it stays disabled.
    void offerJointFix(const QString& changes);

private:
    void finish(ReadabilityChoice::Action action, int row);
    void currentRowChanged();

    QList<ReadabilityRow> m_rows;
    QTreeWidget* m_list = nullptr;
    QPushButton* m_apply = nullptr;
    QPushButton* m_select = nullptr;
    QPushButton* m_jointFix = nullptr;
    QLabel* m_jointFixText = nullptr;
    ReadabilityChoice m_choice;
};

}  // namespace tinctora
