#include "core/sim/DemoImage.h"
#include "core/sim/VirtualRadio.h"
#include "core/workflow/RadioWorkflow.h"
#include "core/workflow/Transfer.h"
#include "gui/app/Main.h"
#include "gui/app/SignalWatch.h"
#include "gui/common/Popups.h"
#include "gui/common/Radio_rw.h"
#include "gui/fleet/Fleet.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/Testsupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

namespace kav {
namespace {

// The builds the window is tried in.
struct Delivered {
    static BuildConfig config() { return BuildConfig::delivered(); }
};
struct Engineering {
    static BuildConfig config() { return BuildConfig::engineering(); }
};
struct AnyModel {
    static BuildConfig config() { return {0x2200, kAnyModelMask, 0}; }
};

// A virtual QM2200 reachable as COM1, and a main window of the build over its own context.
template <typename Build> class WindowOverRadio : public ::testing::Test {
protected:
    void SetUp() override {
        radio.update([](CommandResponder& r) { r.eeprom() = demoImage(); });
        ASSERT_TRUE(radio.start());
        ASSERT_TRUE(QFile::link(QString::fromStdString(radio.slavePath()), dir.filePath("COM1")));
        window = std::make_unique<TfrmMain>(
            ctx, SettingsStore(dir.filePath("user.conf"), dir.filePath("kavprog.ini")));
        window->startUp(); // the missing default file is reported to the script
    }
    void TearDown() override { window.reset(); }
    // The worker's end steps arrive as queued calls; let them run.
    void settle() {
        ctx.waitForTransfer();
        QApplication::processEvents();
    }

    popups::Script script;
    QTemporaryDir dir;
    VirtualRadio radio{0x2200};
    AppContext ctx{Build::config(), Build::config().engineeringBuild,
                   PortEnvironment{dir.path().toStdString()}};
    std::unique_ptr<TfrmMain> window;
};

using GuiTransferTest = WindowOverRadio<Delivered>;

TEST_F(GuiTransferTest, ReadRadioFillsTheImageAndTheStatusBar) {
    ASSERT_EQ(window->statusPanel(1), "Open");
    script.answer(true); // "All current edit data will be lost."
    KAV_CLICK(*window, "btnReadRadio");
    settle();
    const EEPROM expected = radio.snapshot().eeprom();
    EXPECT_TRUE(std::equal(expected.bytes(), expected.bytes() + 2048, ctx.image().bytes()));
    EXPECT_EQ(window->statusPanel(2), "Radio: QM2200 v2.01");
    EXPECT_EQ(window->statusPanel(3), "Current (or modified) radio data loaded.");
    EXPECT_FALSE(window->progressDialog().isVisible());
    EXPECT_EQ(script.shown.back().text, "All current edit data will be lost.");
}

// While the transfer runs other commands are refused; the progress dialog's close box
// cancels as Esc does: the write stops, the radio is reset and the person is told that it
// holds a partial write.
TEST_F(GuiTransferTest, ClosingTheDialogCancelsTheWriteAndSaysItIsPartial) {
    ctx.image() = radio.snapshot().eeprom();
    ctx.radio().noteRadioRead();
    VirtualRadioFaults slow;
    slow.lineRate = 9600; // about five seconds for the whole radio
    radio.setFaults(slow);
    std::size_t popupsBefore = 0;
    QTimer::singleShot(300, window.get(), [&] {
        popupsBefore = script.shown.size();
        test::click(*window, "btnReadFile"); // refused while the worker runs
        test::click(*window, "btnReadRadio");
        // The fleet would take the port the write is using.
        bool fleetOpened = false;
        QTimer::singleShot(0, window.get(), [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* fleet = qobject_cast<TfrmFleet*>(w); fleet && fleet->isVisible()) {
                    fleetOpened = true;
                    fleet->close();
                }
            }
        });
        window->findChild<QAction*>("mnuFleet")->trigger();
        EXPECT_FALSE(fleetOpened);
        EXPECT_EQ(script.shown.size(), popupsBefore);
        EXPECT_TRUE(window->statusBar()->currentMessage().contains("still running"))
            << "a refused command says why";
        window->progressDialog().close(); // the close box
    });
    const auto start = std::chrono::steady_clock::now();
    KAV_CLICK(*window, "btnWriteRadio");
    settle();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_FALSE(ctx.transferRunning());
    EXPECT_EQ(test::commandOf(radio.requests().back()), KavIICommand::Reset);
    ASSERT_GT(script.shown.size(), popupsBefore);
    EXPECT_EQ(script.shown.back().caption, kPartialWriteCaption);
    EXPECT_TRUE(script.shown.back().text.contains(" of 128 blocks"));
}

