/*
 * Builds the serial-port dialog: a port list and, on models with a high baud rate, a baud-rate
 * list, laid out in a fixed-size grid above OK and Cancel. FormShow refills both lists from
 * selectedPort_ and selectedBaudRate_, which the main window sets through the setters. Only the OK
 * handler writes the user's choice back into those two fields, just before the dialog is accepted,
 * so the main window reads them after it closes.
 */
#include "gui/app/PortsDialog.h"

#include "core/link/PortList.h"
#include "core/model/Radioinfo.h"
#include "gui/common/EditorWidgets.h"
#include "gui/common/Popups.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>

namespace kav {

namespace {

// Each list item carries its rate as data, so findData can match the stored selectedBaudRate_
// against it.
constexpr std::array<int, 4> kBaudRates{9600, 19200, 38400, 57600};
constexpr int kListWidth = 130;

// The Linux device behind the entry, and for USB adapters what it is and its stable name.
QString portToolTip(const PortListing& port) {
    // The device always comes first; the product and by-id lines are added only when non-empty, so
    // a port with no product gives two lines.
    QStringList lines{QString::fromStdString(port.device)};
    if (!port.product.empty()) {
        lines << QString::fromStdString(port.product);
    }
    if (!port.byId.empty()) {
        lines << QString::fromStdString(port.byId);
    }
    return lines.join('\n');
}

} // namespace

TfrmPorts::TfrmPorts(const PortEnvironment& ports, const TradioInfo& models,
                     const BuildConfig& config, QWidget* parent)
    : KavDialog(parent), ports_(ports), models_(models), config_(config) {
    setObjectName("frmPorts");
    setWindowTitle("Configure serial port");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);

    auto* label = newLabel(this, "Label2", "Serial Port:");
    cbPort_ = newDropDownList(this, "cbPort");
    cbPort_->setFixedWidth(kListWidth);
    // Each entry keeps its tooltip in ToolTipRole; copying it to the combo itself lets the closed
    // list show the current port's details.
    connect(cbPort_, &QComboBox::currentIndexChanged, this, [this](int index) {
        cbPort_->setToolTip(cbPort_->itemData(index, Qt::ToolTipRole).toString());
    });
    lblMaxBaudRate_ = newLabel(this, "lblMaxBaudRate", "Max Baud Rate:");
    cbBaud_ = newDropDownList(this, "cbBaud");
    cbBaud_->setFixedWidth(kListWidth);

    auto* fields = new QGridLayout;
    fields->addWidget(label, 0, 0);
    fields->addWidget(cbPort_, 0, 1);
    fields->addWidget(lblMaxBaudRate_, 1, 0);
    fields->addWidget(cbBaud_, 1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addSpacing(12);
    const FootButtons foot =
        addOkCancel(*this, *layout,
                    {.okName = "btnOK", .cancelName = "BitBtn2", .orientation = Qt::Horizontal});
    connect(foot.ok, &QPushButton::clicked, this, [this] {
        btnOKClick();
        accept();
    });
    // The dialog follows its layout's size hint, so hiding the baud row in FormShow shrinks it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TfrmPorts::FormShow() {
    // Whether the baud row shows depends on the build's product id, not on a connected radio.
    const bool fast = models_.hasHighBaudRate(config_.buildProductId);
    lblMaxBaudRate_->setVisible(fast);
    cbBaud_->setVisible(fast);
    cbBaud_->clear();
    if (fast) {
        for (const int rate : kBaudRates) {
            cbBaud_->addItem(QString::number(rate), rate);
        }
        // findData gives -1 when the stored rate is not offered (such as the initial 0), and max
        // then picks the first entry, 9600.
        cbBaud_->setCurrentIndex(std::max(0, cbBaud_->findData(selectedBaudRate_)));
    }

    cbPort_->clear();
    const std::vector<PortListing> present = listPorts(ports_);
    // The list stays empty here, so btnOKClick keeps selectedPort_ as it was.
    if (present.empty()) {
        popups::warn(this, "No com ports to select??", "Invalid serial port");
        return;
    }
    for (const PortListing& port : present) {
        // The text reads "COM<n>" while the item data holds n itself, which btnOKClick reads back.
        cbPort_->addItem(QString("COM%1").arg(port.com), port.com);
        cbPort_->setItemData(cbPort_->count() - 1, portToolTip(port), Qt::ToolTipRole);
    }
    const int configured = cbPort_->findData(selectedPort_);
    cbPort_->setCurrentIndex(std::max(0, configured));
    // The first port is selected in place of the missing one, but selectedPort_ changes only if
    // the user presses OK.
    if (configured < 0) {
        popups::warn(this, "Configured port no longer valid, please select correct port",
                     "Serial port");
    }
}

// An empty or hidden list leaves its value as the main window handed it in.
void TfrmPorts::btnOKClick() {
    if (cbPort_->count() > 0) {
        selectedPort_ = cbPort_->currentData().toInt();
    }
    if (cbBaud_->isVisibleTo(this) && cbBaud_->count() > 0) {
        selectedBaudRate_ = cbBaud_->currentData().toInt();
    }
}

} // namespace kav
