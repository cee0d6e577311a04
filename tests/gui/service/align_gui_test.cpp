/*
 * Drives the alignment window through the delivered main window, with a virtual QM2200 reached as
 * COM1 through a link in a temporary directory. The fixture loads the demo image, an S1
 * calibration of 99, channel 5 and two ADC readings into the radio before the main window starts
 * up, then clears the start-up popups. align() sets up a handler for the modal TformAlign, clicks
 * Align and settles the opening commands before running the test's actions. It then waits for the
 * main window's closing transfer to end. Checks read the radio's EEPROM snapshot and request log,
 * the context's image, and the window's controls by object name.
 */
#include "core/link/KavIICommand.h"
#include "core/sim/DemoImage.h"
#include "core/sim/VirtualRadio.h"
#include "gui/app/Main.h"
#include "gui/common/Popups.h"
#include "gui/service/Align.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/SilentRadioWait.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kav {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kPllFRef = 20; // QM2200 addresses
constexpr int kS1Cal = 22;
constexpr int kRxOffset = 27;
constexpr int kBal = 16;
constexpr int kMod = 14;
constexpr int kT1F1 = 2;
// Command codes as they appear in a request's first byte after masking, and engineering sub-codes
// in its second byte, as requestsOf matches them.
constexpr std::uint8_t kSetPtt = code(KavIICommand::SetPtt);
constexpr std::uint8_t kWriteByte = code(KavIICommand::WriteByte);
constexpr std::uint8_t kEngineering = code(KavIICommand::Engineering);
constexpr std::uint8_t kReadAdc = code(KavIIEngineering::ReadAdc);
constexpr std::uint8_t kMode = code(KavIIEngineering::Mode);

// The delivered main window over a virtual QM2200 on COM1; "Align" opens the window.
class AlignGuiTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before start so the very first read at opening already sees these values.
        radio.update([](CommandResponder& r) {
            r.eeprom() = demoImage();
            r.eeprom().setByte(kS1Cal, 99);
            r.state().channel = 5;
            r.state().adc[kRssiChannel] = 62;
            r.state().adc[kNoiseChannel] = 41;
        });
        ASSERT_TRUE(radio.start());
        // The context's port environment is this directory, so the link makes the radio its COM1.
        ASSERT_TRUE(QFile::link(QString::fromStdString(radio.slavePath()), dir.filePath("COM1")));
        window = std::make_unique<TfrmMain>(
            ctx, SettingsStore(dir.filePath("user.conf"), dir.filePath("kavprog.ini")));
        window->startUp();
        // startUp may raise popups; clearing them lets each test count only its own.
        script.shown.clear();
    }
    // Destroys the main window while the radio and context are still alive.
    void TearDown() override { window.reset(); }

    // Opens the window with "Align" and runs `act` on it; the window is closed afterwards.
    void align(const std::function<void(TformAlign&)>& act) {
        // Stays false if Align did not open the window modally, which fails the test once the
        // click returns.
        bool opened = false;
        test::whenModal<TformAlign>([&](TformAlign& w) {
            opened = true;
            settle(w); // what the showing asks of the radio
            act(w);
        });
        KAV_CLICK(*window, "btnAlign");
        ASSERT_TRUE(opened);
        // What the radio is left with goes out after the window has gone; the main window
        // waits for it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !ctx.transferRunning(); }, 5000));
    }
    // Reads, changes and writes back the whole fault set, so faults set earlier stay in force.
    void setFaults(const std::function<void(VirtualRadioFaults&)>& change) {
        VirtualRadioFaults faults = radio.faults();
        change(faults);
        radio.setFaults(faults);
    }
    // Reads the radio's own EEPROM snapshot, not the context's image, so checks see only what
    // reached the radio.
    int radioByte(int address) const { return radio.snapshot().eeprom().getByte(address); }
    // Counts logged requests whose first byte, masked with kKavIICommandMask, equals command, and
    // whose second byte equals sub when sub is 0 or more; -1 matches any. For example,
    // requestsOf(kEngineering, kReadAdc) counts only ADC reads.
    int requestsOf(std::uint8_t command, int sub = -1) const {
        int n = 0;
        for (const Bytes& r : radio.requests()) {
            n += !r.empty() && (r[0] & kKavIICommandMask) == command &&
                 (sub < 0 || (r.size() > 1 && r[1] == sub));
        }
        return n;
    }
    int requestsOf(KavIICommand command) const { return requestsOf(code(command)); }
    // Every command the window queued has been answered and shown.
    static void settle(TformAlign& w) {
        // Waits at most 8 s for the window's command queue to empty.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w.radioBusy(); }, 8000));
    }
    static QString memo(TformAlign& w) {
        return test::control<QPlainTextEdit>(w, "MemoAlignHelp").toPlainText();
    }
    static QString text(TformAlign& w, const char* name) {
        return test::control<QLineEdit>(w, name).text();
    }
    static void step(TformAlign& w, const char* upDown, bool up) {
        // The up-down control holds two tool buttons, up first and down second; any other count
        // stops the helper.
        auto buttons = test::control<QWidget>(w, upDown).findChildren<QToolButton*>();
        ASSERT_EQ(buttons.size(), 2);
        buttons[up ? 0 : 1]->click();
        settle(w);
    }
    static void enter(TformAlign& w, const char* edit, const QString& typed) {
        auto& e = test::control<QLineEdit>(w, edit);
        e.setText(typed);
        // Return commits the typed text, then settle waits for the radio's answer.
        QTest::keyClick(&e, Qt::Key_Return);
        settle(w);
    }
    static void press(TformAlign& w, const char* name) {
        test::click(w, name);
        settle(w);
    }

    popups::Script script;
    QTemporaryDir dir;
    VirtualRadio radio{0x2200};
    AppContext ctx{BuildConfig::delivered(), 0, PortEnvironment{dir.path().toStdString()}};
    std::unique_ptr<TfrmMain> window;
};

