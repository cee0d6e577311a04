/*
 * Wraps a Linux eventfd as an event that can be set and reset. set adds one to the counter, reset
 * reads it back to zero, and the event counts as set while the descriptor is readable. wait and
 * isSet both go through waitAny, which polls a list of events and reports the first readable one.
 * share duplicates the descriptor, so the copy and the original act on the same counter.
 */
#include "core/link/Event.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

namespace kav {

// EFD_NONBLOCK lets reset on a clear event and set on a saturated counter return at once instead
// of blocking.
Event::Event(bool initiallySet) : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (fd_ < 0) {
        throw std::runtime_error("eventfd failed");
    }
    if (initiallySet) {
        set();
    }
}

Event::~Event() {
    ::close(fd_);
}

std::unique_ptr<Event> Event::share() const {
    // The duplicate is a second descriptor on the same eventfd, so setting either Event wakes
    // waiters on both.
    const int copy = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) {
        return nullptr;
    }
    return std::unique_ptr<Event>(new Event(Adopt{}, copy));
}

void Event::set() {
    const std::uint64_t one = 1;
    // EAGAIN means the counter is saturated: the event is set already.
    while (::write(fd_, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void Event::reset() {
    std::uint64_t value = 0;
    while (::read(fd_, &value, sizeof value) < 0 && errno == EINTR) {
    }
}

bool Event::isSet() const {
    return wait(0);
}

bool Event::wait(int timeoutMs) const {
    const Event* self = this;
    return waitAny(std::span<const Event* const>(&self, 1), timeoutMs) == 0;
}

int waitAny(std::span<const Event* const> events, int timeoutMs) {
    std::vector<pollfd> fds;
    fds.reserve(events.size());
    for (const Event* e : events) {
        fds.push_back({e->fd(), POLLIN, 0});
    }
    using Clock = std::chrono::steady_clock;
    // A negative timeout passes -1 to poll and waits without limit; the deadline is then unused.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        int wait = timeoutMs;
        if (timeoutMs > 0) {
            // Rounding up keeps 0.4 ms left from becoming a zero-timeout poll that returns early.
            // After an EINTR the remaining time is worked out again, so signals do not stretch the
            // wait.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            wait = static_cast<int>(std::max<long long>(left.count(), 0));
        }
        const int n = ::poll(fds.data(), fds.size(), wait);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return kWaitFailed;
        }
        if (n == 0) {
            return kWaitTimeout;
        }
        // When several events are set, the lowest index wins, so callers list the event that must
        // take priority first.
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if ((fds[i].revents & POLLIN) != 0) {
                return static_cast<int>(i);
            }
        }
        // poll reported something other than POLLIN, such as an error on a descriptor.
        return kWaitFailed;
    }
}

int waitAny(std::initializer_list<const Event*> events, int timeoutMs) {
    return waitAny(std::span<const Event* const>(events.begin(), events.size()), timeoutMs);
}

} // namespace kav
