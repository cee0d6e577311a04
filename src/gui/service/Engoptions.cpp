/*
 * Builds the "Advanced Options" dialog from three group boxes, loads its values from the image
 * whenever it is shown, and writes them back when OK is pressed. FormShow fetches the settings
 * through loadEngOptions, using the radio's major firmware version, and keeps them in loaded_.
 * btnOkClick starts from that copy and overwrites only the fields the form edits, so any other
 * field passes through unchanged. The two deviation edits hold a raw register value but always
 * display it in Hz. While "A/D Polling" is checked, a timer reads a noise channel through
 * RadioCalls and shows the result in a read-only edit.
 */
#include "gui/service/Engoptions.h"

#include "core/link/Radio.h"
#include "core/workflow/AppContext.h"
#include "gui/common/EditorWidgets.h"
#include "gui/common/KavDialog.h"
#include "gui/common/Popups.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kav {

namespace {

// A 250 ms interval gives four noise readings a second while polling is on.
constexpr int kPollMs = 250;
// Only the CTCSS deviation edit is limited to four characters; the DCS row passes 0, which
// deviationRow treats as no limit.
constexpr int kCtcssEditLength = 4;
// Shared width of the spin boxes and the noise edit; each deviation edit is 16 narrower, which
// leaves room for its 16-pixel-wide arrow buttons.
constexpr int kNumberWidth = 64;

// A spin box is the edit and its up-down in one: the box takes the up-down's name and its
// edit the edit's, so both can be found as the window names them.
QSpinBox* numberBox(QWidget* parent, const QString& editName, const QString& udName, int max) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(udName);
    // The range is inclusive, from 0 to max, and QSpinBox clamps any setValue outside it, so a
    // stored value above max shows as max.
    box->setRange(0, max);
    box->setFixedWidth(kNumberWidth);
    // The spin box's inner line edit is looked up after construction; if none is found, only the
    // box itself gets a name.
    if (auto* edit = box->findChild<QLineEdit*>()) {
        edit->setObjectName(editName);
    }
    return box;
}

} // namespace

