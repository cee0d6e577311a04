/*
 * Builds the development window: a top row for PTT, squelch, reset, test mode and programming
 * mode, three columns of grouped controls, and a memo with Close. Each control turns its edits
 * into arguments and hands a job to calls_, the RadioCalls made on the content panel. The job
 * talks to ctx_.radio() (or ctx_.port() for the PC baud rate) and returns a follow-up that updates
 * the widgets, or an empty function when there is nothing to show. Most commands clear the memo
 * with begin() and then append " OK"/"failed" through report(). Frequency, PTT and squelch state
 * live in frequency_, transmitting_ and squelchOpen_. FormShow resets that state each time the
 * window appears, and FormHide stops polling, held steps and pending calls, and unkeys the
 * transmitter.
 */
#include "gui/engineering/Engineering.h"

#include "core/engineering/PanelInput.h"
#include "core/model/Radioinfo.h"
#include "core/service/Bench.h"
#include "core/workflow/AppContext.h"
#include "gui/common/BenchControls.h"
#include "gui/common/EditorWidgets.h"
#include "gui/common/Popups.h"
#include "gui/common/RadioCalls.h"
#include "gui/common/UpDown.h"
#include "gui/engineering/SamplesChart.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>
#include <vector>

namespace kav {

namespace {

// Pitch sent while Beep Test is held down; its release sends 0 instead.
constexpr int kBeepHz = 880;
// The one channel number Set Channel sends; nothing in the Configuration group changes it.
constexpr int kPanelChannel = 129;
// Model variable number whose address holds the LCD contrast byte; variableAddress gives a
// negative address for a model without it.
constexpr int kContrastVariable = 100;
// Default fixed pixel width of edits made by newField.
constexpr int kEditWidth = 56;
// Rates FormShow puts into the baud-rate list each showing; both Set Radio and Set PC send the
// selected item's data, not its text.
constexpr std::array<std::uint32_t, 4> kBaudRates{9600, 19200, 38400, 57600};
// Window title, and the caption of every warning raised through refuse().
constexpr const char* kCaption = "Development";

// A maxLength of 0 keeps Qt's default limit and a width of 0 leaves the width to the layout; the
// KAVII edit uses both, so it takes any length and stretches.
QLineEdit* newField(QWidget* parent, const char* name, const QString& text, int maxLength = 0,
                    int width = kEditWidth) {
    QLineEdit* edit = newEdit(parent, name);
    edit->setText(text);
    if (maxLength > 0) {
        edit->setMaxLength(maxLength);
    }
    if (width > 0) {
        edit->setFixedWidth(width);
    }
    return edit;
}

// An edit and its up-down, as one row of the grid.
UpDown* upDown(QWidget* parent, QGridLayout& grid, int row, const char* editName,
               const char* udName, int max) {
    // Three characters at 40 pixels, enough for the largest range used here (0..50).
    QLineEdit* edit = newField(parent, editName, "0", 3, 40);
    // The up-down is bound to this edit; its position starts at 0 whatever max is.
    auto* ud = new UpDown(*edit, parent);
    ud->setObjectName(udName);
    ud->setRange(0, max);
    ud->setPosition(0);
    grid.addWidget(edit, row, 0);
    grid.addWidget(ud, row, 1);
    return ud;
}

// A label and its edit on each row of the grid, from the first row.
struct LabelledEdit {
    const char* labelName;
    const char* caption;
    QLineEdit* edit;
};
// Rows start at 0 in columns 0 and 1, leaving column 2 free for the buttons addCommands stacks
// from row 0 as well, so each button lines up with an edit.
void addLabelledEdits(QWidget* parent, QGridLayout& grid,
                      std::initializer_list<LabelledEdit> rows) {
    int row = 0;
    for (const LabelledEdit& r : rows) {
        grid.addWidget(newLabel(parent, r.labelName, r.caption), row, 0);
        grid.addWidget(r.edit, row++, 1);
    }
}

// The memo's result line for every command that goes through report().
QString okText(bool ok) {
    return ok ? "OK" : "failed";
}

} // namespace

TfrmEngineering::TfrmEngineering(AppContext& context, QWidget* parent)
    : KavDialog(parent), ctx_(context) {
    setObjectName("frmEngineering");
    setWindowTitle(kCaption);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    // Everything but the memo and Close waits while a command does.
    auto* content = new QWidget(this);
    content->setObjectName("pnlContent");
    // Made before any group because createVolume and createAnalog hand *calls_ to VolumeControl
    // and AdPoll.
    calls_ = std::make_unique<RadioCalls>(ctx_, content);
    // The callback's flag tells stepFrequency whether this is the first step of a hold, which
    // decides how its job is queued.
    keys_ = new HeldRepeat(this, "TimerKeyHeld", kDevelopmentFrequencyKeys,
                           [this](bool first) { stepFrequency(first); });
    frmSamplesChart_ = new TfrmSamplesChart(this);

    auto* columns = new QHBoxLayout;
    using Group = QGroupBox* (TfrmEngineering::*)();
    // Member-function pointers, one vector per column, called in order from top to bottom; this
    // also fixes the order in which the members they set are created.
    const std::array<std::vector<Group>, 3> kColumns{{
        {&TfrmEngineering::createFrequency, &TfrmEngineering::createConfiguration,
         &TfrmEngineering::createTones, &TfrmEngineering::createAutoAlign,
         &TfrmEngineering::createWideband},
        {&TfrmEngineering::createLcdTest, &TfrmEngineering::createMemory,
         &TfrmEngineering::createVolume, &TfrmEngineering::createRadioId,
         &TfrmEngineering::createSendKavII},
        {&TfrmEngineering::createArray, &TfrmEngineering::createBaudRate,
         &TfrmEngineering::createContrast, &TfrmEngineering::createAnalog},
    }};
    for (const auto& column : kColumns) {
        auto* box = new QVBoxLayout;
        for (const Group make : column) {
            // Each create function returns its group already parented and filled.
            box->addWidget((this->*make)());
        }
        box->addStretch();
        columns->addLayout(box);
    }

    memoEng_ = new QPlainTextEdit(this);
    memoEng_->setObjectName("memoEng");
    memoEng_->setReadOnly(true);
    memoEng_->setFixedHeight(90);
    QPushButton* close = newButton(this, "btnClose", "Close");
    // Polling is stopped before accept() so no A/D read is started while the window closes.
    connect(close, &QPushButton::clicked, this, [this] {
        adPoll_->setRunning(false);
        accept();
    });
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(memoEng_, 1);
    bottom->addWidget(close, 0, Qt::AlignBottom);

    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addWidget(createTopPanel());
    contentLayout->addLayout(columns);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(content);
    layout->addLayout(bottom);
    // The dialog takes the size its content asks for and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Enter in an edit must not press some command button.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
    }

