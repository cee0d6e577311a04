/*
 * Provides the radio alignment window: pages of calibration values, live readings, and controls
 * that key, tune and step the radio. Each edit and up-down pair is a `Value` holding the image
 * address it was loaded from, so changing it writes that address on the radio. `session_` holds
 * the window's logical state: channel, status, PTT, levels, polling and offline mode. The handlers
 * turn clicks into `session_` calls and into `RadioCalls` jobs. Each job works the radio and
 * returns a function that applies its outcome to the widgets. `exec` pre-reads the radio, shows
 * the window, and after it closes waits until the radio calls are idle. `FormShow` resets the
 * window and loads the values from the image, while `FormClose` cancels pending work and queues
 * the steps that leave the radio as it should be.
 */
#include "gui/service/Align.h"

#include "core/workflow/AppContext.h"
#include "core/workflow/Outcome.h"
#include "gui/common/BenchControls.h"
#include "gui/common/DialogUi.h"
#include "gui/common/EditorWidgets.h"
#include "gui/common/KeyFilter.h"
#include "gui/common/Popups.h"
#include "gui/common/RadioCalls.h"
#include "gui/common/UpDown.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QEventLoop>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <map>
#include <string_view>

namespace kav {

namespace {

// All value and level edits share this width; the frequency error edit is 16 px wider.
constexpr int kEditWidth = 44;
// Caps typed text in committed value edits at three characters.
constexpr int kValueLength = 3;
constexpr int kLevelLength = 4; // "-6.0"
// Index of "Ext" in the PTT mic group, whose items are "Int" and "Ext".
constexpr int kExternalMicItem = 1;

// These indices follow the order of the Select Output items, "High (5W)" then "Low (1W)".
// `FormClose` and `showPages` check the High button by this index.
enum PowerItem { kPowerItemHigh = 0, kPowerItemLow = 1 };

constexpr const char* kDeviationHelp =
    "To set deviation:\n"
    "- select 1kHz Test Tone: adjust modulation to achieve 3kHz/1.5kHz deviation\n"
    "- uncheck BAL tracks MOD, select 50Hz Test Tone: adjust balance to achieve 3kHz/1.5kHz "
    "deviation";
constexpr const char* kDualPowerHelp =
    "To set Low transmit power:\n"
    "- set radio to LO power, select PTT and adjust 1W value to achieve 1W measured power\n"
    "To set High transmit power:\n"
    "- set radio to HI power, select PTT and adjust 5W value to achieve 5W measured power";
constexpr const char* kSinglePowerHelp =
    "To set transmit power:\n"
    "- select PTT and adjust 5W value to achieve 5W measured power";
constexpr const char* kReceiverHelp =
    "To tune receiver:\n"
    "- select alignment frequency\n"
    "- enable A/D polling of RSSI and Noise volts\n"
    "- adjust the corresponding T1, T2, T3 value for maximum RSSI at -90dBm at the alignment "
    "frequency";
constexpr const char* kReceiverNotchHelp =
    "To tune receiver:\n"
    "- select alignment frequency\n"
    "- enable A/D polling of RSSI and Noise volts\n"
    "- adjust the corresponding T1, T2, T3 value for maximum RSSI at -90dBm at the alignment "
    "frequency\n"
    "- adjust the notch value for minimum RSSI with input signal of -50dBm at the alignment "
    "frequency - 77.7MHz";
constexpr const char* kSquelchHelp =
    "Squelch threshold level calibration:\n"
    "- set SQL level to 2\n"
    "- set input signal to -121 dBm\n"
    "- if the speaker is unmuted, decrease the Squelch Sensitivity value until the speaker is "
    "muted\n"
    "- increase the Squelch Sensitivity value until the speaker is unmuted";
constexpr const char* kFrequencyHelp = "Transmit:\n"
                                       "- adjust transmit frequency +/- 100Hz\n"
                                       "Receive:\n"
                                       "- connect -73dBm source to antenna; click Auto Adjust";
constexpr const char* kSpeakerHelp =
    "Ensure that internal speaker is enabled if you want to hear audio from the base speaker.  "
    "To do this, check 'Enable internal speaker' in Options and write to the radio.";

// Every control named here gets the deviation help in `updateHelpTexts`.
constexpr std::array kDeviationControls{"lblModulation", "lblBalance",  "editMod_dB", "editBal_dB",
                                        "udMod_dB",      "udBal_dB",    "lblModdB",   "lblBaldB",
                                        "rgTestTone",    "lblDeviation"};
// The individual test-tone buttons; they get the same deviation help as their group.
constexpr std::array kTestToneItems{"rgTestTone_0", "rgTestTone_1", "rgTestTone_2"};
// Every control that brings up help, and how; updateHelpTexts gives each the text for the
// model (none: the box clears). The pages are served when chosen, not by focus or pointing; the
// receiver's tuning values are added by name.
constexpr std::array kHelpTriggers{
    HelpText{"rgTestTone", nullptr, kOnFocus},      HelpText{"rgTestTone_0", nullptr, kOnFocus},
    HelpText{"rgTestTone_1", nullptr, kOnFocus},    HelpText{"rgTestTone_2", nullptr, kOnFocus},
    HelpText{"chkTrackMod", nullptr, kOnBoth},      HelpText{"editMod_dB", nullptr, kOnBoth},
    HelpText{"editBal_dB", nullptr, kOnBoth},       HelpText{"udMod_dB", nullptr, kOnBoth},
    HelpText{"udBal_dB", nullptr, kOnBoth},         HelpText{"editRfPowerHi", nullptr, kOnBoth},
    HelpText{"editRfPowerLo", nullptr, kOnBoth},    HelpText{"udRfPowerHi", nullptr, kOnBoth},
    HelpText{"udRfPowerLo", nullptr, kOnBoth},      HelpText{"edtSqlSens", nullptr, kOnBoth},
    HelpText{"udSqlSens", nullptr, kOnBoth},        HelpText{"editMicGain1", nullptr, kOnBoth},
    HelpText{"udMicGain1", nullptr, kOnBoth},       HelpText{"editMicGain2", nullptr, kOnBoth},
    HelpText{"udMicGain2", nullptr, kOnBoth},       HelpText{"btnPTT", nullptr, kOnHover},
    HelpText{"btnSquelch", nullptr, kOnHover},      HelpText{"lblTxFreqAdjust", nullptr, kOnHover},
    HelpText{"lblRxFreqOffset", nullptr, kOnHover}, HelpText{"lblSqlSens", nullptr, kOnHover},
    HelpText{"lblDeviation", nullptr, kOnHover},    HelpText{"lblModulation", nullptr, kOnHover},
    HelpText{"lblBalance", nullptr, kOnHover},      HelpText{"lblModdB", nullptr, kOnHover},
    HelpText{"lblBaldB", nullptr, kOnHover},        HelpText{"lblHighPower", nullptr, kOnHover},
    HelpText{"lblLowPower", nullptr, kOnHover},     HelpText{"lblRFPower", nullptr, kOnHover},
    HelpText{"lblMicGain1", nullptr, kOnHover},     HelpText{"lblMicGain2", nullptr, kOnHover},
    HelpText{"lblMicGain1dB", nullptr, kOnHover},   HelpText{"lblMicGain2dB", nullptr, kOnHover},
    HelpText{"TabSheetFrequency", nullptr, 0},      HelpText{"TabSheetReceiver", nullptr, 0},
    HelpText{"TabSheetSquelch", nullptr, 0},
};
// These controls get the dual-power or single-power help, depending on whether the model has dual
// power.
constexpr std::array kPowerControls{"lblHighPower",  "editRfPowerHi", "udRfPowerHi", "lblLowPower",
                                    "editRfPowerLo", "udRfPowerLo",   "lblRFPower"};

// Both indices are shown 1-based: prefix "txt" with f = 0 and t = 2 gives "txtTuneFreq1T3".
QString tuneName(const char* prefix, int f, int t) {
    return QString("%1TuneFreq%2T%3").arg(prefix).arg(f + 1).arg(t + 1);
}

// The check for non-ASCII characters comes before the narrowing cast, so a wide character can
// never pass as some ASCII byte. Returning nullopt drops the keystroke; otherwise the typed
// character is kept unchanged.
std::optional<QChar> keep(QChar typed, bool (*accepts)(char)) {
    if (typed.unicode() > 0x7F || !accepts(static_cast<char>(typed.unicode()))) {
        return std::nullopt;
    }
    return typed;
}

// Sets a checkbox without emitting `toggled`, so its handler does not run and no radio command or
// timer change follows.
void setChecked(QCheckBox* box, bool checked) {
    const QSignalBlocker quiet(box);
    box->setChecked(checked);
}

} // namespace

TformAlign::TformAlign(AppContext& context, QWidget* parent)
    : KavDialog(parent), ctx_(context),
      sink_(this, [](std::uint32_t, std::intptr_t, std::intptr_t) {}) {
    setObjectName("formAlign");
    setWindowTitle("Alignment");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    // Memo lines written on the worker reach the window in the order they were written.
    workerMemo_ = {[this] { sink_.queue([this] { memoClear(); }); },
                   [this](const std::string& line) {
                       // The line is copied into a `QString` while still on the worker, because
                       // the `std::string` reference does not outlive this call.
                       sink_.queue([this, text = QString::fromStdString(line)] { memoAdd(text); });
                   }};

    content_ = new QWidget(this);
    content_->setObjectName("panelContent");
    // Close stays outside the lock: it cancels what waits.
    calls_ = std::make_unique<RadioCalls>(ctx_, content_);
    // `stepChannel` is called with `first` true for the initial press and false for each repeat
    // while a channel key is held.
    keys_ = new HeldRepeat(this, "KeyTimer", kAlignChannelKeys,
                           [this](bool first) { stepChannel(first); });
    // Polls the frequency error at `kAlignFreqErrorPollMs` only while `chkRxFreqErrorClick` keeps
    // it running.
    TimerFreqError_ = new QTimer(this);
    TimerFreqError_->setObjectName("TimerFreqError");
    TimerFreqError_->setInterval(kAlignFreqErrorPollMs);
    connect(TimerFreqError_, &QTimer::timeout, this, &TformAlign::TimerFreqErrorTimer);

    PageControl1_ = new QTabWidget(content_);
    PageControl1_->setObjectName("PageControl1");
    // Adds a tab and returns the same sheet, so each page pointer is stored in a single step.
    const auto page = [this](QWidget* sheet, const char* caption) {
        PageControl1_->addTab(sheet, caption);
        return sheet;
    };
    TabSheetFrequency_ = page(createFrequencyPage(), "Frequency");
    TabSheetTransmit_ = page(createTransmitPage(), "Transmitter");
    TabSheetReceiver_ = page(createReceiverPage(), "Receiver");
    TabSheetSquelch_ = page(createSquelchPage(), "Squelch");
    TabSheetSMeter_ = page(createSMeterPage(), "S-Meter");
    // The Battery page has no controls; `showPages` always hides its tab.
    TabSheetBattery_ = page(new QWidget(PageControl1_), "Battery");
    TabSheetBattery_->setObjectName("TabSheetBattery");
    connect(PageControl1_, &QTabWidget::currentChanged, this, &TformAlign::PageControl1Change);

    auto* top = new QHBoxLayout;
    top->addWidget(createLeftPanel());
    top->addWidget(PageControl1_, 1);
    auto* contentLayout = new QVBoxLayout(content_);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addLayout(top);
    contentLayout->addWidget(createLowerPanel());

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(content_);
    layout->addWidget(createBottomPanel());
    // Fixed size follows the contents, so hiding controls per model shrinks the window.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Runs only after every page exists, because it reads the object names of all the tune
    // controls.
    connectHelp();
    // FormCreate.
    keys_->release();
    PageControl1_->setCurrentWidget(TabSheetFrequency_);
    sqlSens_.ud->setRange(kSqlSensMin, kSqlSensMax);
}

TformAlign::~TformAlign() {
    // Cancels whatever the radio calls still have waiting before the window's members are
    // destroyed.
    calls_->cancel();
}

bool TformAlign::procedureRunning() const {
    return calls_->locked();
}

bool TformAlign::radioBusy() const {
    return calls_->busy();
}

// --- construction ---------------------------------------------------------------------------

QWidget* TformAlign::createLeftPanel() {
    auto* panel = new QWidget(content_);
    panel->setObjectName("panelLeft");
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);