TEST_F(AlignGuiTest, OpensOnlineWithTheRadiosCalibrationAndChannel) {
    align([&](TformAlign& w) {
        EXPECT_FALSE(w.offline());
        EXPECT_EQ(w.windowTitle(), "Alignment");
        EXPECT_FALSE(test::control<QLabel>(w, "lblOffline").isVisible());
        EXPECT_EQ(text(w, "editChannel"), "05");
        EXPECT_EQ(test::control<QLabel>(w, "lblBank").text(), "CB");
        EXPECT_EQ(test::control<QLabel>(w, "lblRxFreq").text(), "476.5250");
        EXPECT_EQ(test::control<QLabel>(w, "lblChannelAlpha").text(), "CB-05");
        EXPECT_EQ(text(w, "editS1"), "99"); // read from the radio before showing
        auto& pages = test::control<QTabWidget>(w, "PageControl1");
        // Expected tab order and visibility for this build; only the battery page is hidden.
        const std::vector<std::pair<const char*, bool>> tabs{
            {"TabSheetFrequency", true}, {"TabSheetTransmit", true}, {"TabSheetReceiver", true},
            {"TabSheetSquelch", true},   {"TabSheetSMeter", true},   {"TabSheetBattery", false}};
        for (int i = 0; i < pages.count(); ++i) {
            EXPECT_EQ(pages.widget(i)->objectName(), tabs[static_cast<std::size_t>(i)].first);
            EXPECT_EQ(pages.isTabVisible(i), tabs[static_cast<std::size_t>(i)].second) << i;
            if (pages.isTabVisible(i)) {
                pages.setCurrentIndex(i);
                QApplication::processEvents();
                // Each visible page is made current before the layout check so its controls are
                // shown and laid out.
                test::expectLaidOutCleanly(w);
            }
        }
        // The QM2200 build: T1-T3 without the notch, high power only, no engineering controls.
        EXPECT_FALSE(test::control<QLabel>(w, "lblNotch").isVisibleTo(&w));
        EXPECT_FALSE(test::control<QWidget>(w, "grpSelectPowerOutput").isVisibleTo(&w));
        EXPECT_FALSE(test::control<QWidget>(w, "gbMicGains").isVisibleTo(&w));
        EXPECT_FALSE(test::control<QWidget>(w, "gbSetVolume").isVisibleTo(&w)); // firmware 2
        test::click(w, "btnClose");
    });
    // The 99 read from the radio at opening is in the context's image as well.
    EXPECT_EQ(ctx.image().getByte(kS1Cal), 99);
    EXPECT_EQ(radio.snapshot().state().rfLevel, 0); // Close leaves high power
}

