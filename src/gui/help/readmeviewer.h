#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

class QLabel;
class QMoveEvent;
class QLineEdit;
class QPlainTextEdit;

namespace tinctora {

// A read-only window for the read-me file: its text, its path as caption, a
// search line that Ctrl+F opens (Enter finds the next match, from the top again
// after the last; a word that is not there is said so), and Escape, which
// closes the search line first and the window after it.
class ReadMeViewer final : public QWidget {
    Q_OBJECT
public:
    explicit ReadMeViewer(QWidget* owner);

    void showText(const QString& path, const QString& text);
    // Puts the window's corner at `at`, or nearer to the screen's corner as
    // far as needed for the whole window, frame and search line included,
    // to lie within available; a screen smaller than the window gets a
    // smaller window. Once shown, so that its frame counts; a window manager
    // that frames it later has it placed again then.
    void placeWithin(QPoint at, const QRect& available);
    // Selects the next match of what after the cursor, wrapping to the top;
    // false when the text holds none, the old match no longer selected.
    bool findNext(const QString& what);

    QPlainTextEdit* textView() const { return m_text; }
    QLineEdit* searchLine() const { return m_search; }
    // "見つかりません", shown beside the search line after a search that found nothing.
    QLabel* notFoundLabel() const { return m_notFound; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void openSearch();
    void closeSearchOrWindow();

    QPlainTextEdit* m_text = nullptr;
    QLineEdit* m_search = nullptr;
    QLabel* m_notFound = nullptr;
    QWidget* m_searchBar = nullptr;
    // Where placeWithin was asked to put the window, and its size before.
    QPoint m_at;
    QRect m_available;
    QSize m_fullSize;
    bool m_placedWithFrame = true;
    void place();
};

}  // namespace tinctora
