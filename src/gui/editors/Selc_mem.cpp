/*
 * Shows the selcall memories as a grid with one grey heading row and one row per memory, each row
 * holding a fixed index cell, an editable code cell and an editable name cell. FormShow reloads
 * the working table memories_ from the image on every showing, and fillGrid rebuilds every cell
 * from it; Clear All empties the table and rebuilds the grid the same way. Cells are edited
 * through CellDelegate, which reads the dialog's identLength_ through a reference, so a length set
 * with setIdentLength applies to each editor opened after it. OKBtnClick copies the cell texts
 * back into memories_, stores the table and closes.
 */
#include "gui/editors/Selc_mem.h"

#include "core/workflow/AppContext.h"
#include "gui/common/EditorWidgets.h"
#include "gui/common/HelpPanel.h"
#include "gui/common/KeyFilter.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>
#include <array>
#include <numeric>

namespace kav {

namespace {

constexpr QSize kClient(411, 358);
// Widths of the index, code and name columns in pixels; their sum plus the frame is the grid's
// fixed width.
constexpr std::array<int, 3> kColumnWidths{50, 100, 100};
constexpr int kRowHeight = 20;
constexpr int kCodeColumn = 1;
constexpr int kTagColumn = 2;
constexpr std::array<const char*, 3> kHeadings{"Mem", "Selcall", "Alpha Tag"};

// The help box is never given a text; pointing at OK or Cancel clears it.
constexpr std::array<HelpText, 2> kHelp{{
    {"OKBtn", nullptr, kOnHover},
    {"CancelBtn", nullptr, kOnHover},
}};

// The cell editors: a code cell holds N positions, blank where empty, and takes only selcall
// digits; a name cell takes up to five characters a name can store.
class CellDelegate : public QStyledItemDelegate {
public:
    // Holds a reference, not a copy, so the length is read each time an editor is created. The int
    // belongs to the dialog, which owns the grid that parents this delegate.
    CellDelegate(const int& identLength, QObject* parent)
        : QStyledItemDelegate(parent), identLength_(identLength) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& /*option*/,
                          const QModelIndex& index) const override {
        auto* edit = new QLineEdit(parent);
        edit->setFrame(false);
        if (index.column() == kCodeColumn) {
            // One optional position per shown digit, with a space as the blank. A length of 5
            // gives the mask "xxxxx; ". A length of 0 sets no mask, and with the maximum length
            // below it leaves nothing to type.
            edit->setInputMask(identLength_ > 0 ? QString(identLength_, 'x') + "; " : QString());
            edit->setMaxLength(identLength_);
            KeyFilter::install(*edit, keys::selcallCode);
        } else {
            edit->setMaxLength(SelcallMemory::kTagLength);
            KeyFilter::install(*edit, keys::selcallName);
        }
        return edit;
    }

    // Enter ends the cell's edit and goes no further: it does not close the dialog.
    bool eventFilter(QObject* editor, QEvent* event) override {
        // The base filter runs first, so its own handling of the key (committing and closing the
        // editor) still happens; only the returned flag is widened.
        const bool handled = QStyledItemDelegate::eventFilter(editor, event);
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            return handled || key == Qt::Key_Return || key == Qt::Key_Enter;
        }
        return handled;
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        auto* edit = static_cast<QLineEdit*>(editor);
        // A code keeps its empty positions as blanks: each stands for a digit.
        model->setData(index, index.column() == kCodeColumn ? edit->displayText() : edit->text());
    }

private:
    const int& identLength_;
};

// Builds the grey heading and memory-number cells. With only the enabled flag set, they can be
// neither selected nor edited.
QTableWidgetItem* fixedCell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled);
    item->setBackground(QColor(0xE0, 0xE0, 0xE0));
    return item;
}

} // namespace