// A QM2200 from firmware 3 on has the volume group. Only moving the slider sets the radio's
// volume: no opening sends one (a first opening used to mute the radio), hidden group or not.
TEST_F(AlignGuiTest, VolumeFromFirmwareThreeAndOnlyWhenTheSliderMoves) {
    // A volume of 12 in the radio would show any volume command sent at opening as a change.
    radio.update([](CommandResponder& r) { r.state().volume = 12; });
    align([&](TformAlign& w) {
        EXPECT_FALSE(test::control<QWidget>(w, "gbSetVolume").isVisibleTo(&w)); // firmware 2
        w.close();
    });
    EXPECT_EQ(requestsOf(KavIICommand::SetVolume), 0);
    EXPECT_EQ(radio.snapshot().state().volume, 12);

    radio.update([](CommandResponder& r) { r.state().firmwareMajor = 3; });
    align([&](TformAlign& w) {
        EXPECT_TRUE(test::control<QWidget>(w, "gbSetVolume").isVisible());
        EXPECT_EQ(requestsOf(KavIICommand::SetVolume), 0);
        auto& slider = test::control<QSlider>(w, "tbVolume");
        // The slider starts at 31 while the radio holds 12. Moving it to 21 gives 10 in the radio
        // and the edit, consistent with 31 − 21.
        EXPECT_EQ(slider.value(), 31);
        slider.setValue(21);
        settle(w);
        EXPECT_EQ(radio.snapshot().state().volume, 10);
        EXPECT_EQ(text(w, "edtVolume"), "10");
        EXPECT_EQ(memo(w), "Set volume...\nOK");
        w.close();
    });
    align([&](TformAlign& w) {
        // The only volume request counted is the one from the slider move.
        EXPECT_EQ(requestsOf(KavIICommand::SetVolume), 1) << "reopening sends nothing";
        EXPECT_EQ(text(w, "edtVolume"), "0");
        w.close();
    });
}

// Readings on show belong to the radio while it is polled: they go when polling stops and
// a new opening starts without them.
TEST_F(AlignGuiTest, ReadingsGoWhenPollingStopsAndAtOpening) {
    align([&](TformAlign& w) {
        auto& adPolling = test::control<QCheckBox>(w, "chk_rssipolling2");
        adPolling.setChecked(true);
        // Polling fills the reading within 3 s; unchecking clears the RSSI and noise readings at
        // once.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !text(w, "editRSSI").isEmpty(); }, 3000));
        adPolling.setChecked(false);
        EXPECT_EQ(text(w, "editRSSI"), "");
        EXPECT_EQ(text(w, "editNoisevolts"), "");
        auto& freqPolling = test::control<QCheckBox>(w, "chkRxFreqError");
        freqPolling.setChecked(true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !text(w, "editFreqError").isEmpty(); }, 3000));
        freqPolling.setChecked(false);
        EXPECT_EQ(text(w, "editFreqError"), "");
        freqPolling.setChecked(true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !text(w, "editFreqError").isEmpty(); }, 3000));
        settle(w);
        w.close();
    });
    // A fresh opening shows none of the last opening's readings and is back in receive.
    align([&](TformAlign& w) {
        EXPECT_EQ(text(w, "editFreqError"), "");
        EXPECT_EQ(text(w, "editRSSI"), "");
        EXPECT_EQ(test::control<QLabel>(w, "panelTxRx").text(), "RECEIVE");
        w.close();
    });
}

