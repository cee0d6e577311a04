/*
 * Tests AlignSession, the alignment panel's state, with no radio attached. The static helpers are
 * called directly. Every other test starts a session with begin, where true means offline and
 * false means online. Online, the session only builds commands and then follows the radio's
 * answers through pttAnswered and statusRead. Offline, the same calls change its state at once,
 * and channelSends, pttSends and sMeterSends report false. The level tests load Mod and Bal as
 * address and stored-value pairs, then compare the LevelWrite lists that stepLevel and enterLevel
 * return.
 */
#include "core/service/AlignSession.h"

#include <gtest/gtest.h>

namespace kav {
namespace {

using Level = AlignSession::Level;
using Write = AlignSession::LevelWrite;

constexpr int kModAddress = 14; // QM2200 addresses
constexpr int kBalAddress = 16;

// Returns a session begun online, which is the state most tests need before they build radio
// commands.
AlignSession online() {
    AlignSession s;
    s.begin(false);
    return s;
}

TEST(AlignSessionTest, ChannelKeysWrapWithinTheCbChannels) {
    struct Case {
        int from;
        bool up;
        int to;
    };
    // Channels run from 1 to 80 and wrap at both ends. The case 41 down to 40 shows there is no
    // break between the two halves of the range.
    for (const Case& c : {Case{79, true, 80}, Case{80, true, 1}, Case{1, false, 80},
                          Case{2, false, 1}, Case{41, false, 40}}) {
        EXPECT_EQ(AlignSession::wrappedChannel(c.from, c.up), c.to) << c.from << " " << c.up;
    }
    AlignSession s;
    s.setChannel(5);
    // begin(true) goes offline and puts the channel back to 1, even though 5 was set just before.
    s.begin(true);
    EXPECT_EQ(s.channel(), 1) << "offline starts on channel 1";
    EXPECT_FALSE(s.channelSends());
    // Key 0 steps down and key 1 steps up. The pressed key stays in force, so each stepOffline
    // moves one channel: 1 down wraps to 80, then two up steps give 1 and then 2.
    s.pressKey(0);
    s.stepOffline();
    EXPECT_EQ(s.channel(), 80);
    s.pressKey(1);
    s.stepOffline();
    s.stepOffline();
    EXPECT_EQ(s.channel(), 2);
}

TEST(AlignSessionTest, PttFollowsTheRadioOnlineAndTogglesOffline) {
    AlignSession s = online();
    // The bool picks the external microphone.
    EXPECT_EQ(s.pttRequest(false), kPttTransmit);
    EXPECT_EQ(s.pttRequest(true), kPttTransmitExternalMic);
    // Online, the transmit state follows only the radio's answer, never the request.
    s.pttAnswered(false);
    EXPECT_FALSE(s.transmitting()) << "a refused key leaves the panel on receive";
    s.pttAnswered(true);
    EXPECT_TRUE(s.transmitting());
    // While transmitting, a request asks for receive whatever its argument.
    EXPECT_EQ(s.pttRequest(true), kPttReceive);
    s.begin(false);
    EXPECT_FALSE(s.transmitting()) << "every showing starts on receive";

    AlignSession off;
    off.begin(true);
    EXPECT_FALSE(off.pttSends());
    // Offline nothing is sent, and pttAnswered toggles whatever its argument, so false still turns
    // transmit on.
    off.pttAnswered(false);
    EXPECT_TRUE(off.transmitting());
}

TEST(AlignSessionTest, SquelchStatusKeptAcrossFailedReads) {
    AlignSession s = online();
    // 0x21 sets busy. A failed read, given as nullopt, keeps the last status instead of clearing
    // it.
    s.statusRead(0x21);
    EXPECT_TRUE(s.busy());
    s.statusRead(std::nullopt);
    EXPECT_EQ(s.status(), 0x21);
    s.begin(true);
    EXPECT_FALSE(s.busy()) << "offline clears the kept status";
    // Offline, each squelch key press just flips the kept busy state.
    s.toggleSquelchOffline();
    EXPECT_TRUE(s.busy());
    s.toggleSquelchOffline();
    EXPECT_FALSE(s.busy());
}

TEST(AlignSessionTest, WhichPollsRun) {
    AlignSession s = online();
    // The A/D timer runs only while A/D polling is on and no S-meter point is being read.
    EXPECT_FALSE(s.adTimerRuns());
    s.setAdPolling(true);
    EXPECT_TRUE(s.adTimerRuns());
    s.sMeterStarted();
    EXPECT_FALSE(s.adTimerRuns()) << "no poll between an S-meter point's readings";
    s.sMeterEnded();
    EXPECT_TRUE(s.adTimerRuns());
    EXPECT_TRUE(s.adPollReadsRadio());

    s.setFreqErrorPolling(true);
    // Changing page turns frequency-error polling off.
    s.pageChanged();
    EXPECT_FALSE(s.freqErrorPolling());

    s.begin(true);
    EXPECT_FALSE(s.adPolling()) << "every showing starts without polling";
    EXPECT_FALSE(s.adPollReadsRadio()) << "offline shows dashes";
    EXPECT_FALSE(s.sMeterSends());
}

TEST(AlignSessionTest, ToneAndAlignmentFrequencyCommands) {
    // Items 0, 1 and 2 give tones 16, 17 and 15. Any other item, such as -1, falls back to 15.
    const std::pair<int, int> tones[] = {{0, 16}, {1, 17}, {2, 15}, {-1, 15}};
    for (const auto& [item, tone] : tones) {
        EXPECT_EQ(AlignSession::toneOfItem(item), tone) << item;
    }
    // Each item is 2160 steps above the one before. Items outside 0..2 give no value.
    EXPECT_EQ(AlignSession::alignmentSteps(0), 36000);
    EXPECT_EQ(AlignSession::alignmentSteps(1), 38160);
    EXPECT_EQ(AlignSession::alignmentSteps(2), 40320);
    EXPECT_FALSE(AlignSession::alignmentSteps(-1));
    EXPECT_FALSE(AlignSession::alignmentSteps(3));
}

// The stored Mod byte 30 loads as register 24; an "up" click writes 23.
TEST(AlignSessionTest, LevelStepsStayInRangeAndWriteTheirRegister) {
    AlignSession s = online();
    // Each pair is an address and a stored value. The address comes back in every LevelWrite, so
    // the caller knows where to write.
    s.loadLevels({kModAddress, loadedRegister(30)}, {kBalAddress, 12});
    EXPECT_EQ(s.reg(Level::Mod), 24);
    // With tracking off, these Mod steps add no Bal write.
    s.setTracking(false);
    // A lower register is a higher level, so up takes 24 to 23 and down brings it back to 24.
    EXPECT_EQ(s.stepLevel(Level::Mod, true, true), (std::vector<Write>{{Level::Mod, 23, 14}}));
    EXPECT_EQ(s.stepLevel(Level::Mod, false, true), (std::vector<Write>{{Level::Mod, 24, 14}}));
    EXPECT_EQ(s.stepLevel(Level::Mod, false, true).front().reg, 24) << "not above 24";
    // 6.0 is the top level, register 0, so the next up step stays at 0.
    s.enterLevel(Level::Bal, 6.0);
    EXPECT_EQ(s.stepLevel(Level::Bal, true, true), (std::vector<Write>{{Level::Bal, 0, 16}}));
    // 1.3 gives register 9. -6.5 lies below the range and is clamped to 24.
    EXPECT_EQ(s.enterLevel(Level::Mod, 1.3), (std::vector<Write>{{Level::Mod, 9, 14}}));
    EXPECT_EQ(s.enterLevel(Level::Mod, -6.5).front().reg, 24);
}

// References Mod 12, Bal 10: the balance follows each modulation click, not an arrow key.
TEST(AlignSessionTest, BalanceTracksModulationFromTheReferences) {
    AlignSession s = online();
    s.loadLevels({kModAddress, 12}, {kBalAddress, 10});
    s.setTracking(true);
    std::vector<Write> last;
    for (int i = 0; i < 12; ++i) {
        // Twelve down clicks take Mod from its reference 12 to 24. Bal follows as 24 × 10 / 12 =
        // 20 and is written after Mod.
        last = s.stepLevel(Level::Mod, false, true);
    }
    EXPECT_EQ(last,
              (std::vector<Write>{{Level::Mod, 24, kModAddress}, {Level::Bal, 20, kBalAddress}}));
    // A false third argument marks an arrow key, so only the Mod write comes back and Bal stays at
    // 20.
    EXPECT_EQ(s.stepLevel(Level::Mod, true, false).size(), 1U) << "arrow keys do not track";
    EXPECT_EQ(s.reg(Level::Bal), 20);

    // ModRef 0: every click writes BalRef.
    s.loadLevels({kModAddress, 0}, {kBalAddress, 7});
    // With a Mod reference of 0 the scaling is skipped, and each click sets Bal to its reference,
    // 7.
    s.setTracking(true);
    EXPECT_EQ(s.stepLevel(Level::Mod, false, true).back(), (Write{Level::Bal, 7, kBalAddress}));
    s.setTracking(false);
    EXPECT_EQ(s.stepLevel(Level::Mod, false, true).size(), 1U);
}

TEST(AlignSessionTest, CalibrationWritesOnlyOnlineAndInsideTheArea) {
    AlignSession s = online();
    // Calibration writes are allowed from 0 through kCalibrationAreaBytes inclusive. Microphone
    // gain writes accept any non-negative address. Offline, neither kind writes.
    EXPECT_TRUE(s.writes(0));
    EXPECT_TRUE(s.writes(kCalibrationAreaBytes)) << "address 32 is written too";
    EXPECT_FALSE(s.writes(kCalibrationAreaBytes + 1));
    EXPECT_FALSE(s.writes(-1));
    EXPECT_TRUE(s.writesMicGain(0x60)) << "a microphone gain lies past the area";
    EXPECT_FALSE(s.writesMicGain(-1));
    s.begin(true);
    EXPECT_FALSE(s.writes(5));
    EXPECT_FALSE(s.writesMicGain(0x60));
}

TEST(AlignSessionTest, ClosingLeavesReceiveToneOffAndHighPower) {
    const AlignSession on = online();
    // closing takes three flags and a product ID. With only the first flag set, the plan keeps
    // high power, receive and tone off, and leaves output, AFC and reset alone.
    AlignSession::Closing c = on.closing(true, false, false, 0x2200);
    EXPECT_TRUE(c.highPower);
    EXPECT_TRUE(c.receive);
    EXPECT_TRUE(c.toneOff);
    EXPECT_FALSE(c.outputToHigh);
    EXPECT_FALSE(c.afcOn);
    EXPECT_FALSE(c.reset);

    // With the first flag clear and the other two set for the QM1500, high power drops out and
    // output, AFC and reset are all asked for.
    c = on.closing(false, true, true, kQM1500ProductId);
    EXPECT_FALSE(c.highPower) << "only Close asks for high power";
    EXPECT_TRUE(c.outputToHigh);
    EXPECT_TRUE(c.afcOn);
    EXPECT_TRUE(c.reset);

    AlignSession off;
    off.begin(true);
    // Offline, the plan asks for neither high power nor receive.
    c = off.closing(true, false, false, 0x2200);
    EXPECT_FALSE(c.highPower);
    EXPECT_FALSE(c.receive);
    EXPECT_TRUE(c.toneOff) << "the tone goes off offline too";
}

} // namespace
} // namespace kav