    // Starts as RECEIVE; `showTxRx` updates it from `session_` or shows OFFLINE.
    panelTxRx_ = newLabel(panel, "panelTxRx", "RECEIVE");
    panelTxRx_->setAlignment(Qt::AlignCenter);
    panelTxRx_->setMinimumHeight(28);
    kav::showTxRx(*panelTxRx_, false, true);
    column->addWidget(panelTxRx_);

    btnPTT_ = newButton(panel, "btnPTT", "PTT");
    connect(btnPTT_, &QPushButton::clicked, this, &TformAlign::btnPTTClick);
    column->addWidget(btnPTT_);
    auto* sqlRow = new QHBoxLayout;
    btnSquelch_ = newButton(panel, "btnSquelch", "SQL");
    connect(btnSquelch_, &QPushButton::clicked, this, &TformAlign::btnSquelchClick);
    lblSQL_ = newLabel(panel, "lblSQL", "BUSY");
    lblSQL_->setStyleSheet("color: red; font-weight: bold;");
    sqlRow->addWidget(btnSquelch_);
    sqlRow->addWidget(lblSQL_);
    column->addLayout(sqlRow);

    auto* channelRow = new QHBoxLayout;
    editChannel_ = newEdit(panel, "editChannel");
    editChannel_->setReadOnly(true);
    editChannel_->setAlignment(Qt::AlignCenter);
    QFont big = editChannel_->font();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    editChannel_->setFont(big);
    editChannel_->setFixedWidth(64);
    editChannel_->installEventFilter(this);
    auto* arrows = new QVBoxLayout;
    arrows->setSpacing(0);
    // Up carries direction 1 and Down carries 0. The direction is stored as the "Tag" property and
    // passed to `BitBtnUpMouseDown` on press. Release stops the repeat.
    for (auto [button, name, arrow, direction] :
         {std::tuple{&BitBtnUp_, "BitBtnUp", Qt::UpArrow, 1},
          std::tuple{&BitBtnDown_, "BitBtnDown", Qt::DownArrow, 0}}) {
        *button = new QToolButton(panel);
        (*button)->setObjectName(name);
        (*button)->setArrowType(arrow);
        (*button)->setMinimumWidth(28);
        (*button)->setProperty("Tag", direction);
        connect(*button, &QToolButton::pressed, this,
                [this, d = direction] { BitBtnUpMouseDown(d); });
        connect(*button, &QToolButton::released, this, &TformAlign::BitBtnUpMouseUp);
        arrows->addWidget(*button);
    }
    channelRow->addWidget(editChannel_);
    channelRow->addLayout(arrows);
    channelRow->addStretch();
    column->addLayout(channelRow);

    lblBank_ = newLabel(panel, "lblBank", "CB");
    column->addWidget(lblBank_);
    auto* freqRow = new QHBoxLayout;
    lblRxFreq_ = newLabel(panel, "lblRxFreq", "");
    // Sized for "000.0000", the widest text `showChannel`'s "%08.4f" format produces, plus 8 px of
    // room.
    lblRxFreq_->setMinimumWidth(lblRxFreq_->fontMetrics().horizontalAdvance("000.0000") + 8);
    freqRow->addWidget(lblRxFreq_);
    freqRow->addWidget(newLabel(panel, "lblMHz", "MHz"));
    freqRow->addStretch();
    column->addLayout(freqRow);
    lblChannelAlpha_ = newLabel(panel, "lblChannelAlpha", "");
    column->addWidget(lblChannelAlpha_);

    QStringList freqs;
    // One item per alignment frequency, in the order of `kAlignmentFrequenciesMhz`.
    // `rbAlignFreqClick` gets the item index.
    for (const int mhz : kAlignmentFrequenciesMhz) {
        freqs << QString("%1 MHz").arg(mhz);
    }
    rgAlignmentFreq_ =
        newRadioGroup(this, "rgAlignmentFreq", "Alignment Frequency", freqs, alignFreqGroup_);
    connect(alignFreqGroup_, &QButtonGroup::idClicked, this, &TformAlign::rbAlignFreqClick);
    column->addWidget(rgAlignmentFreq_);

    rgPTTMic_ = newRadioGroup(this, "rgPTTMic", "Mic", {"Int", "Ext"}, pttMicGroup_);
    // The internal mic is the default for PTT.
    pttMicGroup_->button(0)->setChecked(true);
    column->addWidget(rgPTTMic_);

