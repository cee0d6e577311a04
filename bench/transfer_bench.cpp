// A full read and a full write of a QM2200 image through the workflows, against the virtual
// radio paced at 9600 baud, beside the pure wire time: every frame byte of every request and
// reply x 10 bits / 9600, with no gap between them. Also the CPU the process uses while the
// port sits open and idle.
//   build/bench/transfer_bench [idle seconds]
#include "WireTime.h"
#include "core/sim/VirtualRadio.h"
#include "core/workflow/AppContext.h"
#include "core/workflow/PortOpening.h"
#include "core/workflow/RadioWorkflow.h"
#include "core/workflow/WorkflowUi.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
// Used both to pace the virtual radio and to turn frame bytes into wire time.
constexpr std::uint32_t kBaud = 9600;

// Says yes to everything, lets the worker run, keeps its hand-overs for the main thread.
class BenchUi : public kav::WorkflowUi, public kav::MessageSink {
public:
    // Prints warnings instead of waiting for a person, so an unattended run never stalls.
    void warn(const std::string& text, const std::string& caption) override {
        std::fprintf(stderr, "warning: %s (%s)\n", text.c_str(), caption.c_str());
    }
    // Every confirmation is answered yes, so the read and write workflows run to the end.
    bool ask(const std::string&, const std::string&, Icon) override { return true; }
    void statusChanged() override {}
    void portPanelsChanged() override {}
    void radioPanelCleared() override {}
    void capabilitiesChanged() override {}
    // Starts the session directly with no progress window; the caller waits for it through
    // ctx.waitForTransfer().
    void runTransfer(kav::TransferSession& session) override { session.start(); }
    MessageSink& progressSink() override { return *this; }
    void post(std::uint32_t, std::intptr_t, std::intptr_t) override {}
    // Steps the worker hands to the UI thread are queued under the mutex and run only when drain()
    // is called.
    void onUiThread(std::function<void()> step) override {
        std::lock_guard lock(mutex_);
        steps_.push_back(std::move(step));
    }
    // Runs the queued steps in the order they were posted, then empties the queue.
    void drain() {
        std::lock_guard lock(mutex_);
        for (auto& step : steps_) {
            step();
        }
        steps_.clear();
    }

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> steps_;
};

// Times one workflow command against the pure wire time of exactly the traffic it caused.
template <typename Command>
void timeCommand(const char* name, kav::VirtualRadio& sim, kav::AppContext& ctx, BenchUi& ui,
                 Command command) {
    const kav::CommandResponder before = sim.snapshot();
    // Clearing the records leaves requests() holding only this command's traffic, and the snapshot
    // above is the radio state that traffic started from.
    sim.clearRecords();
    const auto start = Clock::now();
    const bool started = command(ctx, ui) == kav::Outcome::Done;
    ctx.waitForTransfer();
    const double elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    // The queued UI steps run after the clock has stopped, so they are not counted in the elapsed
    // time.
    ui.drain();
    const double wire = kav::bench::wireTimeMs(before, sim.requests(), kBaud);
    std::printf("%-11s %s  %8.0f ms  wire time %8.0f ms  ratio %.3f (goal <= 1.05)\n", name,
                started ? "ok    " : "FAILED", elapsed, wire, elapsed / wire);
}

// Process CPU covers every thread, so any reader or worker thread that keeps spinning while idle
// shows up here.
double processCpuMs() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    const int idleSeconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    kav::VirtualRadio sim(0x2200);
    // Values below 0x70 never equal the 7E/7F framing bytes, so frame sizes stay exact; addresses
    // 0 and 1 keep their constructed contents.
    sim.update([](kav::CommandResponder& r) {
        for (int a = 2; a < kav::EEPROM::kImageSize; ++a) {
            r.eeprom().setByte(a, a % 0x70);
        }
    });
    kav::VirtualRadioFaults paced;
    paced.lineRate = kBaud;
    sim.setFaults(paced);
    if (!sim.start()) {
        std::perror("virtual radio");
        return 1;
    }
    char dirTemplate[] = "/tmp/kav-bench-XXXXXX";
    if (::mkdtemp(dirTemplate) == nullptr) {
        std::perror("ports folder");
        return 1;
    }
    const std::filesystem::path dir = dirTemplate;
    // The folder given to PortEnvironment names the virtual radio's terminal COM1, as a real port
    // would be named.
    std::filesystem::create_symlink(sim.slavePath(), dir / "COM1");

    BenchUi ui;
    {
        kav::AppContext ctx(kav::BuildConfig::delivered(), 0, kav::PortEnvironment{dir.string()});
        // Selects the model by the same product ID that the virtual radio was built with.
        ctx.models().setModelByProductId(0x2200);
        if (!kav::openComPort(ctx, ui)) {
            return 1;
        }
        std::printf("QM2200 image, 16-byte blocks, radio paced at %u baud\n", kBaud);
        // The read runs first; the write then sends the image the read has just loaded.
        timeCommand("Read radio", sim, ctx, ui, kav::readRadio);
        timeCommand("Write radio", sim, ctx, ui,
                    [](kav::AppContext& c, BenchUi& u) { return kav::writeRadio(c, u); });

        const double cpuBefore = processCpuMs();
        // The port stays open through this sleep, so any CPU counted here is spent while the link
        // sits idle.
        std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
        const double cpu = processCpuMs() - cpuBefore;
        std::printf("Idle with the port open for %d s: process CPU %.2f ms (goal near 0)\n",
                    idleSeconds, cpu);
    }
    std::filesystem::remove_all(dir);
    return 0;
}
