// What the byte monitor and both packet monitors cost a transfer. Runs Read radio through the
// main window against the virtual radio paced at 9600 baud, alternately without and with the
// three monitors open, and prints the read-time ratio, the main thread's time spent building
// and painting monitor lines and its CPU per second of traffic, and the resident memory after
// each ten minutes of forty minutes' worth of 9600-baud traffic pushed through the monitors
// 80 times as fast (the virtual radio unpaced, the requests spaced out), so it takes 30 s.
// Then a day's worth (or `hours`) of a fully busy 9600-baud line goes through three monitors
// of their own `speed-up` times as fast, the window's timers running, printing the resident
// memory after each simulated hour: the packet monitors' notices are posted straight to their
// queues, the byte monitor's bytes cross a pseudo-terminal to a serial port of its own.
//   QT_QPA_PLATFORM=offscreen build/bench/monitor_bench [rounds [hours [speed-up]]]
//   QT_QPA_PLATFORM=offscreen build/bench/monitor_bench soak [hours [speed-up]]
#include "core/link/Kaviiprotocol.h"
#include "core/link/Kaviprotocol.h"
#include "core/link/SerialPort.h"
#include "core/sim/PtyPair.h"
#include "core/sim/VirtualRadio.h"
#include "gui/app/Main.h"
#include "gui/app/SettingsStore.h"
#include "gui/common/Popups.h"
#include "gui/engineering/ByteMonitor.h"
#include "gui/engineering/MonitorForm.h"
#include "gui/engineering/MonitorLog.h"
#include "gui/engineering/PacketMonitors.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::uint32_t kBaud = 9600;
// Forty minutes of a line that carries 960 bytes a second, counted over both directions,
// sent 80 times as fast as that line would carry it.
constexpr long kSimulatedBytes = 960L * 2400L;
constexpr long kSpeedUp = 80;
// One Read16 exchange on the wire: a 7-byte request frame and a 23-byte reply frame.
constexpr long kBytesPerBlock = 30;

double threadCpuMs() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

long residentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

std::vector<kav::MonitorForm*> monitors(QWidget& window) {
    std::vector<kav::MonitorForm*> found;
    for (QDialog* dialog : window.findChildren<QDialog*>()) {
        if (auto* monitor = dynamic_cast<kav::MonitorForm*>(dialog)) {
            found.push_back(monitor);
        }
    }
    return found;
}

// Building and painting lines, or only painting the logs.
double paintMs(QWidget& window, bool logsOnly = false) {
    double ms = 0;
    for (kav::MonitorForm* monitor : monitors(window)) {
        ms += std::chrono::duration<double, std::milli>(logsOnly ? monitor->log().paintTime()
                                                                 : monitor->paintTime())
                  .count();
    }
    return ms;
}

struct ReadTiming {
    double seconds;
    double mainCpuMs;
};

// One Read radio through the main window, as a person would start it.
ReadTiming readOnce(kav::TfrmMain& window, kav::AppContext& ctx) {
    kav::popups::Script answers;
    answers.answer(true); // "All current edit data will be lost."
    const double cpu = threadCpuMs();
    const auto start = Clock::now();
    window.findChild<QPushButton*>("btnReadRadio")->click();
    ctx.waitForTransfer();
    QApplication::processEvents();
    for (kav::MonitorForm* monitor : monitors(window)) {
        monitor->flush();
    }
    return {std::chrono::duration<double>(Clock::now() - start).count(), threadCpuMs() - cpu};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Keeps the UI thread turning until `done`.
void runUntil(const std::function<bool()>& done, const std::function<void()>& onTick) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        onTick();
        if (done()) {
            loop.quit();
        }
    });
    poll.start(20);
    loop.exec();
}

// A monitor whose notice queue the benchmark posts to, as its source would.
template <typename Form, typename Source> class FedMonitor : public Form {
public:
    explicit FedMonitor(Source& source) : Form(source) {}
    kav::NoticeQueue& queue() { return this->notices(); }
};

