#include "core/link/PortProbe.h"

#include "core/link/Com_port.h"
#include "core/link/Event.h"
#include "core/link/Radio.h"
#include "core/link/SerialPort.h"

namespace kav {

namespace {

// A fixed pause that a cancel request ends early. False when cancelled.
bool pause(int ms, const Event* cancel) {
    if (cancel == nullptr) {
        const Event never;
        never.wait(ms);
        return true;
    }
    return !cancel->wait(ms);
}

bool cancelled(const Event* cancel) {
    return cancel != nullptr && cancel->isSet();
}

} // namespace

bool probePort(SerialPort& port, TRadio& radio, int n, const std::string& portsDir,
               const Event* cancel) {
    port.Close();
    const std::string device = resolvePortName("COM" + std::to_string(n), portsDir);
    if (cancelled(cancel) || device.empty() || port.Open(device, kProbeBaudRate) != 1) {
        return false;
    }
    if (!pause(kProbeSettleMs, cancel)) {
        return false;
    }
    // Wakes the radio's link; whether it answers does not matter.
    static_cast<void>(radio.Ping());
    if (!pause(kProbeAfterPingMs, cancel)) {
        return false;
    }
    return radio.GetVersion();
}

} // namespace kav