    // FormCreate.
    cbFreqStep_->setCurrentIndex(0);
}

TfrmEngineering::~TfrmEngineering() {
    // Pending and running jobs capture this, so they are cancelled here before the members and
    // child widgets are destroyed.
    calls_->cancel();
}

bool TfrmEngineering::radioBusy() const {
    return calls_->busy();
}

void TfrmEngineering::addCommands(QWidget* parent, QGridLayout& grid, int column,
                                  std::initializer_list<Command> commands) {
    // Buttons stack downward in the given column from row 0, matching the rows addLabelledEdits
    // fills.
    int row = 0;
    for (const Command& c : commands) {
        QPushButton* button = newButton(parent, c.name, c.caption);
        connect(button, &QPushButton::clicked, this, c.handler);
        grid.addWidget(button, row++, column);
    }
}

QGroupBox* TfrmEngineering::createFrequency() {
    QGroupBox* group = newGroupBox(this, "gbFrequency", "Radio Frequency");
    auto* grid = new QGridLayout(group);
    editFreq_ = newField(group, "editFreq", "", 0, 96);
    // Read-only: the frequency changes only through +/-, the presets and frequency_, never by
    // typing.
    editFreq_->setReadOnly(true);
    QPushButton* inc = newButton(group, "btnFreqInc", "+");
    QPushButton* dec = newButton(group, "btnFreqDec", "-");
    inc->setFixedWidth(28);
    dec->setFixedWidth(28);
    // pressed/released rather than clicked, so holding a button keeps stepping until release.
    connect(inc, &QPushButton::pressed, this, [this] { btnFreqMouseDown(1); });
    connect(dec, &QPushButton::pressed, this, [this] { btnFreqMouseDown(-1); });
    connect(inc, &QPushButton::released, this, &TfrmEngineering::btnFreqIncMouseUp);
    connect(dec, &QPushButton::released, this, &TfrmEngineering::btnFreqIncMouseUp);
    auto* freqRow = new QHBoxLayout;
    freqRow->addWidget(editFreq_);
    freqRow->addWidget(newLabel(group, "lblMHz", "MHz"));
    freqRow->addWidget(inc);
    freqRow->addWidget(dec);
    freqRow->addStretch();
    grid->addLayout(freqRow, 0, 0, 1, 3);
    cbFreqStep_ = newDropDownList(group, "cbFreqStep");
    for (const FrequencyStep& step : kFrequencySteps) {
        // The item data is the step in Hz, which stepFrequency reads with currentData().
        cbFreqStep_->addItem(step.text, step.hz);
    }
    grid->addWidget(newLabel(group, "lblStepSize", "Step Size:"), 1, 0);
    grid->addWidget(cbFreqStep_, 1, 1, 1, 2);
    QPushButton* refresh = newButton(group, "btnRefreshPLL", "Refresh PLL");
    connect(refresh, &QPushButton::clicked, this, &TfrmEngineering::tune);
    grid->addWidget(refresh, 2, 0);
    auto* presets = new QHBoxLayout;
    for (const auto& [name, caption, hz] :
         {std::tuple{"btn_450", "450", 450000000}, std::tuple{"btn_477", "477", 477000000},
          std::tuple{"btn_504", "504", 504000000}}) {
        QPushButton* preset = newButton(group, name, caption);
        preset->setFixedWidth(40);
        // A preset sets frequency_, tunes at once and redraws the field.
        connect(preset, &QPushButton::clicked, this, [this, hz = hz] { setFrequency(hz); });
        presets->addWidget(preset);
    }
    grid->addLayout(presets, 2, 1, 1, 2);
    return group;
}

QWidget* TfrmEngineering::createTopPanel() {
    auto* panel = new QWidget(this);
    panel->setObjectName("pnlTop");
    // Starts as RECEIVE; showTxRx repaints it from transmitting_.
    lblTxRx_ = newLabel(panel, "lblTxRx", "RECEIVE");
    lblTxRx_->setAlignment(Qt::AlignCenter);
    lblTxRx_->setFixedWidth(100);
    lblTxRx_->setAutoFillBackground(true);
    QPushButton* ptt = newButton(panel, "btnPTT", "PTT");
    QPushButton* sql = newButton(panel, "btnSquelch", "SQL");
    QPushButton* reset = newButton(panel, "btnReset", "Reset Radio");
    chkTestMode_ = newCheckBox(panel, "chkTestMode", "Test Mode");
    QPushButton* prog = newButton(panel, "btnProgMode", "Reset Radio");
    connect(ptt, &QPushButton::clicked, this, &TfrmEngineering::btnPTTClick);
    connect(sql, &QPushButton::clicked, this, &TfrmEngineering::btnSquelchClick);
    connect(reset, &QPushButton::clicked, this, &TfrmEngineering::btnResetClick);
    connect(chkTestMode_, &QCheckBox::clicked, this, &TfrmEngineering::chkTestModeClick);
    connect(prog, &QPushButton::clicked, this, &TfrmEngineering::btnProgModeClick);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    // Left-to-right order of the top row.
    for (QWidget* w :
         std::initializer_list<QWidget*>{lblTxRx_, ptt, sql, reset, chkTestMode_, prog}) {
        row->addWidget(w);
    }
    row->addStretch();
    return panel;
}

