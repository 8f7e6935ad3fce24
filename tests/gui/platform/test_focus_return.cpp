// After a box, a dialog or the read-me closes, the keyboard is the window's it
// was shown over again, so that the next shortcut reaches it. A window manager sees to that;
// without one, X leaves the focus on no window. Runs on Qt's X11 platform
// under Xvfb with no window manager (see CMakeLists.txt).
#include "gui/app/form1.h"
#include "gui/help/readmeviewer.h"
#include "gui/platform/qtplatform.h"
#include "support/scriptedplatform.h"
#include "support/testfiles.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

namespace tinctora {
namespace {

bool waitFor(const std::function<bool()>& done, int milliseconds = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return done();
}

bool hasKeyboard(const QWidget* widget)
{
    return widget->windowHandle() && QGuiApplication::focusWindow() == widget->windowHandle();
}

// Closes the modal dialog once it has the keyboard (or, failing that, after a while).
void closeDialogOnceFocused(const char* what, int triesLeft = 250)
{
    QTimer::singleShot(20, [what, triesLeft] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog && hasKeyboard(dialog)) {
            dialog->reject();
        } else if (triesLeft == 0) {
            ADD_FAILURE() << what << " never had the keyboard";
            if (dialog)
                dialog->reject();
        } else {
            closeDialogOnceFocused(what, triesLeft - 1);
        }
    });
}

bool onX11()
{
    return QGuiApplication::platformName() == QStringLiteral("xcb");
}

TEST(FocusReturn, TheWindowHasTheKeyboardWhenItFirstShows)
{
    if (!onX11())
        GTEST_SKIP() << "needs an X display without a window manager (xvfb-run)";
    test::ProgramFolder dir;
    ASSERT_FALSE(dir.write(QStringLiteral("color.txt"), test::readBytes(test::shippedFile(QStringLiteral("color.txt")))).isEmpty());
    ASSERT_FALSE(dir.write(QStringLiteral("color.ini"), test::readBytes(test::shippedFile(QStringLiteral("color.ini")))).isEmpty());
    test::ScriptedPlatform platform;
    Form1 window(platform, dir.path());
    window.Form_Load();
    EXPECT_FALSE(window.documentPath().isEmpty());
    EXPECT_TRUE(waitFor([&] { return hasKeyboard(&window); }));
}

TEST(FocusReturn, TheWindowHasTheKeyboardAgainAfterEveryBoxAndDialog)
{
    if (!onX11())
        GTEST_SKIP() << "needs an X display without a window manager (xvfb-run)";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QtPlatform platform(QStringLiteral("Tinctora"));
    QWidget window;
    window.resize(400, 300);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(waitFor([&] { return hasKeyboard(&window); })) << "the window never had the keyboard";

    struct Case {
        const char* what;
        std::function<void()> show;
    };
    const Case cases[] = {
        {"message box", [&] { platform.messageBox(&window, QStringLiteral("保存しました。"), 0); }},
        {"input box", [&] { platform.inputBox(&window, QStringLiteral("色を入力"), {}, QStringLiteral("F00")); }},
        {"readability list",
         [&] { platform.readabilityList(&window, QStringLiteral("組"), {}, {{QStringLiteral("一"), QStringLiteral("二"), true, {}}}, {}, {}); }},
        {"colour dialog", [&] { platform.chooseColor(&window); }},
        {"open dialog", [&] { platform.openFileDialog(&window, QStringLiteral("開く"), {}, folder.path()); }},
        {"save dialog",
         [&] { platform.saveFileDialog(&window, QStringLiteral("保存"), {}, folder.path(), QStringLiteral("a.ini")); }},
    };
    for (const Case& c : cases) {
        closeDialogOnceFocused(c.what);
        c.show();
        EXPECT_TRUE(waitFor([&] { return hasKeyboard(&window); })) << "after the " << c.what;
    }

    // The read-me is a window of its own, closed with Escape.
    auto* readMe = new ReadMeViewer(&window);
    readMe->showText(QStringLiteral("ReadMe.txt"), QStringLiteral("説明"));
    readMe->show();
    readMe->activateWindow();
    ASSERT_TRUE(waitFor([&] { return hasKeyboard(readMe); })) << "the read-me never had the keyboard";
    readMe->close();
    EXPECT_TRUE(waitFor([&] { return hasKeyboard(&window); })) << "after the read-me";
}

}  // namespace
}  // namespace tinctora
