/*
 * Tests examinePorts, which checks serial ports under a root folder given in DoctorSetup. The
 * fixture builds that root by hand: sysfs tty and USB entries with driver links, /dev nodes as
 * plain files with chosen modes, udev by-id links, /proc process entries, and a ports folder of
 * COM links. Each test adds the pieces for one situation, calls examinePorts with a port name (or
 * "" for all ports) and checks the PortCheck entries, their verdicts, report.problem and the
 * report's lines, matched by substring.
 */
#include "core/workflow/PortDoctor.h"
#include "tests/support/Testsupport.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <utility>

namespace kav {
namespace {

namespace fs = std::filesystem;

constexpr int kUser = 4242; // not the owner of the fake device nodes

// Vendor ID, product ID, product name and manufacturer. The CH340 has no manufacturer, so no
// manufacturer file is written for it.
const UsbFacts kFtdi{"0403", "6001", "FT232R USB UART", "FTDI"};
const UsbFacts kCh340{"1a86", "7523", "USB Serial", ""};

// Substring match, so expectations can quote just part of a line.
bool hasLine(const DoctorReport& report, const std::string& part) {
    return std::any_of(report.lines.begin(), report.lines.end(), [&](const std::string& line) {
        return line.find(part) != std::string::npos;
    });
}

// Joins the lines for failure output only.
std::string text(const DoctorReport& report) {
    std::string all;
    for (const std::string& line : report.lines) {
        all += line + "\n";
    }
    return all;
}

// A root with the kernel's sysfs shape, device nodes (plain files: owner and group are the
// test's own, the mode is set), udev's by-id links and /proc entries.
class PortDoctorTest : public ::testing::Test {
protected:
    // The user is "tech" with the uid kUser and no groups. Tests that need access add the node's
    // group.
    void SetUp() override {
        fs::create_directories(ports);
        fs::create_directories(root / "sys/class/tty");
        fs::create_directories(root / "sys/bus/usb/devices");
        fs::create_directories(root / "dev");
        setup.root = root.string();
        setup.portsDir = ports.string();
        setup.user = {"tech", kUser, {}, {}};
    }

    // Adds a newline after the text, as sysfs attribute files end with one.
    static void write(const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text << "\n";
    }

    fs::path addUsbDevice(const std::string& bus, const UsbFacts& usb) {
        // The USB device folder holds the ID files, and the bus/usb/devices link points at it, as
        // the kernel lays out USB devices.
        const fs::path device = root / "sys/devices/pci0/usb1" / bus;
        write(device / "idVendor", usb.vendorId);
        write(device / "idProduct", usb.productId);
        write(device / "product", usb.product);
        if (!usb.manufacturer.empty()) {
            write(device / "manufacturer", usb.manufacturer);
        }
        fs::create_directory_symlink(device, root / "sys/bus/usb/devices" / bus);
        return device;
    }

    // A tty with a driver, on USB when `usb` names a device; its node gets `mode`.
    void addTty(const std::string& name, const std::string& driver, const UsbFacts& usb = {},
                unsigned mode = 0660) {
        // A USB tty sits under an interface folder "1-1:1.0" of a USB device named "1-<tty>"; any
        // other tty sits under the platform serial8250 folder.
        const fs::path parent = usb.onUsb() ? addUsbDevice("1-" + name, usb) / "1-1:1.0"
                                            : root / "sys/devices/platform/serial8250";
        const fs::path device = parent / name;
        fs::create_directories(device);
        fs::create_directories(root / "sys/bus/drivers" / driver);
        fs::create_directory_symlink(root / "sys/bus/drivers" / driver, device / "driver");
        fs::create_directories(root / "sys/class/tty" / name);
        fs::create_directory_symlink(device, root / "sys/class/tty" / name / "device");
        // The node is a one-byte plain file whose mode is the only access detail the test sets;
        // its owner and group are the test's own.
        std::ofstream(root / "dev" / name).put('\0');
        fs::permissions(root / "dev" / name, static_cast<fs::perms>(mode));
    }