    lblOffline_ = newLabel(panel, "lblOffline", "OFFLINE MODE");
    lblOffline_->setStyleSheet("color: red; font-weight: bold;");
    column->addWidget(lblOffline_);
    column->addStretch();
    panel->setFixedWidth(172);
    return panel;
}

// Builds an edit beside an up-down bound to `value`. The lambdas keep a reference to `value`, so
// it must be a member that lives as long as the window. Committed edits take up to three filtered
// characters and commit on Return. UpDownOnly rows write only from the up-down. MicGain rows use
// their own filter and handlers.
QWidget* TformAlign::valueRow(Value& value, const QString& editName, const QString& udName,
                              int minimum, int maximum, EditKind kind) {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    value.edit = newEdit(row, editName);
    value.edit->setFixedWidth(kEditWidth);
    value.ud = new UpDown(*value.edit, row);
    value.ud->setObjectName(udName);
    value.ud->setRange(minimum, maximum);
    layout->addWidget(value.edit);
    layout->addWidget(value.ud);
    row->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    switch (kind) {
    case EditKind::Committed:
        value.edit->setMaxLength(kValueLength);
        KeyFilter::install(*value.edit, [](QChar c) { return keep(c, valueEditAccepts); });
        connect(value.edit, &QLineEdit::returnPressed, this,
                [this, &value] { OnEditKeyPress(value); });
        // A committed row also writes when its up-down is stepped, just as an UpDownOnly row does.
        [[fallthrough]];
    case EditKind::UpDownOnly:
        connect(value.ud, &UpDown::stepped, this, [this, &value] { udAlignClick(value); });
        break;
    case EditKind::MicGain:
        KeyFilter::install(*value.edit, [](QChar c) { return keep(c, micGainEditAccepts); });
        connect(value.edit, &QLineEdit::returnPressed, this,
                [this, &value] { micGainEnter(value); });
        connect(value.ud, &UpDown::stepped, this, [this, &value] { micGainClick(value); });
        break;
    }
    return row;
}

// Builds a dB level row. The edit shows text derived from a register, not a plain number, so it
// has its own filter, Return handler and arrow-key handling in `eventFilter`.
QWidget* TformAlign::levelRow(Level& level, const QString& editName, const QString& udName,
                              const QString& unitName) {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    level.edit = newEdit(row, editName);
    level.edit->setFixedWidth(kEditWidth);
    level.edit->setMaxLength(kLevelLength);
    KeyFilter::install(*level.edit, [](QChar c) { return keep(c, levelEditAccepts); });
    // The up-down itself never moves: each click or arrow key steps the register.
    level.ud = new UpDown(*level.edit, row);
    level.ud->setObjectName(udName);
    level.ud->setRange(0, 0);
    connect(level.ud, &UpDown::stepped, this,
            [this, &level](int steps) { stepLevel(level, steps > 0, &level == &mod_); });
    connect(level.edit, &QLineEdit::returnPressed, this, [this, &level] { enterLevel(level); });
    level.edit->installEventFilter(this); // after the up-down's, so it sees the keys first
    layout->addWidget(level.edit);
    layout->addWidget(level.ud);
    layout->addSpacing(4);
    layout->addWidget(newLabel(row, unitName, "dB"));
    layout->addStretch();
    return row;
}

QWidget* TformAlign::createFrequencyPage() {
    auto* sheet = new QWidget(this);
    sheet->setObjectName("TabSheetFrequency");
    auto* grid = new QGridLayout(sheet);
    grid->addWidget(newLabel(sheet, "lblTxFreqAdjust", "Transmit Frequency Adjust:"), 0, 0, 1, 3);
    grid->addWidget(newLabel(sheet, "lblCentreFreq", "Centre Frequency:"), 1, 0);
    grid->addWidget(
        valueRow(pllFreq_, "editPLL_Freq", "udPLL_Freq", 0, kByteMax, EditKind::Committed), 1, 1);

    grid->addWidget(newLabel(sheet, "lblRxFreqOffset", "Receive Frequency Offset:"), 2, 0, 1, 2);
    btnAutoRxOffset_ = newButton(sheet, "btnAutoRxOffset", "Auto Adjust");
    connect(btnAutoRxOffset_, &QPushButton::clicked, this, &TformAlign::btnAutoRxOffsetClick);
    grid->addWidget(btnAutoRxOffset_, 2, 2);
    grid->addWidget(newLabel(sheet, "lblFreqError", "Freq Error:"), 3, 0);
    auto* errorRow = new QHBoxLayout;
    editFreqError_ = newEdit(sheet, "editFreqError");
    editFreqError_->setReadOnly(true);
    editFreqError_->setFixedWidth(kEditWidth + 16);
    errorRow->addWidget(editFreqError_);
    errorRow->addWidget(newLabel(sheet, "lblFreqErrorHz", "Hz"));
    errorRow->addStretch();
    grid->addLayout(errorRow, 3, 1);
    chkRxFreqError_ = newCheckBox(sheet, "chkRxFreqError", "Freq Err Polling");
    connect(chkRxFreqError_, &QCheckBox::toggled, this, &TformAlign::chkRxFreqErrorClick);
    grid->addWidget(chkRxFreqError_, 3, 2);
    grid->addWidget(newLabel(sheet, "lblRxOffset", "Adjust"), 4, 0);
    // The receive offset has no Return handler. It changes through its up-down or through Auto
    // Adjust, which sets its position.
    grid->addWidget(valueRow(rxOffset_, "editRxOffset", "udRxOffset", kRxOffsetMin, kRxOffsetMax,
                             EditKind::UpDownOnly),
                    4, 1);
    chkAfcDisable_ = newCheckBox(sheet, "chkAfcDisable", "Disable AFC");
    connect(chkAfcDisable_, &QCheckBox::toggled, this, &TformAlign::chkAfcDisableClick);
    grid->addWidget(chkAfcDisable_, 4, 2);

    QLabel* tempCoTitle = newLabel(sheet, "txtTempCo", "Temperature Compensation:");
    QLabel* linear = newLabel(sheet, "lblTempCo", "Linear Term:");
    QLabel* cubic = newLabel(sheet, "lblTempCoB", "Cubic Term:");
    QWidget* linearRow =
        valueRow(tempCo_, "editTempCo", "udTempCo", 0, kByteMax, EditKind::Committed);
    QWidget* cubicRow =
        valueRow(tempCoB_, "editTempCoB", "udTempCoB", 0, kByteMax, EditKind::Committed);
    grid->addWidget(tempCoTitle, 5, 0, 1, 3);
    grid->addWidget(linear, 6, 0);
    grid->addWidget(linearRow, 6, 1);
    grid->addWidget(cubic, 7, 0);
    grid->addWidget(cubicRow, 7, 1);
    // Kept together so `showPages` can show the temperature compensation rows only on engineering
    // builds of models that have them.
    tempCoControls_ = {tempCoTitle, linear, cubic, linearRow, cubicRow};
    grid->setRowStretch(8, 1);
    grid->setColumnStretch(3, 1);
    return sheet;
}

