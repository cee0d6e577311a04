/*
 * Edits one receive-only channel: its frequency as MHz text, its channel number, its name and four
 * membership flags. prepare fills the fields from a record. The caller runs exec and then reads
 * the values back with storeTo. Enter in the frequency field snaps the text with snapRxFrequency,
 * and the FrequencySpin arrows step it with stepRxFrequency; in both cases the text is rewritten
 * only when a value comes back. OK only checks that the frequency parses before it accepts.
 */
#include "gui/editors/Rxchedit.h"

#include "core/editors/RxChannelSettings.h"
#include "gui/common/EditorWidgets.h"
#include "gui/common/Popups.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <array>
#include <functional>

namespace kav {

// Up and down buttons with no value of their own: each click steps the frequency text.
class FrequencySpin : public QAbstractSpinBox {
public:
    // Neither the arrows nor their empty read-only text take focus, so clicking them leaves the
    // cursor in the frequency field.
    explicit FrequencySpin(QWidget* parent) : QAbstractSpinBox(parent) {
        setButtonSymbols(QAbstractSpinBox::UpDownArrows);
        setFocusPolicy(Qt::NoFocus);
        lineEdit()->setReadOnly(true);
        lineEdit()->setFocusPolicy(Qt::NoFocus);
    }
    // Only the sign of steps matters: one callback per step request, with no count and no stored
    // value. Without onStep nothing happens.
    void stepBy(int steps) override {
        if (onStep) {
            onStep(steps > 0);
        }
    }
    std::function<void(bool up)> onStep;

protected:
    // Both arrows stay enabled whatever the text says, since there is no range of its own to
    // check.
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }
};

namespace {

// Channel names: what the packed text can store, lower-case letters made capitals.
class AlphaTagValidator : public QValidator {
public:
    using QValidator::QValidator;
    // The input is replaced by its storable form, so accepted text may differ from what was typed.
    // Any text storableAlphaTag refuses is rejected outright, never left Intermediate. The cursor
    // position is not adjusted.
    State validate(QString& input, int& /*pos*/) const override {
        const std::optional<std::string> tag = storableAlphaTag(input.toStdString());
        if (!tag) {
            return Invalid;
        }
        input = QString::fromStdString(*tag);
        return Acceptable;
    }
};

// Longest frequency text the field accepts, in characters.
constexpr int kFreqLength = 10;

QString frequencyText(std::uint32_t hz) {
    return QString::fromStdString(rxFrequencyText(hz));
}

} // namespace

TfrmRxChEdit::TfrmRxChEdit(bool alphaTags, QWidget* parent) : KavDialog(parent) {
    setObjectName("frmRxChEdit");
    setWindowTitle("Add Channel");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    editFreq_ = newEdit(this, "editFreq");
    editFreq_->setMaxLength(kFreqLength);
    // Digits and the decimal point only; Enter is taken by eventFilter.
    editFreq_->setValidator(
        new QRegularExpressionValidator(QRegularExpression("[0-9.]*"), editFreq_));
    editFreq_->installEventFilter(this);
    udFreq_ = new FrequencySpin(this);
    udFreq_->setObjectName("udFreq");
    udFreq_->onStep = [this](bool up) {
        udFreqChangingEx(up);
    };
    cbChannel_ = newDropDownList(this, "cbChannel");
    editChannel_ = newEdit(this, "editChannel");
    editChannel_->setReadOnly(true);
    lblAlphaTag_ = newLabel(this, "lblAlphaTag", "AlphaTag");
    editAlphaTag_ = newEdit(this, "editAlphaTag");
    editAlphaTag_->setMaxLength(kAlphaTagLength);
    editAlphaTag_->setValidator(new AlphaTagValidator(editAlphaTag_));

    // Each entry holds the address of the member to set, plus its object name and caption; the
    // loop below creates the boxes through those addresses.
    const std::array<std::pair<QCheckBox**, std::pair<const char*, const char*>>, 4> boxes{{
        {&chkScan1_, {"chkScan1", "Scan Mem 1"}},
        {&chkScan2_, {"chkScan2", "Scan Mem 2"}},
        {&chkQuiet_, {"chkQuiet", "Quiet"}},
        {&chkSilent_, {"chkSilent", "Silent"}},
    }};

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    grid->addWidget(newLabel(this, QString(), "Freq:"), 0, 0);
    auto* freqRow = new QHBoxLayout;
    freqRow->setSpacing(0);
    editFreq_->setFixedWidth(84);
    udFreq_->setFixedWidth(18);
    // The arrows take the edit's height so the two sit flush on one row.
    udFreq_->setFixedHeight(editFreq_->sizeHint().height());
    freqRow->addWidget(editFreq_);
    freqRow->addWidget(udFreq_);
    freqRow->addSpacing(6);
    freqRow->addWidget(newLabel(this, QString(), "MHz"));
    freqRow->addStretch();
    grid->addLayout(freqRow, 0, 1);
    grid->addWidget(newLabel(this, QString(), "Channel:"), 1, 0);
    auto* channelRow = new QHBoxLayout;
    cbChannel_->setFixedWidth(64);
    editChannel_->setFixedWidth(64);
    channelRow->addWidget(cbChannel_);
    channelRow->addWidget(editChannel_);
    channelRow->addStretch();
    grid->addLayout(channelRow, 1, 1);
    grid->addWidget(lblAlphaTag_, 2, 0);
    editAlphaTag_->setFixedWidth(84);
    grid->addWidget(editAlphaTag_, 2, 1, Qt::AlignLeft);

    // The check boxes line up with the fields above them.
    int row = 4;
    // Row 3 is a 2-pixel spacer; the four boxes fill rows 4 to 7 in the field column.
    grid->setRowMinimumHeight(3, 2);
    for (const auto& [box, names] : boxes) {
        *box = newCheckBox(this, names.first, names.second);
        grid->addWidget(*box, row++, 1);
    }
    // The row after the last box takes all spare height, keeping the boxes together at the top.
    grid->setRowStretch(row, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 12);
    layout->addLayout(grid);
    // No default button: Enter in a field never closes the window.
    const FootButtons foot = addOkCancel(*this, *layout,
                                         {.okName = "btnOK",
                                          .cancelName = "btnCancel",
                                          .orientation = Qt::Horizontal,
                                          .okIsDefault = false});
    connect(foot.ok, &QPushButton::clicked, this, [this] { btnOKClick(); });

    // Without alpha tags the name label and field are hidden. storeTo still reads the field, which
    // is empty in Add mode.
    lblAlphaTag_->setVisible(alphaTags);
    editAlphaTag_->setVisible(alphaTags);
    setFixedSize(kClientWidth, kClientHeight);
}