TEST_F(AlignGuiTest, SilentRadioOpensOfflineOrNotAtAll) {
    setFaults([](VirtualRadioFaults& f) { f.replyLimit = 0; });
    // Declining the question raised when calibration cannot be read leaves the window closed.
    script.answer(false);
    test::click(*window, "btnAlign");
    EXPECT_EQ(script.shown.back().text, kUnableToReadCalibration);
    EXPECT_EQ(window->editorWindow(Editor::Align)->isVisible(), false);

    // Answering yes opens it offline instead.
    script.answer(true);
    align([&](TformAlign& w) {
        // Cleared inside the window so only what offline use sends is counted at the end.
        radio.clearRecords();
        EXPECT_TRUE(w.offline());
        EXPECT_TRUE(test::control<QLabel>(w, "lblOffline").isVisible());
        EXPECT_EQ(text(w, "editChannel"), "01");
        // Offline the window says so where it would show transmit and receive; nothing is
        // keyed and no squelch opened, so neither TRANSMIT nor BUSY can show.
        EXPECT_EQ(test::control<QLabel>(w, "panelTxRx").text(), "OFFLINE");
        EXPECT_FALSE(test::control<QWidget>(w, "btnPTT").isEnabled());
        EXPECT_FALSE(test::control<QWidget>(w, "btnSquelch").isEnabled());
        EXPECT_FALSE(test::control<QLabel>(w, "lblSQL").isVisible());
        // Stepping a value offline writes nothing, so the memo stays empty.
        step(w, "udPLL_Freq", true);
        EXPECT_EQ(memo(w), "");

        // Holding a channel key steps at once, again after 500 ms, then every 100 ms.
        auto& down = test::control<QAbstractButton>(w, "BitBtnDown");
        auto& up = test::control<QAbstractButton>(w, "BitBtnUp");
        // Two short presses of Down from 01 give 80 and then 79, so the channel numbers wrap from
        // 01 to 80.
        down.pressed();
        down.released();
        down.pressed();
        down.released();
        EXPECT_EQ(text(w, "editChannel"), "79");
        auto& keyTimer = test::control<QTimer>(w, "KeyTimer");
        // Held Up steps at once to 80, waits 500 ms to wrap to 01, switches to 100 ms and reaches
        // 02. The 495 and 595 bounds leave 5 ms of timer slack.
        QElapsedTimer held;
        held.start();
        up.pressed();
        EXPECT_EQ(text(w, "editChannel"), "80");
        EXPECT_EQ(keyTimer.interval(), 500);
        ASSERT_TRUE(QTest::qWaitFor([&] { return text(w, "editChannel") == "01"; }, 1000));
        EXPECT_GE(held.elapsed(), 495);
        EXPECT_EQ(keyTimer.interval(), 100);
        ASSERT_TRUE(QTest::qWaitFor([&] { return text(w, "editChannel") == "02"; }, 1000));
        EXPECT_GE(held.elapsed(), 595);
        // A lost mouse-up: hiding the window stops the stepping.
        w.close();
        EXPECT_FALSE(keyTimer.isActive());
        // Nothing logged since the clear: no step, write or status request went out while offline.
        EXPECT_EQ(requestsOf(KavIICommand::StepUp) + requestsOf(KavIICommand::StepDown) +
                      requestsOf(KavIICommand::WriteByte) + requestsOf(KavIICommand::GetStatus),
                  0);
    });
}

