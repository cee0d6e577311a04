/*
 * Tests for RadioCalls, which runs jobs against a virtual radio away from the UI thread and then
 * runs the function each job returns on the UI thread. Every job here comes from ping, which
 * appends its tag to a shared vector (negated if the ping failed), so the vector shows both the
 * order in which answers were applied and whether they succeeded. command locks the named widgets
 * until the queue drains. background locks nothing and is refused while other work is queued. held
 * queues in order without locking. A transfer holding the context's worker makes both command and
 * background refuse.
 */
#include "core/link/Radio.h"
#include "gui/common/RadioCalls.h"
#include "tests/support/SilentRadioWait.h"
#include "tests/support/VirtualRadioFixture.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>
#include <vector>

namespace kav::test {
namespace {

// Fixture over the ctx and radio of OverVirtualRadio, with a window whose content widget holds one
// button.
class RadioCallsTest : public OverVirtualRadio {
protected:
    RadioCallsTest() {
        // The layouts adopt content and button, so the window owns both; the button sits inside
        // content, so locking content also disables the button.
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(content);
        content->setLayout(new QVBoxLayout);
        content->layout()->addWidget(button);
    }
    // A reply limit of zero leaves commands waiting with no answer, which the cancel test needs so
    // the command is still busy when cancelled.
    void silence() {
        VirtualRadioFaults faults;
        faults.replyLimit = 0;
        radio.setFaults(faults);
    }
    // A ping whose answer is recorded on the UI thread.
    RadioCalls::Job ping(std::vector<int>& order, int tag) {
        // The outer lambda runs the ping off the UI thread; the function it returns is the part
        // applied on the UI thread.
        return [this, &order, tag](const Event&) -> std::function<void()> {
            const bool ok = ctx.radio().Ping();
            // ok is captured by value so the result reaches the UI thread; a failed ping records
            // -tag (tag 2 gives -2), so an expected {1, 2} also proves that both pings answered.
            return [&order, tag, ok] {
                order.push_back(ok ? tag : -tag);
            };
        };
    }

    QWidget window;
    QWidget* content = new QWidget;
    QPushButton* button = new QPushButton("Step");
};

TEST_F(RadioCallsTest, CommandsRunInOrderAndApplyOnTheUiThreadWithTheControlsLocked) {
    RadioCalls calls(ctx, content);
    std::vector<int> order;
    EXPECT_TRUE(calls.command(ping(order, 1)));
    EXPECT_TRUE(calls.command(ping(order, 2)));
    EXPECT_FALSE(content->isEnabled());
    // Refused while the two commands are queued: the job never runs, so the vector ends as {1, 2}
    // with no 9.
    EXPECT_FALSE(calls.background(ping(order, 9))) << "a poll waits for nothing";
    ASSERT_TRUE(waitFor([&] { return !calls.busy(); }));
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_TRUE(content->isEnabled());

    // Once idle, the same kind of call is accepted.
    EXPECT_TRUE(calls.background(ping(order, 3)));
    EXPECT_TRUE(content->isEnabled()) << "a poll locks nothing";
    ASSERT_TRUE(waitFor([&] { return !calls.busy(); }));
    EXPECT_EQ(order.back(), 3);
}

// A held button's steps queue in order behind a command, but never disable the button: a
// disabled button would let go of the mouse and end the hold.
TEST_F(RadioCallsTest, HeldStepsQueueWithoutLockingTheControlsHeld) {
    RadioCalls calls(ctx, content);
    std::vector<int> order;
    // held returns at once and leaves content enabled, so a button that keeps firing steps stays
    // pressed.
    ASSERT_TRUE(calls.held(ping(order, 1)));
    EXPECT_TRUE(content->isEnabled());
    ASSERT_TRUE(calls.held(ping(order, 2)));
    // Queued behind the two held steps; it locks, and the order check shows it still runs after
    // them.
    ASSERT_TRUE(calls.command(ping(order, 3)));
    EXPECT_FALSE(content->isEnabled()) << "the command still locks";
    ASSERT_TRUE(waitFor([&] { return !calls.busy(); }));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(content->isEnabled());
}

TEST_F(RadioCallsTest, ASilentRadioLeavesTheEventLoopRunningAndCancelAnswersAtOnce) {
    silence();
    RadioCalls calls(ctx, content);
    std::vector<int> order;
    ASSERT_TRUE(calls.command(ping(order, 1)));

    // Proves the UI event loop keeps dispatching timers while the command blocks on the silent
    // radio.
    ASSERT_TRUE(test::timerFiresWithin(100)) << "while the command waits";
    EXPECT_TRUE(calls.busy());

    QElapsedTimer closing;
    closing.start();
    // cancel must return within 500 ms even though the radio never answers, and must leave nothing
    // busy and content unlocked.
    calls.cancel();
    EXPECT_LT(closing.elapsed(), 500);
    EXPECT_FALSE(calls.busy());
    EXPECT_TRUE(content->isEnabled());
    // Gives any queued UI-thread work time to arrive; the vector stays empty because the cancelled
    // answer is dropped.
    QTest::qWait(20);
    EXPECT_TRUE(order.empty()) << "a cancelled command's answer is not applied";
}

TEST_F(RadioCallsTest, NothingStartsWhileATransferHoldsTheWorker) {
    Event release;
    // The worker blocks for up to 2000 ms on release, standing in for a transfer in progress.
    ASSERT_TRUE(ctx.startWorker([&] { release.wait(2000); }));
    RadioCalls calls(ctx, content);
    std::vector<int> order;
    EXPECT_FALSE(calls.background(ping(order, 1)));
    EXPECT_FALSE(calls.command(ping(order, 2)));
    // Releasing and then joining ensures the worker lambda is done with release before the test's
    // locals go out of scope.
    release.set();
    ctx.waitForTransfer();
    EXPECT_TRUE(order.empty());
    EXPECT_TRUE(content->isEnabled());
}

// A window whose OK sits beside its Cancel locks the two parts it names and nothing else.
TEST_F(RadioCallsTest, EveryNamedPartIsLockedAndNothingElse) {
    auto* ok = new QPushButton("OK", &window);
    auto* cancel = new QPushButton("Cancel", &window);
    // The vector form locks exactly the widgets listed, so cancel, which is not listed, stays
    // usable.
    RadioCalls calls(ctx, std::vector<QWidget*>{content, ok});
    std::vector<int> order;
    ASSERT_TRUE(calls.command(ping(order, 1)));
    EXPECT_FALSE(content->isEnabled());
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_TRUE(cancel->isEnabled());
    ASSERT_TRUE(waitFor([&] { return !calls.busy(); }));
    EXPECT_TRUE(content->isEnabled());
    EXPECT_TRUE(ok->isEnabled());
}

TEST_F(RadioCallsTest, FocusReturnsToTheControlThatHadIt) {
    window.show();
    button->setFocus();
    // Focus arrives only once the shown window is active, so the test waits up to 1000 ms for it.
    ASSERT_TRUE(waitFor([&] { return button->hasFocus(); }, 1000));
    RadioCalls calls(ctx, content);
    std::vector<int> order;
    ASSERT_TRUE(calls.command(ping(order, 1)));
    ASSERT_TRUE(waitFor([&] { return !calls.busy(); }));
    EXPECT_TRUE(button->hasFocus());
}

} // namespace
} // namespace kav::test
