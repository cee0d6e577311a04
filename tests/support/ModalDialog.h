#pragma once

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace kav::test {

// Whether a watched dialog must open: a command that may refuse (and open nothing) is watched
// with MayNotOpen.
enum class Modal { MustOpen, MayNotOpen };

// One watch for a modal dialog: polls until a visible modal dialog of type T is up, runs the
// action on it and closes it with Cancel (reject) if the action left it open.
template <typename T> class ModalWatch {
public:
    // The dialog the action ran on, nullptr while none has; stops watching.
    T* finish() {
        stop();
        return acted_.data();
    }
    bool done() const { return timer_ == nullptr; }

private:
    template <typename U>
    friend std::shared_ptr<ModalWatch<U>> whenModal(std::function<void(U&)>, Modal, int);

    void stop() {
        if (timer_ != nullptr) {
            timer_->stop();
            timer_->deleteLater();
            timer_ = nullptr;
        }
    }

    QTimer* timer_ = nullptr;
    QPointer<T> acted_;
};

// Runs `act` on the next modal dialog of type T once its exec() has shown it, and closes it
// afterwards if `act` left it open. Register it before the command that opens the dialog. A
// dialog that must open and never comes fails the test after `timeoutMs`, and the watch ends
// there instead of running into later tests.
template <typename T>
std::shared_ptr<ModalWatch<T>> whenModal(std::function<void(T&)> act,
                                         Modal expect = Modal::MustOpen, int timeoutMs = 5000) {
    auto watch = std::make_shared<ModalWatch<T>>();
    auto* timer = new QTimer(qApp);
    watch->timer_ = timer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    // The timer's action holds the watch: it lives until the watch ends.
    QObject::connect(timer, &QTimer::timeout,
                     [watch, act = std::move(act), clock, expect, timeoutMs] {
                         auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
                         if (dialog == nullptr || !dialog->isVisible()) {
                             if (clock->elapsed() > timeoutMs) {
                                 watch->stop();
                                 if (expect == Modal::MustOpen) {
                                     ADD_FAILURE() << "no modal " << T::staticMetaObject.className()
                                                   << " was shown";
                                 }
                             }
                             return;
                         }
                         watch->stop();
                         watch->acted_ = dialog;
                         act(*dialog);
                         if (watch->acted_ && watch->acted_->isVisible()) {
                             watch->acted_->reject();
                         }
                     });
    timer->start(5);
    return watch;
}

} // namespace kav::test