QWidget* TformAlign::createTransmitPage() {
    auto* sheet = new QWidget(this);
    sheet->setObjectName("TabSheetTransmit");
    auto* grid = new QGridLayout(sheet);
    grid->addWidget(newLabel(sheet, "lblDeviation", "Deviation:"), 0, 0, 1, 2);
    // The warnings `enterLevel` shows when the typed level cannot be parsed.
    mod_.invalidText = "Invalid modulation value";
    bal_.invalidText = "Invalid balance value";
    mod_.which = AlignSession::Level::Mod;
    bal_.which = AlignSession::Level::Bal;
    grid->addWidget(newLabel(sheet, "lblModulation", "Modulation"), 1, 0);
    grid->addWidget(levelRow(mod_, "editMod_dB", "udMod_dB", "lblModdB"), 1, 1);
    grid->addWidget(newLabel(sheet, "lblBalance", "Balance"), 2, 0);
    grid->addWidget(levelRow(bal_, "editBal_dB", "udBal_dB", "lblBaldB"), 2, 1);
    chkTrackMod_ = newCheckBox(sheet, "chkTrackMod", "BAL tracks MOD");
    connect(chkTrackMod_, &QCheckBox::toggled, this, &TformAlign::chkTrackModClick);
    grid->addWidget(chkTrackMod_, 3, 0, 1, 2);

    rgTestTone_ =
        newRadioGroup(this, "rgTestTone", "Test Tone", {"1 kHz", "50 Hz", "OFF"}, testToneGroup_);
    connect(testToneGroup_, &QButtonGroup::idClicked, this, &TformAlign::rgTestToneClick);
    grid->addWidget(rgTestTone_, 0, 2, 4, 1);

    grid->addWidget(newLabel(sheet, "lblRFPower", "RF Power:"), 4, 0, 1, 2);
    grid->addWidget(newLabel(sheet, "lblHighPower", "High Power (5W)"), 5, 0);
    grid->addWidget(
        valueRow(rfPowerHi_, "editRfPowerHi", "udRfPowerHi", 0, kByteMax, EditKind::Committed), 5,
        1);
    QLabel* low = newLabel(sheet, "lblLowPower", "Low Power (1W)");
    QWidget* lowRow =
        valueRow(rfPowerLo_, "editRfPowerLo", "udRfPowerLo", 0, kByteMax, EditKind::Committed);
    grid->addWidget(low, 6, 0);
    grid->addWidget(lowRow, 6, 1);
    grpSelectPowerOutput_ = newRadioGroup(this, "grpSelectPowerOutput", "Select Output",
                                          {"High (5W)", "Low (1W)"}, powerGroup_);
    connect(powerGroup_, &QButtonGroup::idClicked, this, &TformAlign::rgRFPowerSelectOutput);
    grid->addWidget(grpSelectPowerOutput_, 4, 2, 3, 1);
    // Shown only for dual-power models.
    lowPowerControls_ = {low, lowRow};

    gbMicGains_ = newGroupBox(sheet, "gbMicGains", "Mic Gain");
    auto* gains = new QGridLayout(gbMicGains_);
    lblMicGain1_ = newLabel(gbMicGains_, "lblMicGain1", "F");
    lblMicGain2_ = newLabel(gbMicGains_, "lblMicGain2", "R");
    QWidget* gain1 = valueRow(micGain1_, "editMicGain1", "udMicGain1", kMicGainMin, kMicGainMax,
                              EditKind::MicGain);
    QWidget* gain2 = valueRow(micGain2_, "editMicGain2", "udMicGain2", kMicGainMin, kMicGainMax,
                              EditKind::MicGain);
    QLabel* dB1 = newLabel(gbMicGains_, "lblMicGain1dB", "dB");
    QLabel* dB2 = newLabel(gbMicGains_, "lblMicGain2dB", "dB");
    gains->addWidget(lblMicGain1_, 0, 0);
    gains->addWidget(gain1, 0, 1);
    gains->addWidget(dB1, 0, 2);
    gains->addWidget(lblMicGain2_, 1, 0);
    gains->addWidget(gain2, 1, 1);
    gains->addWidget(dB2, 1, 2);
    // Shown only for models with a rear mic gain.
    micGain2Controls_ = {lblMicGain2_, gain2, dB2};
    gains->setColumnStretch(3, 1);
    btnReset_ = newButton(sheet, "btnReset", "reset radio");
    connect(btnReset_, &QPushButton::clicked, this, &TformAlign::btnResetClick);
    grid->addWidget(gbMicGains_, 7, 0, 1, 2);
    grid->addWidget(btnReset_, 7, 2, Qt::AlignBottom);
    grid->setRowStretch(8, 1);
    return sheet;
}

QWidget* TformAlign::createReceiverPage() {
    auto* sheet = new QWidget(this);
    sheet->setObjectName("TabSheetReceiver");
    auto* grid = new QGridLayout(sheet);
    grid->addWidget(newLabel(sheet, "lblTuneReceiver", "Tune Receiver:"), 0, 0, 1, 5);
    // Column headers T1 to T3 sit in columns 1 to 3; the notch column is column 4.
    for (int t = 0; t < 3; ++t) {
        grid->addWidget(newLabel(sheet, QString("lblT%1").arg(t + 1), QString("T%1").arg(t + 1)), 1,
                        t + 1);
    }
    lblNotch_ = newLabel(sheet, "lblNotch", "Notch");
    grid->addWidget(lblNotch_, 1, 4);
    for (int f = 0; f < 3; ++f) {
        const auto fi = static_cast<std::size_t>(f);
        lblFreq_[fi] = newLabel(sheet, QString("lblFreq%1").arg(f + 1), "");
        grid->addWidget(lblFreq_[fi], f + 2, 0);
        // Four values per frequency: index 3 is the notch value, whose row `showPages` hides on
        // models without notch tuning.
        for (int t = 0; t < 4; ++t) {
            grid->addWidget(valueRow(tune_[fi][static_cast<std::size_t>(t)], tuneName("txt", f, t),
                                     tuneName("ud", f, t), 0, kByteMax, EditKind::Committed),
                            f + 2, t + 1);
        }
    }
    grid->setRowStretch(5, 1);
    grid->setColumnStretch(5, 1);
    return sheet;
}

QWidget* TformAlign::createSquelchPage() {
    auto* sheet = new QWidget(this);
    sheet->setObjectName("TabSheetSquelch");
    auto* grid = new QGridLayout(sheet);
    grid->addWidget(newLabel(sheet, "lblSqlSens", "Squelch Sensitivity"), 0, 0);
    grid->addWidget(valueRow(sqlSens_, "edtSqlSens", "udSqlSens", kSqlSensMin, kSqlSensMax,
                             EditKind::UpDownOnly),
                    0, 1);
    // Read-only, so the squelch sensitivity changes only through its up-down, which writes at
    // once.
    sqlSens_.edit->setReadOnly(true);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(2, 1);
    return sheet;
}

QWidget* TformAlign::createSMeterPage() {
    auto* sheet = new QWidget(this);
    sheet->setObjectName("TabSheetSMeter");
    auto* grid = new QGridLayout(sheet);
    grid->addWidget(newLabel(sheet, "lblSMeterCal", "S-Meter Calibration:"), 0, 0, 1, 4);
    grid->addWidget(newLabel(sheet, "lblAutoSet", "Auto Set"), 1, 2);
    grid->addWidget(newLabel(sheet, "lblManualAdjust", "Manual Adjust"), 1, 3);
    // Lays out one S-meter step. `point` (1 or 2) tells `btnSetSClick` whether to calibrate S1 or
    // S9+.
    const auto step = [&](int row, const char* stepText, const char* text, const char* nominal,
                          QPushButton*& button, const char* name, const char* caption, Value& value,
                          const char* editName, const char* udName, int point) {
        grid->addWidget(newLabel(sheet, QString("lblStep%1").arg(point), stepText), row, 0);
        grid->addWidget(newLabel(sheet, QString("lblStep%1Text").arg(point), text), row, 1);
        grid->addWidget(newLabel(sheet, QString("lblStep%1Nominal").arg(point), nominal), row + 1,
                        1);
        button = newButton(sheet, name, caption);
        connect(button, &QPushButton::clicked, this, [this, point] { btnSetSClick(point); });
        grid->addWidget(button, row, 2);
        grid->addWidget(valueRow(value, editName, udName, 0, kByteMax, EditKind::Committed), row,
                        3);
    };
    step(2, "Step 1:", "Set RF signal generator S1 level:", "(nominally -122dBm)", btnSetS1_,
         "btnSetS1", "Set S1", s1_, "editS1", "udS1", 1);
    step(4, "Step 2:", "Set RF signal generator S9+ level:", "(nominally -74dBm)", btnSetS10_,
         "btnSetS10", "Set S9+", s10_, "editS10", "udS10", 2);
    grid->setRowStretch(6, 1);
    grid->setColumnStretch(4, 1);
    return sheet;
}

