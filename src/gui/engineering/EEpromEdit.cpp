/*
 * Edits a working copy of the EEPROM image as a table of 8-bit or 16-bit cells in binary, decimal
 * or hexadecimal, and moves single locations or the whole memory between that copy and the radio.
 * FormShow copies the shared image into working_; applyGrid parses the cells back into it before
 * each view change, single read or write, Write All and OK, and only OK copies it into the image.
 * Whole-memory transfers go through startImageTransfer and TransferUi, report progress via sink_
 * to transferNotice and end in transferEnded, which generation_ lets stopTransfer void.
 */
#include "gui/engineering/EEpromEdit.h"

#include "core/link/Radio.h"
#include "core/workflow/AppContext.h"
#include "core/workflow/Transfer.h"
#include "gui/common/DialogUi.h"
#include "gui/common/EditorWidgets.h"
#include "gui/common/Popups.h"
#include "gui/common/Radio_rw.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

namespace kav {

namespace {

constexpr int kGridWidth = 580;
constexpr int kGridHeight = 460;
// Width of each of the two variable-label columns; layoutGrid subtracts both from the grid width
// when sizing the address column.
constexpr int kLabelWidth = 155;
// Wide enough for the "Data (Hi)" and "Data (Lo)" headings.
constexpr int kByteWidth = 62;
constexpr int kWordWidth = 2 * kByteWidth;
// Extra width taken from the address column in layoutGrid's arithmetic, beyond the label and data
// columns.
constexpr int kAddrSlack = 25;
// Floor for the address column when wide data columns leave little room.
constexpr int kMinAddrWidth = 50;
constexpr int kCellPadding = 16; // the cell's margins and its editor's frame
constexpr int kRowHeight = 18;

// The constructor looks buttons up by CellSize and CellBase values and the click handlers cast
// button ids straight to those enums, so these item orders have to agree with the enums.
constexpr std::array<const char*, 2> kSizeItems{"8-bit", "16-bit"};
constexpr std::array<const char*, 3> kBaseItems{"Bin", "Dec", "Hex"};

// One side-panel button: its object name, caption and the member function createSidePanel connects
// its click to.
struct ActionButton {
    const char* name;
    const char* caption;
    void (TfrmEEpromEdit::*handler)();
};

// Turns a fixed array of C strings into the QStringList that newRadioGroup takes.
QStringList itemsOf(std::span<const char* const> items) {
    QStringList list;
    for (const char* item : items) {
        list << item;
    }
    return list;
}

} // namespace

// The core transfer's voice in the editor: its own progress dialog, its message boxes, and
// the worker's notices and end step queued to the editor's thread.
class TfrmEEpromEdit::TransferUi final : public DialogUi {
public:
    TransferUi(TfrmEEpromEdit& editor, TfrmReadWrite& progress, QueuedSink& sink)
        : DialogUi(editor), progress_(progress), sink_(sink) {}

