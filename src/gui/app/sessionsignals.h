#pragma once

#include <QObject>

class QSocketNotifier;

namespace tinctora {

// SIGTERM, SIGHUP and SIGINT (a logout, a closed terminal, Ctrl+C) as the
// end of the session: instead of ending the program where it stands, the
// signal is handed to the event loop, which ends the window cleanly. A
// handler may do next to nothing, so it writes the signal's number into a
// pipe whose other end the event loop watches.
//
// On Windows a window program has no console and gets no such signals: the
// end of the user's session reaches it as a message, which Qt's session
// manager turns into a question of its own. Nothing is installed there.
class SessionSignals final : public QObject {
    Q_OBJECT
public:
    explicit SessionSignals(QObject* parent = nullptr);
    ~SessionSignals() override;
    SessionSignals(const SessionSignals&) = delete;
    SessionSignals& operator=(const SessionSignals&) = delete;

    // The first signal that came, 0 while none has.
    int received() const { return m_received; }

signals:
    void endRequested(int signal);

private:
    void readSignal();

    QSocketNotifier* m_notifier = nullptr;
    int m_received = 0;
};

// Ends the application's event loops when such a signal comes (exit code 128
// plus the signal's number, as a shell reports a signal). Nothing asks about
// unsaved changes then: their recovery file stays for the next start. A
// signal that comes before the application's own loop runs (while start-up
// shows a box) ends that box's loop: execUntilSessionEnds() then starts no loop.
SessionSignals& endSessionOnSignals(QObject& application);

// The application's event loop, unless a signal of sessionEnd has already
// ended the session; the program's exit code.
int execUntilSessionEnds(const SessionSignals& sessionEnd);

}  // namespace tinctora
