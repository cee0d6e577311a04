/*
 * Tests the fleet window against two virtual radios, each holding its own 2048-byte pattern image
 * and reached through symlinks named COM1 and COM2 in a scratch directory that the context uses as
 * its port environment. Before each test the main window's port COM1 is opened at 9600, and a
 * master image built with a different pattern seed is written as the configuration to program. The
 * tests cover a full run that frees the port and then gives it back, a bad list refused before any
 * radio is touched, an image from an incomplete read refused, a close during a run, and the menu
 * that opens the window.
 */
#include "core/sim/VirtualRadio.h"
#include "core/workflow/AppContext.h"
#include "gui/app/Main.h"
#include "gui/common/Popups.h"
#include "gui/fleet/Fleet.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/Testsupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace kav {
namespace {

namespace fs = std::filesystem;

// The window over two virtual radios linked as COM1 and COM2, the main window's port COM1
// open as the program leaves it.
class FleetWindowTest : public ::testing::Test {
public:
    void SetUp() override {
        for (int i = 0; i < 2; ++i) {
            // Seeds 1 and 2 give each radio different contents, and seed 9 for the master differs
            // from both.
            const auto image = test::patternImage(0x2200, i + 1);
            sims[i].update(
                [&](CommandResponder& r) { r.eeprom().writeBlock(0, image.data(), 2048); });
            ASSERT_TRUE(sims[i].start());
            fs::create_symlink(sims[i].slavePath(), dir / ("COM" + std::to_string(i + 1)));
        }
        ctx.models().setModelByProductId(0x2200);
        ctx.setComPort(1);
        // Opening COM1 here checks later that the run freed the port and gave it back. `Open`
        // returns 1 on success.
        ASSERT_EQ(ctx.port().Open("COM1", 9600), 1);
        const auto master = test::patternImage(0x2200, 9);
        std::ofstream(dir / "master.mem", std::ios::binary)
            .write(reinterpret_cast<const char*>(master.data()), 2048);
    }

    void writeList(const std::string& text) { std::ofstream(dir / "list.csv") << text; }
    void fill(TfrmFleet& window) {
        test::control<QLineEdit>(window, "ConfigEdit")
            .setText(QString::fromStdString((dir / "master.mem").string()));
        test::control<QLineEdit>(window, "ListEdit")
            .setText(QString::fromStdString((dir / "list.csv").string()));
    }
    QString summary(TfrmFleet& window) {
        return test::control<QLabel>(window, "SummaryLbl").text();
    }

    // Declaration order matters: members initialise top to bottom, so `dir` and `ctx` read
    // `scratch` only after it exists.
    test::TempDir scratch{"kav-fleet-gui"};
    fs::path dir = scratch.path();
    VirtualRadio sims[2];
    AppContext ctx{BuildConfig::delivered(), 0, PortEnvironment{scratch.str()}};
};

TEST_F(FleetWindowTest, ProgramsTheTickedPortsShowsEachRadioAndGivesThePortBack) {
    writeList("ident,name\n11111,VAN\n22222,CAR\n");
    TfrmFleet window(ctx);
    window.show();
    test::expectLaidOutCleanly(window);
    // The keyboard reaches each file's Browse right after its edit.
    EXPECT_EQ(test::control<QLineEdit>(window, "ListEdit").nextInFocusChain()->objectName(),
              "ListBrowseBtn");
    auto& ports = test::control<QListWidget>(window, "PortsList");
    ASSERT_EQ(ports.count(), 2);
    EXPECT_EQ(ports.item(0)->checkState(), Qt::Checked);
    fill(window);
    test::click(window, "StartBtn");
    // While the run is going the main port is closed, so the run can open COM1 itself.
    EXPECT_TRUE(window.running());
    EXPECT_FALSE(ctx.port().IsOpen()); // freed for the run
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.running(); }, 20000));
    EXPECT_EQ(summary(window), "Radios: 2; verified: 2, failed: 0, refused: 0.");
    auto& table = test::control<QTableWidget>(window, "RadiosTable");
    QStringList idents;
    // Column 4 holds each radio's result and column 2 its ident and name. The idents are sorted
    // because the rows' order is not fixed.
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(table.item(row, 4)->text(), "verified");
        idents << table.item(row, 2)->text();
    }
    idents.sort();
    EXPECT_EQ(idents, (QStringList{"11111  VAN", "22222  CAR"}));
    EXPECT_TRUE(ctx.port().IsOpen());
    test::expectLaidOutCleanly(window);
}

TEST_F(FleetWindowTest, ABadListIsRefusedWithItsLinesBeforeAnyRadioIsTouched) {
    writeList("ident,name\n11111,VAN\n222,CAR\n");
    popups::Script script;
    TfrmFleet window(ctx);
    window.show();
    fill(window);
    test::click(window, "StartBtn");
    EXPECT_FALSE(window.running());
    ASSERT_EQ(script.shown.size(), 1u);
    EXPECT_TRUE(script.shown[0].text.contains("Line 3: the ident \"222\" is not 5 digits"))
        << script.shown[0].text.toStdString();
    EXPECT_TRUE(sims[0].requests().empty());
    EXPECT_TRUE(sims[1].requests().empty());
}

TEST_F(FleetWindowTest, AnImageFromAReadThatStoppedPartWayIsNotWritten) {
    ctx.setDataSource(DataSource::Radio);
    // The radio is the data source and the image is flagged as coming from an incomplete read;
    // choosing "use image" must then refuse to start.
    ctx.setImageFromIncompleteRead(true);
    popups::Script script;
    TfrmFleet window(ctx);
    window.show();
    test::click(window, "UseImageRb");
    test::click(window, "StartBtn");
    EXPECT_FALSE(window.running());
    ASSERT_EQ(script.shown.size(), 1u);
    EXPECT_TRUE(script.shown[0].text.contains("did not complete"));
    EXPECT_TRUE(sims[0].requests().empty());
}

TEST_F(FleetWindowTest, ClosingDuringARunCancelsTheRadiosAndClosesOnceTheyEnded) {
    VirtualRadioFaults slow;
    // At a 9600 line rate the run is still going after the radio's first 20 requests, which is
    // when the close comes.
    slow.lineRate = 9600;
    sims[0].setFaults(slow);
    sims[1].setFaults(slow);
    writeList("ident,name\n11111,VAN\n22222,CAR\n");
    TfrmFleet window(ctx);
    window.show();
    fill(window);
    test::click(window, "StartBtn");
    ASSERT_TRUE(sims[0].waitForRequests(20, 5000));
    window.close();
    // `close()` returns with the window still shown while the radios finish their end steps. It
    // then hides within 10 s, and the first radio has been reset.
    EXPECT_TRUE(window.isVisible()); // waits for the end steps without blocking
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 10000));
    EXPECT_FALSE(window.running());
    EXPECT_GT(sims[0].snapshot().state().resets, 0);
}

TEST(FleetMenuTest, FileProgramManyRadiosOpensTheFleetWindow) {
    QTemporaryDir settings;
    AppContext ctx(BuildConfig::delivered(), 0);
    TfrmMain main(ctx,
                  SettingsStore(settings.filePath("user.conf"), settings.filePath("kavprog.ini")));
    main.show();
    bool opened = false;
    // The handler checks the modal's type and closes it, so the menu click returns.
    test::onModalOpenedBy(main, "mnuFleet", [&](QDialog& dialog) {
        opened = qobject_cast<TfrmFleet*>(&dialog) != nullptr;
        dialog.close();
    });
    EXPECT_TRUE(opened);
}

} // namespace
} // namespace kav