TfrmRxChEdit::~TfrmRxChEdit() = default;

void TfrmRxChEdit::prepare(Mode mode, const RX_CH_DATA_STRUCT& record, int number,
                           const std::vector<int>& freeChannels) {
    mode_ = mode;
    const bool adding = mode == Mode::Add;
    setWindowTitle(adding ? "Add Channel" : "Edit Channel");
    cbChannel_->setVisible(adding);
    editChannel_->setVisible(!adding);
    // The list is rebuilt on every call. In Edit mode freeChannels is empty, so the hidden list
    // has no items.
    cbChannel_->clear();
    for (const int n : freeChannels) {
        cbChannel_->addItem(QString::number(n));
    }
    cbChannel_->setCurrentIndex(0);
    editChannel_->setText(adding ? QString() : QString::number(number));
    // Adding always starts with an empty name, whatever the record holds.
    editAlphaTag_->setText(adding ? QString() : QString::fromStdString(record.alphaTag));
    showFrequency(record.frequencyHz);
    chkScan1_->setChecked((record.memberFlags & kMemberScan1) != 0);
    chkScan2_->setChecked((record.memberFlags & kMemberScan2) != 0);
    chkQuiet_->setChecked((record.memberFlags & kMemberQuiet) != 0);
    chkSilent_->setChecked((record.memberFlags & kMemberSilent) != 0);
    editFreq_->setFocus();
}

// On an unparsable frequency the function returns -1 and leaves every field of the record as it
// was. Otherwise it overwrites the frequency, the name and the flags.
int TfrmRxChEdit::storeTo(RX_CH_DATA_STRUCT& record) const {
    const FrequencyInput frequency = parseRxFrequency(editFreq_->text().toStdString());
    if (frequency.error != FrequencyError::None) {
        return -1;
    }
    record.frequencyHz = frequency.hz;
    // The name is cut to kAlphaTagLength characters, and text storableAlphaTag refuses becomes an
    // empty name.
    record.alphaTag = storableAlphaTag(editAlphaTag_->text().left(kAlphaTagLength).toStdString())
                          .value_or(std::string());
    // The four boxes define the whole flag byte; any other bit the record held is cleared.
    record.memberFlags = static_cast<std::uint8_t>((chkScan1_->isChecked() ? kMemberScan1 : 0) |
                                                   (chkScan2_->isChecked() ? kMemberScan2 : 0) |
                                                   (chkQuiet_->isChecked() ? kMemberQuiet : 0) |
                                                   (chkSilent_->isChecked() ? kMemberSilent : 0));
    // Text that is not a number, such as an empty list, gives 0 from toInt.
    return (mode_ == Mode::Add ? cbChannel_->currentText() : editChannel_->text()).toInt();
}

void TfrmRxChEdit::showFrequency(std::uint32_t hz) {
    editFreq_->setText(frequencyText(hz));
}

// Enter rounds the typed frequency to the channel step and into the band, in view of the
// person, rather than pressing OK.
bool TfrmRxChEdit::eventFilter(QObject* watched, QEvent* event) {
    // Any modifier is accepted here, unlike the channel grid's filter.
    if (watched == editFreq_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            editFreqReturn();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmRxChEdit::editFreqReturn() {
    // When the text cannot be snapped, the function returns nothing and the field keeps what was
    // typed.
    if (const auto hz = snapRxFrequency(editFreq_->text().toStdString())) {
        showFrequency(*hz);
    }
}

void TfrmRxChEdit::udFreqChangingEx(bool up) {
    // Steps from the current text; if that text cannot be stepped, nothing changes.
    if (const auto hz = stepRxFrequency(editFreq_->text().toStdString(), up)) {
        showFrequency(*hz);
    }
}

void TfrmRxChEdit::btnOKClick() {
    // The same parse as storeTo, so an accepted dialog never makes storeTo return -1.
    const FrequencyInput frequency = parseRxFrequency(editFreq_->text().toStdString());
    if (frequency.error != FrequencyError::None) {
        // The dialog stays open with focus back in the frequency field.
        popups::warn(this, QString::fromStdString(frequencyErrorText(frequency.error)), "Error");
        editFreq_->setFocus();
        return;
    }
    accept();
}

} // namespace kav
