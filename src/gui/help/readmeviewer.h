#pragma once

#include <QWidget>

class QLineEdit;
class QPlainTextEdit;

namespace tinctora {

// A read-only window for the read-me file: its text, its path as caption, a
// search line that Ctrl+F opens (Enter finds the next match, from the top again
// after the last), and Escape to close it.
class ReadMeViewer final : public QWidget {
    Q_OBJECT
public:
    explicit ReadMeViewer(QWidget* owner);

    void showText(const QString& path, const QString& text);
    // Selects the next match of what after the cursor, wrapping to the top;
    // false when the text holds none.
    bool findNext(const QString& what);

    QPlainTextEdit* textView() const { return m_text; }
    QLineEdit* searchLine() const { return m_search; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void openSearch();

    QPlainTextEdit* m_text = nullptr;
    QLineEdit* m_search = nullptr;
};

}  // namespace tinctora