QGroupBox* TfrmEngineering::createConfiguration() {
    QGroupBox* group = newGroupBox(this, "gbConfiguration", "Configuration");
    auto* grid = new QGridLayout(group);
    addLabelledEdits(group, *grid,
                     {{"lblPLL_R", "PLL Ref", newField(group, "editPLL_R", "")},
                      {"lblIF_OFFSET", "IF Offset", newField(group, "editIF_OFFSET", "")}});
    addCommands(group, *grid, 2,
                {{"btnSetChannel", "Set Channel", &TfrmEngineering::btnSetChannelClick}});
    return group;
}

// "CTCSS TX", "Selcall TX" and "BeepTone" side by side in one frame.
QGroupBox* TfrmEngineering::createTones() {
    QGroupBox* group = newGroupBox(this, "gbTones", "");
    group->setFlat(true);
    auto* row = new QHBoxLayout(group);
    row->setContentsMargins(0, 0, 0, 0);
    struct Tone {
        const char* box;
        const char* caption;
        const char* edit;
        const char* ud;
        int max;
        const char* button;
        const char* buttonCaption;
    };
    // max is the up-down's upper limit: CTCSS 0..50, Selcall and BeepTone 0..17.
    const std::array<Tone, 3> tones{{
        {"gbCTCSS", "CTCSS TX", "editCTCSS", "udCTCSS", 50, "btnCTCSS", "Set CTCSS"},
        {"gbSelcall", "Selcall TX", "editSelcall", "udSelcall", 17, "btnSelcall", "Set Selcall"},
        {"gbBeepTone", "BeepTone", "editBeepTone", "udBeepTone", 17, "btnBeep", "Beep Test"},
    }};
    std::array<UpDown*, 3> uds{};
    std::array<QPushButton*, 3> buttons{};
    for (std::size_t i = 0; i < tones.size(); ++i) {
        QGroupBox* box = newGroupBox(group, tones[i].box, tones[i].caption);
        auto* grid = new QGridLayout(box);
        uds[i] = upDown(box, *grid, 0, tones[i].edit, tones[i].ud, tones[i].max);
        buttons[i] = newButton(box, tones[i].button, tones[i].buttonCaption);
        grid->addWidget(buttons[i], 1, 0, 1, 2);
        row->addWidget(box);
    }
    // Only the CTCSS and Selcall positions are read again later; Beep Test sends kBeepHz, not its
    // up-down.
    udCTCSS_ = uds[0];
    udSelcall_ = uds[1];
    connect(buttons[0], &QPushButton::clicked, this, &TfrmEngineering::btnCTCSSClick);
    connect(buttons[1], &QPushButton::clicked, this, &TfrmEngineering::btnSelcallClick);
    // Held: the beep lasts while the button is down.
    const auto beep = [this](int hz) {
        calls_->held([this, hz](const Event&) -> std::function<void()> {
            // The beep is heard, or not: nothing to show.
            static_cast<void>(ctx_.radio().Beep(hz));
            return {};
        });
    };
    // Press and release each queue a held call with the tone to send.
    connect(buttons[2], &QPushButton::pressed, this, [beep] { beep(kBeepHz); });
    connect(buttons[2], &QPushButton::released, this, [beep] { beep(0); });
    return group;
}

QGroupBox* TfrmEngineering::createAutoAlign() {
    QGroupBox* group = newGroupBox(this, "gbAutoAlign", "Auto Align");
    auto* grid = new QGridLayout(group);
    // Defaults 0 to 255 in steps of 16; each edit takes at most three characters.
    editAlignStart_ = newField(group, "editAlignStart", "0", 3, 40);
    editAlignStop_ = newField(group, "editAlignStop", "255", 3, 40);
    editAlignStep_ = newField(group, "editAlignStep", "16", 3, 40);
    const std::array<std::pair<const char*, QLineEdit*>, 3> edits{
        {{"Start", editAlignStart_}, {"Stop", editAlignStop_}, {"Step", editAlignStep_}}};
    for (std::size_t i = 0; i < edits.size(); ++i) {
        // Labels go in even columns and edits in odd ones (Start 0/1, Stop 2/3, Step 4/5), so the
        // check-box row below spans all six columns.
        const int column = 2 * static_cast<int>(i);
        grid->addWidget(newLabel(group, QString("lblAlign%1").arg(edits[i].first), edits[i].first),
                        0, column);
        grid->addWidget(edits[i].second, 0, column + 1);
    }
    auto* checks = new QHBoxLayout;
    for (std::size_t i = 0; i < chkAlign_.size(); ++i) {
        const QString caption = QString("T%1").arg(i + 1);
        // Box i is named and captioned T(i+1); btnAutoAlignClick maps it to bit i of the mask.
        chkAlign_[i] = newCheckBox(group, "chkAlign" + caption, caption);
        checks->addWidget(chkAlign_[i]);
    }
    QPushButton* align = newButton(group, "btnAutoAlign", "Auto Align");
    connect(align, &QPushButton::clicked, this, &TfrmEngineering::btnAutoAlignClick);
    checks->addWidget(align);
    grid->addLayout(checks, 1, 0, 1, 6);
    return group;
}

