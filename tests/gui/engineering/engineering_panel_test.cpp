/*
 * Drives the engineering panel over a virtual radio: each test sets named controls, clicks a
 * button, waits until the panel reports no radio command pending, and then checks the radio's
 * recorded state, its raw requests, the panel's edits and memo, and any popups shown. The fixture
 * shows the panel and waits out its start-up commands before clearing the radio's records, so
 * `requests()` holds only what a test itself causes. The tests also cover input that is refused
 * before sending, polling that stands aside while a worker transfer holds the radio, the samples
 * chart's axes, and a radio that never answers.
 */
#include "core/link/Event.h"
#include "core/link/KavIICommand.h"
#include "gui/engineering/Engineering.h"
#include "gui/engineering/SamplesChart.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/SilentRadioWait.h"
#include "tests/support/VirtualRadioFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTimer>
#include <QValueAxis>
#include <cmath>
#include <gtest/gtest.h>

namespace kav {
namespace {

class PanelTest : public test::OverVirtualRadio {
protected:
    // Order matters: showing the panel queues its start-up reads, `settle` waits for their
    // answers, and only then are the records cleared, so start-up traffic never shows up in a
    // test's checks.
    void SetUp() override {
        OverVirtualRadio::SetUp();
        panel.show();
        settle();
        radio.clearRecords();
    }
    // The panel is hidden first, while the base fixture it talks through still exists.
    void TearDown() override {
        panel.hide();
        OverVirtualRadio::TearDown();
    }
    // The text is set directly with no key events; the button handler reads the edit when it is
    // clicked.
    void type(const char* edit, const QString& text) {
        test::control<QLineEdit>(panel, edit).setText(text);
    }
    QString text(const char* edit) { return test::control<QLineEdit>(panel, edit).text(); }
    // Every command the panel queued has been answered and shown.
    void settle() {
        // Waits up to 8000 ms. A fatal assertion in a helper returns only from the helper, so the
        // calling test carries on after a failure here.
        ASSERT_TRUE(waitFor([&] { return !panel.radioBusy(); }, 8000));
    }
    void press(const char* name) {
        test::click(panel, name);
        settle();
    }
    QString memo() { return test::control<QPlainTextEdit>(panel, "memoEng").toPlainText(); }
    // Guards `back()` on an empty record list by returning an empty packet instead.
    std::vector<std::uint8_t> lastRequest() {
        const auto all = radio.requests();
        return all.empty() ? std::vector<std::uint8_t>{} : all.back();
    }

