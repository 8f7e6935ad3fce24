/*
 * Turns termination signals into an orderly exit from Qt's event loop. The handler sends one byte
 * through a socket pair, the notifier wakes readSignal(), and endRequested leads to
 * QCoreApplication::exit(). The descriptors belong to the whole process, so one object at a time
 * holds them. endSessionOnSignals() comes first, and its result goes to execUntilSessionEnds().
 */
#include "gui/app/sessionsignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>

#ifndef Q_OS_WIN
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace tinctora {

#ifndef Q_OS_WIN

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};
// The handler's only way to the event loop: it may touch nothing but a
// descriptor. One pair for the process, as the handlers are.
int pipeEnds[2] = {-1, -1};

extern "C" void handOver(int signal)
{
    // write() may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // A full pipe already holds a signal that ends the window.
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[0], &number, 1);
    errno = saved;
}

}  // namespace

SessionSignals::SessionSignals(QObject* parent) : QObject(parent)
{
    // A second object alongside a live one installs nothing; its null m_notifier keeps its
    // destructor off the shared pair.
    if (pipeEnds[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pipeEnds) != 0)
        return;
    ::fcntl(pipeEnds[0], F_SETFL, ::fcntl(pipeEnds[0], F_GETFL) | O_NONBLOCK);
    m_notifier = new QSocketNotifier(pipeEnds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SessionSignals::readSignal);
    struct sigaction action = {};
    action.sa_handler = handOver;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
}

SessionSignals::~SessionSignals()
{
    if (!m_notifier)
        return;
    // Handlers go before the descriptors close, or a late signal would write to a closed or reused
    // one.
    for (const int signal : kSignals)
        std::signal(signal, SIG_DFL);
    delete m_notifier;
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

void SessionSignals::readSignal()
{
    unsigned char number = 0;
    if (::read(pipeEnds[1], &number, 1) != 1)
        return;
    // Later signals are still emitted, but the first stays recorded.
    if (m_received == 0)
        m_received = number;
    emit endRequested(number);
}

#else

SessionSignals::SessionSignals(QObject* parent) : QObject(parent) {}

SessionSignals::~SessionSignals() = default;

void SessionSignals::readSignal() {}

#endif

SessionSignals& endSessionOnSignals(QObject& application)
{
    auto* handler = new SessionSignals(&application);
    // SIGTERM, 15, gives 143.
    QObject::connect(handler, &SessionSignals::endRequested, &application,
                     [](int signal) { QCoreApplication::exit(128 + signal); });
    return *handler;
}

int execUntilSessionEnds(const SessionSignals& sessionEnd)
{
    if (const int signal = sessionEnd.received(); signal != 0)
        return 128 + signal;
    return QCoreApplication::exec();
}

}  // namespace tinctora
