/*
 * Installs handlers for SIGTERM and SIGINT that write the signal number as one byte into a
 * non-blocking socket pair. A QSocketNotifier on the other end wakes the main loop, which reads
 * every pending byte and emits `received` once for each. The pair and the saved previous actions
 * live at file level rather than in the instance, and the destructor puts the old actions back
 * before closing both ends.
 */
#include "ui/shell/TerminationSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The pipe's two ends: the handler writes to [0], the main loop reads [1].
int pipeEnds[2] = {-1, -1};
struct sigaction previousTerm;
struct sigaction previousInt;

extern "C" void onTerminationSignal(int number)
{
    // `write` may change errno, and the code the signal interrupted may still be reading it.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[0], &byte, 1);
    errno = saved;
}

}

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    // While an instance is installed, a second one returns here with `m_installed` false and
    // leaves the first one's handlers in place.
    if (pipeEnds[0] != -1)
        return;
    // Non-blocking ends: a full buffer makes the handler's write fail instead of hanging inside
    // the handler, and `readPipe` stops at an empty pipe instead of waiting.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pipeEnds) != 0) {
        pipeEnds[0] = pipeEnds[1] = -1;
        return;
    }
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // With SA_RESTART, system calls the signal interrupts resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &previousTerm);
    ::sigaction(SIGINT, &action, &previousInt);
    m_notifier = new QSocketNotifier(pipeEnds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPipe);
    m_installed = true;
}

TerminationSignals::~TerminationSignals()
{
    if (!m_installed)
        return;
    ::sigaction(SIGTERM, &previousTerm, nullptr);
    ::sigaction(SIGINT, &previousInt, nullptr);
    delete m_notifier;
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    // Resetting to -1 lets a later instance install again.
    pipeEnds[0] = pipeEnds[1] = -1;
}

void TerminationSignals::readPipe()
{
    unsigned char byte = 0;
    // The loop reads until nothing is left, so two signals that arrive before the notifier fires
    // still give two emissions.
    while (::read(pipeEnds[1], &byte, 1) == 1)
        Q_EMIT received(byte);
}