    // Starts the worker before exec because exec blocks in the modal progress dialog until it
    // closes. The dialog gets the session's cancel event so its Cancel can stop the worker, and
    // the worker may still be running when exec returns.
    void runTransfer(TransferSession& session) override {
        progress_.setWindowTitle(QString::fromStdString(session.caption()));
        progress_.setRange(session.first, session.last);
        progress_.setRunning();
        progress_.setCancelEvent(session.cancel);
        session.start();
        progress_.exec();
    }
    // Progress messages go to the queued sink, which the editor's constructor wires to
    // transferNotice.
    MessageSink& progressSink() override { return sink_; }
    // Steps are queued on sink_, so they run on the editor's thread rather than the worker's.
    void onUiThread(std::function<void()> step) override { sink_.queue(std::move(step)); }

private:
    TfrmReadWrite& progress_;
    QueuedSink& sink_;
};

TfrmEEpromEdit::TfrmEEpromEdit(AppContext& context, QWidget* parent)
    : KavDialog(parent), ctx_(context), source_(&context.image()),
      sink_(this, [this](std::uint32_t m, std::intptr_t w, std::intptr_t l) {
          transferNotice(m, w, l);
      }) {
    setObjectName("frmEEpromEdit");
    setWindowTitle("EEPROM");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    // Five columns in 8-bit mode: address, high and low variable labels, and high and low data
    // bytes; layoutGrid drops to four in 16-bit mode.
    sg_eeprom_ = new QTableWidget(kCellRows, 5, this);
    sg_eeprom_->setObjectName("sg_eeprom");
    sg_eeprom_->setFixedSize(kGridWidth, kGridHeight);
    sg_eeprom_->verticalHeader()->hide();
    sg_eeprom_->verticalHeader()->setDefaultSectionSize(kRowHeight);
    sg_eeprom_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    sg_eeprom_->setSelectionMode(QAbstractItemView::ContiguousSelection);

    progress_ = new TfrmReadWrite(this);

    auto* top = new QHBoxLayout;
    top->addWidget(sg_eeprom_);
    top->addWidget(createSidePanel());
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(createBottomPanel());
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // FormCreate: 8-bit, decimal.
    rgDataSize_->button(static_cast<int>(CellSize::Byte))->setChecked(true);
    rgBase_->button(static_cast<int>(CellBase::Dec))->setChecked(true);
    connect(rgBase_, &QButtonGroup::idClicked, this, &TfrmEEpromEdit::rgBaseClick);
    connect(rgDataSize_, &QButtonGroup::idClicked, this, &TfrmEEpromEdit::rgDataSizeClick);

    // Made after progress_ and sink_ exist, since TransferUi keeps references to both.
    transferUi_ = std::make_unique<TransferUi>(*this, *progress_, sink_);
    calls_ =
        std::make_unique<RadioCalls>(ctx_, std::vector<QWidget*>{sg_eeprom_, sidePanel_, btnOK_});
}

// A worker still running would use working_ and the radio after this object is gone, so it is
// cancelled and waited for first.
TfrmEEpromEdit::~TfrmEEpromEdit() {
    stopTransfer();
}

QWidget* TfrmEEpromEdit::createSidePanel() {
    // Every radio group and action button lives in this one panel, so setBusy can disable all of
    // them at once during a transfer.
    sidePanel_ = new QWidget(this);
    auto* layout = new QVBoxLayout(sidePanel_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(
        newRadioGroup(sidePanel_, "rgDataSize", "Data Size", itemsOf(kSizeItems), rgDataSize_));
    layout->addWidget(newRadioGroup(sidePanel_, "rgBase", "Base", itemsOf(kBaseItems), rgBase_));
    static constexpr std::array<ActionButton, 7> kActions{{
        {"btnReadAddr", "Read", &TfrmEEpromEdit::btnReadAddrClick},
        {"btnWriteAddr", "Write", &TfrmEEpromEdit::btnWriteAddrClick},
        {"btnErase", "Erase Buffer", &TfrmEEpromEdit::btnEraseClick},
        {"btnReadAll", "Read All", &TfrmEEpromEdit::btnReadAllClick},
        {"btnWriteAll", "Write All", &TfrmEEpromEdit::btnWriteAllClick},
        {"btnReset", "Reset Radio", &TfrmEEpromEdit::btnResetClick},
        {"btnProgrMode", "Prog Mode", &TfrmEEpromEdit::btnProgrModeClick},
    }};
    for (const ActionButton& action : kActions) {
        QPushButton* button = newButton(sidePanel_, action.name, action.caption);
        connect(button, &QPushButton::clicked, this, action.handler);
        layout->addWidget(button);
    }
    layout->addStretch();
    return sidePanel_;
}

QWidget* TfrmEEpromEdit::createBottomPanel() {
    auto* panel = new QWidget(this);
    memoEE_ = new QPlainTextEdit(panel);
    memoEE_->setObjectName("memoEE");
    memoEE_->setReadOnly(true);
    memoEE_->setFixedHeight(52);
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(memoEE_, 1);
    btnOK_ = addOkCancel(*this, *layout,
                         {.okName = "btnOK",
                          .cancelName = "btnCancel",
                          .stretch = false,
                          .okIsDefault = false,
                          .okTakesEnter = false,
                          .cancelTakesEnter = false})
                 .ok;
    connect(btnOK_, &QPushButton::clicked, this, &TfrmEEpromEdit::btnOKClick);
    return panel;
}

// However the window closes, a whole-memory transfer still running is cancelled and its
// worker waited for: it uses the radio and the working copy.
void TfrmEEpromEdit::done(int result) {
    stopTransfer();
    QDialog::done(result);
}

// partialRead_ is cleared on each showing, so an earlier interrupted Read All does not trigger
// OK's question. Without a source the grid is left untouched and only the memo explains why.
void TfrmEEpromEdit::FormShow() {
    memoEE_->clear();
    partialRead_ = false;
    if (source_ == nullptr) {
        memoEE_->appendPlainText("No EEPROM data source specified.");
        return;
    }
    // Edits stay in this copy; the shared image changes only through btnOKClick or a
    // single-location write done by the radio layer.
    working_ = *source_;
    sg_eeprom_->clearContents();
    layoutGrid();
    writeLabels();
    showData();
}

void TfrmEEpromEdit::layoutGrid() {
    const bool word = size_ == CellSize::Word;
    sg_eeprom_->setColumnCount(word ? 4 : 5);
    QStringList headings{"Addr", "Variable (Hi)", "Variable (Lo)"};
    headings << (word ? QStringList{"Data (16-bit)"} : QStringList{"Data (Hi)", "Data (Lo)"});
    sg_eeprom_->setHorizontalHeaderLabels(headings);
    // A data column holds the widest value of the base shown in full: sixteen binary digits
    // of a word are much wider than its four hex digits.
    const int widest = sg_eeprom_->fontMetrics().horizontalAdvance(
        QString::fromStdString(cellText(word ? 0xFFFF : 0xFF, base_, size_)));
    const int columnWidth = std::max(word ? kWordWidth : kByteWidth, widest + kCellPadding);
    const int dataWidth = word ? columnWidth : 2 * columnWidth;
    sg_eeprom_->setColumnWidth(
        0, std::max(kMinAddrWidth, kGridWidth - 2 * kLabelWidth - dataWidth - kAddrSlack));
    sg_eeprom_->setColumnWidth(1, kLabelWidth);
    sg_eeprom_->setColumnWidth(2, kLabelWidth);
    for (int c = kFirstDataColumn; c < sg_eeprom_->columnCount(); ++c) {
        sg_eeprom_->setColumnWidth(c, columnWidth);
    }
    // Each row holds two byte addresses, high and low, so row r starts at byte 2r. Address items
    // lack ItemIsEditable, so only the data cells can be typed into.
    for (int r = 0; r < kCellRows; ++r) {
        auto* address = new QTableWidgetItem(QString::number(2 * r));
        address->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        sg_eeprom_->setItem(r, 0, address);
    }
}

void TfrmEEpromEdit::writeLabels() {
    const AddressLabels labels = addressLabels(ctx_.models().currentRow().addressMap);
    // Label a goes to row a/2, column 1 for even a and column 2 for odd a; for example, label 5
    // lands in row 2, column 2.
    for (std::size_t a = 0; a < labels.size(); ++a) {
        auto* item = new QTableWidgetItem(QString::fromStdString(labels[a]));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        sg_eeprom_->setItem(static_cast<int>(a / 2), 1 + static_cast<int>(a % 2), item);
    }
}

// The table's rows are the grid's rows after its heading row, so grid row r is table row r-1.
void TfrmEEpromEdit::showData() {
    const bool word = size_ == CellSize::Word;
    for (int r = 1; r <= kCellRows; ++r) {
        for (int c = kFirstDataColumn; c < sg_eeprom_->columnCount(); ++c) {
            const int address = cellAddress(r, c, size_);
            const int value = word ? working_.getWord(address) : working_.getByte(address);
            sg_eeprom_->setItem(
                r - 1, c,
                new QTableWidgetItem(QString::fromStdString(cellText(value, base_, size_))));
        }
    }
}

// Cells are parsed in the current base and size and stored in working_ one at a time, so when a
// bad cell is found the cells before it are already applied. A cell with no item is parsed as
// empty text, and parseCell decides whether that is valid.
bool TfrmEEpromEdit::applyGrid() {
    for (int r = 1; r <= kCellRows; ++r) {
        for (int c = kFirstDataColumn; c < sg_eeprom_->columnCount(); ++c) {
            const QTableWidgetItem* item = sg_eeprom_->item(r - 1, c);
            const std::string text = item != nullptr ? item->text().toStdString() : std::string();
            const std::optional<int> value = parseCell(text, base_, size_);
            if (!value) {
                sg_eeprom_->setCurrentCell(r - 1, c);
                popups::warn(this,
                             QString("Address %1: %2")
                                 .arg(cellAddress(r, c, size_))
                                 .arg(QString::fromStdString(cellError(text, base_, size_))),
                             "EEPROM");
                return false;
            }
            const int address = cellAddress(r, c, size_);
            if (size_ == CellSize::Word) {
                working_.setWord(address, *value);
            } else {
                working_.setByte(address, *value);
            }
        }
    }
    return true;
}

void TfrmEEpromEdit::changeView(CellBase base, CellSize size) {
    // The scroll position and current cell are saved before the grid is rebuilt so they can be
    // restored afterwards.
    const int top = sg_eeprom_->rowAt(0);
    const int row = sg_eeprom_->currentRow();
    const int column = sg_eeprom_->currentColumn();
    // The cells are parsed before base_ and size_ change, because their text is still written in
    // the old form.
    if (!applyGrid()) {
        // The cell stays as typed; the choice goes back to what the cells are written in.
        rgBase_->button(static_cast<int>(base_))->setChecked(true);
        rgDataSize_->button(static_cast<int>(size_))->setChecked(true);
        return;
    }
    base_ = base;
    size_ = size;
    layoutGrid();
    showData();
    sg_eeprom_->scrollToItem(sg_eeprom_->item(std::max(top, 0), 0),
                             QAbstractItemView::PositionAtTop);
    // Leaving 16-bit mode for 8-bit adds a column and leaving 8-bit drops one, so the column is
    // clamped: a current column 4 becomes 3 in 16-bit mode.
    if (row >= 0) {
        sg_eeprom_->setCurrentCell(row, std::min(column, sg_eeprom_->columnCount() - 1));
    }
}

void TfrmEEpromEdit::rgBaseClick(int id) {
    changeView(static_cast<CellBase>(id), size_);
}

void TfrmEEpromEdit::rgDataSizeClick(int id) {
    changeView(base_, static_cast<CellSize>(id));
}

// The memo shows one status line at a time: startLine replaces it, and endLine appends to it, e.g.
// "Reading EEPROM ..." plus " OK".
void TfrmEEpromEdit::startLine(const QString& line) {
    memoEE_->clear();
    memoEE_->appendPlainText(line);
}

// The memo's one line gets its ending.
void TfrmEEpromEdit::endLine(const QString& ending) {
    memoEE_->setPlainText(memoEE_->toPlainText() + ending);
}

// Applies the grid and starts the memo line; the address of the current data cell, or -1
// (after saying why) when there is nothing to do.
int TfrmEEpromEdit::singleLocation(const QString& text, const QString& caption,
                                   const QString& line) {
    if (!applyGrid()) {
        return -1;
    }
    // The current table row plus one is the grid row that cellAddress expects; a negative result
    // means the current cell is not a data cell.
    const int address =
        cellAddress(sg_eeprom_->currentRow() + 1, sg_eeprom_->currentColumn(), size_);
    if (address < 0) {
        popups::inform(this, text, caption);
        return -1;
    }
    startLine(line);
    return address;
}

void TfrmEEpromEdit::btnReadAddrClick() {
    const int address =
        singleLocation("Please select data location to read", "Read EEPROM", "Reading EEPROM ...");
    if (address < 0) {
        return;
    }
    const bool word = size_ == CellSize::Word;
    // The outer lambda talks to the radio; the function it returns stores the value only on
    // success, then ends the memo line and redraws the grid from working_.
    calls_->command([this, address, word, &radio = ctx_.radio()](const Event&) {
        int value = 0;
        const bool ok = word ? radio.ReadWord(address, value) : radio.ReadByte(address, value);
        return std::function<void()>([this, address, word, ok, value] {
            if (ok && word) {
                working_.setWord(address, value);
            } else if (ok) {
                working_.setByte(address, value);
            }
            endLine(ok ? " OK" : " Fail");
            showData();
        });
    });
}

// A successful write also puts the value into the shared image (the radio layer does that),
// whether the editor is later left with OK or Cancel.
void TfrmEEpromEdit::btnWriteAddrClick() {
    const int address = singleLocation("Please select data location to write", "Write EEPROM",
                                       "Writing EEPROM ...");
    if (address < 0) {
        return;
    }
    const bool word = size_ == CellSize::Word;
    // The value comes from working_ after applyGrid, so it is the cell as typed, captured by value
    // before the radio step runs.
    const int value = word ? working_.getWord(address) : working_.getByte(address);
    calls_->command([this, address, word, value, &radio = ctx_.radio()](const Event&) {
        const bool ok = word ? radio.WriteWord(address, value) : radio.WriteByte(address, value);
        return std::function<void()>([this, ok] { endLine(ok ? " OK" : " Fail"); });
    });
}

void TfrmEEpromEdit::btnOKClick() {
    if (source_ == nullptr || !applyGrid()) {
        return;
    }
    // A Read All that stopped part-way left the copy part radio, part what was there before:
    // it goes into the image only when the person says so.
    if (partialRead_ && !popups::askDefaultNo(this, kPartialReadQuestion, "EEPROM")) {
        return;
    }
    // Copying min(source size, working size) bytes from offset 0 keeps the copy within both
    // buffers when their sizes differ.
    source_->writeBlock(0, working_.bytes(), std::min(source_->size(), working_.size()));
    accept();
}

void TfrmEEpromEdit::btnEraseClick() {
    // Only the working copy is filled with 0xFF; the image changes only if the dialog is then
    // closed with OK.
    working_.fill(0xFF);
    showData();
}

void TfrmEEpromEdit::lineCommand(const QString& line, std::function<bool(TRadio&)> command,
                                 bool warnOnFailure) {
    startLine(line);
    calls_->command(
        [this, command = std::move(command), warnOnFailure, &radio = ctx_.radio()](const Event&) {
            const bool ok = command(radio);
            // The failure text is read right after the command on the same side, so it belongs to
            // this command and not to a later one.
            const QString why = linkFailureText(radio.lastFailure());
            return std::function<void()>([this, ok, warnOnFailure, why] {
                endLine(ok ? " OK" : " fail");
                if (!ok && warnOnFailure) {
                    popups::warnRadioFailed(this, "Radio Response Timeout.", "Comms Error", why);
                }
            });
        });
}

void TfrmEEpromEdit::btnResetClick() {
    // A reset failure ends the line with " fail" but shows no warning.
    lineCommand(
        "RESET radio...", [](TRadio& radio) { return radio.ResetRadio(); }, false);
}

void TfrmEEpromEdit::btnProgrModeClick() {
    lineCommand(
        "Prog mode...", [](TRadio& radio) { return radio.EnterProgMode(); }, true);
}

void TfrmEEpromEdit::btnReadAllClick() {
    // No applyGrid here: the read replaces working_, so typed cells are lost unless OK or another
    // action applied them first.
    enterProgModeThen(false);
}

void TfrmEEpromEdit::btnWriteAllClick() {
    // The grid is applied first, so Write All sends the cells as typed; a bad cell stops it before
    // the radio is touched.
    if (applyGrid()) {
        enterProgModeThen(true);
    }
}

// The whole-memory transfer starts only after EnterProgMode succeeds; any failure is reported
// under the "Read all" caption, whether reading or writing.
void TfrmEEpromEdit::enterProgModeThen(bool write) {
    calls_->command([this, write, &radio = ctx_.radio()](const Event&) {
        const bool ok = radio.EnterProgMode();
        return std::function<void()>([this, write, ok] {
            if (!ok) {
                popups::inform(this, "Failed to enter prog mode", "Read all");
                return;
            }
            beginTransfer(write);
        });
    });
}

// Shows the progress dialog until it closes; the worker may run on, and its end step comes
// back through transferEnded.
void TfrmEEpromEdit::beginTransfer(bool write) {
    writing_ = write;
    startLine(write ? "Writing radio EEPROM..." : "Reading radio EEPROM...");
    // Busy is set before the start so transferNotice accepts this transfer's notices; if nothing
    // starts, it is cleared again.
    setBusy(true);
    // The end step carries this generation, so if stopTransfer bumps generation_ first,
    // transferEnded ignores the stale result.
    const int generation = generation_;
    const bool started =
        startImageTransfer(ctx_, *transferUi_, working_, write,
                           [this, write, generation](TransferResult result, bool resetOk) {
                               transferEnded(write, result, resetOk, generation);
                           });
    if (!started) {
        setBusy(false);
        QApplication::beep();
    }
}

void TfrmEEpromEdit::transferNotice(std::uint32_t message, std::intptr_t wParam,
                                    std::intptr_t lParam) {
    // Notices after the transfer is no longer running, such as late ones after stopTransfer, are
    // dropped.
    if (message != kMsgTransfer || !transferRunning_) {
        return;
    }
    if (wParam == kTransferProgress) {
        progress_->setProgress(static_cast<int>(lParam));
        return;
    }
    // Any notice other than progress marks the end; an empty result text closes the progress
    // dialog, otherwise the text stays shown in it.
    progress_->setEnded();
    const std::string result = TransferSession::resultText(writing_, lParam);
    if (result.empty()) {
        progress_->close();
    } else {
        progress_->showResult(QString::fromStdString(result));
    }
}

// On the UI thread once the worker has done its last radio operation.
void TfrmEEpromEdit::transferEnded(bool write, TransferResult result, bool resetOk,
                                   int generation) {
    if (generation != generation_) {
        return; // the window was closed meanwhile; that showing's copy is gone
    }
    setBusy(false);
    if (!write) {
        showData(); // blocks read before a failure stay read
        // A read is partial when it did not finish or the reset after it failed; a write leaves
        // partialRead_ as it was.
        partialRead_ = result != kTransferDone || !resetOk;
    }
    // A failed reset is reported as "Fail" with a warning, whatever the transfer's own result.
    if (!resetOk) {
        endLine("Fail");
        popups::warn(this, "Radio Response Timeout.", "Comms Error");
        return;
    }
    // "OK" only for a transfer that ran to its end.
    endLine(result == kTransferDone ? "OK" : result == kTransferCancelled ? "Cancelled" : "Fail");
}

void TfrmEEpromEdit::setBusy(bool busy) {
    transferRunning_ = busy;
    sidePanel_->setEnabled(!busy);
    btnOK_->setEnabled(!busy);
    // Editing stops while a transfer runs, so the grid cannot drift from a working_ that the
    // worker is reading or filling.
    sg_eeprom_->setEditTriggers(busy ? QAbstractItemView::NoEditTriggers
                                     : QAbstractItemView::AllEditTriggers);
}

void TfrmEEpromEdit::stopTransfer() {
    // Pending single-location commands are cancelled even when no whole-memory transfer is
    // running.
    calls_->cancel();
    if (!transferRunning_) {
        return;
    }
    ctx_.cancelEvent().set();
    ctx_.waitForTransfer();
    // Bumping the generation voids the end step the waited-for worker may still have queued, since
    // this showing's copy is finished with.
    ++generation_;
    setBusy(false);
    progress_->setEnded();
    progress_->close();
}

} // namespace kav
