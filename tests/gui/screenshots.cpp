// Renders every window to a PNG so its layout can be looked at:
//   KAV_SCREENSHOT_DIR=/tmp/shots build/tests/gui/gui_screenshots
#include "core/sim/DemoImage.h"
#include "core/sim/VirtualRadio.h"
#include "gui/app/About.h"
#include "gui/app/AutoDetectDialog.h"
#include "gui/app/Main.h"
#include "gui/app/PortsDialog.h"
#include "gui/common/Popups.h"
#include "gui/common/Radio_rw.h"
#include "gui/editors/Ctcss.h"
#include "gui/editors/Options.h"
#include "gui/editors/Rxchdata.h"
#include "gui/editors/Rxchedit.h"
#include "gui/editors/Scan.h"
#include "gui/editors/Selc_mem.h"
#include "gui/editors/Selcall.h"
#include "gui/editors/Squelch.h"
#include "gui/engineering/ByteMonitor.h"
#include "gui/engineering/EEpromEdit.h"
#include "gui/engineering/Engineering.h"
#include "gui/engineering/PacketMonitors.h"
#include "gui/engineering/SamplesChart.h"
#include "gui/fleet/Fleet.h"
#include "gui/report/Report.h"
#include "gui/service/Align.h"
#include "gui/service/Engoptions.h"
#include "gui/service/Firmware.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <array>
#include <cstdio>
#include <functional>

