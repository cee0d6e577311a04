/*
 * Builds a text report of the open configuration, shows it in a read-only monospace memo, and can
 * save it as a text file or print it. `lines_` is the state the three actions share.
 * `btnCreateClick` fills it from `buildReportLines`, using the current checkbox choices. Saving
 * and printing then read `lines_` as it is, so both output what the memo last showed, not what the
 * checkboxes say now. `FormShow` sets which checkboxes the model and configuration offer, then
 * builds the report once.
 */
#include "gui/report/Report.h"

#include "core/workflow/AppContext.h"
#include "gui/common/EditorWidgets.h"
#include "gui/common/Popups.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

namespace kav {

namespace {

// The same point size is used for the on-screen memo and the printed page, so the memo shows the
// text as it will be laid out.
constexpr int kPrintPointSize = 10;
// Subtracted from the lines that fit on a page, so the text never runs into the page-number footer
// drawn at the bottom.
constexpr int kFooterLines = 2; // a blank line, then the page number

// The family is asked for together with a monospace style hint and fixed pitch, so a fixed-pitch
// font is still chosen where that family is missing. `printReport` counts columns by the width of
// 'M', which holds only for a fixed-pitch font.
QFont reportFont(int pointSize) {
    QFont font("Courier New", pointSize);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    return font;
}

// A name for a saved or printed report: beside the .mem file it describes, if any.
QString suggestedPath(const std::string& memFile, const char* suffix) {
    // With no .mem file open, the suggestion falls back to the home directory, for example
    // "report.txt".
    if (memFile.empty()) {
        return QDir::home().filePath(QString("report.") + suffix);
    }
    const QFileInfo info(QString::fromStdString(memFile));
    // `completeBaseName` drops only the last suffix: "/radios/a.b.mem" with suffix "txt" becomes
    // "/radios/a.b.txt".
    return info.dir().filePath(info.completeBaseName() + "." + suffix);
}

} // namespace

TfrmReport::TfrmReport(AppContext& context, QWidget* parent) : KavDialog(parent), ctx_(context) {
    setObjectName("frmReport");
    setWindowTitle("Report");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* menuBar = new QMenuBar(this);
    QMenu* file = menuBar->addMenu("&File");
    file->setObjectName("mnuFile");
    QAction* save = file->addAction("Save");
    save->setObjectName("mnuSave");
    QAction* saveAs = file->addAction("Save As");
    saveAs->setObjectName("mnuSaveAs");
    file->addSeparator();
    QAction* exit = file->addAction("Exit");
    exit->setObjectName("mnuExit");
    // Save and Save As both run the same handler, which asks for a path every time.
    connect(save, &QAction::triggered, this, [this] { mnuSaveClick(); });
    connect(saveAs, &QAction::triggered, this, [this] { mnuSaveClick(); });
    connect(exit, &QAction::triggered, this, &QDialog::reject);

    memo_report_ = new QPlainTextEdit(this);
    memo_report_->setObjectName("memo_report");
    memo_report_->setReadOnly(true);
    memo_report_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo_report_->setFont(reportFont(kPrintPointSize));

    chkCalibration_ = newCheckBox(this, "chkCalibration", "Calibration Area");
    chkRxChannels_ = newCheckBox(this, "chkRxChannels", "Receive-only Channels");
    chkSelcallMem_ = newCheckBox(this, "chkSelcallMem", "Selcall Memory");
    auto* checks = new QHBoxLayout;
    checks->setSpacing(16);
    for (QCheckBox* box : {chkCalibration_, chkRxChannels_, chkSelcallMem_}) {
        checks->addWidget(box);
    }
    checks->addStretch();

    auto* btnCreate = newButton(this, "btnCreate", "Update");
    auto* btnPrint = newButton(this, "btnPrint", "Print");
    auto* btnClose = newButton(this, "btnClose", "Close");
    connect(btnCreate, &QPushButton::clicked, this, [this] { btnCreateClick(); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { btnPrintClick(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {btnCreate, btnPrint, btnClose}) {
        buttons->addWidget(b);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->setContentsMargins(10, 8, 10, 10);
    layout->addWidget(memo_report_, 1);
    layout->addSpacing(4);
    layout->addLayout(checks);
    layout->addSpacing(4);
    layout->addLayout(buttons);

    setFixedSize(kClientWidth, kClientHeight);
}

TfrmReport::~TfrmReport() = default;

void TfrmReport::FormShow() {
    // Visibility is worked out again on each showing, from the models and the configuration as
    // they are at that moment.
    chkRxChannels_->setVisible(reportOffersRxChannels(ctx_.models(), ctx_.config()));
    chkSelcallMem_->setVisible(reportOffersSelcallMemory(ctx_.models(), ctx_.config()));
    // Builds the report once on showing, so the memo never opens empty.
    btnCreateClick();
}

ReportOptions TfrmReport::options() const {
    return {chkCalibration_->isChecked(), chkRxChannels_->isChecked(), chkSelcallMem_->isChecked()};
}

void TfrmReport::btnCreateClick() {
    // Replaces `lines_` as a whole. Save and print use these lines until Update is pressed again.
    lines_ = buildReportLines(reportInput(ctx_), options(), reportDateToday());
    QStringList text;
    for (const std::string& line : lines_) {
        text.push_back(QString::fromStdString(line));
    }
    memo_report_->setPlainText(text.join('\n'));
}

void TfrmReport::mnuSaveClick() {
    const QString path =
        popups::chooseFile(this, {true, "Save Report", "Text files (*.txt);;All Files (*)",
                                  suggestedPath(ctx_.currentFileName(), "txt"), "txt"});
    // An empty path means the file chooser was cancelled, so nothing is written.
    if (path.isEmpty()) {
        return;
    }
    if (!saveReport(path.toStdString(), lines_)) {
        popups::warn(this, "Unable to save file " + path, "File Save Error");
    }
}

void TfrmReport::btnPrintClick() {
    // High resolution makes the font metrics and the paint rectangle below come out in device
    // pixels at the printer's resolution.
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName("KAV Report");
    // The suggested file is a .pdf beside the .mem file, for printing to a file. If the printer
    // dialog is cancelled, nothing is printed and no warning is shown.
    if (!popups::choosePrinter(this, printer, suggestedPath(ctx_.currentFileName(), "pdf"))) {
        return;
    }
    if (!printReport(printer)) {
        popups::warn(this, "Unable to print the report.", "Print Error");
    }
}

bool TfrmReport::printReport(QPrinter& printer) const {
    // Margins are 20 mm left and right and 15 mm top and bottom. They are set before `begin()`, so
    // the paint rectangle measured below already excludes them.
    printer.setPageMargins(QMarginsF(20, 15, 20, 15), QPageLayout::Millimeter);
    QPainter painter;
    if (!painter.begin(&printer)) {
        return false;
    }
    painter.setFont(reportFont(kPrintPointSize));
    const QFontMetrics metrics = painter.fontMetrics();
    // The area starts at (0,0) because the painter's origin lies at the top-left of the printable
    // rectangle, not of the paper.
    const QRect area(QPoint(0, 0),
                     printer.pageLayout().paintRectPixels(printer.resolution()).size());
    const int step = metrics.lineSpacing();
    // For example, a 3000 px high area with 50 px line spacing gives 60 − 2 = 58 text rows. The
    // minimum of 1 keeps pagination going on a very small page.
    const int rows = std::max(1, area.height() / step - kFooterLines);
    // For example, a 2000 px wide area with 'M' 25 px wide gives 80 columns.
    const int columns = std::max(1, area.width() / metrics.horizontalAdvance('M'));
    // `reportPages` receives the page's capacity in rows and columns and returns the lines that
    // belong to each page.
    const std::vector<ReportPage> pages = reportPages(lines_, rows, columns);
    for (std::size_t p = 0; p < pages.size(); ++p) {
        // Every page after the first needs `newPage()`. If that fails, the painter is ended and
        // the job reports failure.
        if (p > 0 && !printer.newPage()) {
            painter.end();
            return false;
        }
        // The first baseline sits one ascent below the top, so the first line's glyphs start at y
        // = 0.
        int y = metrics.ascent();
        for (const std::string& line : pages[p]) {
            painter.drawText(0, y, QString::fromStdString(line));
            y += step;
        }
        // The footer is centred along the bottom of the area, in the rows kept free by
        // `kFooterLines`. Page numbers start at 1, as in "Page 1 of 3".
        painter.drawText(area, Qt::AlignHCenter | Qt::AlignBottom,
                         QString("Page %1 of %2").arg(p + 1).arg(pages.size()));
    }
    // The result of `end()` is returned, so a job that fails while finishing also counts as a
    // print error.
    return painter.end();
}

} // namespace kav
