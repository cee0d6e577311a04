/*
 * Runs the calibration services end to end against a VirtualRadio simulator reached through a pty,
 * which records every request the program sends and can inject faults. SetUp loads a pattern image
 * into the simulator, links its pty as COM1 in a scratch folder, starts the application on that
 * folder, then clears messages and records. Each test changes the simulator through update and
 * setFaults and runs one service. It then compares results, UI messages, memo lines, request
 * counts, and the bytes now held by the radio and by the program's image. SMeterAverageTest checks
 * the averaging helper on its own, with a scripted reader.
 */
#include "core/link/KavIICommand.h"
#include "core/service/AlignSession.h"
#include "core/service/Calibration.h"
#include "core/sim/VirtualRadio.h"
#include "core/workflow/AppContext.h"
#include "core/workflow/Outcome.h"
#include "core/workflow/StartUp.h"
#include "tests/core/workflow/FakeUi.h"
#include "tests/support/Testsupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

namespace kav {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Message = FakeUi::Message;

constexpr int kRxOffsetAddress = 27; // QM2200 map
constexpr int kS1Address = 22;
constexpr std::uint8_t kWriteByte = code(KavIICommand::WriteByte);
constexpr std::uint8_t kEngineering = code(KavIICommand::Engineering);
constexpr std::uint8_t kFrequencyError = code(KavIIEngineering::FrequencyError);
constexpr std::uint8_t kAfcAndModes = code(KavIIEngineering::Mode);
constexpr std::uint8_t kReadAdc = code(KavIIEngineering::ReadAdc);

// The calibration against a virtual QM2200 on a pty that the ports folder maps to COM1.
class CalibrationRadioTest : public ::testing::Test {
protected:
    void SetUp() override {
        sim.update([](CommandResponder& r) {
            // The first 2048 bytes of the simulated EEPROM get a QM2200 pattern image, which the
            // pre-read tests compare against.
            Bytes bytes = test::patternImage(0x2200, 5);
            r.eeprom().writeBlock(0, bytes.data(), 2048);
        });
        ASSERT_TRUE(sim.start());
        // COM1 in the scratch folder points at the simulator's pty, so opening that port reaches
        // the simulator.
        fs::create_symlink(sim.slavePath(), scratch.path() / "COM1");
        ctx = std::make_unique<AppContext>(BuildConfig::delivered(), 0,
                                           PortEnvironment{scratch.str()});
        startUp(*ctx, ui);
        ASSERT_TRUE(ctx->port().IsOpen());
        // Start-up traffic and messages are cleared, so the counts and message lists in each test
        // cover only that test.
        ui.messages.clear();
        sim.clearRecords();
    }
    void TearDown() override {
        // The context, which holds the open port, is destroyed before the simulator stops.
        ctx.reset();
        sim.stop();
    }

    void setFaults(const std::function<void(VirtualRadioFaults&)>& change) {
        // Reads the current faults, lets the caller change some, and writes them all back, so
        // faults set earlier stay in force.
        VirtualRadioFaults faults = sim.faults();
        change(faults);
        sim.setFaults(faults);
    }
    // Stored offset in the radio and the image alike.
    void storeOffset(int offset) {
        sim.update(
            [&](CommandResponder& r) { r.eeprom().setByte(kRxOffsetAddress, offset & 255); });
        ctx->image().setByte(kRxOffsetAddress, offset & 255);
    }
    int commandCount(std::uint8_t command, int sub = -1) const {
        int n = 0;
        for (const Bytes& r : sim.requests()) {
            // The direction bit is masked off before comparing. A request shorter than two bytes
            // is never counted, even when no sub-command is asked for.
            n += r.size() >= 2 && (r[0] & kKavIICommandMask) == command && (sub < 0 || r[1] == sub);
        }
        return n;
    }
    std::uint8_t radioByte(int address) const {
        return static_cast<std::uint8_t>(sim.snapshot().eeprom().getByte(address));
    }
    RxOffsetResult runAutoOffset() {
        // Runs the automatic receive offset online (false) on the offset address, using the
        // fixture's cancel event and memo.
        return autoRxOffset(ctx->radio(), ctx->image(), false, kRxOffsetAddress, cancel, memo);
    }

