/*
 * Scans the existing COM ports in ascending order, probing each for a radio and stopping at the
 * first whose type matches the build's model. autoDetect drives the loop and calls detectOnPort
 * for each port. detectOnPort probes the port, reads the type and firmware text, and decides
 * acceptance through acceptsRadioType. The same SerialPort and TRadio objects serve every port.
 * The cancel Event is checked between ports and also passed into each probe, and the optional
 * progress callbacks report before and after each probe.
 */
#include "core/workflow/Autodetect.h"

#include "core/link/Event.h"
#include "core/link/Radio.h"
#include "core/link/SerialPort.h"
#include "core/model/Radioinfo.h"

#include <cerrno>

namespace kav {

namespace {

// Only this many leading characters of the type text and the model name are compared, so anything
// after them is ignored.
constexpr std::size_t kTypePrefixLength = 6;

// A null event means the scan cannot be cancelled.
bool cancelled(const Event* cancel) {
    return cancel != nullptr && cancel->isSet();
}

} // namespace

std::vector<std::string> radioNotFoundLines() {
    return {"Radio not found.", "Ensure radio is switched on.", "Check programming leads."};
}

std::string checkingPortLine(int port) {
    return "Checking COM" + std::to_string(port);
}

bool acceptsRadioType(const std::string& radioType, const TradioInfo& models,
                      const BuildConfig& config) {
    if (config.acceptsAnyModel()) {
        return true;
    }
    int index = 0;
    std::uint32_t mask = 0;
    std::string name;
    // An unknown build product ID, or a model with an empty name, makes every radio fail the
    // check.
    if (!models.lookupProductId(config.buildProductId, index, mask, name) || name.empty()) {
        return false;
    }
    // substr takes the whole string when it is shorter than six characters, so a short type
    // matches only a name that is exactly the same short text.
    return radioType.substr(0, kTypePrefixLength) == name.substr(0, kTypePrefixLength);
}

PortDetection detectOnPort(SerialPort& port, TRadio& radio, const TradioInfo& models,
                           const BuildConfig& config, int n, const std::string& portsDir,
                           const Event* cancel) {
    PortDetection found;
    found.port = n;
    // On a failed probe the result stays unanswered with no lines; busy is set only when the open
    // failed with EBUSY, which marks a port held by another program.
    if (!probePort(port, radio, n, portsDir, cancel)) {
        found.busy = port.lastOpenErrno() == EBUSY;
        return found;
    }
    found.answered = true;
    found.typeRead = radio.ReadRadioType(found.radioType);
    // Any partial text from a failed read is cleared, so acceptance compares an empty type.
    if (!found.typeRead) {
        found.radioType.clear();
    }
    // The result is not checked; an empty text is shown as n/a below.
    radio.GetVersionText(found.firmwareText);
    found.lines = {"Radio found on COM" + std::to_string(n),
                   found.typeRead ? found.radioType : std::string("-"),
                   "Firmware: " +
                       (found.firmwareText.empty() ? std::string("n/a") : found.firmwareText)};
    // A radio whose type could not be read shows no family, so only mask 511 takes it.
    found.accepted = (found.typeRead || config.acceptsAnyModel()) &&
                     acceptsRadioType(found.radioType, models, config);
    return found;
}

AutoDetectResult autoDetect(SerialPort& port, TRadio& radio, const TradioInfo& models,
                            const BuildConfig& config, const PortEnvironment& env,
                            const Event* cancel, const AutoDetectProgress& progress) {
    AutoDetectResult result;
    const std::vector<int> ports = existingComPorts(env);
    if (ports.empty()) {
        result.noPorts = true;
        result.lines = {kNoSerialPortsText};
        return result;
    }
    for (const int n : ports) {
        if (cancelled(cancel)) {
            result.cancelled = true;
            return result;
        }
        if (progress.checking) {
            progress.checking(n);
        }
        // The same port and radio objects are reused for every COM number.
        PortDetection found = detectOnPort(port, radio, models, config, n, env.portsDir, cancel);
        if (progress.detected) {
            progress.detected(found);
        }
        // The first accepted radio ends the scan, so later ports are never probed.
        if (found.accepted) {
            result.detectedPort = n;
            result.lines = std::move(found.lines);
            return result;
        }
    }
    // The port list is used up here; a cancel set during the last probe is still reported as
    // cancelled rather than as not found.
    result.cancelled = cancelled(cancel);
    if (!result.cancelled) {
        result.lines = radioNotFoundLines();
    }
    return result;
}

} // namespace kav
