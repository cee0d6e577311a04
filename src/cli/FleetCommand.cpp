/*
 * Runs the `fleet` command, which checks the port list and the loaded configuration, builds a
 * FleetSetup from the context and the optional list, starts a FleetRun, and then waits on the main
 * thread until the run finishes. The runners post notices into a QueueSink. The main loop wakes on
 * the sink's event, takes the whole queue under its mutex and hands each notice to FleetDisplay. A
 * first Ctrl-C stops the run once the radios in progress are done, and a second aborts it. After
 * run.wait() the last notices are drained, printSummary reports, and the exit status says whether
 * every radio verified.
 */
#include "cli/FleetCommand.h"

#include "cli/InterruptScope.h"
#include "core/fleet/Fleet.h"
#include "core/workflow/AppContext.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <set>
#include <sstream>
#include <utility>

namespace kav {

namespace {

// Characters in a port's bar. A percent p fills p * 20 / 100 of them, so 47 % fills 9.
constexpr int kBarWidth = 20;

// Notices from the runners, queued for the main thread.
class QueueSink : public MessageSink {
public:
    // The message number is dropped. wParam is queued as the port and lParam as the notice, in the
    // order runFleetCommand unpacks them. The event is set after the push, so a woken waiter
    // always finds the notice.
    void post(std::uint32_t, std::intptr_t wParam, std::intptr_t lParam) override {
        std::lock_guard lock(mutex_);
        notices_.emplace_back(wParam, lParam);
        noticed_.set();
    }
    std::deque<std::pair<std::intptr_t, std::intptr_t>> take() {
        std::lock_guard lock(mutex_);
        // The event is reset under the same lock that empties the queue. A post arriving after
        // this sets it again, so no notice is left waiting without a wake-up.
        noticed_.reset();
        return std::exchange(notices_, {});
    }
    const Event& noticed() const { return noticed_; }

private:
    std::mutex mutex_;
    std::deque<std::pair<std::intptr_t, std::intptr_t>> notices_;
    Event noticed_;
};

// Splits at commas and drops empty pieces, so "COM1,,COM3," gives COM1 and COM3. Spaces stay part
// of a name.
std::vector<std::string> splitPorts(const std::string& text) {
    std::vector<std::string> ports;
    std::istringstream in(text);
    std::string port;
    while (std::getline(in, port, ',')) {
        if (!port.empty()) {
            ports.push_back(port);
        }
    }
    return ports;
}

// Returns the first problem in list order, or nullopt. There must be at least one port, and each
// must be COMn or start with /, with no port named twice. port[0] is readable because splitPorts
// keeps no empty names.
std::optional<std::string> portsProblem(const std::vector<std::string>& ports) {
    if (ports.empty()) {
        return "--ports names no port";
    }
    std::set<std::string> seen;
    for (const std::string& port : ports) {
        if (comNumberOf(port) == 0 && port[0] != '/') {
            return "--ports wants COMn or paths starting with /, not " + port;
        }
        if (!seen.insert(port).second) {
            return "--ports names " + port + " twice";
        }
    }
    return std::nullopt;
}

// Ident and name go together when either is set, then the radio id after a comma. The result is
// empty when nothing is known about the radio.
std::string radioText(const FleetRadio& radio) {
    std::string text;
    if (!radio.ident.empty() || !radio.name.empty()) {
        text += "ident " + radio.ident + " " + radio.name;
    }
    if (!radio.radioId.empty()) {
        text += (text.empty() ? "" : ", ") + std::string("radio ") + radio.radioId;
    }
    return text;
}

// Builds "port: result", adds the radio in parentheses and the cause after a colon, each only when
// it is non-empty.
std::string resultLine(const FleetRadio& radio) {
    std::string line = radio.port + ": " + fleetResultText(radio.result);
    if (const std::string what = radioText(radio); !what.empty()) {
        line += " (" + what + ")";
    }
    if (!radio.cause.empty()) {
        line += ": " + radio.cause;
    }
    return line;
}

// The ports' progress: on a terminal a line per port drawn again in place; otherwise a plain
// line whenever a port moves to another stage or a radio ends.
class FleetDisplay {
public:
    // One remembered stage per port, indexed by port number, all starting at Starting.
    FleetDisplay(const FleetRun& run, const CliIo& io)
        : run_(run), io_(io),
          stages_(static_cast<std::size_t>(run.portCount()), FleetStage::Starting) {}

