#include "gui/service/Firmware.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/SilentRadioWait.h"
#include "tests/support/VirtualRadioFixture.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace kav {
namespace {

using FirmwareWindowTest = test::OverVirtualRadio;

// Closing while the radio is silent cancels the read; the next showing asks afresh and shows
// what the radio, answering again, says.
TEST_F(FirmwareWindowTest, ASilentRadioLeavesTheWindowFreeAndTheNextShowingAsksAgain) {
    TfrmFirmware d(ctx);
    const auto open = [&d] {
        d.show();
        QApplication::setActiveWindow(&d);
    };
    test::expectAliveWhileTheRadioIsSilent(radio, d, open, [&] { test::click(d, "btnOK"); });
    EXPECT_FALSE(ctx.transferRunning()) << "the read under way was joined";
    EXPECT_TRUE(script.shown.empty()) << "a cancelled read reports nothing";
    EXPECT_EQ(d.readCount(), 0);

    radio.setFaults({});
    open();
    ASSERT_TRUE(waitFor([&] { return d.readCount() == 1; }));
    EXPECT_EQ(test::control<QLabel>(d, "lblProductIDInfo").text(), "2200");
    EXPECT_TRUE(script.shown.empty());
    d.reject();
}

// A failed read's message takes the window's focus and nothing brings it back (no window
// manager, or the owner took it). The next opening still reads, activated or not.
TEST_F(FirmwareWindowTest, EveryOpeningReadsEvenAfterAFailureLeftTheWindowInactive) {
    TfrmFirmware d(ctx);
    VirtualRadioFaults silent;
    silent.replyLimit = 0;
    radio.setFaults(silent);
    d.show();
    QEvent lost(QEvent::WindowDeactivate); // the message box coming up
    QApplication::sendEvent(&d, &lost);
    ASSERT_TRUE(waitFor([&] { return d.readCount() == 1; }, 8000));
    ASSERT_EQ(script.shown.size(), 1U);
    d.hide();

    radio.setFaults({});
    d.show(); // no activation follows
    ASSERT_TRUE(waitFor([&] { return d.readCount() == 2; }));
    EXPECT_EQ(test::control<QLabel>(d, "lblProductIDInfo").text(), "2200");
    EXPECT_EQ(script.shown.size(), 1U);

    radio.clearRecords();
    QEvent back(QEvent::WindowActivate); // the showing's own activation reads no second time
    QApplication::sendEvent(&d, &back);
    EXPECT_TRUE(nothingSent());
    d.reject();
}

} // namespace
} // namespace kav
