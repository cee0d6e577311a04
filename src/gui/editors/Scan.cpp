/*
 * Edits the scan and duplex settings. The constructor builds an options group, a grid of duplex
 * channel boxes and one tab page per scan memory, then attaches the help panel to the foot memo.
 * FormShow reloads ScanSettings into loaded_ on every showing and pushes each value into the
 * controls, hiding the ones the model lacks. OKBtnClick starts from a copy of loaded_, overwrites
 * what the controls hold, stores it into the image and accepts. The boxes of each memory are kept
 * in memories_, in the same order as ScanSettings::memories.
 */
#include "gui/editors/Scan.h"

#include "core/workflow/AppContext.h"
#include "gui/common/EditorWidgets.h"
#include "gui/common/HelpPanel.h"
#include "gui/common/KeyFilter.h"
#include "gui/common/UpDown.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kav {

namespace {

// Smallest client size; the constructor grows it to the layout's minimum size hint where that is
// larger.
constexpr QSize kClient(790, 550);
// The skip-time arrows move by 10 seconds per click.
constexpr int kSkipTimeStep = 10;
constexpr int kSkipTimeTextLength = 6;
constexpr int kPriorityRowsShown = 10;

constexpr const char* kPriorityHelp =
    "Set the priority channel. Used in group scan and also with the priority button";
constexpr const char* kCheckRateHelp =
    "Number of channels scanned before the priority channel is checked";
constexpr const char* kScanMemoryHelp = "Set radio scan memory";

// Lists show their text on focus, labels and areas when pointed at.
constexpr std::array<HelpText, 13> kHelp{{
    {"lblRecallM1", kPriorityHelp, kOnHover},
    {"cmbRecallM1", kPriorityHelp, kOnFocus},
    {"lblPriCheck", kCheckRateHelp, kOnHover},
    {"cmbPriChkRate", kCheckRateHelp, kOnFocus},
    {"chk3Beep",
     "During group scan if held on a scan channel and during that period, priority channel "
     "becomes active then switch over to priority channel and generate triple beep",
     kOnBoth},
    {"chkGS_PTT_EXIT",
     "While held on a scan channel while scanning in Group Scan, a press of PTT will cause "
     "transmit on priority channel.",
     kOnBoth},
    {"lblScanMemory", kScanMemoryHelp, kOnHover},
    {"cbScanMemory", kScanMemoryHelp, kOnFocus},
    {"gbDuplex", "Select from channels 1 - 8 for duplex operation", kOnHover},
    {"TfrmScan", nullptr, kOnHover},
    {"OKBtn", nullptr, kOnHover},
    {"CancelBtn", nullptr, kOnHover},
    {"gbScanOptions", nullptr, kOnHover},
}};

// The pages of the three scan memories, in the order of ScanSettings::memories.
struct PageRow {
    const char* page;
    const char* caption;
    const char* boxPrefix;
    const char* selectAll;
    const char* deselectAll;
    const char* openScan; // nullptr: the Trawl memory has no scan mode
    const char* groupScan;
};
// Indexed the same way as memories_, openScan_ and groupScan_.
constexpr std::array<PageRow, ScanSettings::kMemoryCount> kPages{{
    {"tsScanMem1", "Scan Memory 1", "chkOs", "btnOsSelectAll", "btnOsDeselectAll", "rbOS1",
     "rbGS1"},
    {"tsScanMem2", "Scan Memory 2", "chkGs", "btnGsSelectAll", "btnGsDeselectAll", "rbOS2",
     "rbGS2"},
    {"tsTrawlMem", "Trawl Memory", "chkNs", "btnNsSelectAll", "btnNsDeselectAll", nullptr, nullptr},
}};
// Index of the Trawl page, which FormShow hides when the model has no trawl page.
constexpr int kTrawlPage = 2;

} // namespace

