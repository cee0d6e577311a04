/*
 * Carries notices from other threads to the UI thread: post() wraps the handler call in a step,
 * and queue() posts that step through Qt's event queue to the context.
 */
#include "gui/common/QueuedSink.h"

#include <QMetaObject>

namespace kav {

void QueuedSink::post(std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam) {
    queue([handler = handler_, message, wParam, lParam] { handler(message, wParam, lParam); });
}

void QueuedSink::queue(std::function<void()> step) {
    QObject* context = context_.data();
    // The QPointer has gone null once the context is destroyed, so a late notice is dropped and
    // not run against a dead object.
    if (context != nullptr) {
        QMetaObject::invokeMethod(context, std::move(step), Qt::QueuedConnection);
    }
}

} // namespace kav
