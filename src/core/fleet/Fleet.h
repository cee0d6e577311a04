#pragma once

#include "core/fleet/FleetList.h"
#include "core/link/Com_port.h"
#include "core/link/Event.h"
#include "core/link/MessageSink.h"
#include "core/model/BuildConfig.h"
#include "core/model/Eeprom.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kav {

// Posted to the run's sink whenever a port's state changes; wParam: the port's index, lParam
// a FleetNotice.
inline constexpr std::uint32_t kMsgFleet = 2042;

enum FleetNotice : std::intptr_t {
    kFleetProgress = 0,   // the port's stage or progress moved on
    kFleetRadioEnded = 1, // a radio reached its result (it is in the log)
    kFleetPortEnded = 2,  // the port's runner has ended
    kFleetListUsedUp = 3, // the list has no ident left: no radio starts any more
};

enum class FleetStage {
    Starting, // opening the port
    Waiting,  // for the next radio on the lead (continuous)
    Checking, // product ID, radio ID
    Reading,  // the backup
    Writing,
    Verifying, // reading back
    Ended,     // the port's runner is done
};

enum class FleetResult { None, Verified, Failed, Refused };

// One radio's line in the log.
struct FleetRadio {
    std::string time; // local, "2026-12-13 15:04:05"
    std::string port;
    std::string productId;
    std::string radioId; // 16 hex digits; "" when the radio did not say
    std::string ident;   // as written; "" when none was
    std::string name;
    FleetResult result = FleetResult::None;
    std::string cause;  // why it failed or was refused
    std::string backup; // the history file of what the radio held before
};

struct FleetPortState {
    std::string port;
    FleetStage stage = FleetStage::Starting;
    int percent = 0;  // of the radio in progress: read, write and read-back
    FleetRadio radio; // the radio in progress, else the last one
    int verified = 0;
    int failed = 0; // failed or refused
};

struct FleetSetup {
    BuildConfig build = BuildConfig::delivered();
    PortEnvironment ports;
    std::string historyFolder;          // where each radio's backup goes; "" keeps none
    EEPROM config{EEPROM::kImageSize};  // the configuration every radio gets
    std::vector<std::string> portNames; // "COMn" or a device path
    std::optional<std::vector<FleetRow>> list;
    bool continuous = false;
    std::string logPath;        // "" writes no log
    int probeIntervalMs = 1000; // continuous: how often a port asks whether a new radio is there
};

class PortRunner;
class FleetLog;

// Programs one configuration into a radio on each port, in parallel: each port has its own
// runner thread with its own context (port, radio, cancel event), and each radio goes through
// the same read, write and read-back workflows as Read radio and Write radio. Idents come from
// one shared allocator. The front end reads the ports' states when the sink says they changed.
class FleetRun {
public:
    FleetRun(FleetSetup setup, MessageSink& sink);
    ~FleetRun(); // cancels what still runs and joins every runner

    FleetRun(const FleetRun&) = delete;
    FleetRun& operator=(const FleetRun&) = delete;

    // Opens the log and starts one runner per port. The problem when the log cannot be opened
    // (no runner starts then).
    std::optional<std::string> start();
    // No further radio starts; the radios in progress are still written and verified.
    void stop();
    // Also cancels the transfers in progress: those radios still get their closing reset and
    // are reported failed.
    void abort();
    // Blocks until every runner has ended, and joins them.
    void wait();
    bool finished() const;

    int portCount() const { return static_cast<int>(setup_.portNames.size()); }
    FleetPortState portState(int index) const;
    std::vector<FleetRadio> radios() const; // every radio that reached its result, in order
    bool listUsedUp() const;
    // True when at least one radio was programmed and every radio was verified.
    bool allVerified() const;

private:
    friend class PortRunner;

    void update(int index, const std::function<void(FleetPortState&)>& change, FleetNotice notice);
    void radioEnded(int index, const FleetRadio& radio);
    void listRanOut();

    const FleetSetup setup_;
    MessageSink& sink_;
    std::unique_ptr<IdentAllocator> idents_;
    std::unique_ptr<FleetLog> log_;
    Event stop_;
    Event abort_;

    // The history picks a free name by looking first: two runners saving in the same second
    // would take the same one, and one backup would replace the other.
    std::mutex historyMutex_;
    mutable std::mutex mutex_; // states_, radios_, ended_, listUsedUp_
    std::vector<FleetPortState> states_;
    std::vector<FleetRadio> radios_;
    int ended_ = 0;
    bool listUsedUp_ = false;

    std::vector<std::unique_ptr<PortRunner>> runners_;
    std::vector<std::thread> threads_;
};

// "verified", "failed", "refused" as the log writes them.
const char* fleetResultText(FleetResult result);
// "Reading", "Writing", ... as the progress lines show them.
const char* fleetStageText(FleetStage stage);

} // namespace kav
