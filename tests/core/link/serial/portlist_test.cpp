/*
 * Tests helpers that describe serial ports to a user: the USB product name found through sysfs,
 * the stable by-id link for a device, the advice text for a failed open, and one listing line per
 * port. The fixture builds a miniature sysfs tree and dev folder inside a temporary directory, so
 * every lookup is pointed at those paths instead of the system's.
 */
#include "core/link/PortList.h"
#include "tests/support/Testsupport.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace kav {
namespace {

namespace fs = std::filesystem;

// A device node and a sysfs tree shaped like the kernel's for a USB serial adapter and for
// an on-board UART.
class UsbProductTest : public ::testing::Test {
public:
    // The USB tty's device link leads to interface folder 1-2:1.0, while the product file sits one
    // level up on device 1-2; the on-board UART's link leads to a platform folder with no product
    // file. Dev nodes are one-byte plain files.
    void SetUp() override {
        const fs::path usbDevice = root / "devices/pci0/usb1/1-2";
        fs::create_directories(usbDevice / "1-2:1.0/ttyUSB0");
        std::ofstream(usbDevice / "product") << "FT232R USB UART\n";
        std::ofstream(usbDevice / "idVendor") << "0403\n";
        fs::create_directories(root / "devices/platform/serial8250/ttyS0");
        fs::create_directories(root / "class/tty/ttyUSB0");
        fs::create_directories(root / "class/tty/ttyS0");
        fs::create_directory_symlink(usbDevice / "1-2:1.0", root / "class/tty/ttyUSB0/device");
        fs::create_directory_symlink(root / "devices/platform/serial8250",
                                     root / "class/tty/ttyS0/device");
        fs::create_directory(root / "dev");
        std::ofstream(root / "dev/ttyUSB0").put('\0');
        std::ofstream(root / "dev/ttyS0").put('\0');
    }
    test::TempDir scratch{"kav-sysfs"};
    // root is initialised from scratch, so scratch must stay declared first.
    fs::path root = scratch.path();
};

TEST_F(UsbProductTest, NamesTheUsbDeviceAboveTheTtyAndNothingElse) {
    const std::string sysTty = (root / "class/tty").string();
    // The device file's name picks the class/tty entry; ttyS0 has no product above it and ttyUSB9
    // has no entry, so both give an empty name.
    EXPECT_EQ(usbProductName((root / "dev/ttyUSB0").string(), sysTty), "FT232R USB UART");
    EXPECT_EQ(usbProductName((root / "dev/ttyS0").string(), sysTty), "");
    EXPECT_EQ(usbProductName((root / "dev/ttyUSB9").string(), sysTty), "");
}

// udev's by-id folder holds links to some devices; a port is found under the link that leads
// to it, also through the ports folder's own link.
TEST_F(UsbProductTest, FindsTheStableByIdNameOfTheDevice) {
    const fs::path byId = root / "by-id";
    fs::create_directory(byId);
    // A relative link resolves against the by-id folder, leading to root/dev/ttyS0 and so
    // unrelated to the USB device.
    fs::create_symlink("../dev/ttyS0", byId / "unrelated");
    fs::create_symlink(root / "dev/ttyUSB0", byId / "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
    fs::create_symlink(root / "dev/ttyUSB0", root / "COM33");
    // COM33 is followed through to dev/ttyUSB0 before matching, so the by-id link is found for it.
    EXPECT_EQ(serialByIdPath((root / "COM33").string(), byId.string()),
              (byId / "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0").string());
    EXPECT_EQ(serialByIdPath((root / "dev/ttyS1").string(), byId.string()), "");
    // A missing device or a missing by-id folder gives an empty path.
    EXPECT_EQ(serialByIdPath((root / "dev/ttyUSB0").string(), (root / "none").string()), "");
}

TEST(OpenFailureReason, SaysWhatToDoAboutEachCause) {
    test::TempDir scratch{"kav-open"};
    const std::string device = (scratch.path() / "ttyUSB0").string();
    std::ofstream(device).put('\0');
    // The new file is expected to carry the process's group; its name is looked up, falling back
    // to the numeric id, so the expected text holds on any machine.
    const std::string groupOfFile = [] {
        std::vector<char> buffer(4096);
        ::group entry{};
        ::group* found = nullptr;
        return ::getgrgid_r(::getgid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
                       found != nullptr
                   ? std::string(found->gr_name)
                   : std::to_string(::getgid());
    }();
    struct Case {
        std::string device;
        int error;
        std::string expected;
    };
    for (const Case& c : {
             // An empty device means no mapping exists; for EACCES on a path that cannot be
             // examined the advice names dialout.
             Case{"", ENOENT, "no device is assigned to this COM number"},
             Case{"/dev/ttyUSB7", ENOENT,
                  "/dev/ttyUSB7 does not exist (is the programming lead plugged in?)"},
             Case{"/dev/ttyS0", EBUSY, "/dev/ttyS0 is in use by another program"},
             Case{device, EACCES,
                  "permission denied on " + device + "; membership of its group " + groupOfFile +
                      " grants access (usermod -aG " + groupOfFile + " $USER, then log in again)"},
             Case{"/dev/kav-gone", EACCES,
                  "permission denied on /dev/kav-gone; membership of its group dialout grants "
                  "access (usermod -aG dialout $USER, then log in again)"},
         }) {
        EXPECT_EQ(openFailureReason(c.device, c.error), c.expected);
    }
}

TEST(PortListingLine, ShowsTheProductOnlyWhenKnown) {
    // Columns are separated by two spaces; an empty product drops its column and separator.
    EXPECT_EQ(portListingLine({33, "/dev/ttyUSB0", "FT232R USB UART", ""}),
              "COM33  /dev/ttyUSB0  FT232R USB UART");
    EXPECT_EQ(portListingLine({1, "/dev/ttyS0", "", ""}), "COM1  /dev/ttyS0");
}

} // namespace
} // namespace kav