TEST_F(AlignGuiTest, ValuesReachTheRadioAndTheImageOnlyWhenAccepted) {
    align([&](TformAlign& w) {
        step(w, "udPLL_Freq", true);
        // One step up sets the PLL reference to 86 in the radio and the image alike.
        EXPECT_EQ(radioByte(kPllFRef), 86);
        EXPECT_EQ(ctx.image().getByte(kPllFRef), 86);
        EXPECT_EQ(memo(w), "Write... \nOK");

        enter(w, "txtTuneFreq1T1", "300");
        // 300 is clamped to 255 in both the edit and the radio, and an empty entry writes 0.
        EXPECT_EQ(text(w, "txtTuneFreq1T1"), "255");
        EXPECT_EQ(radioByte(kT1F1), 255);
        enter(w, "txtTuneFreq1T1", "");
        EXPECT_EQ(radioByte(kT1F1), 0);

        // Modulation with the balance tracking it: references Mod 12, Bal 10.
        w.findChild<QCheckBox*>("chkTrackMod")->setChecked(false);
        // With tracking off, the balance byte for 1 dB is 10.
        enter(w, "editMod_dB", "0");
        enter(w, "editBal_dB", "1");
        EXPECT_EQ(radioByte(kBal), 10);
        w.findChild<QCheckBox*>("chkTrackMod")->setChecked(true);
        // With tracking on, 12 down-steps take the modulation byte from 12 to 24 and its display
        // from 0 to -6.0 dB, 0.5 dB per step. The balance follows from 10 to 20.
        for (int i = 0; i < 12; ++i) {
            step(w, "udMod_dB", false);
        }
        EXPECT_EQ(radioByte(kMod), 24);
        EXPECT_EQ(text(w, "editMod_dB"), "-6.0");
        EXPECT_EQ(radioByte(kBal), 20);
        // The arrow keys step without tracking: Up raises the level.
        QTest::keyClick(&test::control<QLineEdit>(w, "editMod_dB"), Qt::Key_Up);
        settle(w);
        // Up lowers the byte from 24 to 23, which raises the level from -6.0 to -5.5 dB, and
        // leaves the balance at 20.
        EXPECT_EQ(radioByte(kMod), 23);
        EXPECT_EQ(text(w, "editMod_dB"), "-5.5");
        EXPECT_EQ(radioByte(kBal), 20);
        // Malformed text raises a warning, and the radio's byte stays at 23.
        enter(w, "editMod_dB", "1.2.3");
        EXPECT_EQ(script.shown.back().text, "Invalid modulation value");
        EXPECT_EQ(radioByte(kMod), 23);

        // With writes refused the memo shows fail, and the image still matches the radio, so a
        // refused value is not kept locally.
        setFaults([](VirtualRadioFaults& f) { f.nackCodes[kWriteByte] = true; });
        step(w, "udRxOffset", false);
        EXPECT_EQ(memo(w), "Write... \nfail");
        EXPECT_EQ(ctx.image().getByte(kRxOffset), radioByte(kRxOffset));
    });
}

TEST_F(AlignGuiTest, FailedPttKeepsThePanelAndClosingUnkeys) {
    align([&](TformAlign& w) {
        auto& panel = test::control<QLabel>(w, "panelTxRx");
        setFaults([](VirtualRadioFaults& f) { f.nackCodes[kSetPtt] = true; });
        press(w, "btnPTT");
        EXPECT_EQ(panel.text(), "RECEIVE");
        EXPECT_TRUE(memo(w).endsWith("failed"));
        setFaults([](VirtualRadioFaults& f) { f.nackCodes[kSetPtt] = false; });
        press(w, "btnPTT");
        EXPECT_EQ(panel.text(), "TRANSMIT");
        // ptt 1 in the radio confirms that the second press keyed it.
        EXPECT_EQ(radio.snapshot().state().ptt, 1);
        w.close();
    });
    // What the radio is left with goes out after the window has gone.
    EXPECT_TRUE(QTest::qWaitFor([&] { return radio.snapshot().state().ptt == 0; }, 2000));
}

TEST_F(AlignGuiTest, PollingStopsWithTheWindowAndWhileTheWorkerUsesTheRadio) {
    QTimer* poll = nullptr;
    align([&](TformAlign& w) {
        // The poll timer is kept so it can be checked after the window has gone.
        poll = &test::control<QTimer>(w, "TimerRSSI");
        test::click(w, "chk_rssipolling2");
        // 62 and 41 are the RSSI and noise ADC values set in SetUp.
        ASSERT_TRUE(QTest::qWaitFor([&] { return text(w, "editRSSI") == "62"; }, 2000));
        EXPECT_EQ(text(w, "editNoisevolts"), "41");

        Event release;
        settle(w); // no poll holds the worker
        // The worker blocks until release is set or 2 s pass; during the 900 ms wait no ADC read
        // may be sent.
        ASSERT_TRUE(ctx.startWorker([&release] { release.wait(2000); }));
        radio.clearRecords();
        QTest::qWait(900);
        EXPECT_EQ(requestsOf(kEngineering, kReadAdc), 0) << "polled during a transfer";
        release.set();
        ctx.waitForTransfer();
        w.close();
    });
    ASSERT_NE(poll, nullptr);
    // After closing the timer is stopped, and half a second passes without any ADC read.
    EXPECT_FALSE(poll->isActive());
    radio.clearRecords();
    QTest::qWait(500);
    EXPECT_EQ(requestsOf(kEngineering, kReadAdc), 0) << "polled after closing";
}

