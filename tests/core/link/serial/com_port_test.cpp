/*
 * Tests how COM names become Unix serial device paths: parsing a COM number, the built-in
 * numbering scheme, choosing the ports folder, folder links that override the scheme, listing live
 * ports, and judging whether a tty is real from a sysfs-like tree. Temporary folders, symlinks and
 * pseudo-terminals stand in for hardware, so the helpers are always given explicit folder paths
 * rather than the system's own.
 */
#include "core/link/Com_port.h"
#include "core/sim/PtyPair.h"
#include "tests/support/Testsupport.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace kav {
namespace {

namespace fs = std::filesystem;

using test::TempDir;

// The table pins the accepted form: upper-case "COM" directly followed by a decimal 1..256 with no
// leading zero, sign, space or trailing text. Anything else gives 0, including a number too large
// for an int.
TEST(ComPort, ComNumberOfAcceptsOnlyComFollowedByOneTo256) {
    const std::pair<const char*, int> cases[] = {
        {"COM1", 1},  {"COM42", 42}, {"COM256", 256},   {"COM257", 0}, {"COM0", 0},
        {"COM01", 0}, {"com1", 0},   {"COM", 0},        {"COM1a", 0},  {"COM-1", 0},
        {" COM1", 0}, {"COM+1", 0},  {"/dev/ttyS0", 0}, {"", 0},       {"COM9999999", 0},
    };
    for (const auto& [name, number] : cases) {
        EXPECT_EQ(comNumberOf(name), number) << name;
    }
}

// Each kernel family gets 32 numbers, e.g. COM64 is ttyUSB(64−33) = ttyUSB31 and COM65 starts
// ttyACM0; numbers outside 1..96 give an empty path.
TEST(ComPort, DefaultSchemeCoversSerialUsbAndAcmRanges) {
    const std::pair<int, const char*> cases[] = {
        {1, "/dev/ttyS0"},
        {32, "/dev/ttyS31"},
        {33, "/dev/ttyUSB0"},
        {64, "/dev/ttyUSB31"},
        {65, "/dev/ttyACM0"},
        {96, "/dev/ttyACM31"},
        {97, ""},
        {0, ""},
        {-3, ""},
    };
    for (const auto& [n, device] : cases) {
        EXPECT_EQ(defaultComDevice(n), device) << n;
    }
}

// The first argument is used as given, the second gets Kav/ports appended and the third
// .config/Kav/ports; an empty string is skipped like a null, and with nothing usable the result is
// empty.
TEST(ComPort, PortsDirectoryPrefersKavThenXdgThenHome) {
    EXPECT_EQ(portsDirectory("/p", "/x", "/h"), "/p");
    EXPECT_EQ(portsDirectory("", "/x", "/h"), "/x/Kav/ports");
    EXPECT_EQ(portsDirectory(nullptr, nullptr, "/h"), "/h/.config/Kav/ports");
    EXPECT_EQ(portsDirectory(nullptr, "", ""), "");
}

TEST(ComPort, FolderLinkWinsOverTheDefaultScheme) {
    TempDir dir;
    fs::create_symlink("/dev/null", dir.path() / "COM1");
    fs::create_symlink(dir.path() / "missing", dir.path() / "COM3");

    EXPECT_EQ(comPortDevice(1, dir.str()), "/dev/null");
    // COM2 has no link in the folder, so it falls back to the scheme's ttyS1.
    EXPECT_EQ(comPortDevice(2, dir.str()), "/dev/ttyS1");
    // A dangling link is kept, so opening it says the device is missing.
    EXPECT_EQ(comPortDevice(3, dir.str()), (dir.path() / "COM3").string());
    // An empty folder path means only the default scheme applies.
    EXPECT_EQ(comPortDevice(1, ""), "/dev/ttyS0");
    // 257 is outside the COM range, so no device is found even with a folder.
    EXPECT_EQ(comPortDevice(257, dir.str()), "");

    EXPECT_EQ(resolvePortName("COM1", dir.str()), "/dev/null");
    // An absolute device path passes through unchanged, while a bare name without a folder and an
    // invalid COM number are refused.
    EXPECT_EQ(resolvePortName("/dev/ttyUSB7", dir.str()), "/dev/ttyUSB7");
    EXPECT_EQ(resolvePortName("ttyS0", dir.str()), "");
    EXPECT_EQ(resolvePortName("COM0", dir.str()), "");
}

TEST(ComPort, ExistingPortsAreAscendingAndOnlyLiveLinks) {
    TempDir dir;
    TempDir sys; // an empty kernel view: no default-scheme port counts
    PtyPair a;
    PtyPair b;
    fs::create_symlink(a.slavePath(), dir.path() / "COM7");
    fs::create_symlink(b.slavePath(), dir.path() / "COM2");
    fs::create_symlink(dir.path() / "missing", dir.path() / "COM5");
    std::ofstream(dir.path() / "plain") << "x";
    fs::create_symlink(dir.path() / "plain", dir.path() / "COM9");
    fs::create_symlink(b.slavePath(), dir.path() / "COM300");
    fs::create_symlink("/dev/null", dir.path() / "COM3"); // a device, but no terminal

    // COM5 dangles, COM9 leads to a plain file, COM300 is out of range and COM3 is no terminal,
    // leaving 2 and 7, sorted even though COM7 was linked first.
    EXPECT_EQ(existingComPorts({dir.str(), sys.str()}), (std::vector<int>{2, 7}));
}

TEST(ComPort, RealTtyNeedsADriverAndAKnownUartType) {
    TempDir sys;
    const fs::path entry = sys.path() / "null"; // the kernel's entry for /dev/null's name
    const auto real = [&](bool allowUnlisted) {
        return ttyIsReal("/dev/null", sys.str(), allowUnlisted);
    };

    PtyPair pty;
    // The flag decides whether a terminal with no entry in the sys tree still counts: a pty
    // qualifies only when it is allowed.
    EXPECT_TRUE(ttyIsReal(pty.slavePath(), sys.str(), true)) << "unlisted terminal behind a link";
    EXPECT_FALSE(ttyIsReal(pty.slavePath(), sys.str(), false)) << "... in the default scheme";
    EXPECT_FALSE(real(true)) << "unlisted device that is no terminal (a link to /dev/null)";
    EXPECT_FALSE(real(false)) << "unlisted device in the default scheme";
    // The entry alone is not enough; a device subfolder is also required, after which the type
    // file, when present, is read as a UART number.
    fs::create_directory(entry);
    EXPECT_FALSE(real(true)) << "listed tty without a device behind it";
    fs::create_directory(entry / "device");
    EXPECT_TRUE(real(false)) << "driver-backed tty that is not a serial-core port";
    std::ofstream(entry / "type") << "0\n";
    EXPECT_FALSE(real(true)) << "legacy port with no UART";
    std::ofstream(entry / "type") << "4\n";
    EXPECT_TRUE(real(false));

    TempDir files;
    std::ofstream(files.path() / "plain") << "x";
    // A plain file and a missing path are never real, whatever the flag.
    EXPECT_FALSE(ttyIsReal((files.path() / "plain").string(), sys.str(), true));
    EXPECT_FALSE(ttyIsReal("/nonexistent/tty", sys.str(), true));
}

} // namespace
} // namespace kav