namespace {

// Shows the widget, waits for it to be exposed, runs pending events so layout and painting are
// done, grabs it to dir/name.png, prints the path and hides it. A window that never gets exposed
// is only reported on stderr, and its picture is still taken.
void save(QWidget& w, const QString& dir, const QString& name) {
    w.show();
    if (!QTest::qWaitForWindowExposed(&w)) {
        std::fprintf(stderr, "%s was not shown\n", qPrintable(name));
    }
    QApplication::processEvents();
    const QString path = dir + "/" + name + ".png";
    // grab renders the widget itself, not the screen, so other windows on top do not appear in the
    // picture.
    w.grab().save(path);
    std::printf("%s\n", qPrintable(path));
    // Hidden again so the same widget can be changed and saved once more; callers that go on using
    // a window show it again first.
    w.hide();
}

// The port dialog, auto-detect (scanning, found, not found) and the firmware window over two
// virtual radios: a silent one on COM1 and a QM2200 on COM4.
void shootPortWindows(const QString& dir) {
    // The context below looks for ports as files in this directory; the links named COM1 and COM4
    // lead to the two radios' slave devices.
    QTemporaryDir ports;
    kav::VirtualRadio silent(0x2200);
    kav::VirtualRadioFaults none;
    // With replyLimit 0 the first radio answers nothing, so probing COM1 finds no radio there.
    none.replyLimit = 0;
    silent.setFaults(none);
    kav::VirtualRadio radio(0x2200);
    // If either radio fails to start or a link cannot be made, these pictures are skipped with a
    // message and main goes on with the rest.
    if (!silent.start() || !radio.start() ||
        !QFile::link(QString::fromStdString(silent.slavePath()), ports.filePath("COM1")) ||
        !QFile::link(QString::fromStdString(radio.slavePath()), ports.filePath("COM4"))) {
        std::fprintf(stderr, "no virtual radios for the port windows\n");
        return;
    }
    kav::AppContext ctx(kav::BuildConfig::delivered(), 0,
                        kav::PortEnvironment{ports.path().toStdString()});
    // COM4 is both the context's port and the one the dialog shows selected, at 9600 baud.
    ctx.setComPort(4);
    kav::TfrmPorts portsDialog(ctx.ports(), ctx.models(), ctx.config());
    portsDialog.setSelectedPort(4);
    portsDialog.setSelectedBaudRate(9600);
    save(portsDialog, dir, "ports");

    kav::TfrmAutoDetect detect(ctx);
    detect.show();
    static_cast<void>(QTest::qWaitForWindowExposed(&detect));
    QTest::qWait(200); // probing COM1
    detect.grab().save(dir + "/autodetect-scanning.png");
    // Waits at most 300 × 10 ms = 3 s for the scan to end; the picture is taken either way.
    for (int i = 0; i < 300 && detect.scanning(); ++i) {
        QTest::qWait(10);
    }
    detect.grab().save(dir + "/autodetect-found.png");
    detect.hide();
    std::printf("%s\n", qPrintable(dir + "/autodetect-found.png"));
    // With the COM4 link gone only the silent radio is left, so showing the dialog again scans and
    // finds nothing.
    QFile::remove(ports.filePath("COM4"));
    detect.show();
    for (int i = 0; i < 300 && detect.scanning(); ++i) {
        QTest::qWait(10);
    }
    detect.grab().save(dir + "/autodetect-not-found.png");
    detect.hide();

    // The firmware window uses the context's port, so the port is opened on the answering radio
    // before the window is built.
    ctx.port().Open(radio.slavePath(), 9600);
    ctx.models().setModelByProductId(0x2200); // as the main window's start leaves it
    kav::TfrmFirmware firmware(ctx);
    firmware.show();
    static_cast<void>(QTest::qWaitForWindowExposed(&firmware));
    // Waits at most 200 × 10 ms = 2 s for the window's first read, then 50 ms more for the result
    // to be drawn.
    for (int i = 0; i < 200 && firmware.readCount() == 0; ++i) {
        QTest::qWait(10);
    }
    QTest::qWait(50);
    firmware.grab().save(dir + "/firmware.png");
    std::printf("%s\n", qPrintable(dir + "/firmware.png"));
}

// The engineering tools over a virtual QM2200 with some traffic in the monitors.
void shootEngineeringWindows(const QString& dir) {
    kav::VirtualRadio radio(0x2200);
    // Loads the demo image and 64 audio samples into the radio. Because i % 16 runs 0 to 15, the
    // samples form a sawtooth of -3000, -2600, … up to 3000 in steps of 400.
    radio.update([](kav::CommandResponder& r) {
        r.eeprom() = kav::demoImage();
        for (int i = 0; i < 64; ++i) {
            r.state().audioSamples.push_back(static_cast<std::int16_t>((i % 16) * 400 - 3000));
        }
    });
    kav::VirtualRadioFaults paced; // the monitors see the traffic as a real line carries it
    paced.lineRate = 9600;
    radio.setFaults(paced);
    if (!radio.start()) {
        std::fprintf(stderr, "no virtual radio for the engineering windows\n");
        return;
    }
    kav::AppContext ctx(kav::BuildConfig::engineering(), 1);
    ctx.port().Open(radio.slavePath(), 9600);
    ctx.models().setModelByProductId(0x2200);
    ctx.image() = kav::demoImage();

    kav::TfrmEngineering panel(ctx);
    save(panel, dir, "engineering");
    // The chart gets 126 samples of the same sawtooth directly, not from the radio.
    std::array<std::int16_t, 126> samples{};
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<std::int16_t>((static_cast<int>(i) % 16) * 400 - 3000);
    }
    panel.samplesChart().setSamples(samples);
    save(panel.samplesChart(), dir, "samples-chart");

    kav::TfrmEEpromEdit editor(ctx);
    save(editor, dir, "eeprom-8bit-dec");
    // save hid the editor, so it is shown again before its radio buttons are clicked for the
    // second picture.
    editor.show();
    editor.findChild<QAbstractButton*>("rgBase_2")->click();
    editor.findChild<QAbstractButton*>("rgDataSize_1")->click();
    save(editor, dir, "eeprom-16bit-hex");