QGroupBox* TfrmEngineering::createLcdTest() {
    QGroupBox* group = newGroupBox(this, "gbLCDTest", "LCD Test");
    auto* grid = new QGridLayout(group);
    edit7seg_ = newField(group, "edit7seg", "88", 2);
    editAlphaText_ = newField(group, "editAlphaText", "ALPHA", 5);
    edtIcons_ = newField(group, "edtIcons", "0000", 4);
    grid->addWidget(newLabel(group, "lbl7seg", "7-seg"), 0, 0);
    grid->addWidget(edit7seg_, 0, 1);
    grid->addWidget(newLabel(group, "lblAlpha", "Alpha"), 0, 2);
    grid->addWidget(editAlphaText_, 0, 3);
    grid->addWidget(newLabel(group, "lblIcons", "Icons"), 1, 0);
    grid->addWidget(edtIcons_, 1, 1);
    grid->addWidget(newLabel(group, "lblFlags", "Flags"), 1, 2);
    // edtFlags is not kept as a member; btnWriteLCDClick sends 0 as the flags argument.
    grid->addWidget(newField(group, "edtFlags", "00", 2), 1, 3);
    QPushButton* write = newButton(group, "btnWriteLCD", "Write LCD");
    connect(write, &QPushButton::clicked, this, &TfrmEngineering::btnWriteLCDClick);
    grid->addWidget(write, 2, 0, 1, 4);
    return group;
}

QGroupBox* TfrmEngineering::createMemory() {
    QGroupBox* group = newGroupBox(this, "gbMemory", "Memory");
    auto* grid = new QGridLayout(group);
    // Address up to four characters, data and mask up to two; field() checks their values against
    // kMemAddress, kMemData and kMemMask.
    edit_memaddr_ = newField(group, "edit_memaddr", "", 4);
    edit_memdata_ = newField(group, "edit_memdata", "", 2);
    edit_memmask_ = newField(group, "edit_memmask", "", 2);
    addLabelledEdits(group, *grid,
                     {{"lblMemAddr", "Addr:", edit_memaddr_},
                      {"lblMemData", "Data:", edit_memdata_},
                      {"lblMemMask", "Mask:", edit_memmask_}});
    addCommands(group, *grid, 2,
                {{"btnMemWrite", "Write", &TfrmEngineering::btnMemWriteClick},
                 {"btnMemRead", "Read", &TfrmEngineering::btnMemReadClick}});
    QPushButton* sample = newButton(group, "btnAudioSamples", "Sample");
    connect(sample, &QPushButton::clicked, this, &TfrmEngineering::btnAudioSamplesClick);
    QGroupBox* samples = newGroupBox(group, "gbAudioSamples", "Audio Samples");
    auto* box = new QHBoxLayout(samples);
    box->addWidget(sample);
    // The samples box sits below the Write and Read buttons in column 2, spanning two columns.
    grid->addWidget(samples, 2, 2, 1, 2);
    return group;
}

QGroupBox* TfrmEngineering::createVolume() {
    QGroupBox* group = newGroupBox(this, "gbSetVolume", "Set volume");
    auto* row = new QHBoxLayout(group);
    tbVolume_ = new QSlider(Qt::Horizontal, group);
    tbVolume_->setObjectName("tbVolume");
    edtVolume_ = newField(group, "edtVolume", "0", 0, 32);
    edtVolume_->setReadOnly(true);
    // The two callbacks let the volume control clear the memo and append lines to it like the
    // other commands.
    volume_ = new VolumeControl(*tbVolume_, *edtVolume_, *calls_, ctx_,
                                {[this] { memoEng_->clear(); },
                                 [this](const std::string& line) {
                                     addLine(QString::fromStdString(line));
                                 }});
    QPushButton* refresh = newButton(group, "btnRefreshVolume", "Refresh");
    // Refresh is handled by the volume control itself, not by this window.
    connect(refresh, &QPushButton::clicked, volume_, &VolumeControl::refresh);
    row->addWidget(tbVolume_, 1);
    row->addWidget(refresh);
    row->addWidget(edtVolume_);
    return group;
}

QGroupBox* TfrmEngineering::createRadioId() {
    QGroupBox* group = newGroupBox(this, "gbRadioID", "Radio ID");
    auto* row = new QHBoxLayout(group);
    // Max length kRadioIdDigits; btnWriteIDClick still checks the whole text through radioIdBytes.
    edtID_ = newField(group, "edtID", "", kRadioIdDigits, 136);
    QPushButton* read = newButton(group, "btnReadID", "read");
    QPushButton* write = newButton(group, "btnWriteID", "write");
    connect(read, &QPushButton::clicked, this, &TfrmEngineering::btnReadIDClick);
    connect(write, &QPushButton::clicked, this, &TfrmEngineering::btnWriteIDClick);
    row->addWidget(edtID_);
    row->addWidget(read);
    row->addWidget(write);
    return group;
}

QGroupBox* TfrmEngineering::createWideband() {
    QGroupBox* group = newGroupBox(this, "gbSetWideBand", "Set Wideband");
    auto* row = new QHBoxLayout(group);
    QLabel* note =
        newLabel(group, "lblWidebandNote",
                 "NOTE:  This will re-enable AFC, and WB will be enabled until radio is reset.");
    note->setWordWrap(true);
    note->setFixedWidth(230);
    QPushButton* set = newButton(group, "btnSetWideband", "Set");
    connect(set, &QPushButton::clicked, this, &TfrmEngineering::btnSetWidebandClick);
    row->addWidget(note, 1);
    row->addWidget(set);
    return group;
}

QGroupBox* TfrmEngineering::createSendKavII() {
    QGroupBox* group = newGroupBox(this, "gbSendKAVIICommand", "Send KAVII Command");
    auto* row = new QHBoxLayout(group);
    edtSendKAVII_ = newField(group, "edtSendKAVII", "00", 0, 0);
    QPushButton* send = newButton(group, "btnSendKAVIICommand", "send");
    connect(send, &QPushButton::clicked, this, &TfrmEngineering::btnSendKAVIICommandClick);
    row->addWidget(edtSendKAVII_, 1);
    row->addWidget(send);
    return group;
}

