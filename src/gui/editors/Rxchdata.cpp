/*
 * Shows the receive-only channels of one bank in a read-only QTableWidget, with a tab bar to pick
 * the bank when the radio uses banks. FormShow replaces the working table settings_ from the image
 * and redraws. fillGrid always rebuilds every cell from rxGridRows for bank_. The buttons, the
 * context menu, double-click and the Enter and Delete keys all call the same Add, Edit and Delete
 * handlers. Add and Edit share one lazily made TfrmRxChEdit, write its result into settings_, and
 * redraw with that channel selected. OK writes settings_ back with storeRxChannels; nothing
 * reaches the image before that.
 */
#include "gui/editors/Rxchdata.h"

#include "core/workflow/AppContext.h"
#include "gui/common/EditorWidgets.h"
#include "gui/common/KavDialog.h"
#include "gui/common/Popups.h"
#include "gui/editors/Rxchedit.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

namespace kav {

namespace {

// Width in pixels that BankTabs gives every tab.
constexpr int kTabWidth = 94;
constexpr int kRowHeight = 18;

// A grid column's caption and its minimum width; fixed columns are widened further when their
// caption needs more room.
struct Column {
    const char* caption;
    int width; // 0: takes the rest
};
constexpr std::array<Column, 7> kColumns{{
    {"CH", 40},
    {"Channel Name", 0},
    {"Frequency (MHz)", 90},
    {"SCAN1", 60},
    {"SCAN2", 60},
    {"Q", 60},
    {"S", 60},
}};
// Index of the Channel Name column: its caption is blanked when the radio has no alpha tags, and
// its cells are the only ones left unaligned.
constexpr int kNameColumn = 1;

// Tabs of one fixed width, whatever their text.
class BankTabs : public QTabBar {
public:
    using QTabBar::QTabBar;

protected:
    // Keeps the height Qt would use and replaces only the width.
    QSize tabSizeHint(int index) const override {
        return {kTabWidth, QTabBar::tabSizeHint(index).height()};
    }
};

} // namespace

TfrmRxChData::TfrmRxChData(AppContext& context, QWidget* parent)
    : KavDialog(parent), ctx_(context) {
    setObjectName("frmRxChData");
    setWindowTitle("Channel Data");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    tcBanks_ = new BankTabs(this);
    tcBanks_->setObjectName("tcBanks");
    // Without this the tabs would stretch to fill the bar and ignore the fixed width.
    tcBanks_->setExpanding(false);
    tcBanks_->setDrawBase(false);
    connect(tcBanks_, &QTabBar::currentChanged, this, [this](int index) { tcBanksChange(index); });

    sgRxChEdit_ = new QTableWidget(0, static_cast<int>(kColumns.size()), this);
    sgRxChEdit_->setObjectName("sgRxChEdit");
    // Cells are never edited in place; every change goes through the channel dialog.
    sgRxChEdit_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgRxChEdit_->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgRxChEdit_->setSelectionMode(QAbstractItemView::SingleSelection);
    sgRxChEdit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    sgRxChEdit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sgRxChEdit_->setShowGrid(true);
    sgRxChEdit_->setWordWrap(false);
    sgRxChEdit_->verticalHeader()->hide();
    sgRxChEdit_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    sgRxChEdit_->verticalHeader()->setDefaultSectionSize(kRowHeight);
    // The minimum is lowered to the row height as well, so a larger minimum from the style or font
    // cannot hold the rows taller than 18 pixels.
    sgRxChEdit_->verticalHeader()->setMinimumSectionSize(kRowHeight);
    QHeaderView* header = sgRxChEdit_->horizontalHeader();
    // The captions must fit the narrow fixed columns whole.
    QFont headerFont = header->font();
    // The header font is one point smaller than the table's.
    headerFont.setPointSizeF(headerFont.pointSizeF() - 1);
    header->setFont(headerFont);
    header->setStyleSheet("QHeaderView::section { padding: 1px 1px; }");
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    for (int c = 0; c < static_cast<int>(kColumns.size()); ++c) {
        const Column& column = kColumns[static_cast<std::size_t>(c)];
        sgRxChEdit_->setHorizontalHeaderItem(c, new QTableWidgetItem(column.caption));
        if (column.width > 0) {
            header->setSectionResizeMode(c, QHeaderView::Fixed);
            // Caption width plus 8 pixels of room. For example, if "Frequency (MHz)" measures 100
            // pixels, the column becomes max(90, 108) = 108.
            const int caption = QFontMetrics(headerFont).horizontalAdvance(column.caption) + 8;
            header->resizeSection(c, std::max(column.width, caption));
        } else {
            header->setSectionResizeMode(c, QHeaderView::Stretch);
        }
    }
    // CustomContextMenu makes the table emit customContextMenuRequested, which pops the menu
    // further down.
    sgRxChEdit_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(sgRxChEdit_, &QTableWidget::cellDoubleClicked, this, [this] { btnEditClick(); });
    // Routes the table's key presses through eventFilter below.
    sgRxChEdit_->installEventFilter(this);

    popUpMenu_ = new QMenu(this);
    popUpMenu_->setObjectName("PopUpMenu");
    // Each menu item pairs an object name with the handler it runs; itemCaptions holds the visible
    // text at the same index.
    const std::array<std::pair<const char*, void (TfrmRxChData::*)()>, 3> items{{
        {"PopUpMenuAdd", &TfrmRxChData::btnAddClick},
        {"PopUpMenuEdit", &TfrmRxChData::btnEditClick},
        {"PopUpMenuDelete", &TfrmRxChData::btnDeleteClick},
    }};
    const std::array<const char*, 3> itemCaptions{"Add", "Edit", "Delete"};
    for (std::size_t i = 0; i < items.size(); ++i) {
        QAction* action = popUpMenu_->addAction(itemCaptions[i]);
        action->setObjectName(items[i].first);
        connect(action, &QAction::triggered, this,
                [this, handler = items[i].second] { (this->*handler)(); });
    }
    connect(sgRxChEdit_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The request position is in viewport coordinates, so it is mapped to global coordinates
        // from the viewport, not from the table.
        popUpMenu_->popup(sgRxChEdit_->viewport()->mapToGlobal(at));
    });

