/*
 * Turns SIGTERM, SIGHUP and SIGINT into the received signal through a self-pipe: the handler
 * writes the signal's number as one byte to the write end published in gWriteFd, and the notifier
 * on the read end calls readPipe from the event loop.
 */
#include "gui/app/SignalWatch.h"

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace kav {

namespace {

// The pipe's write end for the handler; -1 while no watch is in force.
std::atomic<int> gWriteFd{-1};

void onSignal(int signalNumber) {
    // errno is saved and restored because write may change it under the code the signal
    // interrupted.
    const int saved = errno;
    const int fd = gWriteFd.load();
    if (fd >= 0) {
        const auto byte = static_cast<unsigned char>(signalNumber);
        [[maybe_unused]] const auto written = ::write(fd, &byte, 1);
    }
    errno = saved;
}

} // namespace

SignalWatch::SignalWatch(QObject* parent) : QObject(parent) {
    // Nonblocking ends keep a full pipe from blocking the handler and let readPipe stop once
    // drained; O_CLOEXEC keeps them out of child processes.
    if (::pipe2(fds_, O_NONBLOCK | O_CLOEXEC) != 0) {
        return; // no watch: the signals keep their default action
    }
    gWriteFd.store(fds_[1]);
    notifier_ = new QSocketNotifier(fds_[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &SignalWatch::readPipe);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &oldTerm_);
    ::sigaction(SIGHUP, &action, &oldHup_);
    ::sigaction(SIGINT, &action, &oldInt_);
}

SignalWatch::~SignalWatch() {
    // fds_[0] stays -1 when pipe2 failed, so no handlers were installed and there is nothing to
    // undo.
    if (fds_[0] < 0) {
        return;
    }
    ::sigaction(SIGTERM, &oldTerm_, nullptr);
    ::sigaction(SIGHUP, &oldHup_, nullptr);
    ::sigaction(SIGINT, &oldInt_, nullptr);
    // This comes after the old handlers are back, so no handler writes to the descriptor closed
    // below.
    gWriteFd.store(-1);
    delete notifier_;
    ::close(fds_[0]);
    ::close(fds_[1]);
}

void SignalWatch::readPipe() {
    unsigned char byte = 0;
    // Reads until the empty pipe makes read fail, emitting once per byte, so several signals that
    // arrived before the notifier fired each emit.
    while (::read(fds_[0], &byte, 1) == 1) {
        emit received(byte);
    }
}

} // namespace kav
