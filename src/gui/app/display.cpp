#include "gui/app/display.h"

#include <QByteArray>
#include <QStringList>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tinctora {

namespace {

// Qt's message handler is a plain function: what it needs lives here, for as
// long as the one guard of main() does.
QtMessageHandler g_previousHandler = nullptr;
QByteArray g_failureMessage;

void endWithoutDisplay(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
        g_previousHandler(type, context, message);
        return;
    }
    // Qt's own text would suggest reinstalling the program; its warnings
    // above have said which display failed.
    std::fputs(g_failureMessage.constData(), stderr);
    std::fflush(stderr);
    std::_Exit(1);
}

}  // namespace

DisplayEnvironment displayEnvironment(int argc, char** argv)
{
    DisplayEnvironment environment{{}, qEnvironmentVariable("QT_QPA_PLATFORM"), qEnvironmentVariable("DISPLAY"),
                                   qEnvironmentVariable("WAYLAND_DISPLAY"), qEnvironmentVariable("XDG_SESSION_TYPE")};
    // Qt reads -platform and --platform alike; the last one counts.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            environment.platformOption = QString::fromLocal8Bit(argv[++i]);
    }
    return environment;
}

bool lacksDisplay(const DisplayEnvironment& environment)
{
    const QString requested =
        !environment.platformOption.isEmpty() ? environment.platformOption : environment.qpaPlatform;
    if (requested.isEmpty()) {
        // Qt's own choice: Wayland where the session is one, else X11.
        return environment.display.isEmpty() && environment.waylandDisplay.isEmpty() &&
               environment.sessionType != u"wayland";
    }
    // Each platform Qt would try, before its options ("xcb:option").
    for (const QString& platform : requested.split(u';', Qt::SkipEmptyParts)) {
        if (platform.section(u':', 0, 0).compare(u"xcb", Qt::CaseInsensitive) != 0 || !environment.display.isEmpty())
            return false;
    }
    return true;
}

QString noDisplayMessage(const QString& program)
{
    return QStringLiteral("%1: ウィンドウを表示するディスプレイが見つかりません。\n"
                          "ディスプレイのないコンピューターでは、Xvfb の上で起動してください:\n"
                          "  xvfb-run -a %1\n"
                          "(tinctora-cli はディスプレイなしで使えます。)\n"
                          "%1: no display was found to show the window on.\n"
                          "On a computer without a display, start it under Xvfb:\n"
                          "  xvfb-run -a %1\n"
                          "(tinctora-cli needs no display.)\n")
        .arg(program);
}

DisplayFailureGuard::DisplayFailureGuard(const QString& program)
{
    g_failureMessage = noDisplayMessage(program).toLocal8Bit();
    g_previousHandler = qInstallMessageHandler(endWithoutDisplay);
}

DisplayFailureGuard::~DisplayFailureGuard()
{
    qInstallMessageHandler(g_previousHandler);
}

}  // namespace tinctora