QGroupBox* TfrmEngineering::createContrast() {
    QGroupBox* group = newGroupBox(this, "gbLCDContrast", "LCD Constrast");
    auto* grid = new QGridLayout(group);
    // Range 0..8, shown at 4 until FormShow reads the radio's contrast byte.
    udLCDContrast_ = upDown(group, *grid, 0, "edtLCDContrast", "udLCDContrast", 8);
    udLCDContrast_->setPosition(4);
    btnSetContrast_ = newButton(group, "btnSetContrast", "Set contrast");
    connect(btnSetContrast_, &QPushButton::clicked, this, &TfrmEngineering::btnSetContrastClick);
    grid->addWidget(btnSetContrast_, 0, 2);
    return group;
}

QGroupBox* TfrmEngineering::createArray() {
    QGroupBox* group = newGroupBox(this, "gbArray", "Array");
    auto* grid = new QGridLayout(group);
    // Address up to five characters, count up to three with 128 as default; arrayRequest checks
    // both values.
    edtArrayAddress_ = newField(group, "edtArrayAddress", "0", 5);
    edtArrayNumBytes_ = newField(group, "edtArrayNumBytes", "128", 3);
    addLabelledEdits(group, *grid,
                     {{"lblArrayAddress", "address", edtArrayAddress_},
                      {"lblArrayNumBytes", "num bytes", edtArrayNumBytes_}});
    addCommands(group, *grid, 2,
                {{"btnReadArray", "Read", &TfrmEngineering::btnReadArrayClick},
                 {"btnWriteArray", "Write", &TfrmEngineering::btnWriteArrayClick}});
    return group;
}

QGroupBox* TfrmEngineering::createBaudRate() {
    QGroupBox* group = newGroupBox(this, "gbBaudRate", "Baud Rate");
    auto* grid = new QGridLayout(group);
    cbBaudRate_ = newDropDownList(group, "cbBaudRate");
    QPushButton* radio = newButton(group, "btnSetRadioBaudRate", "Set Radio");
    QPushButton* pc = newButton(group, "btnSetPCBaudRate", "Set PC");
    connect(radio, &QPushButton::clicked, this, &TfrmEngineering::btnSetRadioBaudRateClick);
    connect(pc, &QPushButton::clicked, this, &TfrmEngineering::btnSetPCBaudRateClick);
    grid->addWidget(cbBaudRate_, 0, 0, 1, 2);
    grid->addWidget(radio, 1, 0);
    grid->addWidget(pc, 1, 1);
    return group;
}

QGroupBox* TfrmEngineering::createAnalog() {
    QGroupBox* group = newGroupBox(this, "gbAnalogValues", "A/D values");
    auto* grid = new QGridLayout(group);
    editRSSI_ = newField(group, "editRSSI", "");
    editNoisevolts_ = newField(group, "editNoisevolts", "");
    editRSSI_->setReadOnly(true);
    editNoisevolts_->setReadOnly(true);
    addLabelledEdits(
        group, *grid,
        {{"lblRSSI", "RSSI", editRSSI_}, {"lblNoisevolts", "Noise volts", editNoisevolts_}});
    chkADPolling_ = newCheckBox(group, "chkADPolling", "A/D polling");
    chkADPolling_->setToolTip("Enable polling of RSSI and noise volts");
    connect(chkADPolling_, &QCheckBox::clicked, this, &TfrmEngineering::chkADPollingClick);
    grid->addWidget(chkADPolling_, 2, 0, 1, 2);
    // Made after both read-only edits because it writes noise volts and RSSI into them as it polls
    // every kPollMs.
    adPoll_ = new AdPoll(this, "ADPollTimer", kPollMs, *calls_, ctx_, *editNoisevolts_, *editRSSI_);

    QGroupBox* temperature = newGroupBox(group, "gbReadTemp", "Temperature");
    auto* row = new QHBoxLayout(temperature);
    QPushButton* request = newButton(temperature, "btnReqTemp", "request");
    connect(request, &QPushButton::clicked, this, &TfrmEngineering::btnReqTempClick);
    edtTempVal_ = newField(temperature, "edtTempVal", "");
    edtTempVal_->setReadOnly(true);
    row->addWidget(request);
    row->addWidget(edtTempVal_);
    grid->addWidget(temperature, 3, 0, 1, 2);
    return group;
}

// However the window closes, nothing of it keeps running: no polling, no held step, nothing
// waiting, and a transmitter it keyed is unkeyed (after the window has gone).
void TfrmEngineering::FormHide() {
    // setChecked alone does not emit clicked, so polling is stopped directly as well.
    adPoll_->setRunning(false);
    chkADPolling_->setChecked(false);
    keys_->release();
    stepDirection_ = 0;
    calls_->cancel();
    // transmitting_ is the only record that PTT was keyed; it is cleared and the label repainted
    // before the unkey is queued.
    if (transmitting_) {
        transmitting_ = false;
        showTxRx();
        send([](TRadio& radio) { return radio.SetPtt(kPttReceive); });
    }
}

void TfrmEngineering::FormShow() {
    chkADPolling_->setChecked(false);
    // setChecked does not emit clicked, so the handler is called by hand to stop polling.
    chkADPollingClick(false);
    // The window assumes the radio is receiving each time it appears; nothing is sent to make it
    // so.
    transmitting_ = false;
    showTxRx();
    showFrequency();
    volume_->reset();
    // A model without the contrast variable has nothing to read or set.
    const int contrast = contrastAddress();
    btnSetContrast_->setEnabled(contrast >= 0);
    if (contrast >= 0) {
        calls_->command([this, contrast](const Event&) -> std::function<void()> {
            int value = 0;
            // A failed read returns no follow-up, so the up-down keeps its previous position.
            if (!ctx_.radio().ReadByte(contrast, value)) {
                return {};
            }
            return [this, value] {
                udLCDContrast_->setPosition(value);
                // The edit shows the byte read, as two hexadecimal digits.
                findChild<QLineEdit*>("edtLCDContrast")
                    ->setText(QString::fromStdString(hexByte(value)));
            };
        });
    }
    // Refilled on each showing, so the list never gains duplicate rates; index 0 selects 9600.
    cbBaudRate_->clear();
    for (const std::uint32_t rate : kBaudRates) {
        cbBaudRate_->addItem(QString::number(rate), rate);
    }
    cbBaudRate_->setCurrentIndex(0);
}

