// Fleet programming against virtual QM2200s paced at 9600 baud: 1, 4 and 8 radios on as many
// ports at once. Prints the time per radio, the ratio of 8 ports to 1 port (goal <= 1.2), and
// one radio's whole run (product ID, backup read, write, read-back, resets) beside the pure
// wire time of its traffic (goal <= 1.1).
//   build/bench/fleet_bench
#include "WireTime.h"
#include "core/fleet/Fleet.h"
#include "core/sim/VirtualRadio.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// The same rate paces every virtual radio and turns frame bytes into wire time, so the printed
// ratio compares like with like.
constexpr std::uint32_t kBaud = 9600;

// Totals of one fleet run: elapsedMs spans run.start() to run.wait() for all radios together.
struct Figures {
    double elapsedMs = 0;
    double wireMs = 0; // of the slowest radio's traffic
    int verified = 0;
};

// Each radio gets its own EEPROM pattern, (a + i) % 0x60, while the image to write uses a % 0x70,
// so every radio's contents differ from what the fleet writes and the verify reads back real
// changes.
Figures programRadios(int count, const std::string& history) {
    std::vector<std::unique_ptr<kav::VirtualRadio>> sims;
    std::vector<kav::CommandResponder> before;
    kav::FleetSetup setup;
    setup.historyFolder = history;
    // Filling starts at address 2 because the word at 0 is set to the product ID 0x2200 below.
    for (int a = 2; a < kav::EEPROM::kImageSize; ++a) {
        setup.config.setByte(a, a % 0x70);
    }
    setup.config.setWord(0, 0x2200);
    std::string list = "ident,name\n";
    for (int i = 0; i < count; ++i) {
        auto& sim = *sims.emplace_back(std::make_unique<kav::VirtualRadio>(0x2200));
        sim.update([i](kav::CommandResponder& r) {
            for (int a = 2; a < kav::EEPROM::kImageSize; ++a) {
                r.eeprom().setByte(a, (a + i) % 0x60);
            }
        });
        kav::VirtualRadioFaults paced;
        paced.lineRate = kBaud;
        sim.setFaults(paced);
        if (!sim.start()) {
            std::perror("virtual radio");
            std::exit(1);
        }
        // Taken after start but before any traffic, so wireTimeMs can replay the radio's requests
        // on this copy and get the same replies.
        before.push_back(sim.snapshot());
        setup.portNames.push_back(sim.slavePath());
        char row[32];
        // Idents run 10000 upwards in five digits: for i = 3 the row is "10003,R3".
        std::snprintf(row, sizeof row, "%05d,R%d\n", 10000 + i, i);
        list += row;
    }
    setup.list = kav::parseFleetList(list).rows;
    kav::NullSink sink;
    kav::FleetRun run(std::move(setup), sink);
    const auto start = Clock::now();
    // A true result from start() means the run never began, and the bench stops with status 1.
    if (run.start()) {
        std::exit(1);
    }
    run.wait();
    Figures f;
    f.elapsedMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    // Only Verified radios are counted; every other result is printed with its port and cause.
    for (const kav::FleetRadio& r : run.radios()) {
        f.verified += r.result == kav::FleetResult::Verified ? 1 : 0;
        if (r.result != kav::FleetResult::Verified) {
            std::fprintf(stderr, "%s: %s %s\n", r.port.c_str(), kav::fleetResultText(r.result),
                         r.cause.c_str());
        }
    }
    // Ports run in parallel, so the slowest radio's wire time is the floor for the elapsed time,
    // and the maximum is kept.
    for (std::size_t i = 0; i < sims.size(); ++i) {
        f.wireMs =
            std::max(f.wireMs, kav::bench::wireTimeMs(before[i], sims[i]->requests(), kBaud));
    }
    return f;
}

} // namespace

int main() {
    // mkdtemp replaces the XXXXXX in place; the same history folder serves all three runs and is
    // removed at the end.
    char folder[] = "/tmp/kav-fleet-bench-XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
        std::perror("history folder");
        return 1;
    }
    std::printf("QM2200 radios paced at %u baud, one per port, all ports at once\n", kBaud);
    double one = 0;
    double eight = 0;
    for (const int count : {1, 4, 8}) {
        const Figures f = programRadios(count, folder);
        std::printf("%d port%s  %d/%d verified  %7.0f ms in all  %7.0f ms per radio  slowest "
                    "radio's wire time %7.0f ms  ratio %.3f\n",
                    count, count == 1 ? " " : "s", f.verified, count, f.elapsedMs,
                    f.elapsedMs / count, f.wireMs, f.elapsedMs / f.wireMs);
        (count == 1 ? one : eight) = f.elapsedMs;
    }
    std::printf("One radio: read + write + verify %.0f ms against its wire time: see ratio above "
                "(goal <= 1.1)\n",
                one);
    // Near 1 means eight radios on eight ports took about as long as one radio alone.
    std::printf("8 ports against 1 port: %.3f (goal <= 1.2)\n", eight / one);
    std::filesystem::remove_all(folder);
    return 0;
}
