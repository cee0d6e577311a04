/*
 * Stands in for the workflow UI in tests. It logs each warning and question into public vectors
 * and takes answers and choices from the front of deques that the test fills beforehand. Steps
 * passed to onUiThread and transfer notices passed to post are kept under a mutex, so a worker
 * thread can add them while the test thread reads. The other public fields are used without the
 * lock, from whichever thread calls. runTransfer calls the optional beforeStart hook and then
 * starts the session on the calling thread.
 */
#pragma once

#include "core/workflow/WorkflowUi.h"

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace kav {

// Records what the workflows say, answers questions from a script, and keeps the steps the
// worker hands to the UI thread until the test drains them.
class FakeUi : public WorkflowUi, public MessageSink {
public:
    struct Message {
        std::string text;
        std::string caption;
        bool question = false;
        // Defaulted equality compares all three fields, so tests can compare whole message
        // vectors.
        bool operator==(const Message&) const = default;
    };
    struct Notice {
        // result() looks for a notice whose wParam is kTransferFinished and returns its lParam.
        std::intptr_t wParam;
        std::intptr_t lParam;
    };

    void warn(const std::string& text, const std::string& caption) override {
        messages.push_back({text, caption, false});
        events.push_back("warn");
    }
    bool ask(const std::string& text, const std::string& caption, Icon) override {
        messages.push_back({text, caption, true});
        if (answers.empty()) {
            return false; // an unscripted question is declined, and visible in `messages`
        }
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::optional<std::size_t> choose(const std::string& text, const std::string& caption,
                                      const std::vector<std::string>&) override {
        // A choice is logged as a question too, so messages cannot tell ask from choose. The
        // option list is not kept.
        messages.push_back({text, caption, true});
        if (choices.empty()) {
            return std::nullopt; // unscripted: Cancel
        }
        const auto chosen = choices.front();
        choices.pop_front();
        return chosen;
    }
    void statusChanged() override {
        ++statusChanges;
        events.push_back("status");
    }
    // These two are only counted. They are not added to events.
    void portPanelsChanged() override { ++portPanelChanges; }
    void radioPanelCleared() override { ++radioPanelClears; }
    void capabilitiesChanged() override {
        ++capabilityChanges;
        events.push_back("capabilities");
    }

    void runTransfer(TransferSession& session) override {
        ++transfers;
        lastCaption = session.caption();
        // The hook lets a test inspect or change the session before start runs.
        if (beforeStart) {
            beforeStart(session);
        }
        session.start();
    }
    // Progress messages land in the same messages and events as the workflow's own.
    MessageSink& progressSink() override { return *this; }
    void onUiThread(std::function<void()> step) override {
        std::lock_guard lock(mutex_);
        steps_.push_back(std::move(step));
    }
    void post(std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam) override {
        std::lock_guard lock(mutex_);
        // Posted messages other than kMsgTransfer are dropped.
        if (message == kMsgTransfer) {
            notices_.push_back({wParam, lParam});
        }
    }

    // Runs the handed-over steps in order.
    void drain() {
        // Steps are taken out under the lock and run without it, so a step may call onUiThread
        // without deadlock. Steps added during a drain wait for the next drain.
        std::deque<std::function<void()>> steps;
        {
            std::lock_guard lock(mutex_);
            steps.swap(steps_);
        }
        for (auto& step : steps) {
            step();
        }
    }
    std::vector<Notice> notices() const {
        std::lock_guard lock(mutex_);
        // Returns a copy made under the lock, so callers read it without holding the mutex.
        return notices_;
    }
    // lParam of the "finished" notice, -1 when none came.
    std::intptr_t result() const {
        // The first finished notice wins if more than one came.
        for (const Notice& n : notices()) {
            if (n.wParam == kTransferFinished) {
                return n.lParam;
            }
        }
        return -1;
    }

    std::vector<Message> messages;
    std::vector<std::string> events; // warn, status and capabilities calls in order
    std::deque<bool> answers;
    std::deque<std::optional<std::size_t>> choices;
    std::function<void(TransferSession&)> beforeStart;
    std::string lastCaption;
    int statusChanges = 0;
    int portPanelChanges = 0;
    int radioPanelClears = 0;
    int capabilityChanges = 0;
    int transfers = 0;

private:
    mutable std::mutex mutex_;
    std::deque<std::function<void()>> steps_;
    std::vector<Notice> notices_;
};

// gtest uses this to print messages in failure output. A choose call prints as ask.
inline void PrintTo(const FakeUi::Message& m, std::ostream* os) {
    *os << (m.question ? "ask(\"" : "warn(\"") << m.text << "\", \"" << m.caption << "\")";
}

} // namespace kav