int TfrmEngineering::contrastAddress() const {
    return ctx_.models().variableAddress(kContrastVariable);
}

void TfrmEngineering::begin(const QString& line) {
    // Clearing first means the memo holds only the current command and the lines that follow it.
    memoEng_->clear();
    addLine(line);
}

void TfrmEngineering::addLine(const QString& line) {
    memoEng_->appendPlainText(line);
}

void TfrmEngineering::report(bool ok) {
    addLine(okText(ok));
}

void TfrmEngineering::send(std::function<bool(TRadio&)> op) {
    // The command's result is discarded; nothing reaches the memo.
    calls_->command([this, op = std::move(op)](const Event&) -> std::function<void()> {
        static_cast<void>(op(ctx_.radio()));
        return {};
    });
}

void TfrmEngineering::reported(std::function<bool(TRadio&)> op) {
    // The bool result becomes the follow-up's OK/failed line.
    calls_->command([this, op = std::move(op)](const Event&) -> std::function<void()> {
        const bool ok = op(ctx_.radio());
        return [this, ok] {
            report(ok);
        };
    });
}

std::optional<int> TfrmEngineering::field(QLineEdit* edit, const FieldRule& rule) {
    // On bad text the warning uses fieldError's wording and the empty optional goes back; callers
    // chain fields so only the first bad one warns and nothing is sent.
    const std::optional<int> value = readField(edit->text().toStdString(), rule);
    if (!value) {
        refuse(QString::fromStdString(fieldError(edit->text().toStdString(), rule)));
    }
    return value;
}

void TfrmEngineering::refuse(const QString& why) {
    popups::warn(this, why, kCaption);
}

void TfrmEngineering::showFrequency() {
    // Megahertz with six decimals, zero-padded to ten characters: 477000000 shows as 477.000000
    // and 45000000 as 045.000000.
    editFreq_->setText(QString::asprintf("%010.6f", frequency_ / 1e6));
}

void TfrmEngineering::tune() {
    begin("Update PLL...");
    // pllSteps turns frequency_ into the value SetPll takes; the UI side computes it, so the job
    // captures only a number.
    const int steps = pllSteps(frequency_);
    reported([steps](TRadio& radio) { return radio.SetPll(steps); });
}

void TfrmEngineering::setFrequency(int hz) {
    // frequency_ is set first because tune() reads it.
    frequency_ = hz;
    tune();
    showFrequency();
}

// The press is always sent; a held button's repeats are dropped while the radio is busy.
void TfrmEngineering::stepFrequency(bool first) {
    // A direction of 0 means the button was already released, so a late repeat stops the repeat
    // instead of stepping.
    if (stepDirection_ == 0) {
        keys_->release();
        return;
    }
    // Step size in Hz from the list's item data, or 0 with nothing selected.
    const int step = cbFreqStep_->currentIndex() >= 0 ? cbFreqStep_->currentData().toInt() : 0;
    // The display moves before the radio answers; the else branch below moves it back if the job
    // is not queued.
    frequency_ = steppedFrequency(frequency_, step, stepDirection_);
    showFrequency();
    begin("Update PLL...");
    const int steps = pllSteps(frequency_);
    RadioCalls::Job job = [this, steps](const Event&) -> std::function<void()> {
        const bool ok = ctx_.radio().SetPll(steps);
        return [this, ok] {
            report(ok);
        };
    };
    if (first) {
        // The first step of a hold is always queued; a repeat goes to background(), which returns
        // false when it is not taken.
        calls_->held(std::move(job));
    } else if (!calls_->background(std::move(job))) {
        // Not sent: the frequency stays where the radio is.
        frequency_ = steppedFrequency(frequency_, step, -stepDirection_);
        // Stepping by the same size the other way restores the frequency the radio was last sent.
        showFrequency();
    }
}

void TfrmEngineering::btnFreqMouseDown(int direction) {
    // The direction must be set before press(), since the step it triggers reads stepDirection_.
    stepDirection_ = direction;
    keys_->press();
}

void TfrmEngineering::btnFreqIncMouseUp() {
    keys_->release();
    // Clearing the direction also stops a repeat that is already queued in the timer.
    stepDirection_ = 0;
}

void TfrmEngineering::showTxRx() {
    kav::showTxRx(*lblTxRx_, transmitting_, false);
}

void TfrmEngineering::btnPTTClick() {
    // The local state and label flip at once, before the radio answers, and the result is not
    // checked.
    transmitting_ = !transmitting_;
    showTxRx();
    // pttMode maps the new state, with the same false flag that showTxRx uses, to the SetPtt
    // argument.
    const int mode = pttMode(transmitting_, false);
    send([mode](TRadio& radio) { return radio.SetPtt(mode); });
}

void TfrmEngineering::btnSquelchClick() {
    squelchOpen_ = !squelchOpen_;
    // Copied so the job captures a plain bool, not this window's member.
    const bool open = squelchOpen_;
    send([open](TRadio& radio) { return radio.SetSquelchOpen(open); });
}

void TfrmEngineering::btnResetClick() {
    addLine("Reset req..");
    calls_->command([this](const Event&) -> std::function<void()> {
        const bool ok = ctx_.radio().ResetRadio();
        // Read on the worker right after ResetRadio, so the failure text belongs to this call.
        const QString why = linkFailureText(ctx_.radio().lastFailure());
        return [this, ok, why] {
            if (ok) {
                addLine("OK");
            } else {
                popups::warnRadioFailed(this, "Radio Response Timeout.", "Comms Error", why);
            }
        };
    });
}

void TfrmEngineering::btnProgModeClick() {
    send([](TRadio& radio) { return radio.EnterProgMode(); });
}