TEST_F(AlignGuiTest, AutoOffsetAndSMeterRunOnTheWorker) {
    // A carrier with an error of -275 whose offset is stored at kRxOffset, starting from 0.
    radio.update([](CommandResponder& r) {
        r.state().status = kStatusCarrierBit;
        r.state().frequencyError = -275;
        r.state().frequencyErrorOffsetAddress = kRxOffset;
        r.eeprom().setByte(kRxOffset, 0);
    });
    align([&](TformAlign& w) {
        test::click(w, "btnAutoRxOffset");
        // The procedure runs on the worker: right after the click it is under way and the pages
        // are disabled.
        EXPECT_TRUE(w.procedureRunning());
        EXPECT_FALSE(test::control<QWidget>(w, "PageControl1").isEnabled());
        settle(w);
        // For an error of -275 the offset ends at 5, in the edit and the radio, with AFC left
        // enabled.
        EXPECT_EQ(text(w, "editRxOffset"), "5");
        EXPECT_EQ(text(w, "editFreqError"), "-275");
        EXPECT_FALSE(test::control<QCheckBox>(w, "chkAfcDisable").isChecked());
        EXPECT_EQ(radioByte(kRxOffset), 5);
        EXPECT_EQ(radio.snapshot().state().modeBits, 1);

        // Index 4 is the S-meter page in this build's tab order.
        test::control<QTabWidget>(w, "PageControl1").setCurrentIndex(4);
        press(w, "btnSetS1");
        // Set S1 stores the current RSSI reading, 62, as the calibration in both the window and
        // the radio.
        EXPECT_EQ(text(w, "editS1"), "62");
        EXPECT_EQ(radioByte(kS1Cal), 62);
        EXPECT_TRUE(test::control<QPushButton>(w, "btnSetS1").isEnabled());

        // Close cancels a procedure under way: nothing is written, AFC is back on.
        setFaults([](VirtualRadioFaults& f) { f.replyDelayMs = 60; });
        radio.update([](CommandResponder& r) { r.eeprom().setByte(kRxOffset, 0); });
        radio.clearRecords();
        test::control<QTabWidget>(w, "PageControl1").setCurrentIndex(0);
        test::click(w, "btnAutoRxOffset");
        QTest::qWait(150);
        test::click(w, "btnClose");
        EXPECT_FALSE(w.isVisible());
        EXPECT_FALSE(w.procedureRunning());
    });
    // The closing steps (AFC back on among them) run after the window has gone.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ctx.transferRunning(); }, 3000));
    // No write request was logged after the clear, and the radio's mode bits are back at 1.
    EXPECT_EQ(requestsOf(kWriteByte), 0);
    EXPECT_EQ(radio.snapshot().state().modeBits, 1);
}

TEST_F(AlignGuiTest, AutoOffsetWithoutASignalSaysSo) {
    align([&](TformAlign& w) {
        // With no carrier bit in the radio's status, the procedure stops with a message before any
        // engineering mode command is sent.
        press(w, "btnAutoRxOffset");
        EXPECT_EQ(script.shown.back().text,
                  "No received signal.\nCheck signal is on and BUSY displayed.");
        EXPECT_EQ(requestsOf(kEngineering, kMode), 0);
    });
}

// A radio that stops answering: a command waits on the worker, the window's event loop runs
// on, and Close cancels the wait and answers at once.
TEST_F(AlignGuiTest, ASilentRadioLeavesTheWindowRespondingAndCloseAnswersAtOnce) {
    align([&](TformAlign& w) {
        setFaults([](VirtualRadioFaults& f) { f.replyLimit = 0; });
        test::click(w, "btnPTT");
        ASSERT_TRUE(w.procedureRunning());
        // Checks that the GUI event loop still runs timers while the PTT command waits on the
        // worker.
        ASSERT_TRUE(test::timerFiresWithin(100)) << "while the command waits";
        EXPECT_TRUE(w.procedureRunning());

        QElapsedTimer closing;
        closing.start();
        test::click(w, "btnClose");
        // Close must return well within 500 ms even though the radio never answers.
        EXPECT_LT(closing.elapsed(), 500);
        EXPECT_FALSE(w.isVisible());
        EXPECT_FALSE(w.procedureRunning());
    });
}

} // namespace
} // namespace kav