QWidget* TformAlign::createLowerPanel() {
    auto* panel = new QWidget(content_);
    panel->setObjectName("panelLower");
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);

    gbSetVolume_ = newGroupBox(panel, "gbSetVolume", "Set volume");
    auto* volume = new QGridLayout(gbSetVolume_);
    tbVolume_ = new QSlider(Qt::Vertical, gbSetVolume_);
    tbVolume_->setObjectName("tbVolume");
    // Position 0 at the top: the loudest is at the top.
    tbVolume_->setInvertedAppearance(true);
    tbVolume_->setFixedHeight(84);
    edtVolume_ = newEdit(gbSetVolume_, "edtVolume");
    edtVolume_->setReadOnly(true);
    edtVolume_->setFixedWidth(kEditWidth);
    // Unlike `workerMemo_`, these callbacks write to the memo directly, without going through
    // `sink_`.
    volume_ = new VolumeControl(*tbVolume_, *edtVolume_, *calls_, ctx_,
                                {[this] { memoClear(); },
                                 [this](const std::string& line) {
                                     memoAdd(QString::fromStdString(line));
                                 }});
    QPushButton* refresh = newButton(gbSetVolume_, "btnRefreshVolume", "Refresh");
    connect(refresh, &QPushButton::clicked, volume_, &VolumeControl::refresh);
    volume->addWidget(tbVolume_, 0, 0, 2, 1);
    volume->addWidget(edtVolume_, 0, 1);
    volume->addWidget(refresh, 1, 1);
    row->addWidget(gbSetVolume_);

    auto* readings = new QGridLayout;
    readings->addWidget(newLabel(panel, "lblRSSI", "RSSI"), 0, 0);
    editRSSI_ = newEdit(panel, "editRSSI");
    editRSSI_->setReadOnly(true);
    editRSSI_->setFixedWidth(kEditWidth);
    readings->addWidget(editRSSI_, 0, 1);
    readings->addWidget(newLabel(panel, "lblNoisevolts", "Noise volts"), 1, 0);
    editNoisevolts_ = newEdit(panel, "editNoisevolts");
    editNoisevolts_->setReadOnly(true);
    editNoisevolts_->setFixedWidth(kEditWidth);
    readings->addWidget(editNoisevolts_, 1, 1);
    chk_rssipolling2_ = newCheckBox(panel, "chk_rssipolling2", "A/D polling");
    chk_rssipolling2_->setToolTip("Enable polling of RSSI and noise volts");
    connect(chk_rssipolling2_, &QCheckBox::toggled, this, &TformAlign::chk_rssipolling2Click);
    for (QLineEdit* reading : {editRSSI_, editNoisevolts_}) {
        reading->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    readings->addWidget(chk_rssipolling2_, 2, 0, 1, 2);
    // The poll reads the radio only while `session_.adPollReadsRadio()` allows it. `showAdPolling`
    // starts and stops it.
    adPoll_ = new AdPoll(this, "TimerRSSI", kAlignAdPollMs, *calls_, ctx_, *editNoisevolts_,
                         *editRSSI_, [this] { return session_.adPollReadsRadio(); });
    readings->setRowStretch(3, 1);
    row->addSpacing(12);
    row->addLayout(readings);
    row->addStretch();
    return panel;
}

QWidget* TformAlign::createBottomPanel() {
    auto* panel = new QWidget(this);
    panel->setObjectName("panelBottom");
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    MemoAlignHelp_ = new QPlainTextEdit(panel);
    MemoAlignHelp_->setObjectName("MemoAlignHelp");
    MemoAlignHelp_->setReadOnly(true);
    MemoAlignHelp_->setFixedHeight(112);
    MemoAlignHelp_->setMinimumWidth(600);
    btnClose_ = newButton(panel, "btnClose", "Close");
    connect(btnClose_, &QPushButton::clicked, this, &TformAlign::btnCloseClick);
    row->addWidget(MemoAlignHelp_, 1);
    row->addWidget(btnClose_, 0, Qt::AlignBottom);
    return panel;
}

// `tuneHelpNames_` is filled only here and before any `HelpText` takes a `c_str()` from it.
// Growing it later could move those strings and leave the stored pointers dangling.
void TformAlign::connectHelp() {
    for (const auto& row : tune_) {
        for (const Value& v : row) {
            tuneHelpNames_.push_back(v.edit->objectName().toStdString());
            tuneHelpNames_.push_back(v.ud->objectName().toStdString());
        }
    }
    // `help_` is still null on this first call, so only `helpTexts_` is filled; `attach` then
    // receives it. `showPages` recomputes the texts once it knows whether volume is shown.
    updateHelpTexts(false);
    help_ = HelpPanel::attach(*this, *MemoAlignHelp_, helpTexts_);
}

// --- showing and closing --------------------------------------------------------------------

int TformAlign::exec() {
    // The pre-read's UI belongs to the parent window when there is one, since this window is not
    // shown yet.
    QWidget* owner = parentWidget() != nullptr ? parentWidget() : this;
    DialogUi ui(*owner);
    bool offline = false;
    // If the pre-read does not finish, the window is never shown. The pre-read also reports
    // whether the window runs offline.
    if (alignPreRead(ctx_, ui, offline) != Outcome::Done) {
        return Rejected;
    }
    setOffline(offline);
    const int result = QDialog::exec();
    // The window has gone at once; the main window goes on once the radio is left as it
    // should be (receive, tone off, high power), its event loop running meanwhile.
    waitForRadio();
    return result;
}

// Returns at once when nothing is pending; otherwise it would wait for an `idle` signal that might
// never come.
void TformAlign::waitForRadio() {
    if (!calls_->busy()) {
        return;
    }
    QEventLoop closing;
    connect(calls_.get(), &RadioCalls::idle, &closing, &QEventLoop::quit);
    closing.exec();
}

// However the window goes, its timers go with it.
void TformAlign::FormHide() {
    keys_->release();
    // Stopping the poll and the timer here means no reading arrives for a hidden window.
    adPoll_->setRunning(false);
    TimerFreqError_->stop();
}

// `FormClose` runs only while the window is visible, so a second `done` does not queue the closing
// steps again.
void TformAlign::done(int result) {
    if (isVisible()) {
        FormClose();
    }
    QDialog::done(result);
}

void TformAlign::FormShow() {
    // The version the opener's read left: kept state, no request.
    firmwareMajor_ = ctx_.radio().firmwareMajorVersion();
    // The session starts afresh for this showing, in offline or online mode.
    session_.begin(offline_);

    showTxRx();
    // The checkbox is cleared quietly; `showAdPolling` then applies whatever the session now says.
    setChecked(chk_rssipolling2_, false);
    showAdPolling();
    editNoisevolts_->clear();
    editRSSI_->clear();
    chkRxFreqError_->setChecked(false);
    // `setChecked(false)` emits nothing if the box was already clear, so the handler is called
    // directly to stop the timer and clear the reading.
    chkRxFreqErrorClick(false);
    editChannel_->setStyleSheet("background: white;");
    // Offline nothing is keyed and no squelch is opened: the keys would only pretend.
    btnPTT_->setEnabled(!offline_);
    btnSquelch_->setEnabled(!offline_);
    btnSetS1_->setEnabled(true);
    btnSetS10_->setEnabled(true);
    volume_->reset();

    lblOffline_->setVisible(offline_);
    if (!offline_) {
        // Online, the channel and status are read through a job. Until its result arrives, the
        // calls below show what `session_` already holds.
        calls_->command([this](const Event&) -> std::function<void()> {
            TRadio& radio = ctx_.radio();
            // The radio keeps the channel it reports; a silent radio leaves the last one.
            static_cast<void>(radio.GetChannel());
            const int channel = radio.currentChannel();
            int read = 0;
            // A failed status read is passed on as nullopt.
            const std::optional<int> status =
                radio.GetStatus(read) ? std::optional<int>(read) : std::nullopt;
            return [this, channel, status] {
                session_.setChannel(channel);
                session_.statusRead(status);
                showChannel();
                showStatus();
            };
        });
    }
    showChannel();
    showStatus();

    setChecked(chkTrackMod_, true);
    // `setChecked` above was quiet, so the handler runs directly: balance is disabled and the
    // session tracks modulation.
    chkTrackModClick(true);
    loadValues();
    showPages();
    MemoAlignHelp_->clear();
}