void TfrmEngineering::btnSetChannelClick() {
    send([](TRadio& radio) { return radio.SetChannel(kPanelChannel); });
}

void TfrmEngineering::btnCTCSSClick() {
    // Takes what was typed into the edit as the position before reading it.
    udCTCSS_->takeBuddyText();
    const int tone = udCTCSS_->position();
    send([tone](TRadio& radio) { return radio.SetCtcssTone(tone); });
}

void TfrmEngineering::btnSelcallClick() {
    udSelcall_->takeBuddyText();
    const int tone = udSelcall_->position();
    send([tone](TRadio& radio) { return radio.SetSelcallTone(tone); });
}

void TfrmEngineering::btnAutoAlignClick() {
    const std::optional<int> start = field(editAlignStart_, kAlignStart);
    // Each field is read only if the one before it parsed, so a bad Start stops Stop and Step from
    // warning as well.
    const std::optional<int> stop = start ? field(editAlignStop_, kAlignStop) : std::nullopt;
    const std::optional<int> step = stop ? field(editAlignStep_, kAlignStep) : std::nullopt;
    if (!step) {
        return;
    }
    int mask = 0;
    for (std::size_t i = 0; i < chkAlign_.size(); ++i) {
        // Bit i set for check box T(i+1): T1 and T3 checked give 1 | 4 = 5.
        mask |= chkAlign_[i]->isChecked() ? 1 << i : 0;
    }
    begin("Auto Align...");
    reported([mask, a = *start, b = *stop, c = *step](TRadio& radio) {
        return radio.AutoAlign(mask, a, b, c);
    });
}

void TfrmEngineering::btnWriteLCDClick() {
    // Widths 2 and 5 match the lengths the 7-seg and Alpha edits allow; both strings are captured
    // by value, so their data() stays valid inside the job.
    const std::string digits = displayText(edit7seg_->text().toStdString(), 2);
    const std::string text = displayText(editAlphaText_->text().toStdString(), 5);
    const int icons = iconMask(edtIcons_->text().toStdString());
    begin("Write LCD...");
    reported([digits, text, icons](TRadio& radio) {
        return radio.WriteLcd(reinterpret_cast<const std::uint8_t*>(digits.data()),
                              reinterpret_cast<const std::uint8_t*>(text.data()), 0, icons);
    });
}

void TfrmEngineering::btnMemWriteClick() {
    // The memo line is written before validation, so a rejected field leaves "Write memory..."
    // with no result line after it.
    begin("Write memory...");
    const std::optional<int> address = field(edit_memaddr_, kMemAddress);
    const std::optional<int> value = address ? field(edit_memdata_, kMemData) : std::nullopt;
    const std::optional<int> mask = value ? field(edit_memmask_, kMemMask) : std::nullopt;
    if (mask) {
        reported([a = *address, v = *value, m = *mask](TRadio& radio) {
            return radio.MemWrite(a, v, m);
        });
    }
}

void TfrmEngineering::btnMemReadClick() {
    begin("Read memory...");
    const std::optional<int> address = field(edit_memaddr_, kMemAddress);
    if (!address) {
        return;
    }
    calls_->command([this, a = *address](const Event&) -> std::function<void()> {
        int value = 0;
        const bool ok = ctx_.radio().MemRead(a, value);
        return [this, ok, value] {
            if (ok) {
                // On success the data edit shows the byte read, as two hexadecimal digits.
                edit_memdata_->setText(QString::fromStdString(hexByte(value)));
            }
            report(ok);
        };
    });
}

void TfrmEngineering::chkTestModeClick(bool checked) {
    begin(checked ? "Set test mode..." : "Set normal mode...");
    // The check box's new state selects test mode (1) or normal mode (0).
    reported([checked](TRadio& radio) { return radio.SetTestMode(checked ? 1 : 0); });
}

void TfrmEngineering::btnAudioSamplesClick() {
    begin("Read audio samples...");
    using Samples = std::array<std::int16_t, TRadio::kMaxAudioSamples>;
    calls_->command([this](const Event&) -> std::function<void()> {
        // The buffer is shared into the follow-up, so it lives until showSamples has run.
        auto samples = std::make_shared<Samples>();
        const bool ok = ctx_.radio().ReadAudioSamples(TRadio::kMaxAudioSamples, samples->data());
        return [this, ok, samples] {
            showSamples(ok ? samples.get() : nullptr);
        };
    });
}

void TfrmEngineering::showSamples(const std::array<std::int16_t, TRadio::kMaxAudioSamples>* got) {
    // Null stands for a failed read: a line in the memo and a message, and no chart.
    if (got == nullptr) {
        addLine("failed");
        popups::inform(this, "Failed to read audio samples", QApplication::applicationName());
        return;
    }
    addLine("Samples:");
    QString text;
    for (std::size_t i = 0; i < got->size(); ++i) {
        // Each sample appears as index:value followed by a space, for example "0:12 1:-3 ".
        text += QString("%1:%2 ").arg(i).arg((*got)[i]);
    }
    frmSamplesChart_->setSamples(*got);
    // The chart is modal; the text and OK lines are added only after it is closed.
    frmSamplesChart_->exec();
    addLine(text);
    addLine("OK");
}

void TfrmEngineering::btnReadIDClick() {
    begin("Read ID...");
    // Cleared first, so a failed read leaves the field empty instead of showing an older ID.
    edtID_->clear();
    calls_->command([this](const Event&) -> std::function<void()> {
        std::array<std::uint8_t, TRadio::kRadioIdBytes> id{};
        const bool ok = ctx_.radio().ReadRadioId(id.data());
        return [this, ok, id] {
            if (ok) {
                edtID_->setText(QString::fromStdString(radioIdText(id)));
            }
            report(ok);
        };
    });
}

