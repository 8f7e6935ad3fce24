#pragma once

#include <QString>

namespace tinctora {

// What decides whether Qt can find a display: the -platform option, else
// QT_QPA_PLATFORM, else Qt's own choice from the display variables.
struct DisplayEnvironment {
    QString platformOption;  // the -platform argument, if any
    QString qpaPlatform;     // QT_QPA_PLATFORM
    QString display;         // DISPLAY
    QString waylandDisplay;  // WAYLAND_DISPLAY
    QString sessionType;     // XDG_SESSION_TYPE
};

// The environment of this process, with the -platform option of its arguments.
DisplayEnvironment displayEnvironment(int argc, char** argv);

// True when Qt is sure to find no display: it would try X11 alone, or choose
// itself, and no display variable names one. A platform that needs no
// display (offscreen, vnc, linuxfb ...) or a Wayland one, which has a socket
// by default, is left for Qt to try.
bool lacksDisplay(const DisplayEnvironment& environment);

// What the user reads, in Japanese then English, when there is no display to
// show the window on: the program as it was started (argv[0]) in the
// command that starts it under Xvfb. Lines end in LF.
QString noDisplayMessage(const QString& program);

// While one of these lives, a platform plugin that fails for good (a display
// that is named but cannot be reached) ends the program with the message
// above and exit status 1, instead of Qt's abort.
class DisplayFailureGuard {
public:
    explicit DisplayFailureGuard(const QString& program);
    ~DisplayFailureGuard();
    DisplayFailureGuard(const DisplayFailureGuard&) = delete;
    DisplayFailureGuard& operator=(const DisplayFailureGuard&) = delete;
};

}  // namespace tinctora
