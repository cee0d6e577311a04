#pragma once

#include "core/link/Event.h"

#include <QObject>
#include <QPointer>
#include <deque>
#include <functional>
#include <vector>

class QWidget;

namespace kav {

class AppContext;

// The one way a window talks to the radio: each job runs on the transfer worker (so it never
// meets a read or write of the main window), one at a time in the order they were asked for,
// and what it returns is applied on the UI thread. A silent radio therefore costs the window
// nothing but a wait: its event loop keeps running.
//
// A command locks the window's controls while it is queued or running (focus comes back to
// the control that had it). A background job (polling, a held button's repeat) locks nothing
// and is dropped while anything else is queued or running, so it never piles up.
// cancel() makes the running command fail at once, drops the rest and joins the worker;
// the destructor cancels.
class RadioCalls : public QObject {
    Q_OBJECT

public:
    // Runs on the worker with the radio's cancel event set to `cancel`; returns what the UI
    // thread does with the result (may be empty).
    using Job = std::function<std::function<void()>(const Event& cancel)>;

    // `lock`: what is disabled while a command waits (the window's Close stays outside it).
    RadioCalls(AppContext& context, QWidget* lock);
    // The same for a window whose controls share no parent without its Close (an OK button
    // beside Cancel, say).
    RadioCalls(AppContext& context, const std::vector<QWidget*>& lock);
    ~RadioCalls() override;

    RadioCalls(const RadioCalls&) = delete;
    RadioCalls& operator=(const RadioCalls&) = delete;

    // Queues a command. False (and a beep), doing nothing, while a transfer of the main window
    // runs.
    bool command(Job job);
    // A background job: false, doing nothing, while anything runs or waits.
    bool background(Job job);
    // A step of a control the person holds (a button, a slider): queued like a command, but
    // it locks nothing, so the control stays held (a disabled button lets go of the mouse).
    bool held(Job job);

    // A job is queued or running.
    bool busy() const { return running_ || !queue_.empty(); }
    // A locking command is queued or running.
    bool locked() const { return lockCount_ > 0; }
    // Cancels the running job, drops the queue and joins the worker. UI thread only.
    void cancel();

signals:
    // The last queued job has ended (and been applied).
    void idle();

private:
    struct Entry {
        Job job;
        bool locks = false;
    };
    bool asked(Job job, bool locks);
    bool enqueue(Job job, bool locks);
    void startNext();
    void finished(int seq, bool locks, const std::function<void()>& apply);
    void setLock(bool on);

    AppContext& ctx_;
    std::vector<QPointer<QWidget>> lock_;
    QPointer<QWidget> focus_;
    Event cancel_;
    std::deque<Entry> queue_;
    bool running_ = false;
    int seq_ = 0;
    int lockCount_ = 0;
};

} // namespace kav
