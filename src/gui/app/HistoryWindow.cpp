/*
 * Lists the reads kept in the history folder in a five-column table and loads the chosen one
 * through the load callback. The constructor builds the label, table and buttons once. FormShow
 * refills the table from listHistory at every showing, and entries_ keeps its rows in the same
 * order as the table, so a row index finds its file. Double-click and Load both go to
 * loadSelected, which closes the dialog with accept only when the callback reports success.
 */
#include "gui/app/HistoryWindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <array>

namespace kav {

namespace {

// Header labels; the cells built in fill follow this order.
constexpr std::array<const char*, 5> kColumns{"Date", "Time", "Model", "Ident", "Name"};

QString folderText(const std::string& folder) {
    // An empty folder means no history is kept, and fill then lists nothing.
    return folder.empty() ? QString("No reads are kept by this program (the demo keeps none).")
                          : "Reads kept in " + QString::fromStdString(folder);
}

} // namespace

TfrmHistory::TfrmHistory(std::string folder, BuildConfig config,
                         std::function<bool(const std::string&)> load, QWidget* parent)
    : KavDialog(parent), folder_(std::move(folder)), config_(config), load_(std::move(load)) {
    setObjectName("frmHistory");
    setWindowTitle("Radio history");
    auto* layout = new QVBoxLayout(this);

    lblFolder_ = new QLabel(folderText(folder_), this);
    lblFolder_->setObjectName("lblFolder");
    lblFolder_->setWordWrap(true);
    lblFolder_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(lblFolder_);

    tblHistory_ = new QTableWidget(0, static_cast<int>(kColumns.size()), this);
    tblHistory_->setObjectName("tblHistory");
    QStringList headers;
    for (const char* c : kColumns) {
        headers << c;
    }
    tblHistory_->setHorizontalHeaderLabels(headers);
    tblHistory_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblHistory_->setSelectionMode(QAbstractItemView::SingleSelection);
    tblHistory_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblHistory_->verticalHeader()->hide();
    // Every column but the last fits its contents; the last, Name, stretches over the remaining
    // width.
    for (int column = 0; column + 1 < static_cast<int>(kColumns.size()); ++column) {
        tblHistory_->horizontalHeader()->setSectionResizeMode(column,
                                                              QHeaderView::ResizeToContents);
    }
    tblHistory_->horizontalHeader()->setStretchLastSection(true);
    tblHistory_->setMinimumSize(520, 300);
    layout->addWidget(tblHistory_);
    connect(tblHistory_, &QTableWidget::cellDoubleClicked, this, [this] { loadSelected(); });

    auto* foot = new QHBoxLayout;
    foot->addStretch();
    btnLoad_ = new QPushButton("Load", this);
    btnLoad_->setObjectName("btnLoad");
    // The dialog's default button, the one Enter presses.
    btnLoad_->setDefault(true);
    auto* close = new QPushButton("Close", this);
    close->setObjectName("btnClose");
    foot->addWidget(btnLoad_);
    foot->addWidget(close);
    layout->addLayout(foot);
    connect(btnLoad_, &QPushButton::clicked, this, [this] { loadSelected(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

// The folder is listed afresh at every showing: a read made since is there.
void TfrmHistory::FormShow() {
    fill();
}

void TfrmHistory::fill() {
    // The whole vector is replaced, so rows from an earlier showing never linger, even when an
    // empty folder skips the listing.
    entries_ = folder_.empty() ? std::vector<HistoryEntry>{} : listHistory(folder_, config_);
    tblHistory_->setRowCount(static_cast<int>(entries_.size()));
    for (int row = 0; row < static_cast<int>(entries_.size()); ++row) {
        const HistoryEntry& e = entries_[static_cast<std::size_t>(row)];
        const std::array<std::string, 5> cells{e.when.date, e.when.time, e.model, e.ident,
                                               e.readable ? e.name : "(unreadable)"};
        for (int column = 0; column < static_cast<int>(cells.size()); ++column) {
            auto* item = new QTableWidgetItem(
                QString::fromStdString(cells[static_cast<std::size_t>(column)]));
            // Each cell shows the file's path as its tooltip, so the row tells which file Load
            // will take.
            item->setToolTip(QString::fromStdString(e.path));
            tblHistory_->setItem(row, column, item);
        }
    }
    // With no rows Load is disabled; otherwise the first row is selected, so Load works without a
    // click.
    btnLoad_->setEnabled(!entries_.empty());
    if (!entries_.empty()) {
        tblHistory_->selectRow(0);
    }
    tblHistory_->setFocus();
}

void TfrmHistory::loadSelected() {
    const int row = tblHistory_->currentRow();
    // No current row gives -1; a row past entries_ is refused as well.
    if (row < 0 || row >= static_cast<int>(entries_.size())) {
        return;
    }
    // A false return keeps the window open with the list as it was, so another file can be chosen.
    if (load_(entries_[static_cast<std::size_t>(row)].path)) {
        accept();
    }
}

} // namespace kav
