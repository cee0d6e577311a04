#pragma once

#include "core/link/Event.h"
#include "core/workflow/WorkflowUi.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

namespace kav {

// The worker's side of a front end without an event loop (the terminal, a fleet port's
// runner): the worker's notices and end steps queue here, and the thread that started the
// transfer waits for them, blocking, in runTransfer. A front end shows what it wants through
// the three transfer hooks.
class HandOverUi : public WorkflowUi, private MessageSink {
public:
    HandOverUi() = default;
    ~HandOverUi() override = default;

    HandOverUi(const HandOverUi&) = delete;
    HandOverUi& operator=(const HandOverUi&) = delete;

    // Starts the worker and waits until it says it has finished. While waiting, a set
    // interruptEvent() cancels the transfer (the worker still runs its end steps).
    void runTransfer(TransferSession& session) final;
    MessageSink& progressSink() final { return *this; }
    void onUiThread(std::function<void()> step) final;

    // Runs the steps the worker handed over, in order. Call after the worker was joined.
    void runHandedSteps();

    // The result of the last transfer; -1 when none finished.
    std::intptr_t transferResult() const { return transferResult_; }

protected:
    // Cancels a running transfer when set; null when nothing does.
    virtual const Event* interruptEvent() { return nullptr; }
    virtual void transferStarting(const TransferSession& session) { static_cast<void>(session); }
    virtual void transferProgress(const TransferSession& session, std::intptr_t address) {
        static_cast<void>(session);
        static_cast<void>(address);
    }
    // A transfer of several passes (a backup read, the write, its read-back) starts another.
    virtual void transferPhase(const TransferSession& session, std::intptr_t phase) {
        static_cast<void>(session);
        static_cast<void>(phase);
    }
    virtual void transferFinished(const TransferSession& session, std::intptr_t result) {
        static_cast<void>(session);
        static_cast<void>(result);
    }

private:
    struct Notice {
        std::intptr_t wParam;
        std::intptr_t lParam;
    };

    void post(std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam) override;
    bool takeNotice(Notice& notice);

    std::intptr_t transferResult_ = -1;

    std::mutex mutex_; // notices_ and steps_, filled by the worker
    std::deque<Notice> notices_;
    std::deque<std::function<void()>> steps_;
    Event noticed_; // set while notices_ holds notices
};

} // namespace kav