    // The byte monitor watches the port and the two packet monitors watch the radio's two protocol
    // objects. All three are shown before any traffic, since showing registers them.
    kav::TbyteMonitorForm bytes(ctx.port());
    kav::TkavIIPacketMonitorForm kavII(ctx.radio().kavII());
    kav::TkavIPacketMonitorForm kavI(ctx.radio().kavI());
    bytes.findChild<QCheckBox*>("chkDecodeASCII")->setChecked(true);
    for (kav::MonitorForm* monitor :
         std::initializer_list<kav::MonitorForm*>{&bytes, &kavII, &kavI}) {
        monitor->show();
    }
    // The traffic runs on a worker, as a transfer does, so the monitors keep up with it.
    ctx.startWorker([&] {
        // Lines for the monitors to show: what the radio answers does not matter here.
        for (int i = 0; i < 6; ++i) {
            // Six rounds of a version request and a 16-byte read, at addresses 0, 16, … 80.
            static_cast<void>(ctx.radio().GetVersion());
            std::array<std::uint8_t, 16> block{};
            static_cast<void>(ctx.radio().Read16(16 * i, block.data()));
        }
        // A frame from the radio's side gives the kavI monitor an incoming packet; the wait gives
        // the reply at most 1000 ms to arrive.
        radio.sendKavIFrame(kav::VirtualRadio::kavIFrame(0xAA, 0x09, {0, 0, 0, 0}));
        radio.waitForPanelReplies(1, 1000);
    });
    // Waits at most 5 s for the worker; a timeout only prints a message.
    if (!QTest::qWaitFor([&] { return !ctx.transferRunning(); }, 5000)) {
        std::fprintf(stderr, "the monitors' traffic did not end\n");
    }
    // Still waits for the transfer so the worker has fully ended before the monitors are flushed
    // and grabbed.
    ctx.waitForTransfer();
    // A further 200 ms of event processing lets queued monitor lines reach the windows.
    QTest::qWait(200);
    // Grabbed while shown: hiding a monitor would unregister it and a new show clears it.
    for (const auto& [monitor, name] :
         {std::pair<kav::MonitorForm*, const char*>{&bytes, "byte-monitor"},
          {&kavII, "kavii-packet-monitor"},
          {&kavI, "kavi-packet-monitor"}}) {
        monitor->flush();
        QApplication::processEvents();
        const QString path = dir + "/" + name + ".png";
        monitor->grab().save(path);
        std::printf("%s\n", qPrintable(path));
    }
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Pictures go to KAV_SCREENSHOT_DIR, or to a relative "screenshots" directory when it is
    // unset; mkpath creates it if missing.
    const QString dir = qEnvironmentVariable("KAV_SCREENSHOT_DIR", "screenshots");
    QDir().mkpath(dir);
    using kav::BuildConfig;
    // One main-window picture per build configuration; each name is the file name of its picture.
    const std::pair<const char*, BuildConfig> configs[] = {
        {"main-qm2200", BuildConfig::delivered()}, {"main-eng", BuildConfig::engineering()},
        {"main-qm1300", {0x1300, 32, 0}},          {"main-qm5100", {0x5100, 8, 0}},
        {"main-qm3100sbt", {0x3101, 256, 0}},      {"main-qm1700", {0x1700, 1, 0}},
        {"main-qm1500", {0x1500, 128, 0}},         {"main-mask511", {0x2200, 511, 0}},
    };
    // Every main window here uses the same two settings paths in this temporary directory.
    QTemporaryDir settings;
    // Declared before any window so every popup raised from here on goes to the script rather than
    // waiting for a user.
    kav::popups::Script quiet; // start-up messages are not part of the picture
    for (const auto& [name, config] : configs) {
        // Each build's engineeringBuild field is passed as the context's second argument, as the
        // editor loop below does.
        kav::AppContext ctx(config, config.engineeringBuild);
        kav::TfrmMain window(ctx, kav::SettingsStore(settings.filePath("user.conf"),
                                                     settings.filePath("kavprog.ini")));
        window.startUp();
        save(window, dir, name);
    }
    {
        kav::AppContext ctx(BuildConfig::delivered(), 0);
        kav::TfrmFleet fleet(ctx);
        save(fleet, dir, "fleet");
    }
    kav::TAboutBox about(BuildConfig::delivered(), 1);
    about.prepareModelsInfo();
    save(about, dir, "about");
    // The progress window is driven by hand: running at 960 on a range of 0 to 2047, then ended
    // with an error text at 640.
    kav::TfrmReadWrite progress;
    progress.setWindowTitle("Reading from Radio");
    progress.setRange(0, 2047);
    progress.setRunning();
    progress.show();
    progress.setProgress(960);
    save(progress, dir, "progress-running");
    // save hid the window, so it is shown again before the result and progress are set.
    progress.setEnded();
    progress.show();
    progress.showResult("Timeout reading from radio");
    progress.setProgress(640);
    save(progress, dir, "progress-ended");