// Esc on the progress dialog is Cancel: the read stops, the radio is reset, and nothing runs on
// unseen in the background.
TEST_F(GuiTransferTest, EscapeCancelsTheTransfer) {
    VirtualRadioFaults slow;
    slow.lineRate = 9600;
    radio.setFaults(slow);
    script.answer(true);
    QTimer::singleShot(300, window.get(),
                       [this] { QTest::keyClick(&window->progressDialog(), Qt::Key_Escape); });
    const auto start = std::chrono::steady_clock::now();
    KAV_CLICK(*window, "btnReadRadio");
    settle();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    const auto requests = radio.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(test::commandOf(requests.back()), KavIICommand::Reset) << "the radio was reset";
    EXPECT_TRUE(ctx.imageFromIncompleteRead());
    // Never read like a complete read.
    EXPECT_TRUE(window->statusPanel(3).startsWith("Read cancelled: "))
        << window->statusPanel(3).toStdString();
    EXPECT_TRUE(window->statusPanel(3).contains(" of 128 blocks"));
}

// A radio that fails a check says why in the same box, as the command line does (the lead
// pulled out reads "the serial line is lost: ...").
TEST_F(GuiTransferTest, AFailedCheckSaysWhyInItsBox) {
    VirtualRadioFaults silent;
    silent.replyLimit = 0;
    radio.setFaults(silent);
    KAV_CLICK(*window, "btnReadRadio");
    ASSERT_FALSE(script.shown.empty());
    EXPECT_EQ(script.shown.back().caption, "Reading Product ID");
    EXPECT_EQ(script.shown.back().text, "Radio Response Timeout\nThe radio did not answer");
    EXPECT_TRUE(window->statusBar()->currentMessage().contains("the radio did not answer"));
}

// Closing the main window during a transfer asks; "Cancel it" stops the write, the radio is
// reset and the partial write is said before the window goes. Cancel, and waiting while the
// progress dialog is up, keep the window.
TEST_F(GuiTransferTest, ClosingTheWindowDuringAWriteAsksAndCancelsWhenTold) {
    ctx.image() = radio.snapshot().eeprom();
    ctx.radio().noteRadioRead();
    VirtualRadioFaults slow;
    slow.lineRate = 9600;
    radio.setFaults(slow);
    bool stayed = false;
    QTimer::singleShot(300, window.get(), [&] {
        script.choice(0); // Wait for it: the progress dialog is up, the window stays
        window->close();
        stayed = window->isVisible() && ctx.transferRunning();
        script.choice(-1); // Cancel: the window stays, the write goes on
        window->close();
        stayed = stayed && window->isVisible() && ctx.transferRunning();
        script.choice(1); // "Cancel it"
        window->close();
    });
    window->show();
    const auto start = std::chrono::steady_clock::now();
    KAV_CLICK(*window, "btnWriteRadio");
    EXPECT_TRUE(stayed);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_FALSE(ctx.transferRunning()) << "the window waited for the end steps";
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(test::commandOf(radio.requests().back()), KavIICommand::Reset);
    EXPECT_EQ(script.shown.back().caption, kPartialWriteCaption);
}

// SIGTERM during a write: the write is cancelled, the radio reset and out of programming mode,
// and only then does the window close.
TEST_F(GuiTransferTest, TermSignalDuringAWriteResetsTheRadioBeforeTheWindowCloses) {
    ctx.image() = radio.snapshot().eeprom();
    ctx.radio().noteRadioRead();
    VirtualRadioFaults slow;
    slow.lineRate = 9600;
    radio.setFaults(slow);
    SignalWatch watch;
    QObject::connect(&watch, &SignalWatch::received, window.get(), [this] { window->endNow(); });
    window->show();
    bool wasInProgMode = false;
    QTimer::singleShot(300, window.get(), [&] {
        wasInProgMode = radio.snapshot().state().progMode;
        ::kill(::getpid(), SIGTERM);
    });
    KAV_CLICK(*window, "btnWriteRadio");
    EXPECT_TRUE(wasInProgMode);
    EXPECT_FALSE(ctx.transferRunning());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(test::commandOf(radio.requests().back()), KavIICommand::Reset);
    EXPECT_FALSE(radio.snapshot().state().progMode);
}

