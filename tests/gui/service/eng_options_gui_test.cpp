/*
 * Drives the advanced engineering options dialog from the main window and checks that its controls
 * write the context's EEPROM image, by variable number, only on OK. Each fixture test first loads
 * fixed variable values with fill. It then arms a modal handler before clicking btnAdvanced, so
 * the handler runs while the click is still inside the dialog. Messages the dialog raises are
 * collected in script.shown. The over-radio tests build the dialog directly on a virtual radio and
 * check the ADC request it sends, and that a silent radio leaves the window responsive.
 */
#include "core/link/KavIICommand.h"
#include "gui/app/Main.h"
#include "gui/common/Popups.h"
#include "gui/service/Engoptions.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/SilentRadioWait.h"
#include "tests/support/VirtualRadioFixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

namespace kav {
namespace {

// The main window of the delivered build in advanced mode ("/a"), with no radio; the image
// holds known values in the dialog's variables.
class EngOptionsGuiTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.startUp();
        fill();
    }
    // Resets the variables the cases read to known values. Variables 74 to 83 each hold their own
    // number, so each can be told from its neighbours by value. Clearing script.shown makes
    // message counts start from zero.
    void fill() {
        setVar(36, 0x02);
        setVar(85, 122);
        setVar(86, 200);
        setVar(71, 5);
        for (int v = 74; v <= 83; ++v) {
            setVar(v, v);
        }
        script.shown.clear();
    }
    // Reads and writes one byte of the context's image, at the address the current model gives
    // variable v.
    int var(int v) { return ctx.image().getByte(ctx.models().variableAddress(v)); }
    void setVar(int v, int value) { ctx.image().setByte(ctx.models().variableAddress(v), value); }
    // Opens "Advanced", lets `change` work on it and presses OK.
    void okAfter(const std::function<void(TfrmEngOptions&)>& change) {
        // The handler is armed first because the click on btnAdvanced returns only after the modal
        // dialog has come and gone.
        test::whenModal<TfrmEngOptions>([&](TfrmEngOptions& d) {
            change(d);
            test::click(d, "btnOk");
        });
        KAV_CLICK(window, "btnAdvanced");
    }

    popups::Script script;
    // Declared before ctx and window because members are built in declaration order, and both take
    // paths inside this directory.
    QTemporaryDir dir;
    AppContext ctx{BuildConfig::delivered(), 1, PortEnvironment{dir.path().toStdString()}};
    TfrmMain window{ctx, SettingsStore(dir.filePath("user.conf"), dir.filePath("kavprog.ini"))};
};

TEST_F(EngOptionsGuiTest, EachControlReachesItsVariable) {
    struct Case {
        const char* what;
        std::function<void(TfrmEngOptions&)> change;
        int variable;
        int expected;
    };
    // Typed text is limited to the register's byte, so 99999 stores 255. The 5/35 box turns
    // variable 36 from the loaded 0x02 to 0x00.
    const std::vector<Case> cases{
        {"threshold", [](auto& d) { d.template findChild<QSpinBox*>("udSql_3")->setValue(9); }, 77,
         9},
        {"repeater delay",
         [](auto& d) { d.template findChild<QSpinBox*>("udCTCSS_RPK")->setValue(30); }, 71, 30},
        {"CTCSS deviation typed",
         [](auto& d) { d.template findChild<QLineEdit*>("editCTCSS_Hz")->setText("0"); }, 85, 0},
        {"DCS deviation beyond the register",
         [](auto& d) { d.template findChild<QLineEdit*>("editDCS_Hz")->setText("99999"); }, 86,
         255},
        {"deviation stepped down",
         [](auto& d) { d.template findChild<QToolButton*>("ud_DCS_Hz_Down")->click(); }, 86, 199},
        {"CTCSS on 5/35",
         [](auto& d) { d.template findChild<QCheckBox*>("chkCTCSS_5_35")->setChecked(true); }, 36,
         0x00},
    };
    for (const Case& c : cases) {
        // Refilled for each case because the previous case's OK stored into the image. For
        // example, after the step-down case variable 86 holds 199, not 200.
        fill();
        okAfter(c.change);
        EXPECT_EQ(var(c.variable), c.expected) << c.what;
        // fill loads 0x02 into variable 36, whose 0x80 bit is clear, so that bit must still be
        // clear after every store.
        EXPECT_EQ(var(36) & 0x80, 0) << c.what << ": the shown 38-tone box was left as loaded";
    }
}