TfrmEngOptions::TfrmEngOptions(AppContext& context, QWidget* parent)
    : KavDialog(parent), ctx_(context) {
    setObjectName("frmEngOptions");
    setWindowTitle("Advanced Options");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    // The timer is parented to the dialog, so it is destroyed with it; it only runs between a
    // checked "A/D Polling" click and the next uncheck, hide or show.
    Timer1_ = new QTimer(this);
    Timer1_->setObjectName("Timer1");
    Timer1_->setInterval(kPollMs);
    connect(Timer1_, &QTimer::timeout, this, &TfrmEngOptions::Timer1Timer);
    // The noise reading is the window's only radio call, a poll: nothing to lock.
    calls_ = std::make_unique<RadioCalls>(ctx_, nullptr);

    // The thresholds group sits on the left; General and CTCSS are stacked on the right, and the
    // stretch keeps them at the top.
    auto* right = new QVBoxLayout;
    right->addWidget(createGeneral());
    right->addWidget(createCtcss());
    right->addStretch();
    auto* groups = new QHBoxLayout;
    groups->addWidget(createThresholds());
    groups->addLayout(right);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    // No default button: Enter in a deviation edit takes its number, it does not close.
    const FootButtons foot = addOkCancel(*this, *layout,
                                         {.okName = "btnOk",
                                          .cancelName = "btnCancel",
                                          .orientation = Qt::Horizontal,
                                          .okIsDefault = false,
                                          .okTakesEnter = false,
                                          .cancelTakesEnter = false});
    // btnOkClick runs before accept(), so the settings are stored before the dialog reports
    // success.
    connect(foot.ok, &QPushButton::clicked, this, [this] {
        btnOkClick();
        accept();
    });
    // The dialog keeps its layout's size hint and cannot be resized, so hiding a checkbox in
    // FormShow shrinks the window.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QGroupBox* TfrmEngOptions::createThresholds() {
    gbSquelchThresholds_ = new QGroupBox("Squelch Thresholds", this);
    gbSquelchThresholds_->setObjectName("gbSquelchThresholds");
    auto* grid = new QGridLayout(gbSquelchThresholds_);
    // Row 0 holds only the column header above the noise reading; the thresholds occupy rows 1 to
    // kSquelchThresholds.
    grid->addWidget(newLabel(gbSquelchThresholds_, {}, "Noisevolts"), 0, 2);
    for (int i = 0; i < kSquelchThresholds; ++i) {
        const auto at = static_cast<std::size_t>(i);
        // Index 0 is labelled "Close" and the others "SQL-i"; for i = 2 this gives the label
        // "SQL-2" with the names lbl_Sql_2, editSql_2 and udSql_2.
        lblSql_[at] = newLabel(gbSquelchThresholds_, QString("lbl_Sql_%1").arg(i),
                               i == 0 ? QString("Close") : QString("SQL-%1").arg(i));
        udSql_[at] = numberBox(gbSquelchThresholds_, QString("editSql_%1").arg(i),
                               QString("udSql_%1").arg(i), kThresholdMax);
        grid->addWidget(lblSql_[at], i + 1, 0);
        grid->addWidget(udSql_[at], i + 1, 1);
    }
    editNoiseVolts_ = new QLineEdit(gbSquelchThresholds_);
    editNoiseVolts_->setObjectName("editNoiseVolts");
    // The noise edit is read-only and only Timer1Timer's result writes to it; FormShow clears it.
    editNoiseVolts_->setReadOnly(true);
    editNoiseVolts_->setFixedWidth(kNumberWidth);
    grid->addWidget(editNoiseVolts_, 1, 2);
    chkAdcPolling_ = new QCheckBox("A/D Polling", gbSquelchThresholds_);
    chkAdcPolling_->setObjectName("chkAdcPolling");
    // clicked fires only on a user click, not on setChecked, so FormShow and FormHide must stop
    // the timer themselves when they untick the box.
    connect(chkAdcPolling_, &QCheckBox::clicked, this, &TfrmEngOptions::chkAdcPollingClick);
    grid->addWidget(chkAdcPolling_, 2, 2);
    // Stretching the row below the last threshold keeps the threshold rows packed at the top.
    grid->setRowStretch(kSquelchThresholds + 1, 1);
    return gbSquelchThresholds_;
}

QGroupBox* TfrmEngOptions::createGeneral() {
    auto* group = new QGroupBox("General", this);
    group->setObjectName("gbGeneral");
    chkEnableTx_RxOnly_ = new QCheckBox("Enable TX on Rx-only channels", group);
    chkEnableTx_RxOnly_->setObjectName("chkEnableTx_RxOnly");
    // This box has no member, no object name and is disabled, so the user cannot change it and
    // nothing reads it.
    auto* nextFree = new QCheckBox("Transmit on next free channel if busy", group);
    nextFree->setEnabled(false);
    auto* box = new QVBoxLayout(group);
    box->addWidget(chkEnableTx_RxOnly_);
    box->addWidget(nextFree);
    return group;
}

QWidget* TfrmEngOptions::deviationRow(Deviation& deviation, const char* editName,
                                      const char* udName, int maxLength) {
    auto* row = new QWidget(this);
    // The edit is stored in the caller's Deviation; the lambdas below capture that Deviation by
    // reference, so it must be a member that lives as long as the dialog, as ctcss_ and dcs_ are.
    deviation.edit = new QLineEdit(row);
    deviation.edit->setObjectName(editName);
    deviation.edit->setFixedWidth(kNumberWidth - 16);
    // The validator lets only digits be typed; text that does not parse still reaches
    // enterDeviation, which keeps the old register.
    deviation.edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression("[0-9]*"), deviation.edit));
    // A maxLength of 0 leaves QLineEdit's own default limit in place.
    if (maxLength > 0) {
        deviation.edit->setMaxLength(maxLength);
    }
    // Enter commits the edit here; because OK is not the default button, it does not also close
    // the dialog.
    connect(deviation.edit, &QLineEdit::returnPressed, this,
            [this, &deviation] { enterDeviation(deviation); });
    // The up-down never moves: each click steps the register by one.
    auto* ud = new QWidget(row);
    ud->setObjectName(udName);
    auto* arrows = new QVBoxLayout(ud);
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    // The loop builds the Up arrow with a step of +1 and then the Down arrow with −1; for
    // "ud_CTCSS_Hz" the buttons are named "ud_CTCSS_Hz_Up" and "ud_CTCSS_Hz_Down".
    for (const auto& [arrow, step] : {std::pair{Qt::UpArrow, 1}, std::pair{Qt::DownArrow, -1}}) {
        auto* button = new QToolButton(ud);
        button->setObjectName(QString(udName) + (step > 0 ? "_Up" : "_Down"));
        button->setArrowType(arrow);
        // Two 16×11 buttons, stacked with no spacing, make an up-down control 22 pixels tall.
        button->setFixedSize(16, 11);
        connect(button, &QToolButton::clicked, this,
                [this, &deviation, step = step] { stepDeviation(deviation, step); });
        arrows->addWidget(button);
    }
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(deviation.edit);
    layout->addWidget(ud);
    layout->addWidget(newLabel(row, {}, "Hz"));
    layout->addStretch();
    return row;
}

