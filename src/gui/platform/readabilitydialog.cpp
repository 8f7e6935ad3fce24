/*
 * Lists pairs with a suggestion beside each and lets the user act on one row or accept a joint fix
 * for the lot. The constructor builds the list and buttons, and offerJointFix may then supply the
 * joint fix before the dialog is executed. An item's index in the list is also its index in
 * m_rows, and every handler depends on that. A successful action stores m_choice and accepts the
 * dialog, while closing it leaves m_choice as it was initialised.
 */
#include "gui/platform/readabilitydialog.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace tinctora {

namespace {

// The click handlers tell the two actions apart by these numbers, so they must match the order of
// the header labels.
constexpr int kPairColumn = 0;
constexpr int kSuggestionColumn = 1;
// Rows shown at once before the list scrolls.
constexpr int kVisibleRows = 16;

}  // namespace

// The order of steps matters: rows are filled before the signals are connected, the first row
// becomes current after that, and sizes are measured once the contents are in place.
ReadabilityDialog::ReadabilityDialog(QWidget* owner, const QString& title, const QString& prompt,
                                     const QList<ReadabilityRow>& rows, const QString& footnote)
    : QDialog(owner), m_rows(rows)
{
    setObjectName(QStringLiteral("readabilityList"));
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(prompt, this);
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("pairs"));
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({QStringLiteral("組み合わせ"), QStringLiteral("提案(CIEDE2000で最も近い色)")});
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setTextElideMode(Qt::ElideMiddle);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // A suggestion reads as what a click does.
    QFont link = m_list->font();
    link.setUnderline(true);
    const QBrush linkColour = m_list->palette().brush(QPalette::Link);
    // Items are appended in the order of m_rows. Sorting or filtering the list would make the
    // indexes disagree and apply the wrong row's suggestion.
    for (const ReadabilityRow& row : m_rows) {
        auto* item = new QTreeWidgetItem(m_list);
        item->setText(kPairColumn, row.note.isEmpty() ? row.pair : QStringLiteral("※ ") + row.pair);
        // Taken after the mark is added, so the tooltip starts with the same text as the cell.
        QString whole = item->text(kPairColumn);
        item->setText(kSuggestionColumn, row.suggestion);
        if (row.applicable) {
            item->setFont(kSuggestionColumn, link);
            item->setForeground(kSuggestionColumn, linkColour);
        }
        whole += QStringLiteral("\n提案: ") + row.suggestion;
        if (!row.note.isEmpty())
            whole += QStringLiteral("\n※ ") + row.note;
        item->setToolTip(kPairColumn, whole);
        item->setToolTip(kSuggestionColumn, whole);
    }
    layout->addWidget(m_list);

    if (!footnote.isEmpty()) {
        auto* note = new QLabel(footnote, this);
        note->setObjectName(QStringLiteral("footnote"));
        note->setTextFormat(Qt::PlainText);
        note->setWordWrap(true);
        layout->addWidget(note);
    }

    // Stays hidden, with its button disabled, until offerJointFix receives a text that is not
    // empty.
    m_jointFixText = new QLabel(this);
    m_jointFixText->setObjectName(QStringLiteral("jointFixText"));
    m_jointFixText->setTextFormat(Qt::PlainText);
    m_jointFixText->setWordWrap(true);
    m_jointFixText->hide();
    layout->addWidget(m_jointFixText);

    // The box's own accepted signal is not connected, so the Apply button's role alone does not
    // close the dialog; finish decides that.
    auto* buttons = new QDialogButtonBox(this);
    m_apply = buttons->addButton(QStringLiteral("提案を適用(&A)"), QDialogButtonBox::AcceptRole);
    m_apply->setObjectName(QStringLiteral("apply"));
    m_select = buttons->addButton(QStringLiteral("選択"), QDialogButtonBox::ActionRole);
    m_select->setObjectName(QStringLiteral("select"));
    m_jointFix = buttons->addButton(QStringLiteral("まとめて修正(&F)"), QDialogButtonBox::ActionRole);
    m_jointFix->setObjectName(QStringLiteral("jointFix"));
    m_jointFix->setEnabled(false);
    QPushButton* close = buttons->addButton(QStringLiteral("閉じる"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("close"));
    layout->addWidget(buttons);
    // Enter applies the suggestion of the row on which the list stands.
    m_apply->setDefault(true);
    connect(m_apply, &QPushButton::clicked, this,
            [this] { finish(ReadabilityChoice::Action::ApplySuggestion, m_list->indexOfTopLevelItem(m_list->currentItem())); });
    connect(m_select, &QPushButton::clicked, this,
            [this] { finish(ReadabilityChoice::Action::SelectText, m_list->indexOfTopLevelItem(m_list->currentItem())); });
    // Sets the choice directly, because the joint fix belongs to no row and finish would refuse
    // -1.
    connect(m_jointFix, &QPushButton::clicked, this, [this] {
        m_choice = {ReadabilityChoice::Action::ApplyJointFix, -1};
        accept();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // One click on an applicable suggestion closes the dialog. On other cells it only moves the
    // current row.
    connect(m_list, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int column) {
        const int row = m_list->indexOfTopLevelItem(item);
        if (column == kSuggestionColumn && row >= 0 && m_rows[row].applicable)
            finish(ReadabilityChoice::Action::ApplySuggestion, row);
    });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int column) {
        if (column == kPairColumn)
            finish(ReadabilityChoice::Action::SelectText, m_list->indexOfTopLevelItem(item));
    });
    connect(m_list, &QTreeWidget::currentItemChanged, this, &ReadabilityDialog::currentRowChanged);
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
    // An empty list emits no change of current item, so without this call Apply and Select would
    // stay enabled.
    currentRowChanged();
    m_list->setFocus();

    // As wide as the longest row, within the screen: what is wider gives way
    // in the middle of the pair column, and its tooltip shows it whole.
    m_list->resizeColumnToContents(kPairColumn);
    m_list->resizeColumnToContents(kSuggestionColumn);
    // Room for the vertical scroll bar is counted even when the rows need none.
    const int rowsWidth =
        m_list->header()->length() + 2 * m_list->frameWidth() + m_list->verticalScrollBar()->sizeHint().width();
    const QMargins margins = layout->contentsMargins();
    const QScreen* screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // With 700 pixels of rows and margins of 11 on both sides the width is 722; the fallback
    // screen of 1024 would cap it at 921.
    const int width = std::min(std::max(rowsWidth, label->sizeHint().width()) + margins.left() + margins.right(),
                               available.width() * 9 / 10);
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionResizeMode(kPairColumn, QHeaderView::Stretch);
    m_list->header()->setSectionResizeMode(kSuggestionColumn, QHeaderView::ResizeToContents);
    // The font height plus 4 is a floor, for a list with no item to measure.
    const int rowHeight = std::max(m_list->topLevelItemCount() > 0 ? m_list->visualItemRect(m_list->topLevelItem(0)).height() : 0,
                                   m_list->fontMetrics().height() + 4);
    // No rows still take the height of one, 5 take 5, and 40 take 16 and scroll.
    const int shownRows = std::clamp(static_cast<int>(m_rows.size()), 1, kVisibleRows);
    m_list->setMinimumHeight(m_list->header()->sizeHint().height() + shownRows * rowHeight + 2 * m_list->frameWidth() +
                             m_list->horizontalScrollBar()->sizeHint().height());
    // The size hint takes in the minimum height set just above, so this must come last.
    resize(width, std::min(sizeHint().height(), available.height() * 9 / 10));
}

