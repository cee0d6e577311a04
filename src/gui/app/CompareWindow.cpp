/*
 * Shows one file comparison as a selectable summary line over a fixed-width list of difference
 * lines. setComparison replaces whatever was shown before. Two paths lead to the clipboard. The
 * Copy button takes allText(), the summary plus every line. Ctrl+C in the list takes only the
 * selected lines through copySelected(). Close accepts the dialog.
 */
#include "gui/app/CompareWindow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kav {

TfrmCompare::TfrmCompare(QWidget* parent) : KavDialog(parent) {
    setObjectName("frmCompare");
    setWindowTitle("Compare with file");
    auto* layout = new QVBoxLayout(this);

    lblSummary_ = new QLabel(this);
    lblSummary_->setObjectName("lblSummary");
    lblSummary_->setWordWrap(true);
    lblSummary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(lblSummary_);

    lstDifferences_ = new QListWidget(this);
    lstDifferences_->setObjectName("lstDifferences");
    // Extended selection lets Shift and Ctrl pick ranges and scattered lines for Ctrl+C.
    lstDifferences_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A fixed-width font keeps characters aligned from one line to the next.
    lstDifferences_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    lstDifferences_->setMinimumSize(560, 360);
    layout->addWidget(lstDifferences_);
    // A list widget copies nothing by itself: Ctrl+C copies the selected lines.
    auto* copyKeys = new QAction(lstDifferences_);
    copyKeys->setObjectName("actCopySelected");
    copyKeys->setShortcut(QKeySequence::Copy);
    // As a widget shortcut it fires only while the list has focus, so it does not take Ctrl+C from
    // the selectable summary.
    copyKeys->setShortcutContext(Qt::WidgetShortcut);
    lstDifferences_->addAction(copyKeys);
    connect(copyKeys, &QAction::triggered, this, [this] { copySelected(); });

    auto* foot = new QHBoxLayout;
    foot->addStretch();
    auto* copy = new QPushButton("Copy", this);
    copy->setObjectName("btnCopy");
    copy->setToolTip("Copies the whole list");
    auto* close = new QPushButton("Close", this);
    close->setObjectName("btnClose");
    close->setDefault(true);
    foot->addWidget(copy);
    foot->addWidget(close);
    layout->addLayout(foot);
    connect(copy, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(allText()); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

void TfrmCompare::setComparison(const QString& path, const FileComparison& comparison) {
    setWindowTitle("Compare with " + path);
    lblSummary_->setText(QString::fromStdString(comparison.summary));
    // Cleared so a second comparison replaces the first rather than appending to it.
    lstDifferences_->clear();
    for (const std::string& line : comparison.lines) {
        lstDifferences_->addItem(QString::fromStdString(line));
    }
    // The focus goes to the list so Ctrl+C works at once, since the shortcut needs list focus.
    lstDifferences_->setFocus();
}

QString TfrmCompare::allText() const {
    QStringList lines{lblSummary_->text()};
    for (int i = 0; i < lstDifferences_->count(); ++i) {
        lines << lstDifferences_->item(i)->text();
    }
    // Lines are joined with newlines plus a trailing one. An empty list still yields the summary
    // followed by "\n".
    return lines.join('\n') + '\n';
}

// In list order, whatever order they were picked in.
void TfrmCompare::copySelected() const {
    QStringList lines;
    for (int i = 0; i < lstDifferences_->count(); ++i) {
        if (lstDifferences_->item(i)->isSelected()) {
            lines << lstDifferences_->item(i)->text();
        }
    }
    // With nothing selected the clipboard is left as it was.
    if (!lines.isEmpty()) {
        QApplication::clipboard()->setText(lines.join('\n') + '\n');
    }
}

} // namespace kav