QGroupBox* TfrmEngOptions::createCtcss() {
    auto* group = new QGroupBox("CTCSS/DCS", this);
    group->setObjectName("gbCTCSS");
    auto* grid = new QGridLayout(group);
    udCTCSS_SilentTail_ =
        numberBox(group, "editCTCSS_SilentTail", "udCTCSS_SilentTail", kSilentTailMax);
    udCTCSS_RPK_ = numberBox(group, "editCTCSS_RPK", "udCTCSS_RPK", kRpkDelayMax);
    grid->addWidget(newLabel(group, {}, "CTCSS Silent Tail"), 0, 0);
    grid->addWidget(udCTCSS_SilentTail_, 0, 1);
    grid->addWidget(newLabel(group, {}, "(cycles)"), 0, 2);
    grid->addWidget(newLabel(group, {}, "CTCSS RPK"), 1, 0);
    grid->addWidget(udCTCSS_RPK_, 1, 1);
    grid->addWidget(newLabel(group, {}, "(cycles)"), 1, 2);
    chkCTCSS_5_35_ = new QCheckBox("Enable CTCSS on 5/35", group);
    chkCTCSS_5_35_->setObjectName("chkCTCSS_5_35");
    grid->addWidget(chkCTCSS_5_35_, 2, 0, 1, 3);
    grid->addWidget(newLabel(group, {}, "CTCSS Deviation"), 3, 0);
    // Each deviation row spans columns 1 and 2, so its "Hz" label takes the place of the
    // "(cycles)" column.
    grid->addWidget(deviationRow(ctcss_, "editCTCSS_Hz", "ud_CTCSS_Hz", kCtcssEditLength), 3, 1, 1,
                    2);
    grid->addWidget(newLabel(group, {}, "DCS Deviation"), 4, 0);
    grid->addWidget(deviationRow(dcs_, "editDCS_Hz", "ud_DCS_Hz", 0), 4, 1, 1, 2);
    chkCTCSS38Ext_ = new QCheckBox("Use extended CTCSS 38-toneset", group);
    chkCTCSS38Ext_->setObjectName("chkCTCSS38Ext");
    grid->addWidget(chkCTCSS38Ext_, 5, 0, 1, 3);
    return group;
}

// However the window closes, the noise reading stops with it, a reading under way included.
void TfrmEngOptions::FormHide() {
    Timer1_->stop();
    calls_->cancel();
    // The box is unticked so the next showing starts with polling off, matching the stopped timer.
    chkAdcPolling_->setChecked(false);
}

