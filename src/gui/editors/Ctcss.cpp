/*
 * Builds the "CTCSS Setup" dialog: an options group with seven check boxes and three drop-down
 * lists, and a Silent Channel Memory group of one check box per channel with Select All and
 * Deselect All buttons. FormShow loads a fresh CtcssSettings into s_ and copies each field into
 * its control. The handlers keep the enabled state of dependent controls in step and rebuild the
 * tone lists when the tone set changes. OKBtnClick copies every control back into s_ and stores it
 * before accepting. Tone lists hold each tone's code as item data, so all reading and writing of
 * tones goes through showToneList and shownTone.
 */
#include "gui/editors/Ctcss.h"

#include "core/workflow/AppContext.h"
#include "gui/common/EditorWidgets.h"
#include "gui/common/HelpPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <array>

namespace kav {

namespace {

constexpr int kToneListWidth = 150;
constexpr QMargins kGroupMargins(9, 2, 9, 2); // the window's height holds ten rows of boxes
// FormShow selects this item when the loaded settings use the 38-tone set, and
// cbCTCSSToneSetChange passes true to chooseToneSet only for this index.
constexpr int kToneSet38Item = 1;             // "CTCSS 1-50", then "CTCSS 1-38"

// Each text is shared by a tone list and its label, so focusing the list and pointing at the label
// show the same help.
constexpr const char* kCbToneHelp = "Set the CTCSS tone to use for CB channels";
constexpr const char* kTrawlToneHelp = "Set the CTCSS tone to use for ScanWeave";
constexpr const char* kToneSetHelp = "Select CTCSS Tone Set - CCIR (38 tones) or KAV (50 tones)";

// Lists show their text on focus, labels and areas when pointed at.
constexpr std::array<HelpText, 16> kHelp{{
    {"chkEnableCbCtcss", "Enable CTCSS Operation", kOnBoth},
    {"chkCtcssOnDup", "Enable CTCSS operation on Duplex channels (1-8)", kOnBoth},
    {"chkCtcssNb",
     "Enable automatic shift to narrow bandwidth CTCSS above 151.4Hz.\n"
     "Gives best rejection of adjacent codes but response is slower.",
     kOnBoth},
    {"cmbTxCtcss", kCbToneHelp, kOnFocus},
    {"lblCbCtcssTx", kCbToneHelp, kOnHover},
    {"cmbTrawlTone", kTrawlToneHelp, kOnFocus},
    {"lblTrawlTone", kTrawlToneHelp, kOnHover},
    {"gbCtcssMem", "Select from channels 1 - 80 for silent memory", kOnHover},
    {"lblCTCSSToneSet", kToneSetHelp, kOnHover},
    {"cbCTCSSToneSet", kToneSetHelp, kOnFocus},
    {"chkBusyLockout", nullptr, kOnBoth},
    {"TfrmCtcss", nullptr, kOnHover},
    {"OKBtn", nullptr, kOnHover},
    {"CancelBtn", nullptr, kOnHover},
    {"GroupBox1", nullptr, kOnHover},
    {"Panel1", nullptr, kOnHover},
}};

// Fills a tone list for the scheme, each item carrying the code it stores, and shows `code`.
void showToneList(QComboBox& list, ToneScheme scheme, int code) {
    // Blocks the list's signals so that clearing and refilling it do not emit index changes for
    // the passing states; they come back when `quiet` leaves scope.
    const QSignalBlocker quiet(list);
    list.clear();
    for (const ToneChoice& choice : toneChoices(scheme, code)) {
        list.addItem(QString::fromStdString(choice.text), choice.code);
    }
    // findData gives -1 when no item carries `code`, and std::max turns that into 0, so an
    // unlisted code shows the first item instead of an empty list.
    list.setCurrentIndex(std::max(list.findData(code), 0));
}

// The code of the item shown; no item counts as "OFF".
int shownTone(const QComboBox& list) {
    // currentIndex is -1 only when the list has no selection (for example, right after clear), so
    // 0 is returned instead of reading empty item data.
    return list.currentIndex() < 0 ? 0 : list.currentData().toInt();
}

} // namespace

TfrmCtcss::TfrmCtcss(AppContext& context, QWidget* parent) : KavDialog(parent), ctx_(context) {
    setObjectName("TfrmCtcss");
    setWindowTitle("CTCSS Setup");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->setSpacing(4);
    layout->addWidget(createOptions());
    // A stretch factor of 1 gives any spare height to the silent memory group, while the options
    // group and the foot keep their own height.
    layout->addWidget(createSilentMemory(), 1);
    // The foot sits on a panel of its own, which takes the pointer's help like the rest.
    auto* panel = new QWidget(this);
    panel->setObjectName("Panel1");
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
    // The foot, with its OK button and help memo, goes into Panel1's layout, so the panel holds
    // the whole foot.
    const EditorFoot foot = addEditorFoot(*this, *panelLayout);
    connect(foot.ok, &QPushButton::clicked, this, &TfrmCtcss::OKBtnClick);
    // The names in kHelp match the objectName set on each control here, so a control that is
    // renamed also needs its entry in kHelp changed.
    HelpPanel::attach(*this, *foot.memo, kHelp);
    // The size is fixed at kClientWidth by kClientHeight, grown in either dimension where the
    // layout's minimum size hint is larger.
    setFixedSize(QSize(kClientWidth, kClientHeight).expandedTo(minimumSizeHint()));
}

QGroupBox* TfrmCtcss::createOptions() {
    QGroupBox* group = newGroupBox(this, "GroupBox1", "CTCSS options");
    auto* row = new QHBoxLayout(group);
    row->setContentsMargins(kGroupMargins);
    auto* checks = new QVBoxLayout;
    checks->setSpacing(0);
    chkEnableCbCtcss_ = newCheckBox(group, "chkEnableCbCtcss", "CTCSS Operation Enabled");
    chkCtcssOnDup_ = newCheckBox(group, "chkCtcssOnDup", "CTCSS on duplex channels.");
    chkCtcssNb_ = newCheckBox(group, "chkCtcssNb", "CTCSS narrow band above 151.4Hz");
    chkBusyLockout_ = newCheckBox(group, "chkBusyLockout", "Busy Lockout");
    chkBusyLockoutOverride_ =
        newCheckBox(group, "chkBusyLockoutOverride", "Busy Lockout override if CTCSS tone match.");
    chkCTCSS_RPK_ = newCheckBox(group, "chkCTCSS_RPK", "CTCSS Reverse Phase Key");
    chkCTCSS_SilentTail_ = newCheckBox(group, "chkCTCSS_SilentTail", "CTCSS Silent Tail");
    for (QCheckBox* box : {chkEnableCbCtcss_, chkCtcssOnDup_, chkCtcssNb_, chkBusyLockout_,
                           chkBusyLockoutOverride_, chkCTCSS_RPK_, chkCTCSS_SilentTail_}) {
        checks->addWidget(box);
    }
    row->addLayout(checks, 1);
    // Both boxes rerun the enabling, because which silent channels can be edited depends on both
    // the enable box and the duplex box.
    for (QCheckBox* box : {chkEnableCbCtcss_, chkCtcssOnDup_}) {
        connect(box, &QCheckBox::toggled, this, &TfrmCtcss::chkEnableCbCtcssClick);
    }

    // addList puts a label in column 0 and a fixed-width list in column 1 of the row `line`, and
    // hands both widgets back through the reference parameters.
    auto* tones = new QGridLayout;
    const auto addList = [&](int line, QLabel*& label, const char* labelName, const char* caption,
                             QComboBox*& list, const char* listName) {
        label = newLabel(group, labelName, caption);
        list = newDropDownList(group, listName);
        list->setFixedWidth(kToneListWidth);
        tones->addWidget(label, line, 0);
        tones->addWidget(list, line, 1);
    };
    addList(0, lblCbCtcssTx_, "lblCbCtcssTx", "CTCSS/DCS Tone", cmbTxCtcss_, "cmbTxCtcss");
    addList(1, lblCTCSSToneSet_, "lblCTCSSToneSet", "CTCSS Tone Set:", cbCTCSSToneSet_,
            "cbCTCSSToneSet");
    addList(2, lblTrawlTone_, "lblTrawlTone", "Trawl Tone", cmbTrawlTone_, "cmbTrawlTone");
    // The stretch on the empty fourth row keeps the three label and list rows at the top of the
    // group.
    tones->setRowStretch(3, 1);
    // The order of these items must match kToneSet38Item, because the index alone decides which
    // tone set is chosen.
    cbCTCSSToneSet_->addItems({"CTCSS 1-50", "CTCSS 1-38"});
    // The connection is made after addItems, so selecting the first item while the list is filled
    // does not call cbCTCSSToneSetChange before any settings are loaded.
    connect(cbCTCSSToneSet_, &QComboBox::currentIndexChanged, this,
            &TfrmCtcss::cbCTCSSToneSetChange);
    row->addLayout(tones);
    return group;
}

QGroupBox* TfrmCtcss::createSilentMemory() {
    gbCtcssMem_ = newGroupBox(this, "gbCtcssMem", "Silent Channel Memory");
    auto* row = new QHBoxLayout(gbCtcssMem_);
    row->setContentsMargins(kGroupMargins);
    auto* grid = new QGridLayout;
    // addChannelBoxes lays out the channel boxes, naming each one from its channel (channel 7
    // gives "chkCtcss7"), and returns them in channel order.
    silent_ = addChannelBoxes(gbCtcssMem_, *grid,
                              [](int channel) { return QString("chkCtcss%1").arg(channel); });
    row->addLayout(grid, 1);
    auto* buttons = new QVBoxLayout;
    btnCtcssSelectAll_ = newButton(gbCtcssMem_, "btnCtcssSelectAll", "&Select All");
    btnCtcssDeselectAll_ = newButton(gbCtcssMem_, "btnCtcssDeselectAll", "&Deselect All");
    // Both buttons share btnCtcssSelectAllClick, which receives true for Select All and false for
    // Deselect All.
    connect(btnCtcssSelectAll_, &QPushButton::clicked, this,
            [this] { btnCtcssSelectAllClick(true); });
    connect(btnCtcssDeselectAll_, &QPushButton::clicked, this,
            [this] { btnCtcssSelectAllClick(false); });
    buttons->addWidget(btnCtcssSelectAll_);
    buttons->addWidget(btnCtcssDeselectAll_);
    buttons->addStretch();
    row->addLayout(buttons);
    return gbCtcssMem_;
}

void TfrmCtcss::FormShow() {
    // The settings are reloaded on every showing, so any edits from a showing that was cancelled
    // are dropped.
    s_ = CtcssSettings::load(ctx_.image(), ctx_.models(), ctx_.config(),
                             ctx_.radio().firmwareMajorVersion());
    chkEnableCbCtcss_->setVisible(s_.enableShown);
    chkEnableCbCtcss_->setChecked(s_.enabled);
    chkCtcssOnDup_->setChecked(s_.onDuplex);
    chkCtcssNb_->setChecked(s_.narrowBand);
    chkBusyLockout_->setChecked(s_.busyLockout);
    chkBusyLockoutOverride_->setChecked(s_.busyLockoutOverride);
    chkCTCSS_RPK_->setChecked(s_.reversePhaseKey);
    chkCTCSS_SilentTail_->setChecked(s_.silentTail);
    // s_.silent is indexed at the same positions as silent_, so it must hold at least as many
    // entries as there are boxes.
    for (std::size_t i = 0; i < silent_.size(); ++i) {
        silent_[i]->setChecked(s_.silent[i]);
    }
    lblCTCSSToneSet_->setVisible(s_.legacy());
    cbCTCSSToneSet_->setVisible(s_.legacy());
    if (s_.legacy()) {
        // Without the blocker, setting the index would run cbCTCSSToneSetChange, and its takeTones
        // would read the lists from the previous showing over the tones just loaded.
        const QSignalBlocker quiet(cbCTCSSToneSet_);
        cbCTCSSToneSet_->setCurrentIndex(s_.toneSet38 ? kToneSet38Item : 0);
    }
    lblTrawlTone_->setVisible(s_.trawl);
    cmbTrawlTone_->setVisible(s_.trawl);
    // The tones are listed after the tone set has been placed, and the enabling runs last so that
    // it sees the loaded check states.
    showTones();
    chkEnableCbCtcssClick();
}

void TfrmCtcss::showTones() {
    showToneList(*cmbTxCtcss_, s_.scheme, s_.cbTone);
    // The Trawl list is refilled only when it is shown; when it is hidden, it keeps whatever it
    // held before.
    if (s_.trawl) {
        showToneList(*cmbTrawlTone_, s_.scheme, s_.trawlTone);
    }
}

void TfrmCtcss::takeTones() {
    // This reverses showTones: only the lists that showTones fills are read back into s_.
    s_.cbTone = shownTone(*cmbTxCtcss_);
    if (s_.trawl) {
        s_.trawlTone = shownTone(*cmbTrawlTone_);
    }
}

void TfrmCtcss::chkEnableCbCtcssClick() {
    const bool on = chkEnableCbCtcss_->isChecked();
    for (QWidget* control : std::initializer_list<QWidget*>{
             chkCtcssOnDup_, chkCtcssNb_, lblCbCtcssTx_, cmbTxCtcss_, lblTrawlTone_, cmbTrawlTone_,
             lblCTCSSToneSet_, cbCTCSSToneSet_, btnCtcssSelectAll_, btnCtcssDeselectAll_,
             gbCtcssMem_}) {
        control->setEnabled(on);
    }
    // The channel boxes are enabled one by one after the group, so a box can stay disabled while
    // CTCSS is on, depending on the duplex box and s_.channels5And35Barred.
    const ChannelFlags editable =
        editableSilentChannels(on, chkCtcssOnDup_->isChecked(), s_.channels5And35Barred);
    for (std::size_t i = 0; i < silent_.size(); ++i) {
        silent_[i]->setEnabled(editable[i]);
    }
}

void TfrmCtcss::btnCtcssSelectAllClick(bool checked) {
    // The current check states are collected so that selectAllSilentChannels can leave unchanged
    // the channels it must not change.
    ChannelFlags shown{};
    for (std::size_t i = 0; i < silent_.size(); ++i) {
        shown[i] = silent_[i]->isChecked();
    }
    const ChannelFlags result =
        selectAllSilentChannels(shown, checked, chkEnableCbCtcss_->isChecked(),
                                chkCtcssOnDup_->isChecked(), s_.channels5And35Barred);
    for (std::size_t i = 0; i < silent_.size(); ++i) {
        silent_[i]->setChecked(result[i]);
    }
    // The enabling is reapplied after the new states are written, keeping each box's enabled state
    // in line with the same rules.
    chkEnableCbCtcssClick();
}

void TfrmCtcss::cbCTCSSToneSetChange(int index) {
    // An index of -1 means the list was left with no selection, and only legacy settings show a
    // tone set at all, so both cases change nothing.
    if (!s_.legacy() || index < 0) {
        return;
    }
    // The tones shown are taken into s_ before the set changes, so chooseToneSet works from the
    // user's current choices instead of the loaded ones, and showTones then lists them for the new
    // set.
    takeTones();
    s_.chooseToneSet(index == kToneSet38Item);
    showTones();
}

void TfrmCtcss::OKBtnClick() {
    // Only OK copies the channel boxes and the other controls into s_; Cancel never reaches store,
    // so the image is left as it was.
    for (std::size_t i = 0; i < silent_.size(); ++i) {
        s_.silent[i] = silent_[i]->isChecked();
    }
    if (s_.legacy()) {
        s_.toneSet38 = cbCTCSSToneSet_->currentIndex() != 0; // no selection counts as 1-38
    }
    takeTones();
    s_.enabled = chkEnableCbCtcss_->isChecked();
    s_.onDuplex = chkCtcssOnDup_->isChecked();
    s_.narrowBand = chkCtcssNb_->isChecked();
    s_.busyLockout = chkBusyLockout_->isChecked();
    s_.busyLockoutOverride = chkBusyLockoutOverride_->isChecked();
    s_.reversePhaseKey = chkCTCSS_RPK_->isChecked();
    s_.silentTail = chkCTCSS_SilentTail_->isChecked();
    // The whole working copy is written into the image and the models, and then the dialog closes
    // as accepted.
    store(s_, ctx_.image(), ctx_.models());
    accept();
}

} // namespace kav