    // Built from the base fixture's `ctx`; members are constructed after the base, so the context
    // already exists.
    TfrmEngineering panel{ctx};
};

TEST_F(PanelTest, CommandsReachTheRadio) {
    // One press of plus with the 10 MHz step from 504 MHz.
    test::control<QComboBox>(panel, "cbFreqStep").setCurrentIndex(4);
    press("btn_504");
    press("btnFreqInc");
    EXPECT_EQ(panel.frequency(), 514000000);
    EXPECT_EQ(text("editFreq"), "514.000000");
    EXPECT_EQ(state().state().pllSteps, 41120);
    EXPECT_EQ(memo(), "Update PLL...\nOK");

    // The two ticked boxes and the default start and stop values together decide the four bytes
    // the radio stores.
    test::control<QCheckBox>(panel, "chkAlignT1").setChecked(true);
    test::control<QCheckBox>(panel, "chkAlignT3").setChecked(true);
    press("btnAutoAlign");
    EXPECT_EQ(state().state().autoAlign, (std::array<std::uint8_t, 4>{5, 0, 255, 16}));

    // The RAM byte is planted in the virtual radio first. The address is typed as hex ("1234"
    // means 0x1234), and the byte comes back as two upper-case hex digits.
    radio.update([](CommandResponder& r) { r.setRamByte(0x1234, 0x0F); });
    type("edit_memaddr", "1234");
    press("btnMemRead");
    EXPECT_EQ(text("edit_memdata"), "0F");
    EXPECT_EQ(memo(), "Read memory...\nOK");

    const std::array<std::uint8_t, 8> id{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    radio.update([&](CommandResponder& r) { r.state().radioId = id; });
    press("btnReadID");
    EXPECT_EQ(text("edtID"), "0123456789ABCDEF");
    // The radio's ID is cleared after the read, so the following write can only restore it from
    // the 16 hex digits held in the edit.
    radio.update([](CommandResponder& r) { r.state().radioId = {}; });
    press("btnWriteID");
    EXPECT_EQ(state().state().radioId, id);

    // The array write writes exactly the bytes asked for.
    radio.update([](CommandResponder& r) { r.eeprom().fill(0xEE); });
    type("edtArrayAddress", " 100");
    type("edtArrayNumBytes", "16");
    press("btnWriteArray");
    const EEPROM written = state().eeprom();
    EXPECT_EQ(written.getByte(100), 0);
    EXPECT_EQ(written.getByte(115), 15);
    EXPECT_EQ(written.getByte(116), 0xEE);
    EXPECT_EQ(text("edtArrayAddress"), "100");
    EXPECT_EQ(script.shown.back().text, "Wrote 16 bytes\n");

    press("btnReadArray");
    EXPECT_TRUE(script.shown.back().text.startsWith("Got 16 bytes\n 00 01 02"));

    // Records are cleared so that `lastRequest` is the typed packet. "26 01" becomes two raw
    // bytes, and only the first is masked before it is compared with the command code.
    radio.clearRecords();
    type("edtSendKAVII", "26 01");
    press("btnSendKAVIICommand");
    ASSERT_TRUE(radio.waitForRequests(1, 1000));
    const auto packet = lastRequest();
    ASSERT_EQ(packet.size(), 2U);
    EXPECT_EQ(packet[0] & kKavIICommandMask, code(KavIICommand::SetPtt));
    EXPECT_EQ(packet[1], 0x01);
}

// Showing the panel sends no volume (it used to mute the radio at every first showing); moving
// the slider does.
TEST_F(PanelTest, OnlyMovingTheVolumeSliderSetsTheVolume) {
    // The fixture's panel is hidden so that a second, freshly built panel is shown first. The
    // volume must still be 12 after both panels are shown, and no request since `SetUp` may carry
    // the SetVolume code.
    panel.hide();
    radio.update([](CommandResponder& r) { r.state().volume = 12; });
    TfrmEngineering fresh{ctx};
    fresh.show();
    ASSERT_TRUE(waitFor([&] { return !fresh.radioBusy(); }, 8000));
    panel.show();
    settle();
    EXPECT_EQ(state().state().volume, 12);
    for (const auto& request : radio.requests()) {
        EXPECT_NE(request[0] & kKavIICommandMask, code(KavIICommand::SetVolume));
    }
    // The stored volume (6) is not the slider position (25); the mapping belongs to the panel.
    test::control<QSlider>(panel, "tbVolume").setValue(25);
    settle();
    EXPECT_EQ(state().state().volume, 6);
    fresh.hide();
}

// Each typed value outside what its command carries is refused with a reason; nothing is sent.
TEST_F(PanelTest, RefusedInputsSendNothing) {
    struct Case {
        const char* edit;
        const char* text;
        const char* button;
    };
    const Case cases[] = {
        {"edit_memaddr", "G1", "btnMemRead"},         {"edit_memdata", "XY", "btnMemWrite"},
        {"editAlignStop", "256", "btnAutoAlign"},     {"editAlignStart", "x", "btnAutoAlign"},
        {"edtArrayNumBytes", "129", "btnReadArray"},  {"edtArrayAddress", "70000", "btnWriteArray"},
        {"edtSendKAVII", "1", "btnSendKAVIICommand"}, {"edtID", "0123", "btnWriteID"},
    };
    // Every edit is reset to an accepted value first, so the single bad text is the only reason
    // for the refusal. Records and popups are cleared so exactly one warning is counted. Plain
    // `click` is used because nothing is queued to settle.
    for (const Case& c : cases) {
        type("edit_memaddr", "10");
        type("edit_memdata", "00");
        type("edit_memmask", "FF");
        type("editAlignStart", "0");
        type("editAlignStop", "255");
        type("edtArrayAddress", "0");
        type("edtArrayNumBytes", "16");
        type(c.edit, c.text);
        radio.clearRecords();
        script.shown.clear();
        test::click(panel, c.button);
        EXPECT_TRUE(nothingSent()) << c.edit;
        ASSERT_EQ(script.shown.size(), 1U) << c.edit;
        EXPECT_EQ(script.shown[0].kind, popups::Kind::Warning) << c.edit;
        EXPECT_TRUE(script.shown[0].text.contains("nothing was sent")) << c.edit;
    }
}

// On the QM2200 "LCD Contrast" has no address: nothing is read for it and it cannot be set.
TEST_F(PanelTest, ContrastOnlyWhereTheModelHasIt) {
    // The fixture's default model has no contrast address. Switching the model while the panel is
    // hidden makes the next showing read byte 62, shown as "06", and Set copies it into the
    // context's image.
    EXPECT_FALSE(test::control<QPushButton>(panel, "btnSetContrast").isEnabled());
    panel.hide();
    ctx.models().setModelByProductId(0x5100);
    radio.update([](CommandResponder& r) { r.eeprom().setByte(62, 6); });
    radio.clearRecords();
    panel.show();
    settle();
    EXPECT_TRUE(test::control<QPushButton>(panel, "btnSetContrast").isEnabled());
    EXPECT_EQ(text("edtLCDContrast"), "06");
    press("btnSetContrast");
    EXPECT_TRUE(memo().endsWith("Wrote contrast - now reset radio"));
    EXPECT_EQ(ctx.image().getByte(62), 6);
}

TEST_F(PanelTest, PollingShowsReadingsAndStopsOnCloseAndDuringATransfer) {
    auto& polling = test::control<QCheckBox>(panel, "chkADPolling");
    auto& timer = test::control<QTimer>(panel, "ADPollTimer");
    // Clicking the box starts the poll timer. The first readings arrive asynchronously, hence the
    // wait.
    polling.click();
    ASSERT_TRUE(waitFor([&] { return !text("editRSSI").isEmpty(); }));
    EXPECT_EQ(text("editRSSI"), "60");
    EXPECT_EQ(text("editNoisevolts"), "40");

    // A transfer owns the radio: the ticks leave it alone.
    Event release;
    // `startWorker` needs the worker idle. The worker then blocks for up to 5000 ms until
    // `release` is set, and across three poll periods the timer stays active while no request
    // reaches the radio.
    settle(); // no poll holds the worker
    ASSERT_TRUE(ctx.startWorker([&] { release.wait(5000); }));
    radio.clearRecords();
    QTest::qWait(3 * TfrmEngineering::kPollMs);
    EXPECT_TRUE(timer.isActive());
    EXPECT_TRUE(radio.requests().empty());
    release.set();
    ctx.waitForTransfer();

    // Closed by the close box (not "Close"): the timer stops all the same.
    panel.close();
    EXPECT_FALSE(timer.isActive());
    radio.clearRecords();
    QTest::qWait(2 * TfrmEngineering::kPollMs);
    EXPECT_TRUE(radio.requests().empty());
    panel.show();
    EXPECT_FALSE(polling.isChecked());
}

TEST_F(PanelTest, ATransmitterKeyedHereIsUnkeyedOnClose) {
    press("btnPTT");
    EXPECT_EQ(state().state().ptt, 1);
    EXPECT_EQ(test::control<QLabel>(panel, "lblTxRx").text(), "TRANSMIT");
    // Unkeying finishes after the window has gone, so the test polls the radio state rather than
    // checking at once.
    panel.close();
    // Unkeyed after the window has gone.
    EXPECT_TRUE(waitFor([&] { return state().state().ptt == 0; }));
}

TEST_F(PanelTest, AudioSamplesFeedTheChart) {
    radio.update([](CommandResponder& r) { r.state().audioSamples = {-300, 0, 250, 1000}; });
    int points = 0;
    QPointF third;
    // The chart opens when the samples arrive: watched from the event loop, not a wait.
    auto* watch = new QTimer(&panel);
    watch->setInterval(10);
    const auto act = [&](TfrmSamplesChart& chart) {
        points = static_cast<int>(chart.series().count());
        third = chart.series().at(2);
        test::click(chart, "btnClose");
    };
    QObject::connect(watch, &QTimer::timeout, [watch, act] {
        if (auto* chart = qobject_cast<TfrmSamplesChart*>(QApplication::activeModalWidget())) {
            watch->stop();
            act(*chart);
        }
    });
    watch->start();
    press("btnAudioSamples");
    EXPECT_EQ(points, 126);
    EXPECT_EQ(third, QPointF(2, 250));
    EXPECT_TRUE(memo().startsWith("Read audio samples...\nSamples:\n0:-300 1:0 2:250 3:1000 "));
    EXPECT_TRUE(memo().endsWith("\nOK"));
}

// The axes tick at whole sample numbers and values (0..125 used to be labelled 31.3, 62.5).
TEST(SamplesChartTest, AxesTickAtWholeNumbers) {
    // Each sample is i*37 % 1001 - 500, which lies in -500..500; for example, i=1 gives -463. Each
    // of the two axes must use integer labels and dynamic ticks anchored at 0, with a whole
    // interval of at least 1 and no more than 10 intervals across its range.
    TfrmSamplesChart chart;
    std::vector<std::int16_t> samples(126);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<std::int16_t>(i * 37 % 1001) - 500;
    }
    chart.setSamples(samples);
    const auto axes = chart.series().attachedAxes();
    ASSERT_EQ(axes.size(), 2);
    for (QAbstractAxis* a : axes) {
        auto* axis = qobject_cast<QValueAxis*>(a);
        ASSERT_NE(axis, nullptr);
        EXPECT_EQ(axis->labelFormat(), "%d");
        EXPECT_EQ(axis->tickType(), QValueAxis::TicksDynamic);
        EXPECT_EQ(axis->tickAnchor(), 0.0);
        EXPECT_GE(axis->tickInterval(), 1.0);
        EXPECT_EQ(axis->tickInterval(), std::floor(axis->tickInterval()));
        EXPECT_LE((axis->max() - axis->min()) / axis->tickInterval(), 10.0);
    }
}

// A radio that stops answering: a command waits on the worker, the panel's event loop runs
// on, and Close cancels the wait and answers at once.
TEST_F(PanelTest, ASilentRadioLeavesThePanelRespondingAndCloseAnswersAtOnce) {
    VirtualRadioFaults faults;
    // With a reply limit of 0 the radio answers nothing, so `click` is used instead of `press`,
    // which would wait out the 5 s timeout. The timer firing within 100 ms shows the event loop
    // still runs while the command is pending.
    faults.replyLimit = 0;
    radio.setFaults(faults);
    test::click(panel, "btnAutoAlign"); // waits up to 5 s for the radio
    ASSERT_TRUE(panel.radioBusy());
    ASSERT_TRUE(test::timerFiresWithin(100)) << "while the command waits";
    EXPECT_TRUE(panel.radioBusy());
    EXPECT_FALSE(test::control<QWidget>(panel, "btnAutoAlign").isEnabled());

    QElapsedTimer closing;
    closing.start();
    // Close must cancel the pending wait: the panel is hidden and idle within 500 ms.
    test::click(panel, "btnClose");
    EXPECT_LT(closing.elapsed(), 500);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_FALSE(panel.radioBusy());
}

} // namespace
} // namespace kav