TfrmSelcallIdents::TfrmSelcallIdents(AppContext& context, QWidget* parent)
    : KavDialog(parent), ctx_(context) {
    setObjectName("TfrmSelcallIdents");
    setWindowTitle("Selcall Memory");

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    sgSelcallMemory_ =
        new QTableWidget(SelcallMemories::kCount + 1, static_cast<int>(kColumnWidths.size()), this);
    sgSelcallMemory_->setObjectName("sgSelcallMemory");
    sgSelcallMemory_->setFont(QFont("Courier New", sgSelcallMemory_->font().pointSize()));
    sgSelcallMemory_->horizontalHeader()->hide();
    sgSelcallMemory_->verticalHeader()->hide();
    sgSelcallMemory_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sgSelcallMemory_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // AnyKeyPressed lets typing on a selected cell start an edit at once, without a double click.
    sgSelcallMemory_->setEditTriggers(
        QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
        QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    sgSelcallMemory_->setItemDelegate(new CellDelegate(identLength_, sgSelcallMemory_));
    for (std::size_t c = 0; c < kColumnWidths.size(); ++c) {
        sgSelcallMemory_->setColumnWidth(static_cast<int>(c), kColumnWidths[c]);
    }
    for (int r = 0; r <= SelcallMemories::kCount; ++r) {
        sgSelcallMemory_->setRowHeight(r, kRowHeight);
    }
    // Sized to its cells: no scrolling, no empty margin.
    const int frame = 2 * sgSelcallMemory_->frameWidth();
    // The width is the frame plus 50 + 100 + 100; with a frame width of 1 that is 2 + 250 = 252
    // pixels. The height is one 20-pixel row per memory, plus the heading row, plus the same
    // frame.
    sgSelcallMemory_->setFixedSize(
        std::accumulate(kColumnWidths.begin(), kColumnWidths.end(), frame),
        (SelcallMemories::kCount + 1) * kRowHeight + frame);
    top->addWidget(sgSelcallMemory_, 0, Qt::AlignTop);
    btnClear_ = newButton(this, "btnClear", "Clear All");
    connect(btnClear_, &QPushButton::clicked, this, &TfrmSelcallIdents::btnClearClick);
    top->addWidget(btnClear_, 0, Qt::AlignTop);
    top->addStretch();
    layout->addLayout(top, 1);
    const EditorFoot foot = addEditorFoot(*this, *layout);
    connect(foot.ok, &QPushButton::clicked, this, &TfrmSelcallIdents::OKBtnClick);
    setFixedSize(kClient.expandedTo(minimumSizeHint())); // a larger desktop font needs room
    HelpPanel::attach(*this, *foot.memo, kHelp);
}

// The clamped value is used by fillGrid on its next fill and by the delegate on its next edit.
// Cells already filled keep their text until the grid is filled again.
void TfrmSelcallIdents::setIdentLength(int length) {
    identLength_ = clampIdentLength(length);
}

void TfrmSelcallIdents::FormShow() {
    // Reloaded on every showing, so edits from a cancelled showing or a Clear All never carry
    // over.
    memories_ = SelcallMemories::load(ctx_.image(), ctx_.models());
    // A model without selcall memories has nothing to show or edit.
    sgSelcallMemory_->setEnabled(memories_.present);
    btnClear_->setEnabled(memories_.present);
    fillGrid();
    // Puts the cursor on the first memory's code cell, just below the heading row.
    sgSelcallMemory_->setCurrentCell(1, kCodeColumn);
}

// Replaces every item, so it serves both a fresh load and Clear All. When no memories are present,
// the code and name cells stay empty.
void TfrmSelcallIdents::fillGrid() {
    for (std::size_t c = 0; c < kHeadings.size(); ++c) {
        sgSelcallMemory_->setItem(0, static_cast<int>(c), fixedCell(kHeadings[c]));
    }
    for (int i = 0; i < SelcallMemories::kCount; ++i) {
        const SelcallMemory& entry = memories_.entries[static_cast<std::size_t>(i)];
        const bool shown = memories_.present;
        // The index column numbers memories from 0, although they start at row 1.
        sgSelcallMemory_->setItem(i + 1, 0, fixedCell(QString::number(i)));
        sgSelcallMemory_->setItem(
            i + 1, kCodeColumn,
            new QTableWidgetItem(shown ? QString::fromStdString(entry.codeText(identLength_))
                                       : ""));
        sgSelcallMemory_->setItem(
            i + 1, kTagColumn,
            new QTableWidgetItem(shown ? QString::fromStdString(entry.tag) : ""));
    }
}

void TfrmSelcallIdents::OKBtnClick() {
    // A cell still being edited counts as typed.
    const QModelIndex current = sgSelcallMemory_->currentIndex();
    if (QWidget* editor = sgSelcallMemory_->indexWidget(current)) {
        sgSelcallMemory_->itemDelegate()->setModelData(editor, sgSelcallMemory_->model(), current);
    }
    for (int i = 0; i < SelcallMemories::kCount; ++i) {
        SelcallMemory& entry = memories_.entries[static_cast<std::size_t>(i)];
        // Each code goes back through setCodeText, which receives the blank-padded text the
        // delegate stored.
        entry.setCodeText(sgSelcallMemory_->item(i + 1, kCodeColumn)->text().toStdString());
        // Cut to the stored name length, whatever length the cell text has.
        entry.tag = sgSelcallMemory_->item(i + 1, kTagColumn)
                        ->text()
                        .left(SelcallMemory::kTagLength)
                        .toStdString();
    }
    // The whole table is written in one call; nothing reaches the image before this point.
    store(memories_, ctx_.image(), ctx_.models());
    accept();
}

void TfrmSelcallIdents::btnClearClick() {
    // Clears only the working table and the grid; the image is untouched unless OK follows.
    memories_.clear();
    fillGrid();
}

} // namespace kav
