#pragma once

#include "core/link/Event.h"

#include <csignal>

namespace kav {

// Ctrl-C and SIGTERM set `event` instead of killing the program with a radio left in
// programming mode; the third press exits (130), saying so. In force while the scope lives.
class InterruptScope {
public:
    explicit InterruptScope(const Event& event);
    ~InterruptScope();
    InterruptScope(const InterruptScope&) = delete;
    InterruptScope& operator=(const InterruptScope&) = delete;

private:
    struct sigaction oldInt_ {};
    struct sigaction oldTerm_ {};
};

} // namespace kav
