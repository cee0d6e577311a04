/*
 * Tests the search for a radio across serial ports: acceptsRadioType's family check, probePort's
 * open and ping, detectOnPort's result lines, and autoDetect's walk over the ports. Each
 * VirtualRadio is reached through a COMn symbolic link in a private ports folder. An empty sys
 * folder keeps kernel ttys out of the scan. The fixture owns one SerialPort and one TRadio built
 * over it, and every probe reuses them, so a later probe closes what an earlier one opened.
 * TearDown drops the radio object and closes the port before the virtual radios go.
 */
#include "core/link/Event.h"
#include "core/link/Radio.h"
#include "core/link/SerialPort.h"
#include "core/model/Radioinfo.h"
#include "core/sim/VirtualRadio.h"
#include "core/workflow/Autodetect.h"
#include "tests/support/Testsupport.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace kav {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

TEST(AcceptsRadioType, PrefixOfTheBuildModelNameOrMask511) {
    const TradioInfo models;
    const BuildConfig delivered = BuildConfig::delivered();
    // Build product 0x2200 with the any-model mask, which accepts any type text, even an empty
    // one.
    const BuildConfig any{0x2200, kAnyModelMask, 0};
    struct Case {
        const char* type;
        const BuildConfig& config;
        bool accepted;
    };
    // Under the delivered build, the type must begin with the model's name. "QM2200" and longer
    // text starting with it pass. A different digit, the shorter "QM22", another family and the
    // empty string fail.
    for (const Case& c : {Case{"QM2200", delivered, true}, Case{"QM2200 V2 AU", delivered, true},
                          Case{"QM2201", delivered, false}, Case{"QM22", delivered, false},
                          Case{"QM3100", delivered, false}, Case{"", delivered, false},
                          Case{"QM3100", any, true}, Case{"", any, true}}) {
        EXPECT_EQ(acceptsRadioType(c.type, models, c.config), c.accepted) << c.type;
    }
    // A build product the table does not know names no family.
    EXPECT_FALSE(acceptsRadioType("QM2200", models, {0x4242, 2, 0}));
}

// Virtual radios behind COM links in a private ports folder, and the program's port and
// radio object that the scan drives.
class AutodetectTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(root / "ports");
        fs::create_directory(root / "sys"); // lists no kernel tty, so only the links count
        env.portsDir = (root / "ports").string();
        env.sysTtyDir = (root / "sys").string();
    }

    void TearDown() override {
        // The radio object, built over port, goes first, then the port is closed, then the virtual
        // radios behind the links are destroyed.
        radio.reset();
        port.Close();
        radios.clear();
    }

    // A radio on COM n reporting `type`; `silent` makes it answer nothing.
    VirtualRadio& addRadio(int n, const std::string& type, bool silent = false) {
        // Every virtual radio is product 0x2200, so families differ only in the type text it
        // reports.
        auto sim = std::make_unique<VirtualRadio>(0x2200);
        sim->update([&](CommandResponder& r) {
            r.state().radioType = type;
            r.state().firmwareMajor = 3;
            r.state().firmwareMinor = 4;
        });
        if (silent) {
            VirtualRadioFaults faults;
            // A reply limit of 0 lets the port open while the radio never answers.
            faults.replyLimit = 0;
            sim->setFaults(faults);
        }
        EXPECT_TRUE(sim->start());
        // The link name COM<n> is what makes the scan see this radio as port n.
        fs::create_symlink(sim->slavePath(), root / "ports" / ("COM" + std::to_string(n)));
        VirtualRadio& added = *sim;
        radios[n] = std::move(sim);
        return added;
    }

    std::string versionText() const {
        std::string text;
        radio->GetVersionText(text);
        return text;
    }

    AutoDetectResult scan(const BuildConfig& config, Lines* checked = nullptr,
                          std::vector<PortDetection>* detections = nullptr,
                          const Event* cancel = nullptr) {
        AutoDetectProgress progress;
        // The lambdas capture the pointers by value. A null pointer means the test does not
        // collect that output.
        progress.checking = [checked](int n) {
            if (checked != nullptr) {
                checked->push_back(checkingPortLine(n));
            }
        };
        progress.detected = [detections](const PortDetection& d) {
            if (detections != nullptr) {
                detections->push_back(d);
            }
        };
        // Every scan uses the fixture's port, radio object, model table and port environment.
        return autoDetect(port, *radio, models, config, env, cancel, progress);
    }

    test::TempDir scratch{"kav-autodetect"};
    fs::path root = scratch.path();
    PortEnvironment env;
    std::map<int, std::unique_ptr<VirtualRadio>> radios;
    SerialPort port;
    EEPROM image;
    TradioInfo models;
    std::unique_ptr<TRadio> radio = std::make_unique<TRadio>(port, image, BuildConfig::delivered());
};

TEST_F(AutodetectTest, ProbeOpensAt9600PingsAndAsksTheVersion) {
    VirtualRadio& sim = addRadio(3, "QM2200");
    ASSERT_TRUE(probePort(port, *radio, 3, env.portsDir));
    EXPECT_TRUE(port.IsOpen());
    EXPECT_EQ(port.appliedBaudRate(), kProbeBaudRate);
    const auto requests = sim.requests();
    ASSERT_EQ(requests.size(), 2U); // Ping, then GetVersion: both travel as Ping
    EXPECT_EQ(test::commandOf(requests[0]), KavIICommand::Ping);
    EXPECT_EQ(test::commandOf(requests[1]), KavIICommand::Ping);
    // After a good probe, the radio object holds a version text, which the expected firmware lines
    // reuse.
    EXPECT_EQ(versionText().empty(), false);
}