    // On a terminal every notice redraws all ports from run_, whatever the notice says. Otherwise
    // notices for a negative port are skipped. A progress notice prints only when the port's stage
    // differs from the one recorded by the previous notice.
    void noticed(std::intptr_t port, std::intptr_t notice) {
        if (io_.terminal.errIsTerminal) {
            redraw();
            return;
        }
        if (port < 0) {
            return;
        }
        const FleetPortState s = run_.portState(static_cast<int>(port));
        if (notice == kFleetRadioEnded) {
            std::fprintf(io_.terminal.err, "%s\n", resultLine(s.radio).c_str());
        } else if (notice == kFleetProgress && s.stage != stages_[static_cast<std::size_t>(port)]) {
            std::fprintf(io_.terminal.err, "%s: %s\n", s.port.c_str(), fleetStageText(s.stage));
        }
        stages_[static_cast<std::size_t>(port)] = s.stage;
    }

private:
    void redraw() {
        if (drawn_) {
            // Moves the cursor up one row per port to overwrite the previous drawing. This needs
            // every redraw to print exactly portCount() lines. The first draw has nothing above it
            // to overwrite.
            std::fprintf(io_.terminal.err, "\x1b[%dA", run_.portCount());
        }
        for (int i = 0; i < run_.portCount(); ++i) {
            // The carriage return and erase-line let a shorter text replace a longer one without
            // leftovers.
            std::fprintf(io_.terminal.err, "\r\x1b[2K%s\n", portLine(run_.portState(i)).c_str());
        }
        std::fflush(io_.terminal.err);
        drawn_ = true;
    }

    static std::string portLine(const FleetPortState& s) {
        const int filled = s.percent * kBarWidth / 100;
        std::string line = s.port + " [" + std::string(static_cast<std::size_t>(filled), '#') +
                           std::string(static_cast<std::size_t>(kBarWidth - filled), ' ') + "] ";
        // A port shows its radio's result rather than its stage once a result exists and the port
        // has ended or waits for another radio.
        const bool ended = s.radio.result != FleetResult::None &&
                           (s.stage == FleetStage::Ended || s.stage == FleetStage::Waiting);
        line += ended ? fleetResultText(s.radio.result) : fleetStageText(s.stage);
        if (ended && s.stage == FleetStage::Waiting) {
            line += ", waiting for the next radio";
        }
        if (const std::string what = radioText(s.radio); !what.empty()) {
            line += "  " + what;
        }
        line +=
            "  (" + std::to_string(s.verified) + " verified, " + std::to_string(s.failed) + " not)";
        constexpr std::size_t kWidth = 110;
        // Caps the line at 110 characters. A wrapped line would take two rows while the redraw
        // moves up one row per port.
        return line.substr(0, kWidth);
    }