// An empty text withdraws the offer: the button is disabled and the label hidden.
void ReadabilityDialog::offerJointFix(const QString& changes)
{
    m_jointFix->setEnabled(!changes.isEmpty());
    m_jointFixText->setText(changes);
    m_jointFixText->setVisible(!changes.isEmpty());
    m_jointFix->setToolTip(changes);
    // The wrapped lines below the list take rows of their own: the dialog
    // grows to show them all, within the screen.
    if (layout()->hasHeightForWidth()) {
        // Word wrap makes the height depend on the width, so it is worked out for the present
        // width. If 950 pixels are needed, the dialog has 600 and the screen offers 1000, it grows
        // to 900.
        const int needed = layout()->totalHeightForWidth(width());
        const QScreen* shown = screen();
        const int most = shown ? shown->availableGeometry().height() * 9 / 10 : needed;
        if (needed > height())
            resize(width(), std::min(needed, most));
    }
}

// Without a current item the index is -1; testing chosen first keeps m_rows from being read there.
void ReadabilityDialog::currentRowChanged()
{
    const int row = m_list->indexOfTopLevelItem(m_list->currentItem());
    const bool chosen = row >= 0;
    m_apply->setEnabled(chosen && m_rows[row].applicable);
    m_select->setEnabled(chosen);
}

// Ends the dialog with an action on one row. A row of -1, or a suggestion that is not applicable,
// is ignored and the dialog stays open, whichever button or click asked for it. Selecting needs
// only a valid row.
void ReadabilityDialog::finish(ReadabilityChoice::Action action, int row)
{
    if (row < 0)
        return;
    if (action == ReadabilityChoice::Action::ApplySuggestion && !m_rows[row].applicable)
        return;
    m_choice = {action, row};
    accept();
}

}  // namespace tinctora