TfrmScan::TfrmScan(AppContext& context, QWidget* parent) : KavDialog(parent), ctx_(context) {
    setObjectName("TfrmScan");
    setWindowTitle("Scan and Duplex settings");

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* options = newGroupBox(this, "gbScanOptions", "Scan Options");
    createScanOptions(options);
    auto* duplex = newGroupBox(this, "gbDuplex", "Duplex Channels");
    createDuplex(duplex);
    left->addWidget(options);
    left->addWidget(duplex, 1);
    top->addLayout(left);
    // Creates pcScanMem_, which the next line then adds to the layout.
    createPages();
    top->addWidget(pcScanMem_, 1);
    layout->addLayout(top, 1);
    const EditorFoot foot = addEditorFoot(*this, *layout);
    connect(foot.ok, &QPushButton::clicked, this, &TfrmScan::OKBtnClick);
    // Room for every control any model shows, in whatever font the desktop uses.
    setFixedSize(kClient.expandedTo(minimumSizeHint()));
    // These two are hidden only after sizing, so their room is already counted in the fixed size;
    // FormShow shows them again for models that have them.
    chkUserModNSMem_->hide();
    chkUserModScanMode_->hide();

    HelpPanel::attach(*this, *foot.memo, kHelp);
}

void TfrmScan::createScanOptions(QWidget* group) {
    auto* grid = new QGridLayout(group);
    chk3Beep_ = newCheckBox(group, "chk3Beep", "Enable 3 beeps on Group Scan");
    chkGS_PTT_EXIT_ = newCheckBox(group, "chkGS_PTT_EXIT", "Transmit on PRI channel in Group Scan");
    chkUserModNSMem_ = newCheckBox(group, "chkUserModNSMem", "User can modify Trawl memory");
    chkUserModScanMode_ = newCheckBox(group, "chkUserModScanMode", "User can modify Scan mode");
    int row = 0;
    // The four option boxes take rows 0 to 3 and span all three columns.
    for (QCheckBox* box : {chk3Beep_, chkGS_PTT_EXIT_, chkUserModNSMem_, chkUserModScanMode_}) {
        grid->addWidget(box, row++, 0, 1, 3);
    }

    // Labels, then the lists and the skip time in one column.
    lblScanMemory_ = newLabel(group, "lblScanMemory", "Scan Memory");
    cbScanMemory_ = newDropDownList(group, "cbScanMemory");
    grid->addWidget(lblScanMemory_, row, 0);
    grid->addWidget(cbScanMemory_, row++, 1);

    cmbRecallM1_ = newDropDownList(group, "cmbRecallM1");
    cmbRecallM1_->setMaxVisibleItems(kPriorityRowsShown);
    grid->addWidget(newLabel(group, "lblRecallM1", "Priority Channel"), row, 0);
    grid->addWidget(cmbRecallM1_, row++, 1);

    cmbPriChkRate_ = newDropDownList(group, "cmbPriChkRate");
    // Items run from 1 to kMaxCheckRate, so the list index is the rate minus 1. For example, rate
    // 3 sits at index 2, both here and at load and OK.
    for (int rate = 1; rate <= ScanSettings::kMaxCheckRate; ++rate) {
        cmbPriChkRate_->addItem(QString::number(rate));
    }
    grid->addWidget(newLabel(group, "lblPriCheck", "Priority Check Rate"), row, 0);
    grid->addWidget(cmbPriChkRate_, row, 1);
    grid->addWidget(newLabel(group, "lblChannels", "channels"), row++, 2);

    edtScanSkipTime_ = newEdit(group, "edtScanSkipTime");
    edtScanSkipTime_->setMaxLength(kSkipTimeTextLength);
    edtScanSkipTime_->setText("0");
    edtScanSkipTime_->setFixedWidth(
        edtScanSkipTime_->fontMetrics().horizontalAdvance(QString(kSkipTimeTextLength + 1, '0')));
    // Only digits can be typed; Enter is caught by eventFilter below.
    KeyFilter::install(*edtScanSkipTime_, keys::digit);
    edtScanSkipTime_->installEventFilter(this);
    udScanSkipTime_ = new UpDown(*edtScanSkipTime_, group);
    udScanSkipTime_->setObjectName("udScanSkipTime");
    // The arrows keep the value between 0 and kMaxSkipTime.
    udScanSkipTime_->setRange(0, ScanSettings::kMaxSkipTime);
    udScanSkipTime_->setSingleStep(kSkipTimeStep);
    auto* skipLabel = newLabel(group, "lblScanSkipTime", "Scan Skip Time");
    auto* secLabel = newLabel(group, "lblScanSkipSec", "sec");
    auto* skip = new QHBoxLayout;
    skip->setSpacing(0);
    skip->addWidget(edtScanSkipTime_);
    skip->addWidget(udScanSkipTime_);
    skip->addSpacing(6);
    skip->addWidget(secLabel);
    skip->addStretch();
    grid->addWidget(skipLabel, row, 0);
    grid->addLayout(skip, row, 1, 1, 2);
    // Kept so FormShow can show or hide the whole skip-time row together.
    skipTimeControls_ = {skipLabel, edtScanSkipTime_, udScanSkipTime_, secLabel};
    grid->setColumnStretch(1, 1);
}

