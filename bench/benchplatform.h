#pragma once

#include "gui/platform/platform.h"
#include "gui/platform/qtplatform.h"

#include <QCoreApplication>
#include <QTextEdit>

#include <cstdio>
#include <cstdlib>

namespace tinctora::bench {

// The desktop for measurements: Qt's own pointer, event pump and file test.
// A box or dialog would wait for a user who is not there, so one ends the run
// with what it would have shown.
class BenchPlatform final : public Platform {
public:
    explicit BenchPlatform(const QString& applicationTitle) : m_qt(applicationTitle) {}

    int messageBox(QWidget*, const QString& text, int, const QString&) override { fail("message box", text); }
    QString inputBox(QWidget*, const QString& prompt, const QString&, const QString&) override
    {
        fail("input box", prompt);
    }
    ReadabilityChoice readabilityList(QWidget*, const QString& prompt, const QString&, const QList<ReadabilityRow>&,
                                      const QString&, const QString&) override
    {
        fail("readability list", prompt);
    }
    std::int32_t chooseColor(QWidget*) override { fail("colour dialog", {}); }
    QString openFileDialog(QWidget*, const QString& title, const QString&, const QString&) override
    {
        fail("open dialog", title);
    }
    QString saveFileDialog(QWidget*, const QString& title, const QString&, const QString&, const QString&) override
    {
        fail("save dialog", title);
    }
    bool openExternally(const QString& fileOrUrl, bool, std::function<void(bool)>) override
    {
        fail("shell open", fileOrUrl);
    }
    bool fileExists(const QString& path) override { return m_qt.fileExists(path); }
    void pumpEvents() override { m_qt.pumpEvents(); }
    void setBusy(bool busy) override { m_qt.setBusy(busy); }

private:
    [[noreturn]] static void fail(const char* what, const QString& text)
    {
        std::fprintf(stderr, "unexpected %s: %s\n", what, qPrintable(text));
        std::exit(3);
    }

    QtPlatform m_qt;
};

// Has the view lay out its whole page (Qt lays out lazily).
inline void layOut(QTextEdit& view)
{
    if (view.document()->size().isEmpty()) {
        std::fputs("the preview is empty\n", stderr);
        std::exit(4);
    }
}

// Lets the window paint what is pending, with the view's page laid out: the
// preview on screen.
inline void settle(QTextEdit& view)
{
    QCoreApplication::processEvents();
    layOut(view);
}

}  // namespace tinctora::bench
