#pragma once

#include "core/sim/VirtualRadio.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace kav::test {

// The event loop is not held up: a zero-delay timer fires within `ms`.
inline ::testing::AssertionResult timerFiresWithin(int ms) {
    QElapsedTimer tick;
    tick.start();
    auto fired = std::make_shared<bool>(false); // the timer may outlive a failed wait
    QTimer::singleShot(0, [fired] { *fired = true; });
    if (!QTest::qWaitFor([&fired] { return *fired; }, 1000)) {
        return ::testing::AssertionFailure() << "a timer never fired";
    }
    if (tick.elapsed() >= ms) {
        return ::testing::AssertionFailure() << "a timer waited " << tick.elapsed() << " ms";
    }
    return ::testing::AssertionSuccess();
}

// A window whose radio call waits on a silent radio must not wait with it: `start` makes the
// window ask the radio (a click, a poll, a showing); once the request is on the line a timer
// still fires within 100 ms, and `close` (the window's Close or Cancel) shuts the window
// within half a second.
inline void expectAliveWhileTheRadioIsSilent(VirtualRadio& radio, QWidget& window,
                                             const std::function<void()>& start,
                                             const std::function<void()>& close) {
    VirtualRadioFaults silent;
    silent.replyLimit = 0;
    radio.setFaults(silent);
    radio.clearRecords();
    start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !radio.requests().empty(); }, 2000))
        << "the window never asked the radio";

    ASSERT_TRUE(timerFiresWithin(100)) << "while the radio is silent";

    QElapsedTimer closing;
    closing.start();
    close();
    EXPECT_TRUE(QTest::qWaitFor([&window] { return !window.isVisible(); }, 500));
    EXPECT_LT(closing.elapsed(), 500) << "closing waited for the radio";
}

} // namespace kav::test