// Enter takes the number and shows it again in Hz without closing; an emptied edit keeps the
// held value and says so; Cancel stores nothing.
TEST_F(EngOptionsGuiTest, DeviationEditsKeepWhatIsNotANumber) {
    test::whenModal<TfrmEngOptions>([](TfrmEngOptions& d) {
        auto* edit = d.findChild<QLineEdit*>("editCTCSS_Hz");
        EXPECT_EQ(edit->text(), "500");
        EXPECT_EQ(edit->maxLength(), 4);
        edit->setText("1200");
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_TRUE(d.isVisible()) << "Enter closed the dialog";
        // 1200 is beyond the byte, so 255 is held and shown back in Hz as 1046, just as the loaded
        // 122 showed as 500.
        EXPECT_EQ(edit->text(), "1046");
        d.findChild<QToolButton*>("ud_CTCSS_Hz_Up")->click(); // 255 stays 255
        EXPECT_EQ(edit->text(), "1046");
        test::click(d, "btnCancel");
    });
    KAV_CLICK(window, "btnAdvanced");
    EXPECT_EQ(var(85), 122) << "Cancel stored";

    // An emptied edit stores nothing new and raises exactly one message, which names the held 500
    // Hz.
    okAfter([](TfrmEngOptions& d) { d.findChild<QLineEdit*>("editCTCSS_Hz")->clear(); });
    EXPECT_EQ(var(85), 122);
    ASSERT_EQ(script.shown.size(), 1u);
    EXPECT_EQ(script.shown[0].text, "CTCSS Deviation: \"\" is not a number; it stays 500 Hz.");
}

// The noise reading polls only while its box is checked and the window is open: closing the
// window by its close box stops it.
TEST_F(EngOptionsGuiTest, NoiseReadingStopsWithTheWindow) {
    QTimer* poll = nullptr;
    test::whenModal<TfrmEngOptions>([&poll](TfrmEngOptions& d) {
        // Kept outside the handler so the timer's state can still be checked after the dialog has
        // closed.
        poll = d.findChild<QTimer*>("Timer1");
        d.findChild<QCheckBox*>("chkAdcPolling")->click();
        EXPECT_TRUE(QTest::qWaitFor(
            [&d] { return d.findChild<QLineEdit*>("editNoiseVolts")->text() == "???"; }, 2000))
            << "no radio";
        d.close();
    });
    KAV_CLICK(window, "btnAdvanced");
    ASSERT_NE(poll, nullptr);
    EXPECT_FALSE(poll->isActive());
}

using EngOptionsOverRadioTest = test::OverVirtualRadio;

// Each tick asks the radio for its noise reading (A/D channel 5) off the UI thread.
TEST_F(EngOptionsOverRadioTest, NoiseReadingShowsTheRadiosAnswer) {
    TfrmEngOptions d(ctx);
    d.show();
    auto& noise = test::control<QLineEdit>(d, "editNoiseVolts");
    test::click(d, "chkAdcPolling");
    ASSERT_TRUE(waitFor([&] { return !noise.text().isEmpty(); }));
    EXPECT_EQ(noise.text(), "40");
    // The last request must be an engineering command reading A/D channel 5. Its first byte is
    // masked so that only the command bits are compared.
    const auto request = radio.requests().back();
    ASSERT_GE(request.size(), 3U);
    EXPECT_EQ(request[0] & kKavIICommandMask, code(KavIICommand::Engineering));
    EXPECT_EQ(request[1], code(KavIIEngineering::ReadAdc));
    EXPECT_EQ(request[2], 5);
    d.reject();
}

TEST_F(EngOptionsOverRadioTest, ASilentRadioLeavesTheWindowFree) {
    TfrmEngOptions d(ctx);
    d.show();
    // Polling is started, then Cancel is clicked while the radio gives no answer.
    test::expectAliveWhileTheRadioIsSilent(
        radio, d, [&] { test::click(d, "chkAdcPolling"); }, [&] { test::click(d, "btnCancel"); });
    EXPECT_FALSE(ctx.transferRunning()) << "the reading under way was joined";
}

} // namespace
} // namespace kav
