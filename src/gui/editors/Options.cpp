/*
 * Builds the "Radio Options" dialog as two columns of groups, in which each number is a read-only
 * edit driven by an UpDown made by spinRow. FormShow loads OptionsSettings into loaded_, shows or
 * hides controls according to its flags, and sets every value. OKBtnClick starts from a copy of
 * loaded_, overwrites each field from its control and stores the result. "Write contrast" sends
 * the shown contrast to the radio through RadioCalls, which locks the other controls until it
 * ends. The help memo switches between two tables depending on whether the model has a user mic
 * gain.
 */
#include "gui/editors/Options.h"

#include "core/workflow/AppContext.h"
#include "core/workflow/DeferredUi.h"
#include "core/workflow/LcdContrast.h"
#include "core/workflow/PortOpening.h"
#include "gui/common/DialogUi.h"
#include "gui/common/EditorWidgets.h"
#include "gui/common/HelpPanel.h"
#include "gui/common/Popups.h"
#include "gui/common/UpDown.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <array>

namespace kav {

namespace {

// This is the fixed width of every number edit, including the Total Mic Gain edit that has no spin
// buttons.
constexpr int kEditWidth = 40;

constexpr const char* kMicHelp = "Total Mic Gain value of 0dB equates to 26mV at 1kHz.";
// This longer text replaces kMicHelp on the mic gain controls when the user mic gain is shown.
constexpr const char* kMicHelpWithUser =
    "Total Mic Gain value of 0dB equates to 26mV at 1kHz.\n\n"
    "The Fixed Mic Gain is for factory and dealer setting only.\n"
    "The User Mic Gain may also be set in the radio menu.\n"
    "Note that the Total Mic Gain is the sum of the Fixed Mic Gain and the User Mic Gain values.";
constexpr const char* kPttHelp =
    "Note: Selcall operation is always possible on CH22/23 regardless of this setting.\n\n"
    "Note: The ACMA Class Licence prohibits voice communication on CH22/23. PTT on CH22/23 "
    "should only be allowed if the radio is to be used for telemetry applications using an "
    "external data modem connected via the microphone.";
constexpr const char* kContrastHelp =
    "To increase LCD contrast (darker), increase the value and then click on 'Write contrast'.\n"
    "To decrease LCD contrast (lighter), decrease the value and then click on 'Write contrast'.";
constexpr const char* kTimeoutHelp =
    "Set maximum transmit time (secs).\nNote: ACMA Class License requires this to be fitted to "
    "all radios.";

// Controls show their text on focus, labels when pointed at.
constexpr std::array<HelpText, 4> kContrastControls{{
    {"lblLCDContrast", kContrastHelp, kOnHover},
    {"edtLCDContrast", kContrastHelp, kOnFocus},
    {"udLCDContrast", kContrastHelp, kOnFocus},
    {"btnUpdateContrast", kContrastHelp, kOnFocus},
}};
// These entries have no text here; helpTable fills in one of the two mic texts for each variant of
// the table.
constexpr std::array<HelpText, 10> kMicControls{{
    {"lblMicGain", nullptr, kOnHover},
    {"editMicGain", nullptr, kOnFocus},
    {"udMicGain", nullptr, kOnFocus},
    {"lblUserMicGain", nullptr, kOnHover},
    {"editUserMicGain", nullptr, kOnFocus},
    {"udUserMicGain", nullptr, kOnFocus},
    {"lblUserMicGaindB", nullptr, kOnHover},
    {"lblNetMicGain", nullptr, kOnHover},
    {"editNetMicGain", nullptr, kOnFocus},
    {"lblNetMicGaindB", nullptr, kOnHover},
}};

// The help tables, without and with the user mic gain (its lines only apply then).
template <bool WithUser> const std::vector<HelpText>& helpTable() {
    // Each template variant builds its table once, on its first call, as a function-local static,
    // so the references it returns stay valid for the rest of the program.
    static const std::vector<HelpText> table = [] {
        std::vector<HelpText> t{
            {"chkPTT22_23", kPttHelp, kOnFocus},
            {"chkAllowRxAudioMute",
             "Check this option to enable mute by short press of volume knob button.", kOnFocus},
            {"chkAllowZeroMinVol",
             "Check this option to allow minimum volume to be set to 0, i.e. off.", kOnFocus},
            {"chkEnaIntSpkr", "Enable radio base speaker, in addition to the microphone speaker.",
             kOnFocus},
            {"lblCBDisplay", "Select CB channel display option.", kOnHover},
            {"cbCBDisplay", "Select CB channel display option.", kOnFocus},
            {"lblRxonlyDisplay", "Select Rx-only channel display option.", kOnHover},
            {"cbRxonlyDisplay", "Select Rx-only channel display option.", kOnFocus},
            {"lblTime", kTimeoutHelp, kOnHover},
            {"editTxTimeout", kTimeoutHelp, kOnFocus},
        };
        t.insert(t.end(), kContrastControls.begin(), kContrastControls.end());
        // `line` is a copy, so the text is set only on the entry added to this table and
        // kMicControls stays unchanged.
        for (HelpText line : kMicControls) {
            line.text = WithUser ? kMicHelpWithUser : kMicHelp;
            t.push_back(line);
        }
        // Pointing at these clears the box.
        for (const char* area : {"lblMicGaindB", "OKBtn", "CancelBtn", "GroupBox3",
                                 "gbDisplayOptions", "gbTimeoutTimer", "TfrmOptions"}) {
            t.push_back({area, nullptr, kOnHover});
        }
        return t;
    }();
    return table;
}

// A read-only edit showing its spin buttons' position, the spin buttons, and a unit label.
UpDown* spinRow(QWidget* parent, QHBoxLayout& row, const char* editName, const char* spinName,
                int minimum, int maximum, std::vector<QWidget*>* parts = nullptr,
                const char* unitName = nullptr, const char* unit = nullptr) {
    // The edit is read-only, so its number changes only through the spin buttons or the arrow
    // keys, which always keep it inside the range.
    QLineEdit* edit = newEdit(parent, editName);
    edit->setReadOnly(true);
    edit->setFixedWidth(kEditWidth);
    auto* spin = new UpDown(*edit, parent);
    spin->setObjectName(spinName);
    spin->setRange(minimum, maximum);
    // With no spacing, the edit and its buttons sit flush, while the unit label is set 4 pixels
    // away from them.
    row.setSpacing(0);
    row.addWidget(edit);
    row.addWidget(spin);
    QLabel* unitLabel = nullptr;
    if (unit != nullptr) {
        row.addSpacing(4);
        unitLabel = newLabel(parent, unitName, unit);
        row.addWidget(unitLabel);
    }
    // The trailing stretch is always the last item in the row; createDisplayOptions inserts before
    // it using count() - 1.
    row.addStretch();
    if (parts != nullptr) {
        // The parts are appended in a fixed order (edit, spin, then the unit label if there is
        // one), and createGeneralOptions relies on that order by index.
        parts->insert(parts->end(), {edit, spin});
        if (unitLabel != nullptr) {
            parts->push_back(unitLabel);
        }
    }
    return spin;
}

} // namespace

TfrmOptions::TfrmOptions(AppContext& context, QWidget* parent) : KavDialog(parent), ctx_(context) {
    setObjectName("TfrmOptions");
    setWindowTitle("Radio Options");

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(createGeneralOptions());
    left->addWidget(createMicGain());
    left->addWidget(createTimeout());
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(createDisplayOptions());
    right->addWidget(createWirelessRemote());
    right->addWidget(createOtherOptions());
    right->addStretch();
    // The two columns get equal stretch, so they share the width evenly.
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    layout->addLayout(columns, 1);
    const EditorFoot foot = addEditorFoot(*this, *layout);
    foot.memo->setObjectName("memoHelptext");
    connect(foot.ok, &QPushButton::clicked, this, &TfrmOptions::OKBtnClick);
    // The table without user gain is attached at first; showMicGain swaps in the right table at
    // each showing.
    help_ = HelpPanel::attach(*this, *foot.memo, helpTable<false>());
    // The size is fixed at kClientWidth by kClientHeight, grown in either dimension where the
    // layout's minimum size hint is larger.
    setFixedSize(QSize(kClientWidth, kClientHeight).expandedTo(minimumSizeHint()));

    // While the contrast goes to the radio every control but Cancel waits; closing cancels it.
    std::vector<QWidget*> lock{foot.ok};
    // The lock list is built after every group exists. Each group box was created with this dialog
    // as parent, so this search finds all six; nested boxes such as rgDisplayMode_ are covered
    // through their parent group.
    for (QGroupBox* group : findChildren<QGroupBox*>(QString(), Qt::FindDirectChildrenOnly)) {
        lock.push_back(group);
    }
    calls_ = std::make_unique<RadioCalls>(ctx_, lock);
    // finished is emitted when the dialog is accepted, rejected or closed, so a contrast write
    // still running is cancelled however the dialog ends.
    connect(this, &QDialog::finished, calls_.get(), &RadioCalls::cancel);
}

QGroupBox* TfrmOptions::createGeneralOptions() {
    QGroupBox* group = newGroupBox(this, "GroupBox3", "General Options");
    auto* grid = new QGridLayout(group);
    grid->setVerticalSpacing(2);
    chkPTT22_23_ = newCheckBox(group, "chkPTT22_23", "PTT on CH22/23");
    grid->addWidget(chkPTT22_23_, 0, 0, 1, 2);
    grid->addWidget(newLabel(group, "lblBeepVol", "Beep Volume"), 1, 0);
    auto* beep = new QHBoxLayout;
    // The beep volume can go down to 0, unlike the minimum volume below.
    udBeepVol_ = spinRow(group, *beep, "editBeepVol", "udBeepVol", 0, OptionsSettings::kMaxVolume);
    grid->addLayout(beep, 1, 1);
    QLabel* minLabel = newLabel(group, "lblMinVolume", "Minimum Volume");
    grid->addWidget(minLabel, 2, 0);
    auto* minRow = new QHBoxLayout;
    std::vector<QWidget*> minParts;
    // This starting floor of 1 holds only until FormShow, which sets the floor from the loaded
    // settings.
    udMinVolume_ = spinRow(group, *minRow, "editMinVolume", "udMinVolume", 1,
                           OptionsSettings::kMaxVolume, &minParts);
    grid->addLayout(minRow, 2, 1);
    // The label, the edit and the spin are kept together so that FormShow can hide the whole row;
    // minParts[0] is the edit and minParts[1] the spin, in spinRow's order.
    minVolumeRow_[0] = minLabel;
    minVolumeRow_[1] = minParts[0];
    minVolumeRow_[2] = minParts[1];
    chkAllowRxAudioMute_ = newCheckBox(group, "chkAllowRxAudioMute", "Allow rx audio mute");
    chkAllowZeroMinVol_ = newCheckBox(group, "chkAllowZeroMinVol", "Allow zero min volume");
    chkEnaIntSpkr_ = newCheckBox(group, "chkEnaIntSpkr", "Enable internal speaker");
    grid->addWidget(chkAllowRxAudioMute_, 3, 0, 1, 2);
    grid->addWidget(chkAllowZeroMinVol_, 4, 0, 1, 2);
    grid->addWidget(chkEnaIntSpkr_, 5, 0, 1, 2);
    // clicked fires only on the user's click, not on FormShow's setChecked, which is why FormShow
    // sets the floor itself.
    connect(chkAllowZeroMinVol_, &QCheckBox::clicked, this,
            &TfrmOptions::chkAllowZeroMinVolumeClick);
    return group;
}

QGroupBox* TfrmOptions::createMicGain() {
    QGroupBox* group = newGroupBox(this, "gbMicGain", "Mic Gain");
    auto* grid = new QGridLayout(group);
    grid->setVerticalSpacing(2);
    lblMicGain_ = newLabel(group, "lblMicGain", "Mic Gain (front)");
    grid->addWidget(lblMicGain_, 0, 0);
    auto* front = new QHBoxLayout;
    udMicGain_ = spinRow(group, *front, "editMicGain", "udMicGain", OptionsSettings::kMinGain,
                         OptionsSettings::kMaxGain, nullptr, "lblMicGaindB", "dB");
    grid->addLayout(front, 0, 1);

    // An empty label with a horizontal line frame serves as a divider above the user gain rows.
    auto* upper = newLabel(group, "pnlUpperMicGain", "");
    upper->setFrameShape(QFrame::HLine);
    grid->addWidget(upper, 1, 0, 1, 2);
    QLabel* userLabel = newLabel(group, "lblUserMicGain", "User Mic Gain");
    grid->addWidget(userLabel, 2, 0);
    auto* user = new QHBoxLayout;
    // The divider and label are joined by the user gain edit, spin and unit, the four Total Mic
    // Gain widgets, and the lower divider, so the whole block can be shown or hidden together.
    userGainControls_ = {upper, userLabel};
    udUserMicGain_ =
        spinRow(group, *user, "editUserMicGain", "udUserMicGain", 0, OptionsSettings::kMaxUserGain,
                &userGainControls_, "lblUserMicGaindB", "dB");
    grid->addLayout(user, 2, 1);
    QLabel* netLabel = newLabel(group, "lblNetMicGain", "Total Mic Gain");
    grid->addWidget(netLabel, 3, 0);
    auto* net = new QHBoxLayout;
    editNetMicGain_ = newEdit(group, "editNetMicGain");
    editNetMicGain_->setReadOnly(true);
    editNetMicGain_->setFixedWidth(kEditWidth);
    QLabel* netUnit = newLabel(group, "lblNetMicGaindB", "dB");
    net->addWidget(editNetMicGain_);
    net->addSpacing(20);
    net->addWidget(netUnit);
    net->addStretch();
    grid->addLayout(net, 3, 1);
    auto* lower = newLabel(group, "pnlLowerMicGain", "");
    lower->setFrameShape(QFrame::HLine);
    grid->addWidget(lower, 4, 0, 1, 2);
    userGainControls_.insert(userGainControls_.end(), {netLabel, editNetMicGain_, netUnit, lower});

    lblMicGainRear_ = newLabel(group, "lblMicGainRear", "Mic Gain (rear)");
    grid->addWidget(lblMicGainRear_, 5, 0);
    auto* rear = new QHBoxLayout;
    // The rear label is joined by the rear edit, spin and unit, so the rear row can be hidden as a
    // whole.
    rearControls_ = {lblMicGainRear_};
    udMicGainRear_ =
        spinRow(group, *rear, "editMicGainRear", "udMicGainRear", OptionsSettings::kMinGain,
                OptionsSettings::kMaxGain, &rearControls_, "lblMicGainReardB", "dB");
    grid->addLayout(rear, 5, 1);
    // The edits are found by name because spinRow returns only the spin. Since the UpDown writes
    // its position into the edit, every step changes the text, and the total is recomputed.
    for (QLineEdit* edit : {group->findChild<QLineEdit*>("editMicGain"),
                            group->findChild<QLineEdit*>("editUserMicGain")}) {
        connect(edit, &QLineEdit::textChanged, this, &TfrmOptions::showTotalMicGain);
    }
    return group;
}

QGroupBox* TfrmOptions::createWirelessRemote() {
    gbWirelessRemote_ = newGroupBox(this, "gbWirelessRemote", "Wireless Remote");
    auto* grid = new QGridLayout(gbWirelessRemote_);
    grid->setVerticalSpacing(2);
    grid->addWidget(newLabel(gbWirelessRemote_, "lblWPTTMicSel", "PTT Mic Select"), 0, 0);
    cbWPTTMicSel_ = newDropDownList(gbWirelessRemote_, "cbWPTTMicSel");
    // Index 0 ("Front") stands for wirelessFront in both FormShow and OKBtnClick.
    cbWPTTMicSel_->addItems({"Front", "Rear"});
    grid->addWidget(cbWPTTMicSel_, 0, 1);
    grid->addWidget(newLabel(gbWirelessRemote_, "lblWPTTMicGain", "PTT Mic Gain"), 1, 0);
    auto* gain = new QHBoxLayout;
    udMicGainWireless_ = spinRow(gbWirelessRemote_, *gain, "edtWPTTMicGain", "udMicGainWireless",
                                 OptionsSettings::kMinGain, OptionsSettings::kMaxGain, nullptr,
                                 "lblWPTTMicGaindB", "dB");
    grid->addLayout(gain, 1, 1);
    grid->addWidget(newLabel(gbWirelessRemote_, "lblWPTTKeyFunctions", "Key Functions"), 2, 0);
    cbWPTTKeyFunctions_ = newDropDownList(gbWirelessRemote_, "cbWPTTKeyFunctions");
    // Index 1 ("Scan/Pri") stands for wirelessScanPri in both FormShow and OKBtnClick.
    cbWPTTKeyFunctions_->addItems({"Down/Up", "Scan/Pri"});
    grid->addWidget(cbWPTTKeyFunctions_, 2, 1);
    return gbWirelessRemote_;
}

QGroupBox* TfrmOptions::createDisplayOptions() {
    QGroupBox* group = newGroupBox(this, "gbDisplayOptions", "Display Options");
    auto* grid = new QGridLayout(group);
    grid->setVerticalSpacing(2);
    grid->addWidget(newLabel(group, "lblCBDisplay", "Default CB Display"), 0, 0);
    cbCBDisplay_ = newDropDownList(group, "cbCBDisplay");
    // The item's index is the value itself: FormShow selects s.cbDisplay directly, and OKBtnClick
    // stores currentIndex back.
    cbCBDisplay_->addItems({"S-METER", "S-LINEAR", "BATT"});
    grid->addWidget(cbCBDisplay_, 0, 1);

    rgDisplayMode_ = newGroupBox(group, "rgDisplayMode", "Display Mode");
    auto* modes = new QHBoxLayout(rgDisplayMode_);
    // Both radio buttons share rgDisplayMode_ as their parent, so Qt's auto-exclusivity unchecks
    // one when the other is checked.
    rbNumeric_ = newRadioButton(rgDisplayMode_, "rbNumeric", "Numeric");
    rbAlpha_ = newRadioButton(rgDisplayMode_, "rbAlpha", "Alpha");
    modes->addWidget(rbNumeric_);
    modes->addWidget(rbAlpha_);
    grid->addWidget(rgDisplayMode_, 1, 0, 1, 2);

    QLabel* rxLabel = newLabel(group, "lblRxonlyDisplay", "Default Rx-only Display");
    grid->addWidget(rxLabel, 2, 0);
    cbRxonlyDisplay_ = newDropDownList(group, "cbRxonlyDisplay");
    cbRxonlyDisplay_->addItems({"S-METER", "S-LINEAR", "BATT", "ALPHA"});
    grid->addWidget(cbRxonlyDisplay_, 2, 1);
    rxOnlyDisplayControls_ = {rxLabel, cbRxonlyDisplay_};

    QLabel* contrastLabel = newLabel(group, "lblLCDContrast", "LCD Contrast");
    grid->addWidget(contrastLabel, 3, 0);
    auto* contrast = new QHBoxLayout;
    contrastControls_ = {contrastLabel};
    udLCDContrast_ = spinRow(group, *contrast, "edtLCDContrast", "udLCDContrast", 1,
                             OptionsSettings::kMaxContrast, &contrastControls_);
    // The default contrast is shown until the first FormShow replaces it with the loaded value.
    udLCDContrast_->setPosition(OptionsSettings::kDefaultContrast);
    QPushButton* write = newButton(group, "btnUpdateContrast", "Write contrast");
    // The spacing and the button go in just before the trailing stretch. For example, a row of
    // edit, spin and stretch (count 3) gets the spacing at index 2, and then the button at index 3
    // (count is now 4), giving edit, spin, spacing, button, stretch.
    contrast->insertSpacing(contrast->count() - 1, 4);
    contrast->insertWidget(contrast->count() - 1, write);
    contrastControls_.push_back(write);
    grid->addLayout(contrast, 3, 1);
    connect(write, &QPushButton::clicked, this, &TfrmOptions::btnUpdateContrastClick);
    return group;
}

QGroupBox* TfrmOptions::createTimeout() {
    QGroupBox* group = newGroupBox(this, "gbTimeoutTimer", "Transmit Timeout");
    auto* row = new QHBoxLayout(group);
    row->addWidget(newLabel(group, "lblTime", "Timeout"));
    row->addSpacing(8);
    auto* spin = new QHBoxLayout;
    // The timeout can go down to 0 and has a "sec" unit label.
    udTxTimeOut_ = spinRow(group, *spin, "editTxTimeout", "udTxTimeOut", 0,
                           OptionsSettings::kMaxTxTimeout, nullptr, "lblSec", "sec");
    row->addLayout(spin, 1);
    return group;
}

QGroupBox* TfrmOptions::createOtherOptions() {
    QGroupBox* group = newGroupBox(this, "gbOtherOptions", "Other Options");
    auto* column = new QVBoxLayout(group);
    column->setSpacing(2);
    cbDVC_ = newCheckBox(group, "cbDVC", "Enable Dynamic Volume Control");
    cbNarrowbandCB1_40_ = newCheckBox(group, "cbNarrowbandCB1_40", "Narrow-band receive CB1-40");
    cbBusyLockout_ = newCheckBox(group, "cbBusyLockout", "Busy lockout");
    cbScrambler_ = newCheckBox(group, "cbScrambler", "Enable voice inversion scrambler");
    chkEnableSqlTailMute_ = newCheckBox(group, "chkEnableSqlTailMute", "Enable squelch tail mute");
    for (QWidget* box : std::initializer_list<QWidget*>{cbDVC_, cbNarrowbandCB1_40_, cbBusyLockout_,
                                                        cbScrambler_, chkEnableSqlTailMute_}) {
        column->addWidget(box);
    }
    return group;
}

void TfrmOptions::showMicGain(const OptionsSettings& s) {
    udMicGain_->setPosition(s.micGain);
    // The user gain block is shown only when the model has a user gain, and the front label is
    // renamed to match.
    for (QWidget* w : userGainControls_) {
        w->setVisible(s.userGain);
    }
    lblMicGain_->setText(s.userGain ? "Fixed Mic Gain" : "Mic Gain (internal)");
    udUserMicGain_->setPosition(s.userMicGain);
    for (QWidget* w : rearControls_) {
        w->setVisible(s.rearShown);
    }
    udMicGainRear_->setPosition(s.micGainRear);
    // This runs after the label is set from userGain, so for a model with internal and external
    // mics both labels end up as internal and external, whatever the user gain.
    if (s.rearShown && s.internalExternalMic) {
        lblMicGain_->setText("Mic Gain (internal)");
        lblMicGainRear_->setText("Mic Gain (external)");
    }
    help_->setTexts(s.userGain ? helpTable<true>() : helpTable<false>());
    // The total is recomputed directly, because textChanged does not fire when the positions set
    // above leave an edit's text unchanged.
    showTotalMicGain();
}

void TfrmOptions::FormShow() {
    // major starts at -1, and load receives -1 if GetVersionNumbers leaves it unchanged; minor and
    // letter are not used.
    int major = -1;
    int minor = 0;
    int letter = 0;
    ctx_.radio().GetVersionNumbers(major, minor, letter);
    loaded_ = OptionsSettings::load(ctx_.image(), ctx_.models(), ctx_.config(), major);
    // The reference is to loaded_, which OKBtnClick later copies as the base for storing.
    const OptionsSettings& s = loaded_;
    chkPTT22_23_->setChecked(s.ptt22_23);
    showMicGain(s);
    for (QWidget* w : minVolumeRow_) {
        w->setVisible(s.minVolumeShown);
    }
    // The spin's floor follows the loaded "allow zero" bit at every showing.
    udMinVolume_->setRange(s.minVolumeFloor(), OptionsSettings::kMaxVolume);
    // The position is set after the range, so it is clamped to the new floor; for example, a
    // stored 0 shows as 1 when the floor is 1.
    udMinVolume_->setPosition(s.minVolume);
    chkAllowRxAudioMute_->setVisible(s.audioMuteShown);
    // "Allow zero min volume" is offered only when both the audio mute options and the minimum
    // volume row are shown.
    chkAllowZeroMinVol_->setVisible(s.audioMuteShown && s.minVolumeShown);
    chkAllowRxAudioMute_->setChecked(s.allowRxAudioMute);
    chkAllowZeroMinVol_->setChecked(s.allowZeroMinVolume);
    udBeepVol_->setPosition(s.beepVolume);
    chkEnaIntSpkr_->setVisible(s.internalSpeakerShown);
    chkEnaIntSpkr_->setChecked(s.internalSpeaker);
    cbCBDisplay_->setCurrentIndex(s.cbDisplay);
    rgDisplayMode_->setVisible(s.displayModeShown);
    (s.alphaDisplay ? rbAlpha_ : rbNumeric_)->setChecked(true);
    for (QWidget* w : rxOnlyDisplayControls_) {
        w->setVisible(s.rxOnlyDisplayShown);
    }
    cbRxonlyDisplay_->setCurrentIndex(s.rxOnlyDisplay);
    for (QWidget* w : contrastControls_) {
        w->setVisible(s.contrastShown);
    }
    udLCDContrast_->setPosition(s.contrast);
    udTxTimeOut_->setPosition(s.txTimeout);
    cbDVC_->setChecked(s.dynamicVolume);
    cbNarrowbandCB1_40_->setVisible(s.narrowbandShown);
    cbNarrowbandCB1_40_->setChecked(s.narrowband);
    cbBusyLockout_->setChecked(s.busyLockout);
    cbScrambler_->setVisible(s.scramblerShown);
    cbScrambler_->setChecked(s.scrambler);
    gbWirelessRemote_->setVisible(s.wirelessShown);
    cbWPTTMicSel_->setCurrentIndex(s.wirelessFront ? 0 : 1);
    udMicGainWireless_->setPosition(s.wirelessGain);
    cbWPTTKeyFunctions_->setCurrentIndex(s.wirelessScanPri ? 1 : 0);
    chkEnableSqlTailMute_->setChecked(s.sqlTailMute);
    // The OK button is found by name among the foot's widgets, and it takes the focus when the
    // dialog is shown.
    findChild<QWidget*>("OKBtn")->setFocus();
}

void TfrmOptions::showTotalMicGain() {
    // The total is the front gain plus the user gain; for example, 6 and 3 show "9". It is worked
    // out even while the user gain block is hidden.
    editNetMicGain_->setText(QString::number(udMicGain_->position() + udUserMicGain_->position()));
}

void TfrmOptions::chkAllowZeroMinVolumeClick(bool checked) {
    if (checked) {
        // The range changes immediately, and OKBtnClick then stores the spin's position, already
        // clamped to the new floor.
        udMinVolume_->setRange(0, OptionsSettings::kMaxVolume);
    } else {
        udMinVolume_->setRange(1, OptionsSettings::kMaxVolume); // a 0 is raised to 1
    }
}

void TfrmOptions::OKBtnClick() {
    // Starting from loaded_ keeps any fields this dialog does not edit. Hidden controls still hold
    // the values FormShow loaded into them, so reading them back stores those same values.
    OptionsSettings s = loaded_;
    s.ptt22_23 = chkPTT22_23_->isChecked();
    s.micGain = udMicGain_->position();
    s.userMicGain = udUserMicGain_->position();
    s.micGainRear = udMicGainRear_->position();
    s.minVolume = udMinVolume_->position();
    s.allowRxAudioMute = chkAllowRxAudioMute_->isChecked();
    s.allowZeroMinVolume = chkAllowZeroMinVol_->isChecked();
    s.beepVolume = udBeepVol_->position();
    s.internalSpeaker = chkEnaIntSpkr_->isChecked();
    s.cbDisplay = cbCBDisplay_->currentIndex();
    s.alphaDisplay = rbAlpha_->isChecked();
    s.rxOnlyDisplay = cbRxonlyDisplay_->currentIndex();
    s.contrast = udLCDContrast_->position();
    s.txTimeout = udTxTimeOut_->position();
    s.dynamicVolume = cbDVC_->isChecked();
    s.narrowband = cbNarrowbandCB1_40_->isChecked();
    s.busyLockout = cbBusyLockout_->isChecked();
    s.scrambler = cbScrambler_->isChecked();
    // Index 0 is "Front" and index 1 is "Scan/Pri", matching the item order set in
    // createWirelessRemote.
    s.wirelessFront = cbWPTTMicSel_->currentIndex() == 0;
    s.wirelessGain = udMicGainWireless_->position();
    s.wirelessScanPri = cbWPTTKeyFunctions_->currentIndex() == 1;
    s.sqlTailMute = chkEnableSqlTailMute_->isChecked();
    // Unlike the CTCSS dialog, the options are stored into the config as well as the image and
    // models.
    store(s, ctx_.image(), ctx_.models(), ctx_.config());
    accept();
}

void TfrmOptions::btnUpdateContrastClick() {
    DialogUi ui(*this);
    // While a transfer is already running, the click only beeps and nothing is sent to the radio.
    if (ctx_.transferRunning()) {
        QApplication::beep();
        return;
    }
    // If the port cannot be opened, the user is told, and no call is queued.
    if (!ensurePortOpen(ctx_, ui)) {
        popups::inform(this, "Unable to write LCD contrast to radio", windowTitle());
        return;
    }
    // The position is captured at the time of the click, so stepping the spin while the write runs
    // does not change the value sent.
    calls_->command([this, shown = udLCDContrast_->position()](const Event&) {
        // writeLcdContrast reports to `told` and not to the dialog. The shared_ptr keeps those
        // records alive until the returned function replays them onto a DialogUi for this dialog.
        auto told = std::make_shared<DeferredUi>();
        const Outcome outcome = writeLcdContrast(ctx_, *told, shown);
        return std::function<void()>([this, told, outcome] {
            DialogUi owner(*this);
            told->replay(owner);
            // A failed write is reported with the same message as a port that cannot be opened,
            // after any messages the write itself recorded.
            if (outcome == Outcome::Failed) {
                popups::inform(this, "Unable to write LCD contrast to radio", windowTitle());
            }
        });
    });
}

} // namespace kav