    // The receive-only channel editor and the report over the demo configuration.
    for (const auto& [name, config] :
         {std::pair<const char*, BuildConfig>{"rxchdata-qm2200", BuildConfig::delivered()},
          {"rxchdata-qm1700", {0x1700, 1, 0}}}) {
        kav::AppContext ctx(config, 0);
        // The model is set from the build's product id before the image is loaded, as every editor
        // setup below does.
        ctx.models().setModelByProductId(config.buildProductId);
        ctx.image() = kav::demoImage();
        kav::TfrmRxChData channels(ctx);
        save(channels, dir, name);
    }
    // One dialog is prepared twice, for adding and then for editing, and each picture is taken
    // right after its own prepare.
    kav::TfrmRxChEdit channel(true);
    channel.prepare(kav::TfrmRxChEdit::Mode::Add, {477000000, "ALPHA", 0}, 81, {81, 82, 83});
    save(channel, dir, "rxchedit-add");
    channel.prepare(kav::TfrmRxChEdit::Mode::Edit, {476425000, "BASE", 9}, 83);
    save(channel, dir, "rxchedit-edit");
    {
        kav::AppContext ctx(BuildConfig::delivered(), 0);
        ctx.models().setModelByProductId(0x2200);
        ctx.image() = kav::demoImage();
        ctx.setDataSource(kav::DataSource::File);
        ctx.setCurrentFileName("/home/dealer/radios/base-station.mem");
        kav::TfrmReport report(ctx);
        save(report, dir, "report");
        // printReport is handed a printer set up here for high-resolution PDF output.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir + "/report.pdf");
        report.printReport(printer);
        std::printf("%s\n", qPrintable(dir + "/report.pdf"));

        // Every receive-only channel in use and every section: a report of several pages.
        const int table = ctx.models().variableAddress(kav::kVarRxOnlyChannels);
        for (int slot = 0; slot < 100; ++slot) {
            ctx.image().setWord(table + 6 * slot, 38160 + slot);
            ctx.image().setPackedText(table + 6 * slot + 2, "CH" + std::to_string(slot));
        }
        for (const char* name : {"chkCalibration", "chkRxChannels", "chkSelcallMem"}) {
            report.findChild<QCheckBox*>(name)->setChecked(true);
        }
        // Rebuilds the report with every section before the long picture and PDF.
        report.findChild<QPushButton*>("btnCreate")->click();
        save(report, dir, "report-long");
        // The same printer object is reused; only the output file changes.
        printer.setOutputFileName(dir + "/report-long.pdf");
        report.printReport(printer);
        std::printf("%s\n", qPrintable(dir + "/report-long.pdf"));
    }

    // The main window and its progress dialog halfway through a read of a paced radio.
    kav::VirtualRadio radio(0x2200);
    radio.update([](kav::CommandResponder& r) { r.eeprom() = kav::demoImage(); });
    // At the paced 9600 line rate the read lasts long enough to be caught part way.
    kav::VirtualRadioFaults paced;
    paced.lineRate = 9600;
    radio.setFaults(paced);
    // The context's port directory is the settings directory, so the link makes this radio its
    // COM1.
    if (radio.start() &&
        QFile::link(QString::fromStdString(radio.slavePath()), settings.filePath("COM1"))) {
        kav::AppContext ctx(BuildConfig::delivered(), 0,
                            kav::PortEnvironment{settings.path().toStdString()});
        kav::TfrmMain window(ctx, kav::SettingsStore(settings.filePath("user.conf"),
                                                     settings.filePath("kavprog.ini")));
        window.startUp();
        window.show();
        // Questions raised during the read are answered yes.
        quiet.answer(true);
        // Fires in the event loop that runs during the read, 2.5 s after it is armed, and grabs
        // the progress dialog and the main window mid-read.
        QTimer::singleShot(2500, &window, [&] {
            const QString path = dir + "/progress-during-read.png";
            window.progressDialog().grab().save(path);
            window.grab().save(dir + "/main-during-read.png");
            std::printf("%s\n", qPrintable(path));
        });
        window.findChild<QPushButton*>("btnReadRadio")->click();
        // Waits for the read to end, then lets the window update before the last picture.
        ctx.waitForTransfer();
        QApplication::processEvents();
        window.grab().save(dir + "/main-after-read.png");
    }