// The write is read back: a byte the radio did not take is named, the image written stays,
// and the status bar says the write was not verified. Switched off in Setup (kept in the
// settings, as "Back up before write" is), the status bar says no check was made.
TEST_F(GuiTransferTest, WriteIsVerifiedUnlessSwitchedOff) {
    VirtualRadioFaults stuck;
    stuck.stuckAddress = 32; // "Sql Level"
    radio.setFaults(stuck);
    EEPROM image = radio.snapshot().eeprom();
    image.setByte(32, image.getByte(32) ^ 0x03);
    ctx.image() = image;
    ctx.radio().noteRadioRead();
    ASSERT_TRUE(test::control<QAction>(*window, "mnuVerifyAfterWrite").isChecked());
    KAV_CLICK(*window, "btnWriteRadio");
    settle();
    ASSERT_FALSE(script.shown.empty());
    EXPECT_EQ(script.shown.back().caption, "Verify after write");
    EXPECT_TRUE(script.shown.back().text.contains("Sql Level"))
        << script.shown.back().text.toStdString();
    EXPECT_EQ(window->statusPanel(3),
              "Written, but NOT verified: the radio differs from the image.");
    EXPECT_EQ(ctx.image().getByte(32), image.getByte(32)) << "the image written stays";

    KAV_CLICK(*window, "mnuVerifyAfterWrite");
    const std::size_t shown = script.shown.size();
    KAV_CLICK(*window, "btnWriteRadio");
    settle();
    EXPECT_EQ(script.shown.size(), shown);
    EXPECT_EQ(window->statusPanel(3), "Written to the radio (not verified).");
    ASSERT_TRUE(test::control<QAction>(*window, "mnuBackupBeforeWrite").isChecked());
    KAV_CLICK(*window, "mnuBackupBeforeWrite");
    EXPECT_FALSE(ctx.backupBeforeWrite());
    window->close();
    EXPECT_FALSE(SettingsStore(dir.filePath("user.conf"), dir.filePath("kavprog.ini"))
                     .load(2)
                     .backupBeforeWrite);
    EXPECT_FALSE(SettingsStore(dir.filePath("user.conf"), dir.filePath("kavprog.ini"))
                     .load(2)
                     .verifyAfterWrite);
}

// An editor's OK that changed the image's bytes marks it; Exit, Read file and Read radio then ask
// Save / Discard / Cancel, and a save clears the mark.
TEST_F(GuiTransferTest, EditedImageIsNeverDiscardedUnasked) {
    script.answer(true);
    KAV_CLICK(*window, "btnReadRadio");
    settle();
    const auto editScan = [this] {
        ASSERT_NE(test::onModalOpenedBy(*window, "btnScan",
                                        [](QDialog& scan) {
                                            test::click(scan, "chkDup5");
                                            test::click(scan, "OKBtn");
                                        }),
                  nullptr);
    };
    ASSERT_FALSE(ctx.imageEdited()) << "a complete read";
    editScan();
    ASSERT_TRUE(ctx.imageEdited());
    window->show();

    script.choice(-1); // Cancel: nothing happens
    window->close();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(script.shown.back().caption, "Unsaved edits");
    const std::size_t shown = script.shown.size();
    script.choice(-1);
    KAV_CLICK(*window, "btnReadRadio");
    EXPECT_EQ(script.shown.size(), shown + 1) << "no read question after Cancel";

    const QString saved = dir.filePath("saved.mem");
    script.choice(0); // Save...
    script.nextFile(saved);
    KAV_CLICK(*window, "btnReadFile"); // then the open dialog, cancelled
    EXPECT_FALSE(ctx.imageEdited());
    EEPROM back;
    ASSERT_EQ(back.loadFromFile(saved.toStdString()), 2048);
    EXPECT_TRUE(std::equal(back.bytes(), back.bytes() + 2048, ctx.image().bytes()));

    editScan();
    script.choice(1); // Discard
    window->close();
    EXPECT_FALSE(window->isVisible());
}

// B's file written into radio A from the window: asked, A keeps its own alignment (the
// default answer), the rest is B's.
TEST_F(GuiTransferTest, WriteKeepsTheRadiosAlignmentWhenChosen) {
    const EEPROM radioA = radio.snapshot().eeprom();
    EEPROM fileB = radioA;
    for (int a = 2; a < kCalibrationAreaBytes; ++a) { // after the product ID
        fileB.setByte(a, radioA.getByte(a) ^ 0x5A);   // radio B's own calibration
    }
    fileB.setByte(kCalibrationAreaBytes + 40, radioA.getByte(kCalibrationAreaBytes + 40) ^ 1);
    ctx.image() = fileB;
    script.answer(true); // "Radio has not been read in this session."
    script.choice(0);    // keep this radio's alignment
    KAV_CLICK(*window, "btnWriteRadio");
    settle();
    ASSERT_EQ(script.shown.back().caption, kCalibrationCaption);
    const EEPROM now = radio.snapshot().eeprom();
    for (int a = 0; a < 2048; ++a) {
        const EEPROM& expected = a < kCalibrationAreaBytes ? radioA : fileB;
        ASSERT_EQ(now.getByte(a), expected.getByte(a)) << "address " << a;
    }
}

