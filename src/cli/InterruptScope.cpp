#include "cli/InterruptScope.h"

#include <atomic>
#include <cstdint>
#include <unistd.h>

namespace kav {

namespace {

// A signal handler can reach nothing but globals: the descriptor of the event of the transfer
// in progress (-1 outside one) and the presses counted since it started.
std::atomic<int> gInterruptFd{-1};
std::atomic<int> gPresses{0};

constexpr int kAbandonAfterPresses = 3;
constexpr char kAbandonText[] =
    "\nStopped: the radio may still be in programming mode; switch it off and on again.\n";

void onInterrupt(int) {
    // The first presses cancel: the worker ends after its current exchange and still rewrites
    // the Status byte and resets the radio. Only a third press gives that up.
    if (gPresses.fetch_add(1) + 1 >= kAbandonAfterPresses) {
        [[maybe_unused]] const auto said =
            ::write(STDERR_FILENO, kAbandonText, sizeof kAbandonText - 1);
        ::_exit(130);
    }
    const int fd = gInterruptFd.load();
    if (fd >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(fd, &one, sizeof one);
    }
}

} // namespace

// Ctrl-C and SIGTERM cancel the transfer (the radio still gets its reset) instead of killing
// the program with the radio left in programming mode. In force from the start of a transfer
// until its end steps have run.
InterruptScope::InterruptScope(const Event& event) {
    gPresses.store(0);
    gInterruptFd.store(event.fd());
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, &oldInt_);
    ::sigaction(SIGTERM, &action, &oldTerm_);
}

InterruptScope::~InterruptScope() {
    ::sigaction(SIGINT, &oldInt_, nullptr);
    ::sigaction(SIGTERM, &oldTerm_, nullptr);
    gInterruptFd.store(-1);
}

} // namespace kav