    // The editors over the demo configuration, in builds that show different controls.
    const std::pair<const char*, BuildConfig> editorBuilds[] = {
        {"qm2200", BuildConfig::delivered()}, {"eng", BuildConfig::engineering()},
        {"qm1500", {0x1500, 128, 0}},         {"qm1300", {0x1300, 32, 0}},
        {"qm3100sbt", {0x3101, 256, 0}},
    };
    for (const auto& [name, config] : editorBuilds) {
        kav::AppContext ctx(config, config.engineeringBuild);
        ctx.models().setModelByProductId(config.buildProductId);
        ctx.image() = kav::demoImage();
        const QString suffix = QString("-") + name;
        kav::TfrmScan scan(ctx);
        scan.show();
        auto* pages = scan.findChild<QTabWidget*>("pcScanMem");
        // Takes one picture per visible tab. save hides the window, so it is shown again before
        // the next tab is selected.
        for (int page = 0; page < pages->count(); ++page) {
            if (pages->isTabVisible(page)) {
                pages->setCurrentIndex(page);
                save(scan, dir, QString("scan-page%1").arg(page + 1) + suffix);
                scan.show();
            }
        }
        scan.hide();
        kav::TfrmSelcall selcall(ctx);
        save(selcall, dir, "selcall" + suffix);
        kav::TfrmSquelch squelch(ctx);
        save(squelch, dir, "squelch" + suffix);
        kav::TfrmOptions options(ctx);
        save(options, dir, "options" + suffix);
        kav::TfrmCtcss ctcss(ctx);
        save(ctcss, dir, "ctcss" + suffix);
    }
    kav::AppContext ctx(BuildConfig::delivered(), 0);
    ctx.models().setModelByProductId(0x2200);
    ctx.image() = kav::demoImage();
    kav::TfrmSelcallIdents memories(ctx);
    // Identities of length 5; the second picture has cell (3, 1) focused and open in its editor.
    memories.setIdentLength(5);
    save(memories, dir, "selcall-memory");
    memories.show();
    auto* grid = memories.findChild<QTableWidget*>("sgSelcallMemory");
    grid->setFocus();
    grid->setCurrentCell(3, 1);
    grid->editItem(grid->item(3, 1));
    save(memories, dir, "selcall-memory-editing");
    shootPortWindows(dir);
    shootEngineeringWindows(dir);
    // Each build gets its own context, so a model set for one does not carry into the other.
    for (const auto& [name, config] : {std::pair{"engoptions-eng", BuildConfig::engineering()},
                                       std::pair{"engoptions-qm3100", BuildConfig{0x3100, 4, 0}}}) {
        kav::AppContext engCtx(config, 1);
        engCtx.models().setModelByProductId(config.buildProductId);
        kav::TfrmEngOptions engOptions(engCtx);
        save(engOptions, dir, name);
    }
    // The alignment window offline, every page it shows, in builds that show different controls.
    for (const auto& [name, config] : {std::pair{"qm2200", BuildConfig::delivered()},
                                       std::pair{"eng", BuildConfig::engineering()},
                                       std::pair{"qm5100-eng", BuildConfig{0x5100, 8, 1}},
                                       std::pair{"qm1500", BuildConfig{0x1500, 128, 0}}}) {
        kav::AppContext alignCtx(config, config.engineeringBuild);
        alignCtx.models().setModelByProductId(config.buildProductId);
        alignCtx.image() = kav::demoImage();
        kav::TformAlign align(alignCtx);
        // Offline, the window is shown over the demo image without talking to a radio, so every
        // page can be pictured.
        align.setOffline(true);
        align.show();
        auto* pages = align.findChild<QTabWidget*>("PageControl1");
        // Same pattern as the scan tabs: select each visible page, save, and show again.
        for (int page = 0; page < pages->count(); ++page) {
            if (pages->isTabVisible(page)) {
                pages->setCurrentIndex(page);
                save(align, dir, QString("align-page%1-%2").arg(page + 1).arg(name));
                align.show();
            }
        }
        align.hide();
    }
    return 0;
}