void TformAlign::loadValues() {
    // Each control takes its value and the image address it is written back to.
    const CalibrationValues v = loadCalibration(ctx_.image(), ctx_.models());
    const auto load = [](Value& value, const CalibrationControl& c) {
        value.address = c.address;
        value.ud->setPosition(c.value);
    };
    load(rxOffset_, v.rxOffset);
    // The levels live in `session_` as registers; the edits show text derived from them.
    session_.loadLevels(v.mod, v.bal);
    showLevel(mod_);
    showLevel(bal_);
    load(pllFreq_, v.pllFRef);
    load(s1_, v.s1);
    load(s10_, v.s10);
    load(rfPowerHi_, v.rfPowerHi);
    load(rfPowerLo_, v.rfPowerLo);
    load(sqlSens_, v.sqlSens);
    load(tempCo_, v.tempCo);
    load(tempCoB_, v.tempCoB);
    load(micGain1_, v.micGain1);
    load(micGain2_, v.micGain2);
    for (std::size_t f = 0; f < tune_.size(); ++f) {
        for (std::size_t t = 0; t < tune_[f].size(); ++t) {
            load(tune_[f][t], v.tune[f][t]);
        }
    }
}

void TformAlign::showPages() {
    const TradioInfo& m = ctx_.models();
    const std::uint32_t id = ctx_.config().buildProductId;
    // Only the value 1 counts as an engineering build.
    const bool engineering = ctx_.config().engineeringBuild == 1;

    gbMicGains_->setVisible(engineering);
    btnReset_->setVisible(engineering);
    // Mic labels are "Int"/"Ext" on models with internal and external mics, otherwise "F"/"R".
    lblMicGain1_->setText(m.hasIntExtMic(id) ? "Int" : "F");
    lblMicGain2_->setText(m.hasIntExtMic(id) ? "Ext" : "R");
    rgPTTMic_->setVisible(engineering && m.hasPttMicSelect(id));
    for (QWidget* w : tempCoControls_) {
        w->setVisible(engineering && m.hasTempCo(id));
    }
    for (std::size_t f = 0; f < lblFreq_.size(); ++f) {
        lblFreq_[f]->setText(QString("%1 MHz").arg(kAlignmentFrequenciesMhz[f]));
    }
    const bool receiver = m.hasReceiverAlignment(id);
    const bool notch = m.hasNotchTuning(id);
    rgAlignmentFreq_->setVisible(receiver);
    // On models without receiver alignment, both the Receiver tab and the alignment frequency
    // group are hidden.
    PageControl1_->setTabVisible(PageControl1_->indexOf(TabSheetReceiver_), receiver);
    lblNotch_->setVisible(notch);
    for (auto& row : tune_) {
        // Hides the whole row widget, which holds both the edit and the up-down of the notch
        // value.
        row[3].edit->parentWidget()->setVisible(notch);
    }
    // No alignment frequency stays selected from a previous showing. On the Transmit page the
    // group is disabled; elsewhere the channel display is refreshed.
    clearSelection(alignFreqGroup_);
    if (PageControl1_->currentWidget() == TabSheetTransmit_) {
        rgAlignmentFreq_->setEnabled(false);
    } else {
        rgAlignmentFreq_->setEnabled(true);
        showChannel();
    }
    const bool dual = m.hasDualPower(id);
    grpSelectPowerOutput_->setVisible(dual);
    for (QWidget* w : lowPowerControls_) {
        w->setVisible(dual);
    }
    if (dual) {
        // A programmatic check emits no `idClicked`, so no power command is sent here.
        powerGroup_->button(kPowerItemHigh)->setChecked(true);
    }
    // `selectItem` calls the handler only when the selection changes. If OFF is already checked,
    // no tone command is sent.
    selectItem(testToneGroup_, AlignSession::kToneOffItem,
               [this](int item) { rgTestToneClick(item); });
    PageControl1_->setTabVisible(PageControl1_->indexOf(TabSheetSquelch_),
                                 !m.hidesSquelchLevel(id));
    PageControl1_->setTabVisible(PageControl1_->indexOf(TabSheetBattery_), false);
    for (QWidget* w : micGain2Controls_) {
        w->setVisible(m.hasRearMicGain(id));
    }
    // `firmwareMajor_` is set in `FormShow` before `showPages` runs, so the firmware check sees
    // this radio's version.
    const bool volume = m.hasInternalSpeaker(id) || hasNewQm2200Firmware(id, firmwareMajor_);
    gbSetVolume_->setVisible(volume);
    // Squelch help changes with volume visibility: the speaker text applies only when the volume
    // group is shown.
    updateHelpTexts(volume);
}

void TformAlign::updateHelpTexts(bool volumeShown) {
    const std::uint32_t id = ctx_.config().buildProductId;
    const char* power = ctx_.models().hasDualPower(id) ? kDualPowerHelp : kSinglePowerHelp;
    // Keys are views of static strings, so the map owns no text.
    std::map<std::string_view, const char*> textOf;
    if (volumeShown) {
        textOf["btnSquelch"] = kSpeakerHelp;
    }
    for (const char* name : kDeviationControls) {
        textOf[name] = kDeviationHelp;
    }
    for (const char* name : kTestToneItems) {
        textOf[name] = kDeviationHelp;
    }
    textOf["chkTrackMod"] = "Balance tracks modulation";
    for (const char* name : kPowerControls) {
        textOf[name] = power;
    }
    textOf["TabSheetReceiver"] =
        ctx_.models().hasNotchTuning(id) ? kReceiverNotchHelp : kReceiverHelp;
    textOf["TabSheetSquelch"] = kSquelchHelp;
    for (const char* name : {"TabSheetFrequency", "lblTxFreqAdjust", "lblRxFreqOffset"}) {
        textOf[name] = kFrequencyHelp;
    }
    const auto text = [&textOf](const char* name) -> const char* {
        const auto found = textOf.find(name);
        return found == textOf.end() ? nullptr : found->second;
    };
    std::vector<HelpText> texts;
    texts.reserve(kHelpTriggers.size() + tuneHelpNames_.size());
    // The order is fixed: `kHelpTriggers` first, then the tune controls, which makes the
    // comparison below element by element.
    for (const HelpText& trigger : kHelpTriggers) {
        texts.push_back({trigger.control, text(trigger.control), trigger.on});
    }
    for (const std::string& name : tuneHelpNames_) {
        // Tune controls carry no text; hovering them clears the help box.
        texts.push_back({name.c_str(), nullptr, kOnHover});
    }
    // Texts are compared by pointer, which works because every text is one of the static constants
    // above.
    const auto same = [](const HelpText& a, const HelpText& b) {
        return std::string_view(a.control) == b.control && a.text == b.text;
    };
    // The help memory of the last control served survives while the texts stay the same.
    if (!std::equal(texts.begin(), texts.end(), helpTexts_.begin(), helpTexts_.end(), same)) {
        helpTexts_ = std::move(texts);
        // Null only during the first call from `connectHelp`, before the panel is attached.
        if (help_ != nullptr) {
            help_->setTexts(helpTexts_);
        }
    }
}

void TformAlign::FormClose() {
    // Whatever waits is cancelled; what the radio is left with goes after it, on the worker,
    // so the window closes at once.
    calls_->cancel();
    keys_->release();
    MemoAlignHelp_->clear();
    // Read before the group is reset to High below.
    const bool lowOutput = powerGroup_->checkedId() == kPowerItemLow;
    // `exchange` reads and clears the flag the Auto Adjust job may set on the worker.
    // `closeButton_` tells the closing steps whether Close was pressed, and is reset for the next
    // showing.
    const AlignSession::Closing steps = session_.closing(
        closeButton_, lowOutput, afcLeftOff_.exchange(false), ctx_.config().buildProductId);
    closeButton_ = false;
    // Only the session and the display switch to receive here; the radio follows in the queued
    // closing steps.
    session_.receive();
    showTxRx();
    // These are not blocked, so their handlers run and stop the A/D polling and the frequency
    // error timer.
    chk_rssipolling2_->setChecked(false);
    chkRxFreqError_->setChecked(false);
    // Programmatic checks emit no `idClicked`, so no power or tone command is sent. The closing
    // steps carry what the radio is left with.
    powerGroup_->button(kPowerItemHigh)->setChecked(true);
    testToneGroup_->button(AlignSession::kToneOffItem)->setChecked(true);
    // Copied so the job does not read the configuration on the worker.
    const std::uint32_t build = ctx_.config().buildProductId;
    // Held: it locks nothing, the window has gone.
    calls_->held([this, steps, build](const Event&) -> std::function<void()> {
        AlignSession::close(ctx_.radio(), steps, build);
        return {};
    });
}

void TformAlign::btnCloseClick() {
    // `FormClose`, reached through `reject` and `done`, reads this flag.
    closeButton_ = true;
    reject();
}

// --- the window's own radio controls --------------------------------------------------------