void TfrmScan::createDuplex(QWidget* group) {
    auto* grid = new QGridLayout(group);
    grid->setVerticalSpacing(0); // as the channel boxes of the pages
    for (std::size_t i = 0; i < kDuplexChannels.size(); ++i) {
        const int channel = kDuplexChannels[i];
        auto* box = newCheckBox(group, QString("chkDup%1").arg(channel), QString::number(channel));
        // Eight boxes per column. For example, index 9 goes to row 1 of column 1. The buttons sit
        // in column 2.
        grid->addWidget(box, static_cast<int>(i % 8), static_cast<int>(i / 8));
        duplex_.push_back(box);
    }
    auto* all = newButton(group, "btnDupSelectAll", "&Select All");
    auto* none = newButton(group, "btnDupDeselectAll", "&Deselect All");
    connect(all, &QPushButton::clicked, this, [this] { btnScanMemSelectAllClick(duplex_, true); });
    connect(none, &QPushButton::clicked, this,
            [this] { btnScanMemSelectAllClick(duplex_, false); });
    grid->addWidget(all, 0, 2);
    grid->addWidget(none, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(8, 1); // spare room below the boxes, not between them
}

void TfrmScan::createPages() {
    pcScanMem_ = new QTabWidget(this);
    pcScanMem_->setObjectName("pcScanMem");
    for (std::size_t m = 0; m < kPages.size(); ++m) {
        const PageRow& row = kPages[m];
        auto* page = new QWidget;
        page->setObjectName(row.page);
        auto* column = new QVBoxLayout(page);
        if (row.openScan != nullptr) {
            auto* modes = new QHBoxLayout;
            // Only pages with mode names get the two radio buttons; the Trawl page has none.
            openScan_[m] = newRadioButton(page, row.openScan, "Open Scan");
            groupScan_[m] = newRadioButton(page, row.groupScan, "Group Scan");
            // Open Scan is checked until FormShow sets the loaded mode.
            openScan_[m]->setChecked(true);
            modes->addWidget(openScan_[m]);
            modes->addWidget(groupScan_[m]);
            modes->addStretch();
            column->addLayout(modes);
        }
        auto* grid = new QGridLayout;
        const QString prefix = row.boxPrefix;
        // Box names are the page prefix plus the channel number, such as "chkOs12". The capture by
        // reference is used only during this call.
        memories_[m] =
            addChannelBoxes(page, *grid, [&](int ch) { return prefix + QString::number(ch); });
        column->addLayout(grid);
        column->addStretch();
        auto* buttons = new QHBoxLayout;
        auto* all = newButton(page, row.selectAll, "&Select All");
        auto* none = newButton(page, row.deselectAll, "&Deselect All");
        // The handlers capture this element of memories_ by reference; it lives as long as the
        // dialog.
        auto& boxes = memories_[m];
        connect(all, &QPushButton::clicked, this,
                [this, &boxes] { btnScanMemSelectAllClick(boxes, true); });
        connect(none, &QPushButton::clicked, this,
                [this, &boxes] { btnScanMemSelectAllClick(boxes, false); });
        buttons->addStretch();
        buttons->addWidget(all);
        buttons->addWidget(none);
        column->addLayout(buttons);
        pcScanMem_->addTab(page, row.caption);
    }
}

void TfrmScan::FormShow() {
    loaded_ = ScanSettings::load(ctx_.image(), ctx_.models(), ctx_.config());
    const ScanSettings& s = loaded_;

    cmbRecallM1_->clear();
    for (int channel : s.priorityChannels) {
        // Each item carries its channel number as data. If findData finds no item, the index is
        // -1, nothing is selected, and OK then keeps the loaded priority channel.
        cmbRecallM1_->addItem(QString::fromStdString(priorityChannelName(channel)), channel);
    }
    cmbRecallM1_->setCurrentIndex(cmbRecallM1_->findData(s.priorityChannel));
    cmbPriChkRate_->setCurrentIndex(s.priorityCheckRate - 1);

    for (std::size_t i = 0; i < duplex_.size(); ++i) {
        duplex_[i]->setChecked(s.duplex[i]);
    }
    for (std::size_t m = 0; m < memories_.size(); ++m) {
        // When the model has no trawl page, that page's boxes are not loaded and keep whatever
        // they held before.
        if (m != kTrawlPage || s.features.trawlPage) {
            for (std::size_t ch = 0; ch < memories_[m].size(); ++ch) {
                memories_[m][ch]->setChecked(s.memories[m][ch]);
            }
        }
    }
    for (std::size_t m = 0; m < groupScan_.size(); ++m) {
        (s.groupScan[m] ? groupScan_[m] : openScan_[m])->setChecked(true);
    }

    cbScanMemory_->clear();
    for (int i = 0; i < s.scanMemoryCount; ++i) {
        cbScanMemory_->addItem(QString::fromStdString(std::string(scanMemoryName(i))));
    }
    cbScanMemory_->setCurrentIndex(s.scanMemory);
    // Unlike the other model-dependent controls, the scan memory list and its label are shown on
    // every model.
    cbScanMemory_->show();
    lblScanMemory_->show();

    chkUserModNSMem_->setVisible(s.features.trawl);
    chkUserModNSMem_->setChecked(s.userModifiesTrawl);
    chkUserModScanMode_->setVisible(s.features.userScanMode);
    chkUserModScanMode_->setChecked(s.userModifiesScanMode);

    for (QWidget* control : skipTimeControls_) {
        control->setVisible(s.features.skipTime);
    }
    udScanSkipTime_->setPosition(s.skipTime);

    chk3Beep_->setChecked(s.threeBeeps);
    chkGS_PTT_EXIT_->setChecked(s.transmitOnPriority);

    // The current page goes back to the first tab on every showing, since the Trawl page may just
    // have been hidden.
    pcScanMem_->setTabVisible(kTrawlPage, s.features.trawlPage);
    pcScanMem_->setCurrentIndex(0);
}

void TfrmScan::OKBtnClick() {
    // Starting from loaded_ keeps any loaded field the dialog has no control for.
    ScanSettings s = loaded_;
    for (std::size_t m = 0; m < groupScan_.size(); ++m) {
        s.groupScan[m] = groupScan_[m]->isChecked();
    }
    for (std::size_t i = 0; i < duplex_.size(); ++i) {
        s.duplex[i] = duplex_[i]->isChecked();
    }
    for (std::size_t m = 0; m < memories_.size(); ++m) {
        for (std::size_t ch = 0; ch < memories_[m].size(); ++ch) {
            s.memories[m][ch] = memories_[m][ch]->isChecked();
        }
    }
    // An index of -1 means no priority item is chosen; the loaded value is then kept.
    if (cmbRecallM1_->currentIndex() >= 0) {
        s.priorityChannel = cmbRecallM1_->currentData().toInt();
    }
    // List index back to rate, as at load.
    s.priorityCheckRate = cmbPriChkRate_->currentIndex() + 1;
    s.userModifiesScanMode = chkUserModScanMode_->isChecked();
    s.userModifiesTrawl = chkUserModNSMem_->isChecked();
    s.scanMemory = cbScanMemory_->currentIndex();
    udScanSkipTime_->takeBuddyText(); // digits typed without Enter count as shown
    s.skipTime = udScanSkipTime_->position();
    s.threeBeeps = chk3Beep_->isChecked();
    s.transmitOnPriority = chkGS_PTT_EXIT_->isChecked();
    // Written into the image here; Cancel never reaches this line.
    store(s, ctx_.image(), ctx_.models());
    accept();
}

void TfrmScan::btnScanMemSelectAllClick(const std::vector<QCheckBox*>& boxes, bool checked) {
    setAll(boxes, checked);
}

void TfrmScan::edtScanSkipTimeEnter() {
    // Text that enterSkipTime refuses leaves the position unchanged.
    if (const auto position = enterSkipTime(edtScanSkipTime_->text().toStdString())) {
        udScanSkipTime_->setPosition(*position);
    }
}

// Enter in the skip-time edit commits it and goes no further: it does not close the dialog.
bool TfrmScan::eventFilter(QObject* watched, QEvent* event) {
    // Only the skip-time edit's key presses are filtered; everything else goes to the base filter.
    if (watched == edtScanSkipTime_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            edtScanSkipTimeEnter();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kav