TEST_F(AutodetectTest, ProbeFailsOnASilentRadioAndOnAMissingPort) {
    addRadio(1, "QM2200", true);
    EXPECT_FALSE(probePort(port, *radio, 1, env.portsDir));
    EXPECT_TRUE(port.IsOpen()); // it opened; only the radio stayed silent
    EXPECT_FALSE(probePort(port, *radio, 9, env.portsDir));
    EXPECT_FALSE(port.IsOpen()); // closed first, then failed to open
}

TEST_F(AutodetectTest, CancelCutsTheProbeShort) {
    VirtualRadio& sim = addRadio(2, "QM2200");
    const Event cancel(true);
    // An event that is already set ends the probe before any request reaches the radio.
    EXPECT_FALSE(probePort(port, *radio, 2, env.portsDir, &cancel));
    EXPECT_TRUE(sim.requests().empty());
}

TEST_F(AutodetectTest, FoundRadioShowsItsThreeLines) {
    addRadio(5, "QM2200 TEST");
    const PortDetection found =
        detectOnPort(port, *radio, models, BuildConfig::delivered(), 5, env.portsDir);
    EXPECT_TRUE(found.answered);
    EXPECT_TRUE(found.accepted);
    // The lines name the port, give the type text exactly as reported, and give the firmware from
    // the radio object's version text.
    EXPECT_EQ(found.lines,
              (Lines{"Radio found on COM5", "QM2200 TEST", "Firmware: " + versionText()}));
}

TEST_F(AutodetectTest, TypeReadFailureShowsADashAndIsNotAccepted) {
    VirtualRadio& sim = addRadio(5, "QM2200");
    VirtualRadioFaults faults;
    // code() gives the command's byte, and refusing it makes the type read fail while Ping still
    // works.
    faults.nackCodes[code(KavIICommand::ReadRadioType)] = true;
    sim.setFaults(faults);
    const PortDetection found =
        detectOnPort(port, *radio, models, BuildConfig::delivered(), 5, env.portsDir);
    EXPECT_TRUE(found.answered);
    EXPECT_FALSE(found.accepted);
    ASSERT_EQ(found.lines.size(), 3U);
    EXPECT_EQ(found.lines[1], "-");
    // With mask 511 any radio that answers is taken.
    EXPECT_TRUE(detectOnPort(port, *radio, models, {0x2200, 511, 0}, 5, env.portsDir).accepted);
}

TEST_F(AutodetectTest, ScanPassesSilentAndForeignRadiosAndFindsALaterPort) {
    addRadio(1, "QM2200", true);
    addRadio(2, "QM3100");
    addRadio(4, "QM2200");
    Lines checked;
    std::vector<PortDetection> detections;
    // COM1 is silent, COM2 is another family, COM3 does not exist and COM4 matches. Only existing
    // ports are checked, so COM3 never appears.
    const AutoDetectResult result = scan(BuildConfig::delivered(), &checked, &detections);
    EXPECT_EQ(result.detectedPort, 4);
    EXPECT_EQ(result.lines, (Lines{"Radio found on COM4", "QM2200", "Firmware: " + versionText()}));
    EXPECT_EQ(checked, (Lines{"Checking COM1", "Checking COM2", "Checking COM4"}));
    ASSERT_EQ(detections.size(), 3U);
    // A silent port still yields a detection, marked as not answered.
    EXPECT_FALSE(detections[0].answered);
    EXPECT_TRUE(detections[1].answered); // the other family is shown, then passed over
    EXPECT_FALSE(detections[1].accepted);
    EXPECT_EQ(detections[1].lines[0], "Radio found on COM2");
    EXPECT_EQ(detections[1].lines[1], "QM3100");
    EXPECT_TRUE(port.IsOpen()); // left open on the accepted port
}

TEST_F(AutodetectTest, Mask511TakesTheFirstRadioThatAnswers) {
    addRadio(1, "QM2200", true);
    addRadio(2, "QM3100");
    addRadio(3, "QM2200");
    // With mask 511, the QM3100 on COM2 is taken before the QM2200 on COM3 is reached.
    EXPECT_EQ(scan({0x2200, 511, 0}).detectedPort, 2);
}

TEST_F(AutodetectTest, NotFoundAndNoPortLines) {
    // With no links at all, the result is the single no-ports line.
    EXPECT_EQ(scan(BuildConfig::delivered()).lines, (Lines{kNoSerialPortsText}));
    // A QM1700 answers but is another family, so nothing is found. noPorts stays false because a
    // port existed.
    addRadio(6, "QM1700");
    const AutoDetectResult result = scan(BuildConfig::delivered());
    EXPECT_EQ(result.detectedPort, 0);
    EXPECT_FALSE(result.noPorts);
    EXPECT_EQ(result.lines, radioNotFoundLines());
    EXPECT_EQ(result.lines, (Lines{"Radio not found.", "Ensure radio is switched on.",
                                   "Check programming leads."}));
}

TEST_F(AutodetectTest, CancelledScanDetectsNothing) {
    addRadio(1, "QM2200");
    const Event cancel(true);
    const AutoDetectResult result = scan(BuildConfig::delivered(), nullptr, nullptr, &cancel);
    EXPECT_TRUE(result.cancelled);
    // A detectedPort of 0 means no port was taken.
    EXPECT_EQ(result.detectedPort, 0);
}

} // namespace
} // namespace kav