void TformAlign::send(std::function<bool(TRadio&)> step) {
    calls_->command([this, step = std::move(step)](const Event&) -> std::function<void()> {
        static_cast<void>(step(ctx_.radio()));
        return {};
    });
}

void TformAlign::rgTestToneClick(int item) {
    // `AlignSession` maps the item to a tone, so the item index (1 kHz, 50 Hz, OFF) is never sent
    // as is.
    const int tone = AlignSession::toneOfItem(item);
    send([tone](TRadio& radio) { return radio.SetSelcallTone(tone); });
}

void TformAlign::btnPTTClick() {
    // When the session says PTT is not sent, the switch is answered locally as successful and only
    // the display changes.
    if (!session_.pttSends()) {
        session_.pttAnswered(true);
        showTxRx();
        return;
    }
    // External is used only when the mic group is visible (engineering builds of models with PTT
    // mic select) and Ext is checked.
    const bool external = rgPTTMic_->isVisible() && pttMicGroup_->checkedId() == kExternalMicItem;
    // `session_` picks the next mode, transmit or receive, from its current state.
    const int mode = session_.pttRequest(external);
    calls_->command([this, mode](const Event&) -> std::function<void()> {
        const bool ok = ctx_.radio().SetPtt(mode);
        return [this, ok, mode] {
            session_.pttAnswered(ok);
            showTxRx();
            if (!ok) {
                // The panel keeps showing what the radio still does; the next click retries.
                memoClear();
                memoAdd(mode != kPttReceive ? "Transmit..." : "Receive...");
                memoAdd("failed");
            }
        };
    });
}

void TformAlign::showTxRx() {
    if (offline_) {
        panelTxRx_->setText("OFFLINE");
        panelTxRx_->setStyleSheet("background: silver; color: black; font-weight: bold;");
        return;
    }
    // The free function `kav::showTxRx` draws the panel; this method adds the offline case.
    kav::showTxRx(*panelTxRx_, session_.transmitting(), true);
}

void TformAlign::btnSquelchClick() {
    if (offline_) {
        session_.toggleSquelchOffline();
        showStatus();
        return;
    }
    // The status as last kept goes to `toggleSquelch` by value. The job returns the new status, or
    // nullopt if it could not be read.
    const int kept = session_.status();
    calls_->command([this, kept](const Event&) -> std::function<void()> {
        const std::optional<int> status = AlignSession::toggleSquelch(ctx_.radio(), kept);
        return [this, status] {
            session_.statusRead(status);
            showStatus();
        };
    });
}

// Offline the kept status is no radio's: "BUSY" would claim a carrier nobody received.
void TformAlign::showStatus() {
    lblSQL_->setVisible(!offline_ && session_.busy());
}

void TformAlign::BitBtnUpMouseDown(int direction) {
    // Pressing a channel key makes PTT usable again when online.
    btnPTT_->setEnabled(!offline_);
    session_.pressKey(direction);
    keys_->press();
    editChannel_->setStyleSheet("background: white;");
    // Choosing a channel leaves alignment-frequency mode: white background and no frequency
    // selected.
    clearSelection(alignFreqGroup_);
}

void TformAlign::BitBtnUpMouseUp() {
    keys_->release();
}

// The press is always sent; the held key's repeats are dropped while the radio is busy.
void TformAlign::stepChannel(bool first) {
    if (!session_.channelSends()) {
        // Offline, the step happens only in the session and the display.
        session_.stepOffline();
        showChannel();
        return;
    }
    const bool up = session_.keyUp();
    RadioCalls::Job job = [this, up](const Event&) -> std::function<void()> {
        const std::optional<int> channel = AlignSession::stepOnRadio(ctx_.radio(), up);
        return [this, channel] {
            // A failed step leaves the channel as it was, but the display is still refreshed.
            if (channel) {
                session_.setChannel(*channel);
            }
            showChannel();
        };
    };
    if (first) {
        // The first press goes through `held`; each repeat goes through `background`.
        calls_->held(std::move(job));
    } else {
        calls_->background(std::move(job));
    }
}

void TformAlign::showChannel() {
    const ChannelView v =
        channelView(session_.channel(), ctx_.image(), ctx_.models(), ctx_.config());
    lblBank_->setText(QString::fromStdString(v.bank));
    // Two digits, zero-padded: channel 7 shows "07".
    editChannel_->setText(QString::asprintf("%02d", v.number));
    // For example, 27500000 Hz shows "027.5000"; a frequency of 0 shows nothing.
    lblRxFreq_->setText(v.hz == 0 ? QString() : QString::asprintf("%08.4f", v.hz * 1e-6));
    lblChannelAlpha_->setText(QString::fromStdString(v.name));
}

