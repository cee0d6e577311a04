#pragma once

#include "core/sim/VirtualRadio.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace kav::test {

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

    QElapsedTimer tick;
    tick.start();
    bool fired = false;
    QTimer::singleShot(0, [&fired] { fired = true; });
    ASSERT_TRUE(QTest::qWaitFor([&fired] { return fired; }, 1000));
    EXPECT_LT(tick.elapsed(), 100) << "a timer waited for the radio";

    QElapsedTimer closing;
    closing.start();
    close();
    EXPECT_TRUE(QTest::qWaitFor([&window] { return !window.isVisible(); }, 500));
    EXPECT_LT(closing.elapsed(), 500) << "closing waited for the radio";
}

} // namespace kav::test