    const FleetRun& run_;
    const CliIo& io_;
    std::vector<FleetStage> stages_;
    bool drawn_ = false;
};

// On a terminal the per-port lines were overwritten, so every radio that did not verify is listed
// again. Elsewhere those lines were already printed as each radio ended. The counts go to io.out.
// A radio with any other result, such as None, counts only in the total.
void printSummary(const FleetRun& run, const CliIo& io) {
    const auto radios = run.radios();
    const auto count = [&radios](FleetResult r) {
        return std::count_if(radios.begin(), radios.end(),
                             [r](const FleetRadio& x) { return x.result == r; });
    };
    for (const FleetRadio& radio : radios) {
        if (radio.result != FleetResult::Verified && io.terminal.errIsTerminal) {
            std::fprintf(io.terminal.err, "%s\n", resultLine(radio).c_str());
        }
    }
    if (run.listUsedUp()) {
        std::fprintf(io.terminal.err, "The list has no ident left: no further radio was "
                                      "written.\n");
    }
    std::fprintf(io.out, "Radios: %zu; verified: %ld, failed: %ld, refused: %ld\n", radios.size(),
                 static_cast<long>(count(FleetResult::Verified)),
                 static_cast<long>(count(FleetResult::Failed)),
                 static_cast<long>(count(FleetResult::Refused)));
}

} // namespace

// Every check that can refuse (ports, file size, list rows, list fit) runs before run.start(), so
// a refusal touches no radio.
int runFleetCommand(AppContext& ctx, const FleetRequest& request, const CliIo& io) {
    std::FILE* err = io.terminal.err;
    const auto ports = splitPorts(request.ports);
    if (const auto problem = portsProblem(ports)) {
        std::fprintf(err, "kavprog-cli: %s\n", problem->c_str());
        return kExitUsage;
    }
    // A file is refused only when its byte count is known and differs from EEPROM::kImageSize.
    // With no byte count the check passes.
    if (const auto bytes = ctx.loadedFileBytes(); bytes && *bytes != EEPROM::kImageSize) {
        std::fprintf(err, "Refused: %s holds %ju bytes, not %d: it is not a whole configuration.\n",
                     ctx.currentFileName().c_str(), *bytes, EEPROM::kImageSize);
        return kExitRefused;
    }
    FleetSetup setup;
    setup.build = ctx.config();
    setup.ports = ctx.ports();
    setup.historyFolder = ctx.historyFolder();
    setup.config = ctx.image();
    setup.portNames = ports;
    setup.continuous = request.continuous;
    setup.logPath = request.log;
    if (!request.list.empty()) {
        const FleetList list = loadFleetList(request.list);
        for (const FleetListProblem& p : list.problems) {
            std::fprintf(err, "%s:%s %s\n", request.list.c_str(),
                         p.line > 0 ? (std::to_string(p.line) + ":").c_str() : "", p.text.c_str());
        }
        if (!list.problems.empty()) {
            std::fprintf(err, "Refused: the list has bad rows; no radio was touched.\n");
            return kExitFailed;
        }
        // The list's fit with the loaded image is checked only once every row has parsed.
        if (const auto refused = listRefusedFor(ctx.image(), ctx.models(), ctx.config())) {
            std::fprintf(err, "Refused: %s.\n", refused->c_str());
            return kExitRefused;
        }
        setup.list = list.rows;
    }
    // The sink is declared before the run, so it outlives the run that posts into it.
    QueueSink sink;
    FleetRun run(std::move(setup), sink);
    if (const auto problem = run.start()) {
        std::fprintf(err, "Error: %s.\n", problem->c_str());
        return kExitFailed;
    }
    {
        // The inner block removes the InterruptScope, restoring the earlier handlers, before the
        // summary is printed.
        Event interrupted;
        const InterruptScope scope(interrupted);
        FleetDisplay display(run, io);
        int presses = 0;
        while (!run.finished()) {
            // 0 means notices are waiting and 1 means an interrupt. Any other result leaves the
            // loop, and run.wait() below still waits for the ports.
            const int woke = waitAny({&sink.noticed(), &interrupted});
            if (woke == 1) {
                // The event is reset so the next press wakes the loop again. The handler itself
                // ends the program on the third press.
                interrupted.reset();
                if (++presses == 1) {
                    run.stop();
                    std::fprintf(err, "Stopping: the radios in progress are finished first "
                                      "(Ctrl-C again cancels them).\n");
                } else {
                    run.abort();
                }
                continue;
            }
            if (woke != 0) {
                break;
            }
            for (const auto& [port, notice] : sink.take()) {
                display.noticed(port, notice);
            }
        }
        // A notice posted just before the run counts as finished can miss the loop, hence the
        // drain below.
        run.wait();
        // The last notices may arrive after the check that every port ended.
        for (const auto& [port, notice] : sink.take()) {
            display.noticed(port, notice);
        }
    }
    printSummary(run, io);
    // Any port that did not verify, including a stopped or aborted one, gives kExitFailed.
    return run.allVerified() ? kExitOk : kExitFailed;
}

} // namespace kav