// Real message boxes, answered by a person who clicks OK on whatever box is in front: the end
// steps of a read whose reset failed on an old radio show "Comms Error", and only after its
// OK "Radio version check", never two boxes at once.
TEST(GuiEndSteps, MessagesComeOneAfterAnotherInOrder) {
    QTemporaryDir dir;
    VirtualRadio radio{0x2200};
    radio.update([](CommandResponder& r) {
        r.eeprom() = demoImage();
        r.state().firmwareMajor = 1; // too old for the newest features: a warning after a read
    });
    VirtualRadioFaults faults;
    faults.nackCodes[code(KavIICommand::Reset)] = true; // the closing reset goes unanswered
    radio.setFaults(faults);
    ASSERT_TRUE(radio.start());
    ASSERT_TRUE(QFile::link(QString::fromStdString(radio.slavePath()), dir.filePath("COM1")));
    AppContext ctx{BuildConfig::delivered(), 0, PortEnvironment{dir.path().toStdString()}};
    TfrmMain window(ctx, SettingsStore(dir.filePath("user.conf"), dir.filePath("kavprog.ini")));
    {
        popups::Script quiet; // the missing default file at start-up
        window.startUp();
    }

    std::vector<std::string> seen;
    int mostAtOnce = 0;
    QTimer person;
    QObject::connect(&person, &QTimer::timeout, [&] {
        std::vector<QMessageBox*> shown;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(w); box != nullptr && box->isVisible()) {
                shown.push_back(box);
            }
        }
        mostAtOnce = std::max(mostAtOnce, static_cast<int>(shown.size()));
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            seen.push_back(box->windowTitle().toStdString());
            box->button(QMessageBox::Ok)->click();
        }
    });
    person.start(100);
    KAV_CLICK(window, "btnReadRadio");
    ctx.waitForTransfer();
    const std::vector<std::string> expected{"Read From Radio?", "Comms Error",
                                            "Radio version check"};
    // The end steps' boxes come and are answered.
    EXPECT_TRUE(QTest::qWaitFor([&] { return seen.size() >= expected.size(); }, 5000));
    person.stop();

    EXPECT_EQ(mostAtOnce, 1);
    EXPECT_EQ(seen, expected);
}

// From the demo, in each build: read the radio, edit in the Scan/Duplex, Selcall and Selcall
// memory editors, write the radio, read it back: the edits are in the radio and show again.
template <typename Build> class GuiEditorsTest : public WindowOverRadio<Build> {};
using Builds = ::testing::Types<Delivered, Engineering, AnyModel>;
TYPED_TEST_SUITE(GuiEditorsTest, Builds);

TYPED_TEST(GuiEditorsTest, EditsMadeInTheEditorsReachTheRadio) {
    TfrmMain& main = *this->window;
    this->script.answer(true); // "All current edit data will be lost."
    KAV_CLICK(main, "btnReadRadio");
    this->settle();
    ASSERT_NE(test::onModalOpenedBy(main, "btnScan",
                                    [](QDialog& scan) {
                                        test::click(scan, "chkDup5");
                                        test::click(scan, "OKBtn");
                                    }),
              nullptr);
    const auto editMemories = [](QDialog& memories) {
        test::control<QTableWidget>(memories, "sgSelcallMemory").item(4, 2)->setText("YARD");
        test::click(memories, "OKBtn");
    };
    ASSERT_NE(test::onModalOpenedBy(main, "btnSelcall",
                                    [&](QDialog& selcall) {
                                        auto& ident =
                                            test::control<QLineEdit>(selcall, "MaskEditRadioIdent");
                                        ident.selectAll();
                                        QTest::keyClicks(&ident, "54321");
                                        test::onModalOpenedBy(selcall, "btnSelcallMem",
                                                              editMemories);
                                        test::click(selcall, "OKBtn");
                                    }),
              nullptr);
    KAV_CLICK(main, "btnWriteRadio");
    this->settle();
    const EEPROM written = this->radio.snapshot().eeprom();
    EXPECT_TRUE(std::equal(written.bytes(), written.bytes() + 2048, this->ctx.image().bytes()));
    EXPECT_EQ(written.getByte(52) & 0x10, 0) << "duplex on channel 5 cleared";
    EXPECT_EQ(written.getHexString(904, 4), "00054321");
    EXPECT_EQ(written.getPackedText(824 + 8 * 3 + 4), "YARD");

    this->ctx.image().fill(0xFF);
    this->script.answer(true);
    KAV_CLICK(main, "btnReadRadio");
    this->settle();
    test::onModalOpenedBy(main, "btnScan", [](QDialog& scan) {
        EXPECT_FALSE(test::control<QCheckBox>(scan, "chkDup5").isChecked());
        EXPECT_TRUE(test::control<QCheckBox>(scan, "chkDup6").isChecked());
    });
}

} // namespace
} // namespace kav
