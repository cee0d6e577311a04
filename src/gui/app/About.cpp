/*
 * Builds the fixed-size About dialog with absolute coordinates inside the 440 by 440-wide,
 * 420-high client: a painted picture strip across the top, then the heading, the version label, an
 * optional build line, the models memo and fixed text lines, with Close at the bottom right. The
 * models memo starts empty until prepareModelsInfo fills it. FormShow puts the focus on Close each
 * time the box appears.
 */
#include "gui/app/About.h"

#include "core/workflow/Version.h"
#include "gui/app/Artwork.h"
#include "gui/common/EditorWidgets.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace kav {

namespace {

// Every geometry below is measured against this size. Close is placed from its right and bottom
// edges.
constexpr QSize kClient(440, 420);

// A read-only, frameless memo with no scroll bars, used as wrapped multi-line text. Text beyond
// its geometry is clipped, not scrolled.
QPlainTextEdit* memo(QWidget* parent, const char* name, QRect geometry) {
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(name);
    m->setReadOnly(true);
    m->setFrameShape(QFrame::NoFrame);
    m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m->setGeometry(geometry);
    m->setStyleSheet("background: transparent;");
    return m;
}

// The box is drawn, not laid out: every control stands where it is put.
template <typename T> T* placed(T* control, QRect geometry) {
    control->setGeometry(geometry);
    return control;
}

} // namespace

TAboutBox::TAboutBox(const BuildConfig& config, int advancedMode, QWidget* parent)
    : KavDialog(parent) {
    setObjectName("AboutBox");
    setWindowTitle("About");
    setFixedSize(kClient);

    auto* picture = new QLabel(this);
    picture->setObjectName("imgLogo");
    picture->setGeometry(0, 0, kClient.width(), 110);
    // The picture is painted at the label's own size (440 by 110), so the pixmap fills it exactly.
    picture->setPixmap(paintAboutPicture(picture->size()));

    mmoHeading_ = memo(this, "mmoHeading", {20, 122, 400, 48});
    mmoHeading_->setFont(QFont("Arial", 11, QFont::Bold));
    mmoHeading_->setPlainText(QString(VersionInfo::familyText) + " UHF Transceiver\n" +
                              "Programmer Software");

    lblVersion_ =
        placed(newLabel(this, "lblVersion", QString::fromStdString(versionLabelText(config))),
               {24, 176, 200, 20});
    QString built;
    // The build line shows only when advancedMode is exactly 1. Otherwise an empty label still
    // holds its slot.
    if (advancedMode == 1) {
        built = QString("Last build: ") + VersionInfo::buildDate + " " + VersionInfo::buildTime;
    }
    lblBuildDate_ = placed(newLabel(this, "lblBuildDate", built), {24, 196, 396, 20});

    mmoModelsInfo_ = memo(this, "mmoModelsInfo", {20, 222, 400, 44});
    // This style sheet replaces memo()'s transparent background, turning the memo into a boxed
    // panel.
    mmoModelsInfo_->setStyleSheet("background: #f4f4f4; border: 1px solid #c8c8c8;");

    placed(newLabel(this, "lblCompany", "KAV Radio Communications"), {24, 276, 396, 20})
        ->setFont(QFont("Arial", 10, QFont::Bold));
    placed(newLabel(this, "lblAddress", "Radio programming and service tools"), {24, 296, 396, 20});
    placed(newLabel(this, "lblWeb", "Web: www.kavradio.example"), {24, 316, 396, 20});
    placed(newLabel(this, "lblEmail", "E-mail: support@kavradio.example"), {24, 336, 396, 20});

    // Close sits at x = 440 - 110 = 330 and y = 420 - 44 = 376, so its 90 px width ends 20 px
    // short of the right edge.
    btnClose_ = placed(newButton(this, "btnClose", "Close", EnterKey::PressesFocused),
                       {kClient.width() - 110, kClient.height() - 44, 90, 28});
    btnClose_->setDefault(true);
    connect(btnClose_, &QPushButton::clicked, this, &QDialog::accept);
}

void TAboutBox::prepareModelsInfo() {
    // Clearing first keeps repeated calls from stacking the line.
    mmoModelsInfo_->clear();
    mmoModelsInfo_->appendPlainText("This programmer supports QM2100, QM2200, QM2400 and QM2500S.");
}

void TAboutBox::FormShow() {
    btnClose_->setFocus();
}

} // namespace kav