void TfrmEngOptions::FormShow() {
    // Polling is stopped before loading, so no tick can update the form while it is being
    // refilled.
    Timer1_->stop();
    chkAdcPolling_->setChecked(false);
    int major = 0;
    int minor = 0;
    int letter = 0;
    ctx_.radio().GetVersionNumbers(major, minor, letter);
    // The whole settings object is kept because btnOkClick copies it, carrying over fields the
    // form does not show.
    loaded_ = loadEngOptions(ctx_.image(), ctx_.models(), ctx_.config(), major);
    const EngOptionsSettings& s = loaded_;
    chkEnableTx_RxOnly_->setVisible(s.txOnRxOnlyShown);
    chkEnableTx_RxOnly_->setChecked(s.txOnRxOnly);
    chkCTCSS_5_35_->setChecked(s.ctcss535);
    udCTCSS_RPK_->setValue(s.rpkDelay);
    udCTCSS_SilentTail_->setValue(s.silentTail);
    // The registers are set first, and showDeviation then converts each one to Hz for its edit.
    ctcss_.reg = s.ctcssDeviation;
    dcs_.reg = s.dcsDeviation;
    showDeviation(ctcss_);
    showDeviation(dcs_);
    chkCTCSS38Ext_->setVisible(s.ctcss38ExtShown);
    chkCTCSS38Ext_->setChecked(s.ctcss38Ext);
    for (std::size_t i = 0; i < udSql_.size(); ++i) {
        lblSql_[i]->setVisible(s.thresholdsShown);
        udSql_[i]->setVisible(s.thresholdsShown);
        udSql_[i]->setValue(s.thresholds[i]);
    }
    // Clearing the reading keeps a value from the previous showing from looking current.
    editNoiseVolts_->clear();
}

void TfrmEngOptions::btnOkClick() {
    // Deviation text typed without pressing Enter is committed here; a non-number raises the
    // warning and keeps the old register before anything is stored.
    enterDeviation(ctcss_);
    enterDeviation(dcs_);
    // Starting from loaded_ keeps fields such as the "shown" flags. A hidden checkbox still holds
    // the value FormShow loaded, so saving it changes nothing.
    EngOptionsSettings s = loaded_;
    s.txOnRxOnly = chkEnableTx_RxOnly_->isChecked();
    s.ctcss535 = chkCTCSS_5_35_->isChecked();
    s.rpkDelay = udCTCSS_RPK_->value();
    s.silentTail = udCTCSS_SilentTail_->value();
    s.ctcssDeviation = ctcss_.reg;
    s.dcsDeviation = dcs_.reg;
    s.ctcss38Ext = chkCTCSS38Ext_->isChecked();
    for (std::size_t i = 0; i < udSql_.size(); ++i) {
        s.thresholds[i] = udSql_[i]->value();
    }
    storeEngOptions(s, ctx_.image(), ctx_.models());
}

void TfrmEngOptions::chkAdcPollingClick(bool checked) {
    if (checked) {
        Timer1_->start();
    } else {
        Timer1_->stop();
    }
}

// A tick while the last reading still waits for the radio is skipped.
void TfrmEngOptions::Timer1Timer() {
    calls_->background([this, &radio = ctx_.radio()](const Event&) {
        int value = 0;
        const QString text =
            radio.ReadAdc(kNoiseChannel, value) ? QString::number(value) : QString("???");
        return std::function<void()>([this, text] { editNoiseVolts_->setText(text); });
    });
}

void TfrmEngOptions::stepDeviation(Deviation& deviation, int step) {
    // Steps are clamped to 0..kDeviationRegisterMax, so Down at 0 leaves the register at 0 and the
    // edit unchanged.
    deviation.reg = std::clamp(deviation.reg + step, 0, kDeviationRegisterMax);
    showDeviation(deviation);
}

void TfrmEngOptions::enterDeviation(Deviation& deviation) {
    // deviationRegisterOf turns the typed text into a register value; an empty optional means the
    // text was not a number.
    const std::optional<int> reg = deviationRegisterOf(deviation.edit->text().toStdString());
    if (!reg) {
        popups::warn(this,
                     QString("%1: \"%2\" is not a number; it stays %3 Hz.")
                         .arg(deviation.name, deviation.edit->text())
                         .arg(deviationHz(deviation.reg)),
                     "Advanced Options");
    } else {
        deviation.reg = *reg;
    }
    // The edit is rewritten in both cases, so the typed number is replaced by deviationHz of the
    // register it mapped to, which can differ from what was typed.
    showDeviation(deviation);
}

void TfrmEngOptions::showDeviation(const Deviation& deviation) {
    // The edit always shows Hz, never the raw register; only the register is read back on OK.
    deviation.edit->setText(QString::number(deviationHz(deviation.reg)));
}

} // namespace kav
