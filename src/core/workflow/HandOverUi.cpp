#include "core/workflow/HandOverUi.h"

namespace kav {

void HandOverUi::post(std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam) {
    if (message != kMsgTransfer) {
        return;
    }
    std::lock_guard lock(mutex_);
    notices_.push_back({wParam, lParam});
    noticed_.set();
}

bool HandOverUi::takeNotice(Notice& notice) {
    std::lock_guard lock(mutex_);
    if (notices_.empty()) {
        noticed_.reset();
        return false;
    }
    notice = notices_.front();
    notices_.pop_front();
    return true;
}

void HandOverUi::onUiThread(std::function<void()> step) {
    std::lock_guard lock(mutex_);
    steps_.push_back(std::move(step));
}

void HandOverUi::runHandedSteps() {
    std::deque<std::function<void()>> steps;
    {
        std::lock_guard lock(mutex_);
        steps.swap(steps_);
    }
    for (auto& step : steps) {
        step();
    }
}

void HandOverUi::runTransfer(TransferSession& session) {
    transferResult_ = -1;
    transferStarting(session);
    session.start();
    const Event* interrupt = interruptEvent();
    Event idle; // stands in for a front end that has no interrupt; never set
    for (;;) {
        const int woke = waitAny({&noticed_, interrupt != nullptr ? interrupt : &idle});
        if (woke == 1) {
            if (session.cancel != nullptr) {
                session.cancel->set(); // the worker ends after its current block
            }
            if (interrupt != nullptr && interrupt->isSet()) {
                // A manual-reset interrupt stays set: wait for the notices alone from here.
                interrupt = nullptr;
            }
            continue;
        }
        if (woke != 0) {
            return; // the events are gone; nothing left to wait on
        }
        Notice notice{};
        while (takeNotice(notice)) {
            if (notice.wParam == kTransferProgress) {
                transferProgress(session, notice.lParam);
            } else if (notice.wParam == kTransferPhase) {
                transferPhase(session, notice.lParam);
            } else if (notice.wParam == kTransferFinished) {
                transferResult_ = notice.lParam;
                transferFinished(session, notice.lParam);
                return;
            }
        }
    }
}

} // namespace kav
