/*
 * Tests for TfrmOptions: the names and captions of its controls, OK storing exactly the changed
 * bytes and Cancel storing nothing, and the Write contrast button, which talks to a virtual
 * QM3100. For that path the fixture links a COM1 entry in a temporary directory to the virtual
 * radio's port and roots the context's port environment there. Popups are captured by a script, so
 * each failure shows up as a recorded text. The tests check the product-ID check, the write, the
 * reset, the failure reports and that a silent radio leaves the window usable.
 */
#include "core/link/KavIICommand.h"
#include "core/sim/VirtualRadio.h"
#include "gui/common/Popups.h"
#include "gui/common/UpDown.h"
#include "gui/editors/Options.h"
#include "tests/gui/editors/EditorHarness.h"
#include "tests/support/SilentRadioWait.h"

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kav {
namespace {

using Harness = test::EditorHarness<TfrmOptions>;
using test::qm2200;

// Checks the delivered build's dialog, which has no user mic gain, so the label reads as internal.
TEST(TfrmOptionsTest, ControlsCarryTheirNamesAndCaptions) {
    Harness h;
    TfrmOptions& d = h.open();
    EXPECT_EQ(d.windowTitle(), "Radio Options");
    EXPECT_EQ(d.size(), QSize(582, 547));
    test::expectCaptions(d, {
                                {"chkPTT22_23", "PTT on CH22/23"},
                                {"cbDVC", "Enable Dynamic Volume Control"},
                                {"cbNarrowbandCB1_40", "Narrow-band receive CB1-40"},
                                {"cbBusyLockout", "Busy lockout"},
                                {"chkEnableSqlTailMute", "Enable squelch tail mute"},
                                {"btnUpdateContrast", "Write contrast"},
                                {"OKBtn", "OK"},
                                {"CancelBtn", "Cancel"},
                                {"lblMicGain", "Mic Gain (internal)"}, // no user gain
                            });
    // The result is unused; the lookup is the check that each group exists under that name.
    for (const char* group : {"GroupBox3", "gbMicGain", "gbWirelessRemote", "gbDisplayOptions",
                              "gbTimeoutTimer", "gbOtherOptions", "rgDisplayMode"}) {
        h.find<QGroupBox>(group);
    }
    // This dialog's help box is named with a lowercase t, unlike memoHelpText in the other
    // editors.
    h.find<QPlainTextEdit>("memoHelptext");
}

TEST(TfrmOptionsTest, OkStoresOneChangedControlAndCancelNothing) {
    Harness h;
    h.open();
    KAV_CLICK(h.dialog, "cbBusyLockout");
    KAV_CLICK(h.dialog, "CancelBtn");
    EXPECT_TRUE(h.changed().empty());

    h.open();
    // Copied after open, so the expected byte is computed from exactly what the dialog loaded.
    const EEPROM loaded = h.ctx.image();
    KAV_CLICK(h.dialog, "cbBusyLockout");
    h.find<UpDown>("udTxTimeOut").setPosition(45);
    KAV_CLICK(h.dialog, "OKBtn");
    const int opt5 = qm2200(kVarOptions5);
    const auto changed = h.changed();
    // Busy lockout toggles bit 0x20 of options 5, e.g. a loaded 0x21 is stored as 0x01.
    EXPECT_EQ(changed.at(opt5), loaded.getByte(opt5) ^ 0x20);
    EXPECT_EQ(changed.at(qm2200(kVarTxTimeout)), 45);
}

// A QM3100 build's dialog over a virtual QM3100 on COM1, its contrast at 6 (byte 3).
class OptionsContrastTest : public ::testing::Test {
protected:
    // The byte address of the LCD contrast in the QM3100 map, read both from the radio and from
    // the image.
    static constexpr int kContrastAddress = 62; // LCD Contrast, QM3100 map

    void SetUp() override {
        ASSERT_TRUE(radio.start());
        // The link needs the radio already started so that slavePath exists; the dialog then opens
        // COM1 under the directory the context was given.
        ASSERT_TRUE(QFile::link(QString::fromStdString(radio.slavePath()), dir.filePath("COM1")));
        ctx.models().setModelByProductId(0x3100);
        ctx.image() = test::oddImage(0x3100, 6);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }
    // Clicks "Write contrast" with the spin at `shown` and waits for the radio's answer.
    void writeContrast(int shown) {
        // Sets the spin to the shown value; a shown 6 is stored as 3, as the first write below
        // checks.
        test::control<UpDown>(dialog, "udLCDContrast").setPosition(shown);
        KAV_CLICK(dialog, "btnUpdateContrast");
        auto& ok = test::control<QPushButton>(dialog, "OKBtn");
        // OK is disabled while the write is under way and comes back when the radio answers or the
        // write fails.
        EXPECT_FALSE(ok.isEnabled()) << "the window waits for the radio";
        ASSERT_TRUE(QTest::qWaitFor([&] { return ok.isEnabled(); }, 3000));
    }
    // Reads the radio's own memory, not ctx.image, so what the radio took can be compared with the
    // image.
    int radioContrast() const { return radio.snapshot().eeprom().getByte(kContrastAddress); }

    // Members are built in order: ctx needs dir's path, and dialog needs ctx.
    QTemporaryDir dir;
    VirtualRadio radio{0x3100};
    AppContext ctx{BuildConfig{0x3100, 4, 0}, 0, PortEnvironment{dir.path().toStdString()}};
    TfrmOptions dialog{ctx};
    // Records the text of each popup in shown, so the tests can count and read the failure
    // reports.
    popups::Script script;
};

// Write contrast goes to a QM3100 on the line only after its product ID was checked; the image
// byte follows only what the radio took.
TEST_F(OptionsContrastTest, WriteContrastChecksTheRadioAndReportsAFailure) {
    // Shown 6 becomes 3 in both the radio and the image.
    writeContrast(6);
    EXPECT_TRUE(script.shown.empty());
    EXPECT_EQ(radioContrast(), 3);
    EXPECT_EQ(ctx.image().getByte(kContrastAddress), 3);
    // The last request the radio saw is a reset.
    EXPECT_EQ(test::commandOf(radio.requests().back()), KavIICommand::Reset)
        << "the radio restarts";

    // Word 0 of the radio's memory is its product ID; 0x2200 fails the check, the ID is reported
    // in hex and nothing is written.
    radio.update([](CommandResponder& r) { r.eeprom().setWord(0, 0x2200); });
    writeContrast(2);
    ASSERT_EQ(script.shown.size(), 1u);
    EXPECT_EQ(script.shown[0].text, "Incorrect radio type (2200)");
    EXPECT_EQ(radioContrast(), 3) << "nothing written";

    radio.update([](CommandResponder& r) { r.eeprom().setWord(0, 0x3100); });
    VirtualRadioFaults silentWrites;
    // Negative acknowledgements to WriteByte make the write fail, so the report appears and the
    // image keeps 3.
    silentWrites.nackCodes[code(KavIICommand::WriteByte)] = true;
    radio.setFaults(silentWrites);
    writeContrast(2);
    ASSERT_EQ(script.shown.size(), 2u);
    EXPECT_EQ(script.shown[1].text, "Unable to write LCD contrast to radio");
    EXPECT_EQ(ctx.image().getByte(kContrastAddress), 3) << "the image keeps what the radio has";
}

TEST_F(OptionsContrastTest, ASilentRadioLeavesTheWindowFree) {
    const int before = ctx.image().getByte(kContrastAddress);
    // Starts a write against a radio that does not answer, checks that the window stays
    // responsive, then cancels it.
    test::expectAliveWhileTheRadioIsSilent(
        radio, dialog, [&] { KAV_CLICK(dialog, "btnUpdateContrast"); },
        [&] { KAV_CLICK(dialog, "CancelBtn"); });
    // The cancelled write's worker has been joined, so no transfer is left running after Cancel.
    EXPECT_FALSE(ctx.transferRunning()) << "the write under way was joined";
    EXPECT_TRUE(script.shown.empty()) << "a cancelled write reports nothing";
    EXPECT_EQ(ctx.image().getByte(kContrastAddress), before);
}

} // namespace
} // namespace kav