    void addByIdLink(const std::string& link, const std::string& name) {
        fs::create_directories(root / "dev/serial/by-id");
        // Relative target: from dev/serial/by-id, "../../ttyUSB0" resolves to dev/ttyUSB0 inside
        // the root.
        fs::create_symlink("../../" + name, root / "dev/serial/by-id" / link);
    }

    // A process has a comm name and an fd folder. When given, a device path is linked as
    // descriptor 5, where a busy-port check can find it.
    void addProcess(int pid, const std::string& name, const std::string& openDevice = {}) {
        const fs::path dir = root / "proc" / std::to_string(pid);
        write(dir / "comm", name);
        fs::create_directories(dir / "fd");
        if (!openDevice.empty()) {
            fs::create_symlink(openDevice, dir / "fd/5");
        }
    }

    // The group the fake nodes belong to: the test's own.
    gid_t nodeGroup() const {
        // Stats the dev folder, whose group the test process created it with, as the nodes were.
        struct stat st {};
        ::stat((root / "dev").c_str(), &st);
        return st.st_gid;
    }

    test::TempDir scratch{"kav-doctor"};
    // Canonical, so paths built from it compare equal to the paths the report resolves.
    fs::path root = fs::canonical(scratch.path());
    // The COM links live in this folder, which setup.portsDir points at.
    fs::path ports = root / "home/tech/.config/Kav/ports";
    DoctorSetup setup;
};

TEST_F(PortDoctorTest, ListsADriverBackedAdapterWithItsNamesAndSkipsTheRest) {
    addTty("ttyUSB0", "ftdi_sio", kFtdi);
    addByIdLink("usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", "ttyUSB0");
    addTty("ttyS1", "serial8250");
    // ttyS1 reports type 0 and tty1 has no device link, so neither is listed; only the USB adapter
    // is.
    write(root / "sys/class/tty/ttyS1/type", "0"); // a legacy node without a UART
    fs::create_directories(root / "sys/class/tty/tty1");
    fs::create_symlink(root / "dev/ttyUSB0", ports / "COM3");
    // In the node's group with mode 0660, the adapter is usable.
    setup.user.groups = {nodeGroup()};

    const DoctorReport report = examinePorts(setup, "");

    ASSERT_EQ(report.ports.size(), 1u) << text(report);
    const PortCheck& p = report.ports.front();
    EXPECT_EQ(p.device, "/dev/ttyUSB0");
    // Besides the COM3 link the adapter is also named COM33, and the report uses the same name for
    // it without a link in the access tests.
    EXPECT_EQ(p.comNames, (std::vector<std::string>{"COM3", "COM33"}));
    EXPECT_EQ(p.driver, "ftdi_sio");
    EXPECT_EQ(p.usb.ids(), "0403:6001");
    EXPECT_EQ(p.usb.manufacturer, "FTDI");
    EXPECT_EQ(p.byId, (std::vector<std::string>{
                          "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"}));
    EXPECT_EQ(p.verdict, PortVerdict::Usable);
    EXPECT_FALSE(report.problem);
    EXPECT_TRUE(hasLine(report, "COM3, COM33  /dev/ttyUSB0  FT232R USB UART")) << text(report);
    EXPECT_TRUE(hasLine(report, "No problem found.")) << text(report);
}

// One access setup: current groups, groups at the next login, the node mode, the expected verdict,
// a line expected in the report and one that must be absent.
struct AccessCase {
    const char* name;
    bool inGroup;
    bool inGroupNextLogin;
    unsigned mode;
    PortVerdict verdict;
    const char* said;    // "{group}" stands for the node's group
    const char* notSaid; // "" for nothing
};

class PortDoctorAccess : public PortDoctorTest, public ::testing::WithParamInterface<AccessCase> {};

TEST_P(PortDoctorAccess, JudgesOwnerGroupAndModeAndSaysHowToJoin) {
    const AccessCase& c = GetParam();
    addTty("ttyUSB0", "ftdi_sio", kFtdi, c.mode);
    if (c.inGroup) {
        // The user's uid is kUser, not the nodes' owner, so only the group and other bits of the
        // mode decide access.
        setup.user.groups = {nodeGroup()};
    }
    if (c.inGroupNextLogin) {
        setup.user.groupsNextLogin = {nodeGroup()};
    }
    const DoctorReport report = examinePorts(setup, "COM33");

    ASSERT_EQ(report.ports.size(), 1u);
    EXPECT_EQ(report.ports.front().verdict, c.verdict) << text(report);
    EXPECT_EQ(report.problem, c.verdict != PortVerdict::Usable);
    std::string said = c.said;
    if (const auto at = said.find("{group}"); at != std::string::npos) {
        // 7 is the length of "{group}".
        said.replace(at, 7, groupName(nodeGroup()));
    }
    EXPECT_TRUE(hasLine(report, said)) << text(report);
    if (*c.notSaid != '\0') {
        EXPECT_FALSE(hasLine(report, c.notSaid)) << text(report);
    }
}

// Member with 0660 and anyone with 0666 can open the port. A non-member is told the usermod
// command. A user who has joined the group but not logged in again is told that instead of
// usermod. Mode 0600 leaves even members out, so a udev rule with group and mode is suggested.
INSTANTIATE_TEST_SUITE_P(
    Cases, PortDoctorAccess,
    ::testing::Values(AccessCase{"member", true, true, 0660, PortVerdict::Usable,
                                 "OK: tech can open it", ""},
                      AccessCase{"everybody", false, false, 0666, PortVerdict::Usable,
                                 "OK: tech can open it", ""},
                      AccessCase{"notMember", false, false, 0660, PortVerdict::NoAccess,
                                 "sudo usermod -aG {group} tech", ""},
                      AccessCase{"joinedNotLoggedIn", false, true, 0660, PortVerdict::NoAccess,
                                 "has joined {group} since this login began", "usermod"},
                      AccessCase{"ownerOnly", true, true, 0600, PortVerdict::NoAccess,
                                 "GROUP=\"dialout\", MODE=\"0660\"", "usermod"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(PortDoctorTest, ABusyPortNamesTheProgramHoldingIt) {
    addTty("ttyUSB0", "ftdi_sio", kFtdi);
    addProcess(812, "minicom", "/dev/ttyUSB0");
    addProcess(813, "bash", "/dev/pts/0");
    std::string opened;
    // The open hook records the path it was given and returns EBUSY, as an open that another
    // program blocks would.
    setup.tryOpen = [&](const std::string& path) {
        opened = path;
        return EBUSY;
    };
    const DoctorReport report = examinePorts(setup, "/dev/ttyUSB0");

    EXPECT_EQ(opened, (root / "dev/ttyUSB0").string());
    ASSERT_EQ(report.ports.size(), 1u);
    EXPECT_EQ(report.ports.front().verdict, PortVerdict::Busy);
    // Holders come from /proc fd links that lead to the device; bash's terminal link does not
    // count.
    EXPECT_EQ(report.ports.front().holders, (std::vector<std::string>{"minicom (pid 812)"}));
    EXPECT_TRUE(report.problem);
    EXPECT_TRUE(
        hasLine(report, "busy: another program has it open and claimed (minicom (pid 812))"))
        << text(report);
}

TEST_F(PortDoctorTest, APortThatDoesNotExistIsAProblemThatSaysSo) {
    // An empty root has no ports at all, which is itself a problem.
    const DoctorReport none = examinePorts(setup, "");
    EXPECT_TRUE(none.problem);
    EXPECT_TRUE(hasLine(none, "No serial port found")) << text(none);

    // COM4 is a link to a node that was never made.
    fs::create_symlink(root / "dev/ttyUSB9", ports / "COM4");
    // Without a link COM5 is resolved to /dev/ttyS4; COM200 has no device at all; a dangling link
    // is reported with its path and target.
    const std::pair<std::string, std::string> cases[] = {
        {"COM5", "/dev/ttyS4 does not exist"},
        {"/dev/ttyUSB7", "/dev/ttyUSB7 does not exist"},
        {"COM200", "COM200 has no device"},
        {"COM4", "the link /home/tech/.config/Kav/ports/COM4 leads to /dev/ttyUSB9, which does "
                 "not exist"},
    };
    for (const auto& [port, said] : cases) {
        const DoctorReport report = examinePorts(setup, port);
        ASSERT_EQ(report.ports.size(), 1u) << port;
        EXPECT_EQ(report.ports.front().verdict, PortVerdict::Missing) << port;
        EXPECT_TRUE(report.problem) << port;
        EXPECT_TRUE(hasLine(report, said)) << port << "\n" << text(report);
    }
    // The full scan still lists the dangling COM4 link.
    EXPECT_TRUE(hasLine(examinePorts(setup, ""), "COM4")) << "a link that leads nowhere";
}

TEST_F(PortDoctorTest, BrlttyHavingTakenACh340IsAProblemAndMightTakeItAWarning) {
    // brltty is installed and a CH340 is on USB with no tty, which the report blames on brltty and
    // offers its removal.
    write(root / "usr/bin/brltty", "");
    addUsbDevice("1-3", kCh340); // brltty took it: no tty
    DoctorReport report = examinePorts(setup, "");
    EXPECT_TRUE(report.problem);
    EXPECT_TRUE(hasLine(report, "has claimed the CH340/CH341 adapter (USB 1a86:7523)"))
        << text(report);
    EXPECT_TRUE(hasLine(report, "sudo apt remove brltty")) << text(report);

    // The second CH340 has a tty and the first is gone, so brltty is only a warning.
    addTty("ttyUSB0", "ch341-uart", kCh340); // a second one still has its tty
    fs::remove(root / "sys/bus/usb/devices/1-3");
    setup.user.groups = {nodeGroup()};
    report = examinePorts(setup, "");
    EXPECT_FALSE(report.problem) << text(report);
    EXPECT_TRUE(hasLine(report, "warning: brltty")) << text(report);

    // A rule file in etc/udev linked to /dev/null masks the packaged rule, and brltty is then not
    // mentioned.
    write(root / "usr/lib/udev/rules.d/85-brltty.rules", "");
    fs::create_directories(root / "etc/udev/rules.d");
    fs::create_symlink("/dev/null", root / "etc/udev/rules.d/85-brltty.rules");
    report = examinePorts(setup, "");
    EXPECT_FALSE(hasLine(report, "brltty")) << "its rule is masked\n" << text(report);
}

TEST_F(PortDoctorTest, RunningModemManagerIsAWarningWithARuleForTheAdapter) {
    addTty("ttyUSB0", "ftdi_sio", kFtdi);
    setup.user.groups = {nodeGroup()};
    // With no ModemManager process the report does not name it.
    EXPECT_FALSE(hasLine(examinePorts(setup, ""), "ModemManager"));

    addProcess(77, "ModemManager");
    const DoctorReport report = examinePorts(setup, "");
    EXPECT_FALSE(report.problem);
    EXPECT_TRUE(hasLine(report, "warning: ModemManager is running")) << text(report);
    // The suggested rule names the adapter's own vendor and product IDs.
    EXPECT_TRUE(hasLine(report, "ATTRS{idVendor}==\"0403\", ATTRS{idProduct}==\"6001\", "
                                "ENV{ID_MM_DEVICE_IGNORE}=\"1\""))
        << text(report);
    EXPECT_TRUE(hasLine(report, "sudo systemctl disable --now ModemManager")) << text(report);
}

} // namespace
} // namespace kav