// One second of a fully busy 9600-baud line, 960 bytes: half of it KAV II exchanges (a 7-byte
// request frame carrying a 3-byte payload, a 23-byte reply frame carrying 17), half KAV I
// frames of 7 bytes, each answered by a 7-byte panel reply. The byte monitor would log a line
// per frame; most of those are stood in for by rate-change lines, since at a high speed-up
// the port's bounded copy queues drop most bytes before the window reads them.
constexpr int kKavIIExchangesPerSecond = 16;
constexpr int kKavIPairsPerSecond = 34;
constexpr int kFramesPerSecond = 2 * (kKavIIExchangesPerSecond + kKavIPairsPerSecond);
constexpr int kTxBytesPerSecond = 7 * (kKavIIExchangesPerSecond + kKavIPairsPerSecond);
constexpr int kRxBytesPerSecond = 23 * kKavIIExchangesPerSecond + 7 * kKavIPairsPerSecond;

struct SoakResult {
    std::vector<long> hourlyKiB;
    double seconds = 0;
};

// `speedUp` 0: as fast as the windows take it, that is as fast as their queues empty.
SoakResult soak(kav::AppContext& ctx, int hours, long speedUp) {
    kav::PtyPair line;
    kav::SerialPort port;
    if (!line.isOpen() || port.Open(line.slavePath(), kBaud) != 1) {
        std::fprintf(stderr, "no pseudo-terminal for the byte monitor\n");
        return {};
    }
    FedMonitor<kav::TbyteMonitorForm, kav::SerialPort> bytes(port);
    FedMonitor<kav::TkavIIPacketMonitorForm, kav::kavII_Protocol> kavII(ctx.radio().kavII());
    FedMonitor<kav::TkavIPacketMonitorForm, kav::kavI_Protocol> kavI(ctx.radio().kavI());
    const std::initializer_list<kav::MonitorForm*> forms{&bytes, &kavII, &kavI};
    for (kav::MonitorForm* monitor : forms) {
        monitor->show();
    }
    bytes.findChild<QCheckBox*>("chkDecodeASCII")->setChecked(true); // the longest lines

    // The line's bytes cross the pseudo-terminal on a thread of their own, a simulated second
    // at a time, never ahead of the notices.
    const long simulatedSeconds = 3600L * hours;
    std::atomic<long> fed{0};
    std::atomic<long> carried{0};
    std::atomic<bool> stop{false};
    std::thread wire([&] {
        const std::vector<std::uint8_t> tx(kTxBytesPerSecond, 0x5A);
        std::vector<std::uint8_t> rx(kRxBytesPerSecond);
        for (std::size_t i = 0; i < rx.size(); ++i) {
            rx[i] = static_cast<std::uint8_t>(i * 7);
        }
        std::vector<std::uint8_t> drain(65536);
        while (!stop.load()) {
            while (::read(line.master(), drain.data(), drain.size()) > 0) {
            }
            if (carried.load() >= fed.load() ||
                !port.Send(tx.data(), static_cast<int>(tx.size()))) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                continue;
            }
            static_cast<void>(line.write(rx)); // a stall shows as bytes not carried
            carried.fetch_add(1);
        }
    });

    int slot = 0;
    const auto feedSecond = [&] {
        for (int i = 0; i < kKavIIExchangesPerSecond; ++i, slot = (slot + 1) % 32) {
            kavII.queue().post(kav::kKavIISentNotice, slot, 3);
            kavII.queue().post(kav::kKavIIReceivedNotice, slot, 17);
        }
        for (int i = 0; i < kKavIPairsPerSecond; ++i, slot = (slot + 1) % 32) {
            kavI.queue().post(kav::kKavIReceivedNotice, slot, 7);
            kavI.queue().post(kav::kKavISentNotice, slot, 7);
        }
        for (int i = 0; i < kFramesPerSecond; ++i) {
            bytes.queue().post(kav::TbyteMonitorForm::kNoticeMessage, kav::kNoticeBaudRate, kBaud);
        }
    };
    // Another simulated second goes in only while every queue has room for it, so nothing is
    // dropped and the feed runs as fast as the windows empty their queues on their timers. The
    // serial port posts to the byte monitor meanwhile: an eighth of its queue is left for that.
    const auto roomForASecond = [&] {
        return bytes.queue().size() + kFramesPerSecond <= kav::MonitorForm::kMaxNotices * 7 / 8 &&
               kavII.queue().size() + 2 * kKavIIExchangesPerSecond <=
                   kav::MonitorForm::kMaxNotices &&
               kavI.queue().size() + 2 * kKavIPairsPerSecond <= kav::MonitorForm::kMaxNotices;
    };

    SoakResult result;
    const auto start = Clock::now();
    QEventLoop loop;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        const long due = speedUp == 0
                             ? simulatedSeconds
                             : std::min(simulatedSeconds,
                                        static_cast<long>(elapsed * static_cast<double>(speedUp)));
        while (fed.load() < due && roomForASecond()) {
            feedSecond();
            if (fed.fetch_add(1) % 3600 == 3599) {
                result.hourlyKiB.push_back(residentKiB());
                std::printf("  hour %2ld: %.1f MB resident (%.0f s in)\n", fed.load() / 3600,
                            static_cast<double>(result.hourlyKiB.back()) / 1024.0, elapsed);
                std::fflush(stdout);
            }
        }
        if (fed.load() >= simulatedSeconds) {
            loop.quit();
        }
    });
    tick.start(5);
    loop.exec();
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    stop.store(true);
    wire.join();

    std::size_t shown = 0;
    std::size_t dropped = 0;
    for (kav::MonitorForm* monitor : forms) {
        monitor->flush();
        shown += static_cast<std::size_t>(monitor->log().lineCount());
    }
    for (kav::NoticeQueue* queue : {&bytes.queue(), &kavII.queue(), &kavI.queue()}) {
        dropped += queue->dropped();
    }
    std::printf("  %zu lines shown in the three logs; %zu notices dropped by full queues; "
                "the bytes of %.1f %% of the %ld simulated seconds crossed the serial port\n",
                shown, dropped,
                100.0 * static_cast<double>(carried.load()) / static_cast<double>(simulatedSeconds),
                simulatedSeconds);
    return result;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const bool soakOnly = argc > 1 && std::string(argv[1]) == "soak";
    const int rounds = argc > 1 && !soakOnly ? std::max(1, std::atoi(argv[1])) : 3;
    const int hours = argc > 2 ? std::max(1, std::atoi(argv[2])) : 24;
    const long speedUp = argc > 3 ? std::max(0L, std::atol(argv[3])) : 0;

    kav::VirtualRadio sim(0x2200);
    kav::VirtualRadioFaults paced;
    paced.lineRate = kBaud;
    sim.setFaults(paced);
    if (!sim.start()) {
        std::perror("virtual radio");
        return 1;
    }
    QTemporaryDir dir;
    QFile::link(QString::fromStdString(sim.slavePath()), dir.filePath("COM1"));
    kav::popups::Script quiet; // the start-up's missing default file is only noted
    kav::AppContext ctx(kav::BuildConfig::engineering(), 0,
                        kav::PortEnvironment{dir.path().toStdString()});
    kav::TfrmMain window(ctx, kav::SettingsStore(dir.filePath("user.conf"), dir.filePath("k.ini")));
    window.startUp();
    window.show();

    if (!soakOnly) {
        std::vector<double> without;
        std::vector<double> with;
        double withCpuMs = 0;
        double withoutCpuMs = 0;
        double withSeconds = 0;
        const double paintBefore = paintMs(window);
        const double logPaintBefore = paintMs(window, true);
        for (int round = 0; round < rounds; ++round) {
            for (kav::MonitorForm* monitor : monitors(window)) {
                monitor->close();
            }
            const ReadTiming plain = readOnce(window, ctx);
            without.push_back(plain.seconds);
            withoutCpuMs += plain.mainCpuMs;
            for (const char* item :
                 {"mnuByteMonitor", "mnuKAVIPacketMonitor", "mnuKAVIIPacketMonitor"}) {
                window.findChild<QAction*>(item)->trigger();
            }
            const ReadTiming watched = readOnce(window, ctx);
            with.push_back(watched.seconds);
            withCpuMs += watched.mainCpuMs;
            withSeconds += watched.seconds;
        }
        const double paint = paintMs(window) - paintBefore;
        const double logPaint = paintMs(window, true) - logPaintBefore;
        std::printf("Read radio at %u baud, %d rounds, median of each:\n", kBaud, rounds);
        std::printf("  without monitors %.3f s, with the three monitors open %.3f s: ratio %.4f "
                    "(goal <= 1.02)\n",
                    median(without), median(with), median(with) / median(without));
        std::printf(
            "  main thread, per second of traffic: %.2f ms putting monitor lines on screen (%.2f "
            "ms of it painting the logs), %.1f ms CPU with the monitors against %.1f ms without\n",
            paint / withSeconds, logPaint / withSeconds, withCpuMs / withSeconds,
            withoutCpuMs / (static_cast<double>(rounds) * median(without)));
        // A millisecond per second is a tenth of a percent of one core.
        std::printf("  the UI thread's share of one core for the monitors: %.2f %% building and "
                    "painting lines, %.2f %% by its CPU with against without (goal < 2 %%)\n",
                    paint / withSeconds / 10.0,
                    (withCpuMs / withSeconds -
                     withoutCpuMs / (static_cast<double>(rounds) * median(without))) /
                        10.0);

        // Forty minutes of traffic, sped up, the monitors open and painting.
        sim.setFaults({});
        const long blocks = kSimulatedBytes / kBytesPerBlock;
        std::atomic<long> done{0};
        ctx.startWorker([&] {
            std::uint8_t bytes[16];
            const auto begin = Clock::now();
            const auto blockTime =
                std::chrono::microseconds(1000000 * kBytesPerBlock / 960 / kSpeedUp);
            for (long i = 0; i < blocks; ++i) {
                std::this_thread::sleep_until(begin + i * blockTime);
                // Traffic is what is measured; the reads' answers are not.
                static_cast<void>(ctx.radio().Read16(static_cast<int>((i * 16) % 2048), bytes));
                done.store(i + 1);
                if (i % 1000 == 999) {
                    sim.clearRecords(); // the virtual radio's log of requests is not the program's
                }
            }
        });
        // Resident memory as each quarter of the traffic has gone through.
        std::vector<long> quarters;
        long peak = 0;
        const auto start = Clock::now();
        runUntil([&] { return !ctx.transferRunning(); },
                 [&] {
                     const long now = residentKiB();
                     peak = std::max(peak, now);
                     if (done.load() >= blocks * static_cast<long>(quarters.size() + 1) / 4) {
                         quarters.push_back(now);
                     }
                 });
        ctx.waitForTransfer();
        QApplication::processEvents();
        // A log still filling up (the byte monitor's long lines come few and far between at
        // this speed) still adds to the resident memory.
        std::string shownLines;
        for (kav::MonitorForm* monitor : monitors(window)) {
            monitor->flush();
            shownLines += (shownLines.empty() ? "" : ", ") + monitor->windowTitle().toStdString() +
                          " " + std::to_string(monitor->log().lineCount());
        }
        std::printf(
            "Simulated 40 minutes at %u baud (%ld blocks, %ld bytes), %ldx sped up, in %.1f s:\n",
            kBaud, blocks, blocks * kBytesPerBlock, kSpeedUp,
            std::chrono::duration<double>(Clock::now() - start).count());
        std::printf("  resident memory after each ten minutes:");
        for (const long kib : quarters) {
            std::printf(" %.1f MB", static_cast<double>(kib) / 1024.0);
        }
        std::printf("; at the end %.1f MB, peak %.1f MB; lines shown: %s (at most %d each)\n",
                    static_cast<double>(residentKiB()) / 1024.0, static_cast<double>(peak) / 1024.0,
                    shownLines.c_str(), kav::MonitorForm::kMaxLines);
    }

    // A day of a fully busy line, sped up, through three monitors of the benchmark's own.
    for (kav::MonitorForm* monitor : monitors(window)) {
        monitor->close();
    }
    if (speedUp == 0) {
        std::printf("Simulated %d hours of a fully busy %u-baud line, as fast as the monitors "
                    "take it:\n",
                    hours, kBaud);
    } else {
        std::printf("Simulated %d hours of a fully busy %u-baud line, at most %ldx sped up:\n",
                    hours, kBaud, speedUp);
    }
    std::fflush(stdout);
    const SoakResult day = soak(ctx, hours, speedUp);
    if (day.hourlyKiB.size() > 1) {
        const auto [low, high] = std::minmax_element(day.hourlyKiB.begin(), day.hourlyKiB.end());
        std::printf("  took %.1f s (%.0fx); resident memory after the first hour %.1f MB, from "
                    "then on between %.1f and %.1f MB: spread %.2f MB (goal <= 2 MB)\n",
                    day.seconds, 3600.0 * hours / day.seconds,
                    static_cast<double>(day.hourlyKiB.front()) / 1024.0,
                    static_cast<double>(*low) / 1024.0, static_cast<double>(*high) / 1024.0,
                    static_cast<double>(*high - *low) / 1024.0);
    }
    return 0;
}
