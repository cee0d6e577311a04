/*
 * Builds the window that writes one configuration into radios on many ports at once, and drives a
 * FleetRun from it. startClick gathers a FleetSetup from the controls: the ticked ports, the
 * configuration from the current image or a checked .mem file, and an optional customer list. It
 * then frees the main window's port if the run needs it, creates one table row per port and starts
 * the run. The runner's notices come through sink_ into noticed, which redraws that port's row and
 * calls runEnded once the run has finished. runEnded summarises the results, reopens the main
 * port, and closes the window if a close was asked for during the run; a non-null run_ is what
 * marks a run as in progress.
 */
#include "gui/fleet/Fleet.h"

#include "core/link/PortList.h"
#include "core/workflow/AppContext.h"
#include "core/workflow/MemFile.h"
#include "gui/common/DialogUi.h"
#include "gui/common/Popups.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

namespace kav {

namespace {

// Table columns in display order; kColumns is their count and sizes kHeaders and the per-row item
// loop in startClick.
enum Column { kPort, kRadio, kIdent, kProgress, kResult, kColumns };
constexpr std::array<const char*, kColumns> kHeaders{"Port", "Radio ID", "Ident and name",
                                                     "Progress", "Result"};
// At most this many list problems are spelled out in the warning; the rest are summed up in one
// line.
constexpr int kProblemsShown = 10;
constexpr const char* kCaption = "Program many radios";

QString text(const std::string& s) {
    return QString::fromStdString(s);
}

// The result's text, followed by ": " and the cause when the runner gave one.
QString resultText(const FleetRadio& radio) {
    QString result = fleetResultText(radio.result);
    if (!radio.cause.empty()) {
        result += ": " + text(radio.cause);
    }
    return result;
}

QLineEdit* fileEdit(const char* name, const QString& placeholder) {
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setPlaceholderText(placeholder);
    edit->setMinimumWidth(260);
    return edit;
}

// The label's mnemonic moves focus to its edit.
QLabel* buddyLabel(const char* caption, const char* name, QLineEdit* edit) {
    auto* label = new QLabel(caption);
    label->setObjectName(name);
    label->setBuddy(edit);
    return label;
}

// One line of the grid: what names the file (a label or a radio button), its edit, Browse.
QPushButton* addFileRow(QGridLayout* grid, int row, QWidget* lead, QLineEdit* edit,
                        const char* browseName) {
    auto* browse = new QPushButton("Browse...");
    browse->setObjectName(browseName);
    grid->addWidget(lead, row, 0);
    grid->addWidget(edit, row, 1);
    grid->addWidget(browse, row, 2);
    return browse;
}

} // namespace

// sink_ passes only kMsgFleet messages on to noticed, with the port index in wParam and the notice
// kind in lParam; other messages are dropped.
TfrmFleet::TfrmFleet(AppContext& context, QWidget* parent)
    : KavDialog(parent), ctx_(context),
      sink_(this, [this](std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam) {
          if (message == kMsgFleet) {
              noticed(wParam, lParam);
          }
      }) {
    setObjectName("frmFleet");
    setWindowTitle(kCaption);
    buildLayout();
    resize(900, 620);
}

// Waits for the run to end before the window's members, sink_ among them, are destroyed.
TfrmFleet::~TfrmFleet() {
    if (run_) {
        run_->abort(); // the radios in progress still get their closing reset
        run_->wait();
    }
}

// Setup sits above the table, and the table gets stretch 1 so it takes any extra height.
void TfrmFleet::buildLayout() {
    auto* root = new QVBoxLayout(this);
    root->addWidget(buildSetup(), 0);
    root->addWidget(buildProgress(), 1);
    summary_ = new QLabel;
    summary_->setObjectName("SummaryLbl");
    summary_->setWordWrap(true);
    root->addWidget(summary_);
    auto* buttons = new QHBoxLayout;
    start_ = new QPushButton("&Start");
    start_->setObjectName("StartBtn");
    start_->setDefault(true);
    stop_ = new QPushButton("S&top");
    stop_->setObjectName("StopBtn");
    stop_->setEnabled(false);
    stop_->setToolTip("No further radio starts; the radios in progress are finished");
    close_ = new QPushButton("&Close");
    close_->setObjectName("CloseBtn");
    buttons->addWidget(start_);
    buttons->addWidget(stop_);
    buttons->addStretch(1);
    buttons->addWidget(close_);
    root->addLayout(buttons);
    connect(start_, &QPushButton::clicked, this, &TfrmFleet::startClick);
    connect(stop_, &QPushButton::clicked, this, &TfrmFleet::stopClick);
    // Close goes through close(), so a click during a run reaches closeEvent and cancels rather
    // than vanishing.
    connect(close_, &QPushButton::clicked, this, &TfrmFleet::close);
}

QWidget* TfrmFleet::buildSetup() {
    // All setup controls live in setupArea_, so setRunning can disable them with one call.
    setupArea_ = new QWidget;
    auto* row = new QHBoxLayout(setupArea_);
    row->setContentsMargins(0, 0, 0, 0);

    auto* what = new QGroupBox("What to write");
    what->setObjectName("SetupGrp");
    auto* grid = new QGridLayout(what);
    useImage_ = new QRadioButton("The current &image");
    useImage_->setObjectName("UseImageRb");
    useFile_ = new QRadioButton("Configuration &file:");
    useFile_->setObjectName("UseFileRb");
    // The file is the default source; whether the image choice is enabled is decided in FormShow.
    useFile_->setChecked(true);
    configEdit_ = fileEdit("ConfigEdit", "a .mem file");
    listEdit_ = fileEdit("ListEdit", "optional: ident,name[,radio_id] CSV");
    logEdit_ = fileEdit("LogEdit", "optional: one CSV row per radio");
    grid->addWidget(useImage_, 0, 0, 1, 3);
    configBrowse_ = addFileRow(grid, 1, useFile_, configEdit_, "ConfigBrowseBtn");
    auto* listBrowse = addFileRow(grid, 2, buddyLabel("Customer &list:", "ListLbl", listEdit_),
                                  listEdit_, "ListBrowseBtn");
    auto* logBrowse =
        addFileRow(grid, 3, buddyLabel("Lo&g file:", "LogLbl", logEdit_), logEdit_, "LogBrowseBtn");

    continuous_ = new QCheckBox("C&ontinuous: each port waits for the next radio on its lead");
    continuous_->setObjectName("ContinuousCb");
    grid->addWidget(continuous_, 4, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    row->addWidget(what, 3);

    auto* portsBox = new QGroupBox("&Ports");
    portsBox->setObjectName("PortsGrp");
    auto* portsLayout = new QVBoxLayout(portsBox);
    ports_ = new QListWidget;
    ports_->setObjectName("PortsList");
    ports_->setMinimumWidth(170);
    ports_->setMaximumHeight(140); // the table below gets the room
    portsLayout->addWidget(ports_);
    row->addWidget(portsBox, 1);

    // Each file's Browse follows its edit; the lines read top to bottom.
    const std::array<QWidget*, 10> order{useImage_,   useFile_,   configEdit_, configBrowse_,
                                         listEdit_,   listBrowse, logEdit_,    logBrowse,
                                         continuous_, ports_};
    // Links each widget to the next in turn: the 10 widgets give 9 setTabOrder calls.
    for (std::size_t i = 1; i < order.size(); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }

    // The configuration edit and its Browse follow the file radio button, so choosing the image
    // disables them.
    connect(useFile_, &QRadioButton::toggled, this, [this](bool on) {
        configEdit_->setEnabled(on);
        configBrowse_->setEnabled(on);
    });
    connect(configBrowse_, &QPushButton::clicked, this, [this] {
        // false asks for a file to open; the log's Browse passes true to ask for a file to save
        // to, since the log may not exist yet.
        browse(configEdit_, "Configuration file", "Mem files (*.mem);;All files (*)", "mem", false);
    });
    connect(listBrowse, &QPushButton::clicked, this, [this] {
        browse(listEdit_, "Customer list", "CSV files (*.csv);;All files (*)", "csv", false);
    });
    connect(logBrowse, &QPushButton::clicked, this, [this] {
        browse(logEdit_, "Log file", "CSV files (*.csv);;All files (*)", "csv", true);
    });
    return setupArea_;
}

QWidget* TfrmFleet::buildProgress() {
    table_ = new QTableWidget(0, kColumns);
    table_->setObjectName("RadiosTable");
    QStringList headers;
    for (const char* h : kHeaders) {
        headers << h;
    }
    table_->setHorizontalHeaderLabels(headers);
    table_->verticalHeader()->setVisible(false);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    QHeaderView* header = table_->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The progress column has a fixed 160-pixel width for its bar, and the result column stretches
    // to fill the rest.
    header->setSectionResizeMode(kProgress, QHeaderView::Fixed);
    header->resizeSection(kProgress, 160);
    header->setSectionResizeMode(kResult, QHeaderView::Stretch);
    table_->setMinimumHeight(200);
    return table_;
}

void TfrmFleet::browse(QLineEdit* edit, const QString& title, const QString& filter,
                       const QString& suffix, bool save) {
    // The dialog starts at the edit's current text; an empty answer, as from a cancel, leaves the
    // edit unchanged.
    const QString chosen = popups::chooseFile(this, {save, title, filter, edit->text(), suffix});
    if (!chosen.isEmpty()) {
        edit->setText(chosen);
    }
}

// Ports and the image choice are refreshed on each show, except during a run, which keeps the
// controls it was started with.
void TfrmFleet::FormShow() {
    if (!running()) {
        fillPorts();
        useImage_->setEnabled(ctx_.dataSource() != DataSource::Nothing);
    }
}

void TfrmFleet::fillPorts() {
    // Every listed port starts ticked, so earlier ticks are lost on each refill.
    ports_->clear();
    for (const PortListing& port : listPorts(ctx_.ports())) {
        auto* item = new QListWidgetItem("COM" + QString::number(port.com));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
        item->setToolTip(text(port.device));
        ports_->addItem(item);
    }
}

bool TfrmFleet::loadConfiguration(FleetSetup& setup) {
    if (useImage_->isChecked()) {
        // Old and new blocks mixed must not go into a fleet of radios.
        if (ctx_.imageFromIncompleteRead()) {
            popups::warn(this,
                         "The current image comes from a read that did not complete. Read the "
                         "radio again, or choose a configuration file.",
                         kCaption);
            return false;
        }
        setup.config = ctx_.image();
        return true;
    }
    const std::string path = configEdit_->text().toStdString();
    if (path.empty()) {
        popups::warn(this, "Choose the configuration file to write.", kCaption);
        configEdit_->setFocus();
        return false;
    }
    // The file's own checks, on a context of its own: the main window's image stays.
    AppContext scratch(ctx_.config(), ctx_.advancedMode(), ctx_.ports());
    // The scratch context gets the build's model before the file is loaded into it.
    scratch.models().setModelByProductId(ctx_.config().buildProductId);
    DialogUi ui(*this);
    // Any outcome but Done stops the start, with no further message here.
    if (loadMemFile(scratch, ui, path) != Outcome::Done) {
        return false;
    }
    // A file with no known byte count passes; a count other than EEPROM::kImageSize is refused.
    if (const auto bytes = scratch.loadedFileBytes(); bytes && *bytes != EEPROM::kImageSize) {
        popups::warn(this,
                     QString("The file %1 holds %2 bytes, not 2048: it is not a whole "
                             "configuration.")
                         .arg(text(path))
                         .arg(*bytes),
                     kCaption);
        return false;
    }
    setup.config = scratch.image();
    return true;
}

bool TfrmFleet::loadList(FleetSetup& setup) {
    const std::string path = listEdit_->text().toStdString();
    if (path.empty()) {
        // An empty list path is not an error; the run then has no list.
        return true;
    }
    const FleetList list = loadFleetList(path);
    if (!list.problems.empty()) {
        QString lines;
        int shown = 0;
        for (const FleetListProblem& p : list.problems) {
            // shown is counted before the test, so exactly kProblemsShown problems are listed and
            // the next one ends the loop; for example, 14 problems show 10 lines and "... and 4
            // more".
            if (shown++ == kProblemsShown) {
                lines += QString("... and %1 more\n").arg(list.problems.size() - kProblemsShown);
                break;
            }
            // A problem with no line number above 0 is not tied to a line and gets no prefix.
            lines +=
                (p.line > 0 ? QString("Line %1: ").arg(p.line) : QString()) + text(p.text) + "\n";
        }
        // trimmed drops the final line break.
        popups::warn(this,
                     "The list has rows that cannot be used; no radio was touched.\n\n" +
                         lines.trimmed(),
                     kCaption);
        return false;
    }
    AppContext scratch(ctx_.config(), ctx_.advancedMode(), ctx_.ports());
    scratch.models().setModelByProductId(ctx_.config().buildProductId);
    // The first model, the build's, is what variableAddress uses to find the product id word in
    // the configuration; the models then switch to the product the configuration itself names.
    scratch.models().setModelByProductId(static_cast<std::uint32_t>(
        setup.config.getWord(scratch.models().variableAddress(kVarProductId))));
    // listRefusedFor gives a reason when the list cannot go with this configuration, and nullopt
    // lets it through.
    if (const auto refused = listRefusedFor(setup.config, scratch.models(), ctx_.config())) {
        popups::warn(this, "The list cannot be used: " + text(*refused) + ".", kCaption);
        return false;
    }
    setup.list = list.rows;
    return true;
}

std::optional<FleetSetup> TfrmFleet::setupFromControls() {
    FleetSetup setup;
    setup.build = ctx_.config();
    setup.ports = ctx_.ports();
    setup.historyFolder = ctx_.historyFolder();
    setup.continuous = continuous_->isChecked();
    setup.logPath = logEdit_->text().toStdString();
    for (int i = 0; i < ports_->count(); ++i) {
        if (ports_->item(i)->checkState() == Qt::Checked) {
            // Ports are taken by their shown name, such as COM3, in list order.
            setup.portNames.push_back(ports_->item(i)->text().toStdString());
        }
    }
    if (setup.portNames.empty()) {
        popups::warn(this, "Tick the ports the radios are on.", kCaption);
        ports_->setFocus();
        return std::nullopt;
    }
    // Order matters: loadList reads setup.config, so the configuration must be loaded first.
    if (!loadConfiguration(setup) || !loadList(setup)) {
        return std::nullopt;
    }
    return setup;
}

void TfrmFleet::startClick() {
    if (running()) {
        return;
    }
    // The main window's transfer must end first.
    if (ctx_.transferRunning()) {
        popups::warn(this, "The radio transfer is still running: try again when it ends.",
                     kCaption);
        return;
    }
    auto setup = setupFromControls();
    if (!setup) {
        return;
    }
    // The main window's port is freed for the run, and opened again afterwards.
    const std::string own = ctx_.portName();
    // The main port is closed only when it is open and the run uses it; reopenPort_ tells runEnded
    // to open it again.
    reopenPort_ =
        ctx_.port().IsOpen() &&
        std::find(setup->portNames.begin(), setup->portNames.end(), own) != setup->portNames.end();
    if (reopenPort_) {
        ctx_.port().Close();
    }
    // One row per ticked port; its items are created before showPort, which writes into them.
    table_->setRowCount(static_cast<int>(setup->portNames.size()));
    run_ = std::make_unique<FleetRun>(std::move(*setup), sink_);
    for (int i = 0; i < run_->portCount(); ++i) {
        for (int c = 0; c < kColumns; ++c) {
            table_->setItem(i, c, new QTableWidgetItem);
        }
        auto* bar = new QProgressBar;
        bar->setObjectName(QString("Progress%1").arg(i));
        bar->setRange(0, 100);
        table_->setCellWidget(i, kProgress, bar);
        showPort(i);
    }
    summary_->setText("Running...");
    // start returns a problem text when the run cannot begin. run_ is reset first, so runEnded
    // skips the summary but still reopens the port and re-enables the controls.
    if (const auto problem = run_->start()) {
        run_.reset();
        popups::warn(this, text(*problem), kCaption);
        runEnded();
        return;
    }
    setRunning(true);
}

void TfrmFleet::stopClick() {
    if (run_) {
        // The runner now starts no further radios. Its own notices lead to runEnded once it has
        // finished, and disabling Stop keeps the request from being repeated.
        run_->stop();
        stop_->setEnabled(false);
        summary_->setText("Stopping: the radios in progress are finished first.");
    }
}

void TfrmFleet::noticed(std::intptr_t port, std::intptr_t notice) {
    // Notices that arrive after the run is reset are ignored.
    if (!run_) {
        return;
    }
    // This notice only changes the summary; its port index is not used.
    if (notice == kFleetListUsedUp) {
        summary_->setText("The list has no ident left: no further radio is written.");
        return;
    }
    showPort(static_cast<int>(port));
    // Only a port-ended notice can end the run, and it does so once finished() is true.
    if (notice == kFleetPortEnded && run_->finished()) {
        runEnded();
    }
}

void TfrmFleet::showPort(int index) {
    // The port's state is read from the run each time, so the row always shows its latest stage,
    // radio and tallies.
    const FleetPortState s = run_->portState(index);
    const FleetRadio& r = s.radio;
    table_->item(index, kPort)->setText(text(s.port));
    table_->item(index, kRadio)->setText(text(r.radioId));
    table_->item(index, kIdent)->setText(text(r.ident + (r.name.empty() ? "" : "  " + r.name)));
    if (auto* bar = qobject_cast<QProgressBar*>(table_->cellWidget(index, kProgress))) {
        bar->setValue(s.percent);
    }
    // The result replaces the stage text only when the radio has one and the port is Ended or
    // Waiting; a port still working shows its stage.
    const bool shown = r.result != FleetResult::None &&
                       (s.stage == FleetStage::Ended || s.stage == FleetStage::Waiting);
    QString result = shown ? resultText(r) : QString(fleetStageText(s.stage));
    if (shown && s.stage == FleetStage::Waiting) {
        result = "Waiting for the next radio; last: " + result;
    }
    // In continuous mode the port's running tally is added once any radio has been counted, for
    // example "(3 verified, 1 not)".
    if (continuous_->isChecked() && s.verified + s.failed > 0) {
        result += QString("  (%1 verified, %2 not)").arg(s.verified).arg(s.failed);
    }
    table_->item(index, kResult)->setText(result);
    // The tooltip holds the whole text for when the column cuts it short.
    table_->item(index, kResult)->setToolTip(result);
}

void TfrmFleet::runEnded() {
    if (run_) {
        // The run is waited for before its radios are read, so the counts cannot change under the
        // summary.
        run_->wait();
        const auto radios = run_->radios();
        const auto count = [&radios](FleetResult r) {
            return std::count_if(radios.begin(), radios.end(),
                                 [r](const FleetRadio& x) { return x.result == r; });
        };
        // Only three results are counted by name; radios with any other result appear only in the
        // total.
        QString summary = QString("Radios: %1; verified: %2, failed: %3, refused: %4.")
                              .arg(radios.size())
                              .arg(count(FleetResult::Verified))
                              .arg(count(FleetResult::Failed))
                              .arg(count(FleetResult::Refused));
        if (run_->listUsedUp()) {
            summary += " The list has no ident left: no further radio was written.";
        }
        summary_->setText(summary);
        for (int i = 0; i < run_->portCount(); ++i) {
            showPort(i);
        }
        // Resetting run_ marks the window as no longer running, so later notices are ignored.
        run_.reset();
    }
    if (reopenPort_) {
        reopenPort_ = false;
        // The outcome of reopening is discarded.
        static_cast<void>(
            ctx_.port().Open(ctx_.portName(), static_cast<std::uint32_t>(ctx_.currentBaudRate())));
    }
    setRunning(false);
    // Set by closeEvent when a close was asked for during the run; closing now passes, as
    // running() is false.
    if (closeWhenDone_) {
        closeWhenDone_ = false;
        close();
    }
}

void TfrmFleet::setRunning(bool running) {
    setupArea_->setEnabled(!running);
    start_->setEnabled(!running);
    stop_->setEnabled(running);
    if (!running) {
        // Focus goes to whichever of Start and Stop can be used.
        start_->setFocus();
    } else {
        stop_->setFocus();
    }
}

// Closing during a run cancels the radios in progress (each still gets its closing reset) and
// closes once they have ended, without the window waiting on them.
void TfrmFleet::closeEvent(QCloseEvent* event) {
    if (running()) {
        closeWhenDone_ = true;
        run_->abort();
        summary_->setText("Cancelling the radios in progress...");
        // Ignoring keeps the window open; runEnded calls close() again once the run has ended.
        event->ignore();
        return;
    }
    KavDialog::closeEvent(event);
}

void TfrmFleet::reject() {
    // Escape during a run goes through close(), so it cancels like the close box instead of
    // rejecting the dialog at once.
    if (running()) {
        close();
        return;
    }
    KavDialog::reject();
}

} // namespace kav
