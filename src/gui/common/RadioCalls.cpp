/*
 * Runs radio jobs one at a time on the application's transfer worker, queued in a deque owned by
 * the UI thread. enqueue() adds an entry and starts it when nothing runs. startNext() hands the
 * job to the worker, which runs it with the radio's cancel event set and posts the returned step
 * back here; finished() applies that step and starts the next, and an empty queue emits idle.
 * lockCount_ counts the locking entries queued or running, and the widgets stay disabled while it
 * is above zero. seq_ tags each started job, so a result posted before cancel() is ignored.
 */
#include "gui/common/RadioCalls.h"

#include "core/link/Radio.h"
#include "core/workflow/AppContext.h"

#include <QApplication>
#include <QMetaObject>
#include <QWidget>

namespace kav {

RadioCalls::RadioCalls(AppContext& context, QWidget* lock)
    : RadioCalls(context, std::vector<QWidget*>{lock}) {}

RadioCalls::RadioCalls(AppContext& context, const std::vector<QWidget*>& lock) : ctx_(context) {
    for (QWidget* widget : lock) {
        if (widget != nullptr) {
            // Null entries are skipped; the rest are held by QPointer, so a widget destroyed while
            // locked is passed over.
            lock_.emplace_back(widget);
        }
    }
}

RadioCalls::~RadioCalls() {
    cancel();
}

bool RadioCalls::command(Job job) {
    return asked(std::move(job), true);
}

bool RadioCalls::held(Job job) {
    return asked(std::move(job), false);
}

// What the person asked for cannot wait behind a transfer of the main window: refused aloud.
bool RadioCalls::asked(Job job, bool locks) {
    if (ctx_.transferRunning() && !running_) {
        QApplication::beep();
        return false;
    }
    return enqueue(std::move(job), locks);
}

bool RadioCalls::background(Job job) {
    if (busy() || ctx_.transferRunning()) {
        return false;
    }
    return enqueue(std::move(job), false);
}

bool RadioCalls::enqueue(Job job, bool locks) {
    queue_.push_back({std::move(job), locks});
    // Only the first locking entry disables the widgets: with two commands queued the count is 2,
    // and only the second one's end unlocks.
    if (locks && lockCount_++ == 0) {
        setLock(true);
    }
    if (!running_) {
        startNext();
    }
    return true;
}

void RadioCalls::startNext() {
    if (queue_.empty()) {
        emit idle();
        return;
    }
    Entry entry = std::move(queue_.front());
    queue_.pop_front();
    // The shared event is cleared before each job, so a cancel meant for an earlier job cannot
    // fail this one.
    cancel_.reset();
    const int seq = ++seq_;
    const bool locks = entry.locks;
    const bool started = ctx_.startWorker([this, seq, locks, job = std::move(entry.job)] {
        TRadio& radio = ctx_.radio();
        radio.setCancelEvent(&cancel_);
        std::function<void()> apply = job(cancel_);
        radio.setCancelEvent(nullptr);
        // The destructor cancels and joins first, so this object outlives the job.
        QMetaObject::invokeMethod(
            this, [this, seq, locks, apply = std::move(apply)] { finished(seq, locks, apply); },
            Qt::QueuedConnection);
    });
    if (!started) {
        // A transfer took the worker between two jobs: what is left cannot run now.
        if (locks) {
            --lockCount_;
        }
        // The dropped locking entries come off the count as well, so the count still matches what
        // is queued and setLock() below can unlock.
        for (const Entry& left : queue_) {
            lockCount_ -= left.locks ? 1 : 0;
        }
        queue_.clear();
        setLock(lockCount_ > 0);
        QApplication::beep();
        emit idle();
        return;
    }
    running_ = true;
}

void RadioCalls::finished(int seq, bool locks, const std::function<void()>& apply) {
    if (seq != seq_ || !running_) {
        return; // cancelled, and already joined
    }
    ctx_.waitForTransfer(); // the job has returned: this only releases its thread
    running_ = false;
    if (locks && --lockCount_ == 0) {
        setLock(false);
    }
    // apply may itself queue a job; if that started one, running_ is set again, and the check
    // below keeps a second job from starting.
    if (apply) {
        apply();
    }
    if (!running_) {
        startNext();
    }
}

void RadioCalls::cancel() {
    queue_.clear();
    if (running_) {
        cancel_.set();
        ctx_.waitForTransfer();
        running_ = false;
        ++seq_; // the queued result of the cancelled job is not applied
    }
    if (lockCount_ > 0) {
        lockCount_ = 0;
        setLock(false);
    }
}

void RadioCalls::setLock(bool on) {
    if (on) {
        QWidget* focused = QApplication::focusWidget();
        focus_ = nullptr;
        for (const QPointer<QWidget>& widget : lock_) {
            if (widget.isNull()) {
                continue;
            }
            // The focused control is remembered only if it lies inside a locked widget, since
            // disabling takes its focus away.
            if (focused != nullptr && (widget == focused || widget->isAncestorOf(focused))) {
                focus_ = focused;
            }
            widget->setEnabled(false);
            widget->setCursor(Qt::WaitCursor);
        }
        return;
    }
    for (const QPointer<QWidget>& widget : lock_) {
        if (!widget.isNull()) {
            widget->setEnabled(true);
            widget->unsetCursor();
        }
    }
    // Focus goes back only if that control still exists and can take it.
    if (!focus_.isNull() && focus_->isEnabled() && focus_->isVisible()) {
        focus_->setFocus();
    }
    focus_ = nullptr;
}

} // namespace kav