bool TformAlign::eventFilter(QObject* watched, QEvent* event) {
    // A click on the channel display sends the channel again. The event still goes on to the base
    // filter.
    if (watched == editChannel_ && event->type() == QEvent::MouseButtonRelease) {
        editChannelClick();
    }
    // The arrow keys in a level edit step its register without tracking (the up-down's
    // filter would take them as clicks).
    if ((watched == mod_.edit || watched == bal_.edit) && event->type() == QEvent::KeyPress &&
        static_cast<QWidget*>(watched)->isEnabled()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            stepLevel(watched == mod_.edit ? mod_ : bal_, key == Qt::Key_Up, false);
            // Consumed, so the up-down's own handling of the key does not step a second time.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TformAlign::editChannelClick() {
    editChannel_->setStyleSheet("background: white;");
    clearSelection(alignFreqGroup_);
    if (session_.channelSends()) {
        const int channel = session_.channel();
        // After an alignment frequency has set the PLL directly, this puts the radio back on the
        // shown channel.
        send([channel](TRadio& radio) { return radio.SetChannel(channel); });
    }
    showChannel();
}

void TformAlign::rbAlignFreqClick(int item) {
    // Items with no alignment steps send nothing and leave the background as it is.
    const std::optional<int> steps = AlignSession::alignmentSteps(item);
    if (!steps) {
        return;
    }
    send([steps = *steps](TRadio& radio) { return radio.SetPll(steps); });
    // Silver shows that the radio is now tuned to the alignment frequency, not to the displayed
    // channel.
    editChannel_->setStyleSheet("background: silver;");
}

void TformAlign::PageControl1Change(int index) {
    session_.pageChanged();
    // The box follows the session's choice for the new page. If that changes its state, `toggled`
    // runs `chkRxFreqErrorClick`.
    chkRxFreqError_->setChecked(session_.freqErrorPolling());
    rgAlignmentFreq_->setEnabled(PageControl1_->widget(index) == TabSheetReceiver_);
    // Tab pages have no focus or hover trigger; their help is served here, when the page is
    // chosen.
    help_->serve(PageControl1_->widget(index));
}

void TformAlign::chkRxFreqErrorClick(bool checked) {
    session_.setFreqErrorPolling(checked);
    // The timer follows the session's decision rather than the checkbox state.
    if (session_.freqErrorPolling()) {
        TimerFreqError_->start();
    } else {
        TimerFreqError_->stop();
    }
    editFreqError_->setEnabled(checked);
    if (!session_.freqErrorPolling()) {
        editFreqError_->clear(); // a reading of the radio as it was, or of an earlier one
    }
}

void TformAlign::TimerFreqErrorTimer() {
    calls_->background([this](const Event&) -> std::function<void()> {
        int error = 0;
        const bool ok = ctx_.radio().ReadFrequencyError(error);
        return [this, ok, error] {
            // A reading that arrives after polling stopped is dropped, so it does not refill the
            // cleared box.
            if (TimerFreqError_->isActive()) {
                editFreqError_->setText(ok ? QString::number(error) : QString("----"));
            }
        };
    });
}

void TformAlign::chkAfcDisableClick(bool checked) {
    // A checked box means AFC is disabled, so AFC is set to the opposite.
    send([checked](TRadio& radio) { return radio.SetAfc(!checked); });
}

void TformAlign::chk_rssipolling2Click(bool checked) {
    session_.setAdPolling(checked);
    showAdPolling();
}

void TformAlign::showAdPolling() {
    // Evaluated again after the polling checkbox changes and at the start and end of an S-meter
    // calibration.
    adPoll_->setRunning(session_.adTimerRuns());
}

void TformAlign::btnResetClick() {
    MemoAlignHelp_->clear();
    memoAdd("RESET radio...");
    calls_->command([this](const Event&) -> std::function<void()> {
        // The result is added as a second memo line after "RESET radio...", for example "RESET
        // radio... OK".
        const bool ok = ctx_.radio().ResetRadio();
        return [this, ok] {
            memoAdd(QString("RESET radio...") + (ok ? " OK" : " fail"));
        };
    });
}

// --- calibration ----------------------------------------------------------------------------

void TformAlign::writeCalibrations(const std::vector<std::pair<int, int>>& writes) {
    // Only addresses `session_` agrees to write are kept. All of them go in a single job, and none
    // is queued if the list ends up empty.
    std::vector<std::pair<int, int>> sent;
    for (const auto& w : writes) {
        if (session_.writes(w.first)) {
            sent.push_back(w);
        }
    }
    if (sent.empty()) {
        return;
    }
    calls_->command([this, sent](const Event&) -> std::function<void()> {
        for (const auto& [address, value] : sent) {
            // Each write reports through `workerMemo_`, which queues memo lines back to the window
            // in order.
            writeCalibration(ctx_.radio(), false, address, value, workerMemo_);
        }
        return {};
    });
}

void TformAlign::udAlignClick(const Value& value) {
    // The up-down's position is read at the moment of the click.
    writeCalibrations({{value.address, value.ud->position()}});
}

void TformAlign::OnEditKeyPress(Value& value) {
    // Text that does not commit is ignored. When `shown` is set, the edit is rewritten with the
    // committed number.
    const std::optional<CommittedValue> committed =
        commitValueText(value.edit->text().toStdString());
    if (!committed) {
        return;
    }
    if (committed->shown) {
        value.edit->setText(QString::number(committed->value));
    }
    value.ud->setPosition(committed->value);
    writeCalibrations({{value.address, committed->value}});
}

void TformAlign::stepLevel(Level& level, bool up, bool tracks) {
    // Tracking applies only to modulation, and only when the caller asks for it.
    sendLevels(session_.stepLevel(level.which, up, tracks && &level == &mod_));
}

void TformAlign::enterLevel(Level& level) {
    // An unparsable level leaves the register untouched and shows the level's own warning.
    const std::optional<double> typed = parseLevel(level.edit->text().toStdString());
    if (!typed) {
        popups::warn(this, level.invalidText, "Error");
        return;
    }
    sendLevels(session_.enterLevel(level.which, *typed));
}

void TformAlign::sendLevels(const std::vector<AlignSession::LevelWrite>& writes) {
    std::vector<std::pair<int, int>> bytes;
    for (const AlignSession::LevelWrite& w : writes) {
        // Each write refreshes the edit of its own level. With tracking, one modulation step can
        // update both edits.
        showLevel(w.level == AlignSession::Level::Mod ? mod_ : bal_);
        bytes.emplace_back(w.address, w.reg);
    }
    writeCalibrations(bytes);
}

void TformAlign::showLevel(const Level& level) {
    level.edit->setText(QString::fromStdString(levelText(session_.reg(level.which))));
}

void TformAlign::chkTrackModClick(bool checked) {
    // While tracking, balance follows modulation and cannot be edited.
    bal_.edit->setEnabled(!checked);
    bal_.ud->setEnabled(!checked);
    session_.setTracking(checked);
}

void TformAlign::rgRFPowerSelectOutput(int item) {
    MemoAlignHelp_->clear();
    const bool low = item == kPowerItemLow;
    // The help box is reused as a log: the result "OK" or "fail" is appended as the next line.
    memoAdd(low ? "Lo power... " : "Hi power... ");
    const std::uint32_t build = ctx_.config().buildProductId;
    calls_->command([this, low, build](const Event&) -> std::function<void()> {
        const bool ok = AlignSession::selectPower(ctx_.radio(), low, build);
        return [this, ok] {
            memoAdd(ok ? "OK" : "fail");
        };
    });
}

void TformAlign::micGainClick(Value& value) {
    // Writes nothing if `session_` refuses this mic gain address.
    if (!session_.writesMicGain(value.address)) {
        return;
    }
    const int address = value.address;
    const int gain = value.ud->position();
    calls_->command([this, address, gain](const Event&) -> std::function<void()> {
        writeMicGain(ctx_.radio(), false, address, gain, workerMemo_);
        return {};
    });
}

void TformAlign::micGainEnter(Value& value) {
    const std::optional<CommittedValue> committed =
        commitMicGainText(value.edit->text().toStdString());
    if (!committed) {
        return;
    }
    // Goes through the same path as an up-down step, so the same check and write apply.
    value.ud->setPosition(committed->value);
    micGainClick(value);
}

// --- the measuring procedures ---------------------------------------------------------------

void TformAlign::btnAutoRxOffsetClick() {
    // Copied before queuing so the job reads no window state on the worker.
    const bool offline = offline_;
    const int address = rxOffset_.address;
    calls_->command([this, offline, address](const Event& cancel) -> std::function<void()> {
        const RxOffsetResult r =
            autoRxOffset(ctx_.radio(), ctx_.image(), offline, address, cancel, workerMemo_, [this] {
                afcLeftOff_ = true;
                sink_.queue([this] { setChecked(chkAfcDisable_, true); });
            });
        // On cancel the flag stays set, so the closing steps can still deal with AFC.
        if (r.status != RxOffsetResult::Status::Cancelled) {
            afcLeftOff_ = false; // the procedure switched it on again
        }
        return [this, r] {
            if (r.status == RxOffsetResult::Status::NoSignal) {
                popups::warn(this, "No received signal.\nCheck signal is on and BUSY displayed.",
                             "Error");
                return;
            }
            // Even after a sampling failure, the offset and average below are still shown.
            if (r.status == RxOffsetResult::Status::SamplesFailed) {
                popups::warn(this, "Failed to get 8 frequency samples", "Error");
            }
            // The up-down moves only when the radio accepted the new offset.
            if (r.written == WriteResult::Accepted) {
                rxOffset_.ud->setPosition(r.offset);
            }
            editFreqError_->setText(r.average ? QString::number(*r.average) : QString("----"));
            // Cleared quietly: the procedure has already switched AFC back on, so no command is
            // sent.
            setChecked(chkAfcDisable_, false);
        };
    });
}

void TformAlign::btnSetSClick(int point) {
    if (!session_.sMeterSends()) {
        return;
    }
    // Point 1 is S1; any other point is S9+.
    QPushButton* pressed = point == 1 ? btnSetS1_ : btnSetS10_;
    Value& value = point == 1 ? s1_ : s10_;
    const int address = value.address;
    const bool queued =
        calls_->command([this, address, &value](const Event& cancel) -> std::function<void()> {
            // `value` is a member captured by reference; its position is set only when the
            // calibration completes.
            const SMeterResult r = calibrateSMeter(ctx_.radio(), address, cancel);
            return [this, r, &value] {
                // Both buttons are enabled again and the session leaves the S-meter state,
                // whatever the outcome.
                btnSetS1_->setEnabled(true);
                btnSetS10_->setEnabled(true);
                session_.sMeterEnded();
                showAdPolling();
                if (r.complete) {
                    value.ud->setPosition(*r.value);
                } else if (!r.cancelled) {
                    popups::warn(this, "S-Meter calibration not complete", "Error");
                }
            };
        });
    // Only if the job was queued are the button disabled and the session told the procedure
    // started; otherwise nothing changes.
    if (queued) {
        pressed->setEnabled(false);
        session_.sMeterStarted();
        showAdPolling();
    }
}

// --- helpers --------------------------------------------------------------------------------

void TformAlign::memoClear() {
    MemoAlignHelp_->clear();
}

void TformAlign::memoAdd(const QString& line) {
    MemoAlignHelp_->appendPlainText(line);
}

void TformAlign::selectItem(QButtonGroup* group, int item,
                            const std::function<void(int)>& handler) {
    // Returns without calling the handler when the item is already checked. The programmatic check
    // emits no `idClicked`, so the handler is called directly.
    if (group->checkedId() == item) {
        return;
    }
    group->button(item)->setChecked(true);
    handler(item);
}

void TformAlign::clearSelection(QButtonGroup* group) {
    // An exclusive group cannot have all of its buttons unchecked, so exclusivity is lifted while
    // they are cleared and then restored.
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons()) {
        b->setChecked(false);
    }
    group->setExclusive(true);
}

} // namespace kav
