#include "gui/help/readmeviewer.h"

#include "gui/platform/qtplatform.h"
#include "gui/platform/uifont.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextCursor>
#include <QVBoxLayout>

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

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("ReadMeSearch"));
    m_search->setPlaceholderText(QStringLiteral("検索する文字列 (Enterで次を検索)"));
    m_search->setClearButtonEnabled(true);
    m_search->hide();
    connect(m_search, &QLineEdit::returnPressed, this, [this] { findNext(m_search->text()); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_text);
    layout->addWidget(m_search);

    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, &ReadMeViewer::openSearch);
    auto* findAgain = new QShortcut(QKeySequence::FindNext, this);
    connect(findAgain, &QShortcut::activated, this, [this] { findNext(m_search->text()); });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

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

bool ReadMeViewer::findNext(const QString& what)
{
    if (what.isEmpty())
        return false;
    if (m_text->find(what))
        return true;
    const QTextCursor kept = m_text->textCursor();
    m_text->moveCursor(QTextCursor::Start);
    if (m_text->find(what))
        return true;
    m_text->setTextCursor(kept);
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
    m_search->show();
    m_search->setFocus(Qt::ShortcutFocusReason);
    m_search->selectAll();
}

}  // namespace tinctora
