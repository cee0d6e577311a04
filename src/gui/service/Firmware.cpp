#include "gui/service/Firmware.h"

#include "core/workflow/AppContext.h"
#include "core/workflow/FirmwareFacts.h"
#include "gui/common/EditorWidgets.h"
#include "gui/common/Popups.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kav {

namespace {

constexpr int kValueWidth = 150;

} // namespace

TfrmFirmware::TfrmFirmware(AppContext& context, QWidget* parent)
    : KavDialog(parent), ctx_(context) {
    setObjectName("frmFirmware");
    setWindowTitle("Firmware Version");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* panel = new QWidget(this);
    panel->setObjectName("Panel1");
    auto* grid = new QGridLayout(panel);
    const std::pair<const char*, QLabel**> rows[] = {
        {"Radio Type:", &lblRadioTypeInfo_},
        {"Product ID:", &lblProductIDInfo_},
        {"PCB Rev.:", &lblPCBRevInfo_},
        {"Firmware:", &lblFirmwareInfo_},
    };
    const char* names[] = {"lblRadioTypeInfo", "lblProductIDInfo", "lblPCBRevInfo",
                           "lblFirmwareInfo"};
    int row = 0;
    for (const auto& [caption, value] : rows) {
        grid->addWidget(newLabel(panel, {}, caption), row, 0);
        *value = newLabel(panel, names[row], {});
        (*value)->setMinimumWidth(kValueWidth);
        (*value)->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(*value, row, 1);
        ++row;
    }

    QPushButton* ok = newButton(this, "btnOK", "OK", EnterKey::PressesFocused);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    calls_ = std::make_unique<RadioCalls>(ctx_, panel);
}

// Every showing reads, whether or not the desktop activates the window afterwards.
void TfrmFirmware::FormShow() {
    reading_ = false;
    leftForOwnMessage_ = false;
    showingRead_ = true;
    FormActivate();
}

// Becoming active again also reads, so the facts are always fresh. Dismissing the window's own
// "Unable to read from radio" box makes it active again; reading then would bring the box back
// at once, for ever when no radio answers. So an activation while a read runs, the one that
// returns from that box, and the first one after a showing (which has read) ask nothing.
bool TfrmFirmware::event(QEvent* event) {
    if (event->type() == QEvent::WindowDeactivate && reading_) {
        leftForOwnMessage_ = true;
    } else if (event->type() == QEvent::WindowActivate) {
        if (showingRead_ || reading_ || leftForOwnMessage_) {
            showingRead_ = false;
            leftForOwnMessage_ = false;
        } else {
            FormActivate();
        }
    }
    return KavDialog::event(event);
}

// Closing answers at once: a read still waiting for the radio is cancelled, and the next
// showing asks afresh.
void TfrmFirmware::FormHide() {
    calls_->cancel();
    reading_ = false;
    leftForOwnMessage_ = false;
    showingRead_ = false;
}

void TfrmFirmware::FormActivate() {
    for (QLabel* label : {lblRadioTypeInfo_, lblProductIDInfo_, lblPCBRevInfo_, lblFirmwareInfo_}) {
        label->clear();
    }
    reading_ = calls_->command([this, &radio = ctx_.radio(), config = ctx_.config()](const Event&) {
        FirmwareFacts facts = askFirmwareFacts(radio, config);
        return std::function<void()>([this, facts = std::move(facts)] { showFacts(facts); });
    });
}

void TfrmFirmware::showFacts(const FirmwareFacts& facts) {
    ++readCount_;
    takeFirmwareModel(facts, ctx_.models(), ctx_.config());
    if (facts.typeReadFailed) {
        popups::warn(this, kFirmwareReadErrorText, kFirmwareReadErrorCaption);
    } else {
        lblRadioTypeInfo_->setText(QString::fromStdString(facts.radioType));
        lblProductIDInfo_->setText(QString::fromStdString(facts.productId));
        lblPCBRevInfo_->setText(QString::fromStdString(facts.pcbRevision));
        lblFirmwareInfo_->setText(QString::fromStdString(facts.firmware));
    }
    reading_ = false;
}

} // namespace kav
