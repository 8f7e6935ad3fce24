#include "gui/help/readmeviewer.h"

#include "gui/platform/qtplatform.h"
#include "gui/platform/uifont.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>

namespace tinctora {

ReadMeViewer::ReadMeViewer(QWidget* owner) : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("ReadMeViewer"));
    setAttribute(Qt::WA_DeleteOnClose);
    // A window of its own takes no font from its owner.
    setFont(japaneseUiFont());

    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("ReadMeText"));
    m_text->setReadOnly(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QFont text;
    text.setFamilies({QStringLiteral("Noto Sans Mono CJK JP"), QStringLiteral("MS Gothic"), QStringLiteral("Osaka")});
    text.setStyleHint(QFont::TypeWriter);
    text.setPointSize(10);
    m_text->setFont(text);

    m_searchBar = new QWidget(this);
    m_search = new QLineEdit(m_searchBar);
    m_search->setObjectName(QStringLiteral("ReadMeSearch"));
    m_search->setPlaceholderText(QStringLiteral("検索する文字列 (Enterで次を検索)"));
    m_search->setClearButtonEnabled(true);
    connect(m_search, &QLineEdit::returnPressed, this, [this] { findNext(m_search->text()); });
    m_notFound = new QLabel(QStringLiteral("見つかりません"), m_searchBar);
    m_notFound->setObjectName(QStringLiteral("ReadMeNotFound"));
    m_notFound->hide();
    // A new word is a new search: what was said of the old one no longer holds.
    connect(m_search, &QLineEdit::textEdited, m_notFound, &QWidget::hide);
    auto* bar = new QHBoxLayout(m_searchBar);
    bar->setContentsMargins(0, 0, 6, 0);
    bar->addWidget(m_search, 1);
    bar->addWidget(m_notFound);
    m_searchBar->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_text);
    layout->addWidget(m_searchBar);

    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, &ReadMeViewer::openSearch);
    auto* findAgain = new QShortcut(QKeySequence::FindNext, this);
    connect(findAgain, &QShortcut::activated, this, [this] { findNext(m_search->text()); });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &ReadMeViewer::closeSearchOrWindow);

    // About 80 columns of the text and 26 lines.
    const QFontMetrics metrics(m_text->font());
    resize(metrics.horizontalAdvance(QString(82, u'M')) + 40, metrics.lineSpacing() * 26);
}

void ReadMeViewer::showText(const QString& path, const QString& text)
{
    setWindowTitle(path);
    m_text->setPlainText(text);
    m_text->moveCursor(QTextCursor::Start);
}

void ReadMeViewer::placeWithin(QPoint at, const QRect& available)
{
    m_at = at;
    m_available = available;
    m_fullSize = size();
    m_placedWithFrame = frameGeometry() != geometry();
    place();
}

void ReadMeViewer::place()
{
    // The frame as far as the window system has told it. The size is the one
    // asked for: a window system may report a new size only some time later.
    const QSize frameAround = frameGeometry().size() - geometry().size();
    const QSize most = m_available.size() - frameAround;
    const QSize inner(std::min(m_fullSize.width(), most.width()), std::min(m_fullSize.height(), most.height()));
    resize(inner);
    const QSize outer = inner + frameAround;
    move(std::clamp(m_at.x(), m_available.left(), m_available.left() + m_available.width() - outer.width()),
         std::clamp(m_at.y(), m_available.top(), m_available.top() + m_available.height() - outer.height()));
}

void ReadMeViewer::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if (!m_placedWithFrame && frameGeometry() != geometry()) {
        m_placedWithFrame = true;
        place();
    }
}

bool ReadMeViewer::findNext(const QString& what)
{
    if (what.isEmpty())
        return false;
    QTextCursor kept = m_text->textCursor();
    if (m_text->find(what)) {
        m_notFound->hide();
        return true;
    }
    m_text->moveCursor(QTextCursor::Start);
    if (m_text->find(what)) {
        m_notFound->hide();
        return true;
    }
    // The text stays where it was; a match of an earlier word left
    // highlighted would read as a match of this one.
    kept.clearSelection();
    m_text->setTextCursor(kept);
    m_notFound->show();
    return false;
}

void ReadMeViewer::closeEvent(QCloseEvent* event)
{
    // The keyboard goes back to the window the read-me was opened from: a
    // window manager would see to it, but without one X leaves it on no window.
    if (isActiveWindow()) {
        if (QWidget* owner = parentWidget(); owner && owner->window()->isVisible())
            owner->window()->activateWindow();
    }
    QWidget::closeEvent(event);
}

void ReadMeViewer::openSearch()
{
    m_searchBar->show();
    m_search->setFocus(Qt::ShortcutFocusReason);
    m_search->selectAll();
}

void ReadMeViewer::closeSearchOrWindow()
{
    if (!m_searchBar->isVisible()) {
        close();
        return;
    }
    m_searchBar->hide();
    m_notFound->hide();
    m_text->setFocus(Qt::ShortcutFocusReason);
}

}  // namespace tinctora