    auto* btnAdd = newButton(this, "btnAdd", "Add", EnterKey::PressesFocused);
    auto* btnEdit = newButton(this, "btnEdit", "Edit", EnterKey::PressesFocused);
    auto* btnDelete = newButton(this, "btnDelete", "Delete", EnterKey::PressesFocused);
    // Kept as a member because FormShow shows it only when engineeringBuild is 1.
    btnClearAll_ = newButton(this, "btnClearAll", "Clear All", EnterKey::PressesFocused);
    connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { btnEditClick(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { btnDeleteClick(); });
    connect(btnClearAll_, &QPushButton::clicked, this, [this] { btnClearAllClick(); });
    auto* actions = new QHBoxLayout;
    actions->setSpacing(6);
    for (QPushButton* b : {btnAdd, btnEdit, btnDelete, btnClearAll_}) {
        actions->addWidget(b);
    }
    actions->addStretch();

    memo1_ = new QPlainTextEdit(this);
    memo1_->setObjectName("Memo1");
    memo1_->setReadOnly(true);
    memo1_->setFixedHeight(64);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(memo1_, 1);
    const FootButtons foot =
        addOkCancel(*this, *bottom, {.okName = "btnOK", .cancelName = "btnCancel"});
    connect(foot.ok, &QPushButton::clicked, this, [this] { btnOKClick(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 8, 6, 8);
    layout->setSpacing(0);
    layout->addWidget(tcBanks_);
    layout->addWidget(sgRxChEdit_, 1);
    layout->addSpacing(8);
    layout->addLayout(actions);
    layout->addSpacing(10);
    layout->addLayout(bottom);

    // The size comes from the class constants, so the dialog cannot be resized.
    setFixedSize(kClientWidth, kClientHeight);
}

TfrmRxChData::~TfrmRxChData() = default;

// In the list Enter edits the selected channel and Delete deletes it (asking first), as the
// buttons do; neither reaches the dialog, where Enter would close it with OK.
bool TfrmRxChData::eventFilter(QObject* watched, QEvent* event) {
    if (watched == sgRxChEdit_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only plain or keypad keys are taken; Enter or Delete with Shift, Ctrl or Alt still goes
        // to the dialog.
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                btnEditClick();
                return true;
            case Qt::Key_Delete:
                btnDeleteClick();
                return true;
            default:
                break;
            }
        }
    }
    // Every other event, and every event of other objects, goes to the base filter.
    return KavDialog::eventFilter(watched, event);
}

// Every showing starts again from the image: what Cancel dropped last time is gone.
void TfrmRxChData::FormShow() {
    // The whole working table is replaced, and bank_ restarts at the image's current bank.
    settings_ = loadRxChannels(ctx_.image(), ctx_.models(), ctx_.config());
    bank_ = settings_.currentBank;
    {
        // Blocks currentChanged while the tabs are rebuilt. Otherwise each removeTab would call
        // tcBanksChange, overwrite bank_ (with 0 once the bar is empty) and redraw the grid many
        // times before the loop finished.
        const QSignalBlocker quiet(tcBanks_);
        while (tcBanks_->count() > 0) {
            tcBanks_->removeTab(0);
        }
        // Without bank mode the bar stays empty and hidden, and bank_ keeps settings_.currentBank.
        if (settings_.layout.bankMode) {
            for (int b = 0; b < kRxBankCount; ++b) {
                tcBanks_->addTab(QString("RX-") + rxBankLetter(b));
            }
            tcBanks_->setCurrentIndex(bank_);
        }
    }
    tcBanks_->setVisible(settings_.layout.bankMode);
    sgRxChEdit_->horizontalHeaderItem(kNameColumn)
        ->setText(settings_.layout.alphaTags ? kColumns[kNameColumn].caption : "");
    btnClearAll_->setVisible(ctx_.config().engineeringBuild == 1);
    // Passing no channel selects the first row.
    fillGrid();
}

// Rebuilds every cell from rxGridRows for bank_. It selects the row whose first cell is the text
// of selectChannel, or row 0 when no row matches. For example, fillGrid(12) selects the row whose
// first cell reads "12", while fillGrid(-1) falls back to the first row. With no rows,
// selectRow(0) selects nothing.
void TfrmRxChData::fillGrid(int selectChannel) {
    const std::vector<RxGridRow> rows = rxGridRows(settings_, bank_);
    // clearContents deletes only the cell items; the header items and their captions stay.
    sgRxChEdit_->clearContents();
    sgRxChEdit_->setRowCount(static_cast<int>(rows.size()));
    int selected = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            auto* item = new QTableWidgetItem(QString::fromStdString(rows[r][c]));
            if (c != kNameColumn) {
                item->setTextAlignment(Qt::AlignCenter);
            }
            sgRxChEdit_->setItem(static_cast<int>(r), static_cast<int>(c), item);
        }
        if (rows[r][0] == std::to_string(selectChannel)) {
            selected = static_cast<int>(r);
        }
    }
    sgRxChEdit_->selectRow(selected);
}