    test::TempDir scratch{"kav-calibration"};
    VirtualRadio sim;
    FakeUi ui;
    std::unique_ptr<AppContext> ctx;
    Event cancel;
    std::vector<std::string> lines;
    // The first callback logs a memo clear as "<clear>", and the second logs each line.
    MemoSink memo{[this] { lines.push_back("<clear>"); },
                  [this](const std::string& line) {
                      lines.push_back(line);
                  }};
};

TEST_F(CalibrationRadioTest, PreReadCopiesTheRadiosCalibrationIntoTheImage) {
    bool offline = true;
    ASSERT_EQ(alignPreRead(*ctx, ui, offline), Outcome::Done);
    // A successful pre-read sets offline to false, even though it started true.
    EXPECT_FALSE(offline);
    EXPECT_TRUE(ui.messages.empty());
    const Bytes radio = test::patternImage(0x2200, 5);
    for (int a = 0; a < 32; ++a) {
        EXPECT_EQ(ctx->image().getByte(a), radio[static_cast<std::size_t>(a)]) << a;
    }
    EXPECT_EQ(ctx->image().getByte(32), 0xFF); // only the two blocks
}

TEST_F(CalibrationRadioTest, PreReadWithoutARadioAsksToGoOffline) {
    // With replyLimit 0 the simulator never answers, so reading the product ID times out. The
    // user's answer then decides between going offline (Done) and Refused.
    setFaults([](VirtualRadioFaults& f) { f.replyLimit = 0; });
    for (const bool answer : {true, false}) {
        SCOPED_TRACE(answer);
        ui.messages.clear();
        ui.answers = {answer};
        bool offline = false;
        EXPECT_EQ(alignPreRead(*ctx, ui, offline), answer ? Outcome::Done : Outcome::Refused);
        EXPECT_EQ(offline, answer);
        EXPECT_EQ(ui.messages,
                  (std::vector<Message>{{"Radio Response Timeout", "Reading Product ID", false},
                                        {kUnableToReadCalibration, "Comms Error", true}}));
    }
    // Neither answer changes the image.
    EXPECT_EQ(ctx->image().getByte(2), 0xFF);
}

TEST_F(CalibrationRadioTest, PreReadThatFailsMidWayKeepsTheImageAndTheWindowClosed) {
    // Product ID, version, the first block; then silence.
    setFaults([](VirtualRadioFaults& f) { f.replyLimit = 3; });
    bool offline = true;
    // The first block was read, yet the failure leaves the image as it was, with a single error
    // message.
    EXPECT_EQ(alignPreRead(*ctx, ui, offline), Outcome::Failed);
    EXPECT_EQ(ui.messages, (std::vector<Message>{{kErrorReadingCalibration, "Comms Error"}}));
    for (int a = 2; a < 32; ++a) {
        EXPECT_EQ(ctx->image().getByte(a), 0xFF) << a;
    }
}

TEST_F(CalibrationRadioTest, CalibrationWritesStayInTheCalibrationArea) {
    // -1, 33 and 110 all lie outside the area, where 33 is one past its last address. None of
    // these is sent, an offline call with a valid address is not sent either, and no memo line
    // appears.
    for (const int address : {-1, 33, 110}) {
        EXPECT_EQ(writeCalibration(ctx->radio(), false, address, 5, memo), WriteResult::NotSent);
    }
    EXPECT_EQ(writeCalibration(ctx->radio(), true, 20, 5, memo), WriteResult::NotSent);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(commandCount(kWriteByte), 0);

    // -1 as its byte; the address is never reduced.
    EXPECT_EQ(writeCalibration(ctx->radio(), false, kRxOffsetAddress, -1, memo),
              WriteResult::Accepted);
    // -1 becomes byte 255 in both the radio and the image.
    EXPECT_EQ(radioByte(kRxOffsetAddress), 255);
    EXPECT_EQ(ctx->image().getByte(kRxOffsetAddress), 255);
    EXPECT_EQ(lines, (std::vector<std::string>{"<clear>", "Write... ", "OK"}));

    lines.clear();
    // A refused write leaves the image unchanged and ends the memo with "fail".
    setFaults([](VirtualRadioFaults& f) { f.nackCodes[kWriteByte] = true; });
    EXPECT_EQ(writeCalibration(ctx->radio(), false, 20, 77, memo), WriteResult::Refused);
    EXPECT_EQ(ctx->image().getByte(20), 0xFF);
    EXPECT_EQ(lines, (std::vector<std::string>{"<clear>", "Write... ", "fail"}));
}

TEST_F(CalibrationRadioTest, MicGainIsLimitedOfflineAwareAndStoredOnlyWhenAccepted) {
    EXPECT_EQ(writeMicGain(ctx->radio(), true, 110, 5, memo), WriteResult::NotSent);
    // Mic gain writes reach address 110, outside the calibration area. The gain is clamped to
    // -12..30, so 100 writes 30.
    EXPECT_EQ(writeMicGain(ctx->radio(), false, 110, 100, memo), WriteResult::Accepted);
    EXPECT_EQ(radioByte(110), 30);
    // -56 clamps to the lower bound.
    EXPECT_EQ(writeMicGain(ctx->radio(), false, 110, -56, memo), WriteResult::Accepted);
    EXPECT_EQ(ctx->image().getByte(110), 0xF4); // -12
    setFaults([](VirtualRadioFaults& f) { f.nackCodes[kWriteByte] = true; });
    EXPECT_EQ(writeMicGain(ctx->radio(), false, 110, 3, memo), WriteResult::Refused);
    EXPECT_EQ(ctx->image().getByte(110), 0xF4);
    // Mic gain writes log only the result, with no clear and no "Write..." line.
    EXPECT_EQ(lines, (std::vector<std::string>{"OK", "OK", "fail"}));
}

TEST_F(CalibrationRadioTest, AutoOffsetConvergesAndEndsWithAfcOn) {
    // A radio 275 Hz low at offset 10; each unit of offset moves it by 50 Hz.
    sim.update([](CommandResponder& r) {
        r.state().status = kStatusCarrierBit;
        // The simulator adds 50 Hz per offset unit to this base: -775 + 10 × 50 = -275 at offset
        // 10, and -775 + 15 × 50 = -25 at offset 15.
        r.state().frequencyError = -775;
        r.state().frequencyErrorOffsetAddress = kRxOffsetAddress;
    });
    storeOffset(10);

    RxOffsetResult first = runAutoOffset();
    EXPECT_EQ(first.status, RxOffsetResult::Status::Sampled);
    EXPECT_EQ(first.average, -275);
    // -275 / 50 is -5.5. The remainder is dropped and the sign reversed, so the offset rises by 5,
    // from 10 to 15.
    EXPECT_EQ(first.offset, 15);
    EXPECT_EQ(first.written, WriteResult::Accepted);
    EXPECT_EQ(radioByte(kRxOffsetAddress), 15);
    EXPECT_EQ(ctx->image().getByte(kRxOffsetAddress), 15);

    RxOffsetResult second = runAutoOffset();
    EXPECT_EQ(second.average, -25);
    // -25 is less than one 50 Hz unit, so the offset stays at 15.
    EXPECT_EQ(second.offset, 15);
    // Each run takes eight frequency-error samples, so both runs make sixteen.
    EXPECT_EQ(commandCount(kEngineering, kFrequencyError), 16);
    EXPECT_EQ(sim.snapshot().state().modeBits, 1); // AFC on
}

TEST_F(CalibrationRadioTest, AutoOffsetNeedsACarrier) {
    // Status 0x01 lacks the carrier bit, so the run stops before any engineering command.
    sim.update([](CommandResponder& r) { r.state().status = 0x01; }); // busy, no carrier
    EXPECT_EQ(runAutoOffset().status, RxOffsetResult::Status::NoSignal);
    EXPECT_EQ(commandCount(kEngineering), 0);
}

TEST_F(CalibrationRadioTest, AutoOffsetThatLosesTheRadioWritesNothing) {
    sim.update([](CommandResponder& r) {
        r.state().status = kStatusCarrierBit;
        r.state().frequencyError = -100;
    });
    storeOffset(10);
    // Status, AFC off and three samples; then silence.
    setFaults([](VirtualRadioFaults& f) { f.replyLimit = 5; });
    const RxOffsetResult result = runAutoOffset();
    // The failed run still reports the average of the samples it got. It writes nothing to the
    // radio or the image, so the image keeps offset 10.
    EXPECT_EQ(result.status, RxOffsetResult::Status::SamplesFailed);
    EXPECT_EQ(result.average, -100); // of the three good samples, not divided by 8
    EXPECT_EQ(result.written, WriteResult::NotSent);
    EXPECT_EQ(commandCount(kWriteByte), 0);
    EXPECT_EQ(ctx->image().getByte(kRxOffsetAddress), 10);
}

TEST_F(CalibrationRadioTest, CancelledAutoOffsetStopsSamplingAndRestoresAfc) {
    sim.update([](CommandResponder& r) { r.state().status = kStatusCarrierBit; });
    storeOffset(10);
    // A 40 ms reply delay stops eight samples from finishing within the 150 ms before cancel is
    // set.
    setFaults([](VirtualRadioFaults& f) { f.replyDelayMs = 40; });
    bool afcWasOff = false;
    std::thread canceller;
    const RxOffsetResult result =
        autoRxOffset(ctx->radio(), ctx->image(), false, kRxOffsetAddress, cancel, memo, [&] {
            afcWasOff = sim.snapshot().state().modeBits == 0;
            canceller = std::thread([this] {
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
                cancel.set();
            });
        });
    // The thread is joined before the checks, so it never outlives the test.
    canceller.join();
    EXPECT_TRUE(afcWasOff);
    EXPECT_EQ(result.status, RxOffsetResult::Status::Cancelled);
    EXPECT_LT(commandCount(kEngineering, kFrequencyError), 8);
    EXPECT_EQ(commandCount(kWriteByte), 0);
    EXPECT_EQ(sim.snapshot().state().modeBits, 1);
    // Two mode commands are sent: one turns AFC off and one turns it back on after the cancel.
    EXPECT_EQ(commandCount(kEngineering, kAfcAndModes), 2);
}

TEST_F(CalibrationRadioTest, SMeterPointAveragesSixteenReadings) {
    // Every read of the RSSI channel returns 62, so the average is 62, and it is written to both
    // the radio and the image.
    sim.update([](CommandResponder& r) { r.state().adc[kRssiChannel] = 62; });
    SMeterResult result = calibrateSMeter(ctx->radio(), kS1Address, cancel);
    EXPECT_TRUE(result.complete);
    EXPECT_EQ(result.value, 62);
    EXPECT_EQ(commandCount(kEngineering, kReadAdc), kSMeterSamples);
    EXPECT_EQ(radioByte(kS1Address), 62);
    EXPECT_EQ(ctx->image().getByte(kS1Address), 62);

    // A refused write leaves the image as it was.
    ctx->image().setByte(kS1Address, 40);
    setFaults([](VirtualRadioFaults& f) { f.nackCodes[kWriteByte] = true; });
    result = calibrateSMeter(ctx->radio(), kS1Address, cancel);
    // The average is still reported, though complete is false because the write was refused.
    EXPECT_FALSE(result.complete);
    EXPECT_EQ(result.value, 62);
    EXPECT_EQ(ctx->image().getByte(kS1Address), 40);
}

TEST_F(CalibrationRadioTest, SMeterWithAMissingReadingWritesNothing) {
    // replyLimit 10 silences the radio before all kSMeterSamples readings arrive, so there is no
    // value to write.
    setFaults([](VirtualRadioFaults& f) { f.replyLimit = 10; });
    const SMeterResult result = calibrateSMeter(ctx->radio(), kS1Address, cancel);
    EXPECT_FALSE(result.complete);
    EXPECT_FALSE(result.value.has_value());
    EXPECT_EQ(commandCount(kWriteByte), 0);

    // A cancel that is already set makes the call return cancelled.
    cancel.set();
    EXPECT_TRUE(calibrateSMeter(ctx->radio(), kS1Address, cancel).cancelled);
}

// Sixteen different readings, the first unlike the average: 1000 / 16 is 62 (62.5 truncated).
TEST(SMeterAverageTest, AveragesSixteenDifferentReadings) {
    // The readings are 70, then 55 to 68 (which sum to 861), then 1000 - 70 - 861 = 69 as the
    // sixteenth.
    std::vector<int> readings{70};
    for (int i = 0; i < 14; ++i) {
        readings.push_back(55 + i); // 55..68
    }
    readings.push_back(1000 - 70 - (55 + 68) * 14 / 2);
    std::size_t asked = 0;
    const Event cancel;
    const auto read = [&](int& value) {
        value = readings.at(asked++);
        return true;
    };
    EXPECT_EQ(averageSMeterReadings(read, cancel), 62);
    // All sixteen readings are taken, and no more.
    EXPECT_EQ(asked, 16U);

    // The first failed reading ends it: nothing to average.
    asked = 0;
    readings.assign(16, 62);
    // The tenth call fails, and asked reaching 10 shows that reading stops at once.
    std::size_t failAt = 9;
    const auto failing = [&](int& value) {
        value = 62;
        return asked++ != failAt;
    };
    EXPECT_FALSE(averageSMeterReadings(failing, cancel));
    EXPECT_EQ(asked, failAt + 1);
}

TEST_F(CalibrationRadioTest, SquelchKeyFlipsTheRadiosSquelchFromItsStatus) {
    // Closed: it opens and BUSY shows; open: it is released.
    for (const bool open : {false, true}) {
        SCOPED_TRACE(open);
        sim.update([&](CommandResponder& r) { r.state().squelchOpen = open ? 1 : 0; });
        // toggleSquelch takes the kept status and returns the new one. A closed squelch is opened
        // and the squelch bit is returned; an open squelch is released and 0 is returned.
        EXPECT_EQ(AlignSession::toggleSquelch(ctx->radio(), 0), open ? 0 : kStatusSquelchBit);
        EXPECT_EQ(sim.snapshot().state().squelchOpen, open ? 0 : 1);
    }
    // A silent radio: the kept status decides, and nothing comes back to keep.
    setFaults([](VirtualRadioFaults& f) { f.replyLimit = 0; });
    EXPECT_FALSE(AlignSession::toggleSquelch(ctx->radio(), kStatusSquelchBit));
}

TEST_F(CalibrationRadioTest, ClosingLeavesTheRadioReceivingOnHighPowerWithAfc) {
    sim.update([](CommandResponder& r) {
        // Transmit, a tone and a different RF level are set first, so closing has to change each
        // of them.
        r.state().ptt = 1;
        r.state().selcallTone = 16;
        r.state().rfLevel = 2;
    });
    AlignSession session;
    session.begin(false);
    // With every flag set for a QM2200, the radio ends on receive, with the tone off, RF level 0
    // and AFC on, and no reset reaches it.
    AlignSession::close(ctx->radio(), session.closing(true, true, true, 0x2200), 0x2200);
    const RadioState state = sim.snapshot().state();
    EXPECT_EQ(state.ptt, 0);
    EXPECT_EQ(state.selcallTone, AlignSession::kToneOff);
    EXPECT_EQ(state.rfLevel, 0);
    EXPECT_EQ(state.modeBits & 1, 1);
    EXPECT_EQ(state.resets, 0);
}

} // namespace
} // namespace kav
