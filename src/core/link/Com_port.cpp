/*
 * Maps COM port names to serial device paths and finds which COM numbers lead to real serial
 * hardware. A number first resolves through a COM<n> link in the per-user ports directory. Failing
 * that, it uses the fixed table: COM1–32 go to /dev/ttyS0–31, COM33–64 to /dev/ttyUSB0–31 and
 * COM65–96 to /dev/ttyACM0–31. ttyIsReal checks a device against the kernel's tty entries under
 * sysTtyDir and falls back to a terminal test only for linked devices. existingComPorts applies
 * both steps to every number.
 */
#include "core/link/Com_port.h"

#include <array>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace kav {

namespace fs = std::filesystem;

namespace {

struct DefaultRange {
    int firstCom;
    int count;
    const char* prefix;
};

constexpr std::array<DefaultRange, 3> kDefaultScheme{{
    {1, 32, "/dev/ttyS"},
    {33, 32, "/dev/ttyUSB"},
    {65, 32, "/dev/ttyACM"},
}};

bool isSet(const char* value) {
    return value != nullptr && *value != '\0';
}

std::string linkPath(int n, const std::string& portsDir) {
    if (portsDir.empty()) {
        return {};
    }
    return (fs::path(portsDir) / ("COM" + std::to_string(n))).string();
}

bool linkPresent(const std::string& path) {
    std::error_code ec;
    // symlink_status does not follow the link, so a dangling COM link still counts as present.
    return !path.empty() && fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

bool isCharDevice(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

// A device the kernel does not list as a tty (a pty) counts only when it is a terminal:
// a link to /dev/null is no serial port. Opening it does nothing to a pty.
bool isTerminal(const std::string& device) {
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool terminal = ::isatty(fd) == 1;
    ::close(fd);
    return terminal;
}

// The serial core's "type" attribute; -1 when the tty has none.
int uartType(const fs::path& ttyEntry) {
    std::ifstream in(ttyEntry / "type");
    int type = -1;
    if (!(in >> type)) {
        return -1;
    }
    return type;
}

} // namespace

int comNumberOf(const std::string& name) {
    // Accepts COM followed by one to three digits with no leading zero: COM07 and COM12a give 0,
    // COM12 gives 12. Numbers above kMaxComPort also give 0, which every caller treats as no port.
    if (name.size() < 4 || name.size() > 6 || name.compare(0, 3, "COM") != 0 || name[3] == '0') {
        return 0;
    }
    int n = 0;
    for (std::size_t i = 3; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') {
            return 0;
        }
        n = n * 10 + (name[i] - '0');
    }
    return n <= kMaxComPort ? n : 0;
}

// KAV_PORTS_DIR wins, then XDG_CONFIG_HOME/Kav/ports, then HOME/.config/Kav/ports. With none of
// them set the result is empty, linkPath then returns empty, and only the default table applies.
std::string portsDirectory(const char* kavPortsDir, const char* xdgConfigHome, const char* home) {
    if (isSet(kavPortsDir)) {
        return kavPortsDir;
    }
    if (isSet(xdgConfigHome)) {
        return (fs::path(xdgConfigHome) / "Kav" / "ports").string();
    }
    if (isSet(home)) {
        return (fs::path(home) / ".config" / "Kav" / "ports").string();
    }
    return {};
}

PortEnvironment portEnvironment() {
    PortEnvironment env;
    env.portsDir = portsDirectory(std::getenv("KAV_PORTS_DIR"), std::getenv("XDG_CONFIG_HOME"),
                                  std::getenv("HOME"));
    return env;
}

std::string defaultComDevice(int n) {
    for (const DefaultRange& range : kDefaultScheme) {
        // Each range maps its COM numbers from zero: COM34 lies in the second range, 34 - 33 = 1,
        // giving /dev/ttyUSB1.
        if (n >= range.firstCom && n < range.firstCom + range.count) {
            return range.prefix + std::to_string(n - range.firstCom);
        }
    }
    return {};
}

std::string comPortDevice(int n, const std::string& portsDir) {
    if (n < 1 || n > kMaxComPort) {
        return {};
    }
    const std::string link = linkPath(n, portsDir);
    if (linkPresent(link)) {
        std::error_code ec;
        // canonical follows the whole link chain to the device, so a link to a /dev/serial/by-id
        // name yields the ttyUSB or ttyACM node itself.
        const fs::path target = fs::canonical(link, ec);
        // A dangling link stays as it is, so opening it reports the missing device.
        return ec ? link : target.string();
    }
    return defaultComDevice(n);
}

std::string resolvePortName(const std::string& name, const std::string& portsDir) {
    // An absolute path is passed through unchanged, without checking that it exists.
    if (!name.empty() && name.front() == '/') {
        return name;
    }
    return comPortDevice(comNumberOf(name), portsDir);
}

bool ttyIsReal(const std::string& device, const std::string& sysTtyDir, bool allowUnlisted) {
    if (!isCharDevice(device)) {
        return false;
    }
    std::error_code ec;
    // The kernel lists ttys under their node names, so the entry is looked up by the resolved file
    // name (ttyUSB0), not by whatever link the caller gave.
    const fs::path entry = fs::path(sysTtyDir) / fs::canonical(device, ec).filename();
    if (ec || !fs::exists(entry, ec)) {
        // allowUnlisted is true only for devices reached through a COM link, so a pty counts only
        // when the user linked it.
        return allowUnlisted && isTerminal(device);
    }
    return ttyHasDriver(entry.filename().string(), sysTtyDir);
}

bool ttyHasDriver(const std::string& ttyName, const std::string& sysTtyDir) {
    const fs::path entry = fs::path(sysTtyDir) / ttyName;
    std::error_code ec;
    if (ttyName.empty() || !fs::exists(entry / "device", ec)) {
        return false; // virtual consoles and the like: no driver-backed hardware
    }
    // A type of 0 rejects the tty, while a missing or unreadable attribute (-1) accepts it.
    return uartType(entry) != 0;
}

std::vector<int> existingComPorts(const PortEnvironment& env) {
    std::vector<int> ports;
    for (int n = 1; n <= kMaxComPort; ++n) {
        // Computed apart from the device, because comPortDevice returns the resolved target and no
        // longer shows whether a link was used.
        const bool linked = linkPresent(linkPath(n, env.portsDir));
        const std::string device = comPortDevice(n, env.portsDir);
        if (!device.empty() && ttyIsReal(device, env.sysTtyDir, linked)) {
            ports.push_back(n);
        }
    }
    return ports;
}

} // namespace kav