void TfrmRxChData::tcBanksChange(int index) {
    // The bar reports -1 when it has no tabs; that is clamped to bank 0.
    bank_ = index < 0 ? 0 : index;
    fillGrid();
}

int TfrmRxChData::selectedChannel() const {
    const int row = sgRxChEdit_->currentRow();
    // With no current row, row 0 is read. An empty table gives a null item and so 0, which callers
    // treat as "no channel".
    const QTableWidgetItem* item = sgRxChEdit_->item(row < 0 ? 0 : row, 0);
    return item == nullptr ? 0 : item->text().toInt();
}

TfrmRxChEdit& TfrmRxChData::channelDialog() {
    if (!frmRxChEdit_) {
        // Made on the first Add or Edit and reused afterwards; its alpha-tag setting is the one in
        // settings_ at that first call.
        frmRxChEdit_ = std::make_unique<TfrmRxChEdit>(settings_.layout.alphaTags, this);
    }
    return *frmRxChEdit_;
}

void TfrmRxChData::btnAddClick() {
    // The first free channel is the one offered initially.
    const std::vector<int> free = settings_.freeChannels(bank_);
    if (free.empty()) {
        popups::inform(this, "There are no spare channels.", "Add Channel");
        return;
    }
    TfrmRxChEdit& dialog = channelDialog();
    // addTemplate_ supplies the frequency and memberships; prepare empties the name field in Add
    // mode.
    dialog.prepare(TfrmRxChEdit::Mode::Add, addTemplate_, free.front(), free);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    RX_CH_DATA_STRUCT added = addTemplate_;
    // storeTo returns the chosen channel number, or -1 when the frequency cannot be parsed.
    // addTemplate_ changes only when setChannel reports that the channel was set.
    const int number = dialog.storeTo(added);
    if (settings_.setChannel(bank_, number, added)) {
        addTemplate_ = added; // the next Add starts from this channel's values
    }
    fillGrid(number);
}

void TfrmRxChData::btnEditClick() {
    const int number = selectedChannel();
    if (number == 0) {
        return;
    }
    TfrmRxChEdit& dialog = channelDialog();
    // No free-channel list is needed; the Edit layout hides the channel list.
    dialog.prepare(TfrmRxChEdit::Mode::Edit, settings_.channel(bank_, number), number);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    // The channel is read again and only the dialog's fields are overwritten, so any other fields
    // of the record are kept.
    RX_CH_DATA_STRUCT edited = settings_.channel(bank_, number);
    // In Edit mode storeTo returns the number shown in the read-only field, so a mismatch means
    // only the -1 of an unparsable frequency, and then nothing is written.
    if (dialog.storeTo(edited) == number) {
        settings_.setChannel(bank_, number, edited);
    }
    fillGrid(number);
}

void TfrmRxChData::btnDeleteClick() {
    const int number = selectedChannel();
    if (number == 0) {
        return;
    }
    const QString prompt =
        QString::fromStdString(rxDeletePrompt(settings_.layout.bankMode, bank_, number));
    // A refusal leaves the channel untouched.
    if (!popups::ask(this, prompt, "Delete", popups::Kind::Warning)) {
        return;
    }
    settings_.deleteChannel(bank_, number);
    // After a delete the first row is selected.
    fillGrid();
}

void TfrmRxChData::btnClearAllClick() {
    // Empties the whole shown bank at once, with no question asked.
    settings_.clearBank(bank_);
    fillGrid();
}

void TfrmRxChData::btnOKClick() {
    // Writes the working table into the image; only this path changes the image.
    storeRxChannels(settings_, ctx_.image());
    accept();
}

} // namespace kav