void TfrmEngineering::btnWriteIDClick() {
    // radioIdBytes gives eight bytes, or nothing when the text does not parse; nothing is sent in
    // that case.
    const std::optional<std::array<std::uint8_t, 8>> id =
        radioIdBytes(edtID_->text().toStdString());
    if (!id) {
        refuse("Radio ID: \"" + edtID_->text() +
               "\" is not 16 hexadecimal digits; nothing was sent.");
        return;
    }
    begin("Write ID...");
    reported([bytes = *id](TRadio& radio) { return radio.WriteRadioId(bytes.data()); });
}

void TfrmEngineering::btnSetWidebandClick() {
    begin("Setting to Wideband...");
    reported([](TRadio& radio) { return radio.SetWideband(); });
}

void TfrmEngineering::btnSendKAVIICommandClick() {
    // An empty result from packetBytes means the text was not a packet, and only then is the user
    // warned.
    const auto bytes = packetBytes(edtSendKAVII_->text().toStdString());
    if (!bytes) {
        refuse("\"" + edtSendKAVII_->text() +
               "\" is not a packet: give 1 to 20 bytes as two hexadecimal digits each, one "
               "character between bytes (for example 34 89 0F); nothing was sent.");
        return;
    }
    send([packet = *bytes](TRadio& radio) {
        return radio.SendCommand(packet.data(), static_cast<int>(packet.size()));
    });
}

void TfrmEngineering::btnSetContrastClick() {
    // Checked again at click time; FormShow already disables the button when the address is
    // negative.
    const int address = contrastAddress();
    if (address < 0) {
        return;
    }
    udLCDContrast_->takeBuddyText();
    const int value = udLCDContrast_->position();
    calls_->command([this, address, value](const Event&) -> std::function<void()> {
        const bool ok = ctx_.radio().WriteByte(address, value);
        return [this, ok] {
            addLine(ok ? "Wrote contrast - now reset radio" : "Failed to write contrast");
        };
    });
}

std::optional<std::pair<int, int>> TfrmEngineering::arrayRequest() {
    const std::optional<int> address = field(edtArrayAddress_, kArrayAddress);
    // The count is read only after the address parsed, so one warning at most.
    const std::optional<int> count = address ? field(edtArrayNumBytes_, kArrayCount) : std::nullopt;
    if (!count) {
        return std::nullopt;
    }
    // The edits are rewritten with the parsed values in decimal, so they show exactly what is
    // sent.
    edtArrayAddress_->setText(QString::number(*address));
    edtArrayNumBytes_->setText(QString::number(*count));
    return std::pair{*address, *count};
}

void TfrmEngineering::btnReadArrayClick() {
    const auto request = arrayRequest();
    if (!request) {
        return;
    }
    // Named copies: clang 14 cannot capture a structured binding.
    const int address = request->first;
    const int count = request->second;
    calls_->command([this, address, count](const Event&) -> std::function<void()> {
        std::array<std::uint8_t, kMaxArrayBytes> bytes{};
        // ReadBlock returns how many bytes it got; only a positive count is shown, as
        // arrayReadText of that many bytes.
        const int got = ctx_.radio().ReadBlock(count, address, bytes.data());
        return [this, got, bytes] {
            popups::inform(this,
                           got > 0 ? QString::fromStdString(arrayReadText(bytes.data(), got))
                                   : QString("FAILED"),
                           "Read Array");
        };
    });
}

// Writes the test pattern 0, 1, 2 ... for exactly the count asked for.
void TfrmEngineering::btnWriteArrayClick() {
    const auto request = arrayRequest();
    if (!request) {
        return;
    }
    // Named copies: clang 14 cannot capture a structured binding.
    const int address = request->first;
    const int count = request->second;
    calls_->command([this, address, count](const Event&) -> std::function<void()> {
        std::array<std::uint8_t, kMaxArrayBytes> bytes{};
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            // Byte i holds i modulo 256 through the uint8_t cast; the whole buffer is filled, and
            // WriteBlock is given count.
            bytes[i] = static_cast<std::uint8_t>(i);
        }
        const bool ok = ctx_.radio().WriteBlock(count, address, bytes.data());
        return [this, ok, count] {
            popups::inform(this, ok ? QString("Wrote %1 bytes\n").arg(count) : QString("FAILED"),
                           "Write Array");
        };
    });
}

void TfrmEngineering::btnSetRadioBaudRateClick() {
    // Cleared without begin(), so the memo ends up holding only the result line.
    memoEng_->clear();
    // The rate comes from the item data that FormShow filled from kBaudRates.
    const std::uint32_t rate = cbBaudRate_->currentData().toUInt();
    calls_->command([this, rate](const Event&) -> std::function<void()> {
        const bool ok = ctx_.radio().SetRadioBaudRate(rate);
        return [this, ok] {
            addLine(ok ? "Set radio to new baud-rate" : "Unable to set radio to new baud-rate");
        };
    });
}

// The PC's side of the line, on the worker too: nothing else may use the port meanwhile.
void TfrmEngineering::btnSetPCBaudRateClick() {
    memoEng_->clear();
    const std::uint32_t rate = cbBaudRate_->currentData().toUInt();
    calls_->command([this, rate](const Event&) -> std::function<void()> {
        const bool ok = ctx_.port().SetBaudRate(rate);
        return [this, ok] {
            addLine(ok ? "Set PC to baud-rate" : "Unable to change PC baud-rate");
        };
    });
}

void TfrmEngineering::chkADPollingClick(bool checked) {
    // Polling follows the check box; FormShow, FormHide and Close turn it off.
    adPoll_->setRunning(checked);
}

void TfrmEngineering::btnReqTempClick() {
    calls_->command([this](const Event&) -> std::function<void()> {
        int value = 0;
        const bool ok = ctx_.radio().ReadAdc(kTemperatureChannel, value);
        return [this, ok, value] {
            // Shown as "--" when the read fails, replacing any older value.
            edtTempVal_->setText(ok ? QString::number(value) : QString("--"));
        };
    });
}

} // namespace kav
