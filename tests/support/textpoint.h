#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace tinctora::test {

// The middle of the first character of the occurrence-th text of the view,
// scrolled into view, moved by offset.
inline QPoint textPoint(QTextEdit& view, const QString& text, int occurrence = 0, QPoint offset = {})
{
    QTextCursor found;
    for (int i = 0; i <= occurrence; ++i)
        found = view.document()->find(text, found);
    EXPECT_FALSE(found.isNull()) << text.toStdString();
    QTextCursor at(view.document());
    at.setPosition(found.selectionStart());
    view.setTextCursor(at);
    view.ensureCursorVisible();
    const QRect before = view.cursorRect(at);
    at.movePosition(QTextCursor::NextCharacter);
    const QRect after = view.cursorRect(at);
    return QPoint((before.left() + after.left()) / 2, before.center().y()) + offset;
}

}  // namespace tinctora::test
