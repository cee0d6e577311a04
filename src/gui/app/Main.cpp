/*
 * Builds and runs the main window. Backdrops, command and editor buttons, menus and a four-panel
 * status bar are made from the constant tables below, and controls are found again by object name
 * through buttons_ and actions_. Commands go through run or dispatchEditor, which refuse while a
 * transfer worker still owns the radio and image. The radio and file work is done by workflow
 * functions that report through the GuiWorkflowUi made here. The image's edited flag is set when
 * an editor changes bytes and cleared by a save or load, and editsSettled asks before such edits
 * would be lost.
 */
#include "gui/app/Main.h"

#include "core/link/PortList.h"
#include "core/workflow/FileCompare.h"
#include "core/workflow/MemFile.h"
#include "core/workflow/PortOpening.h"
#include "core/workflow/RadioWorkflow.h"
#include "core/workflow/StartUp.h"
#include "core/workflow/Version.h"
#include "gui/app/About.h"
#include "gui/app/AutoDetectDialog.h"
#include "gui/app/CompareWindow.h"
#include "gui/app/GuiWorkflowUi.h"
#include "gui/app/HistoryWindow.h"
#include "gui/app/PortsDialog.h"
#include "gui/common/Popups.h"
#include "gui/common/Radio_rw.h"
#include "gui/engineering/ByteMonitor.h"
#include "gui/engineering/PacketMonitors.h"
#include "gui/fleet/Fleet.h"
#include "gui/report/Report.h"
#include "gui/service/Firmware.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <algorithm>
#include <array>
#include <optional>

namespace kav {

namespace {

// Height of the status bar; the backdrops take the client height minus this.
constexpr int kStatusHeight = 22;
constexpr QSize kButtonSize(150, 34);
const QColor kSilver(192, 192, 192);

// What a button or menu row does besides opening an editor. None rows are wired elsewhere by name,
// and only Exit is acted on from the menu table itself.
enum class Command { WriteRadio, WriteFile, ReadRadio, ReadFile, Print, Exit, None };

struct ButtonRow {
    const char* name;
    const char* caption;
    const char* hint;
    std::optional<Editor> editor;
    Command command;
    bool needsPort = false; // the editor talks to the radio: the port is opened first
};

// The radio and file commands first, then the editors in the order they are laid out.
constexpr std::array<ButtonRow, 14> kButtons{{
    {"btnReadRadio", "Read radio", "Reads radio configuration", std::nullopt, Command::ReadRadio},
    {"btnWriteRadio", "Write radio", "Writes current configuration to radio", std::nullopt,
     Command::WriteRadio},
    {"btnReadFile", "Read file", "Reads a mem-file of your choice", std::nullopt,
     Command::ReadFile},
    {"btnWriteFile", "Write file", "Writes current configuration to a file of your choice",
     std::nullopt, Command::WriteFile},
    {"btnScan", "Scan/Duplex", "Setup scan and duplex memories", Editor::Scan, Command::None},
    {"btnChannelData", "Channels", "Configure receive-only channels", Editor::ChannelData,
     Command::None},
    {"btnSelcall", "Selcall", "Configure selcall memories and options", Editor::Selcall,
     Command::None},
    {"btnCTCSS", "CTCSS/DCS", "Configure subtones (CTCSS/DCS)", Editor::Ctcss, Command::None},
    {"btnSquelch", "Squelch", "Configure squelch thresholds", Editor::Squelch, Command::None},
    {"btnOptions", "Options", "Configure other radio options", Editor::Options, Command::None},
    {"btnAlign", "Align", "Perform radio alignment", Editor::Align, Command::None, true},
    {"btnAdvanced", "Advanced", "Configure advanced features", Editor::Advanced, Command::None},
    {"btnEEPROM", "EEPROM", "View/edit EEPROM contents", Editor::Eeprom, Command::None, true},
    {"btnDevelopment", "Development", "Access development tools", Editor::Development,
     Command::None, true},
}};
// Index of the first editor row in kButtons. The four rows before it are the command buttons laid
// out in one column; the rows from it on go into the editor grid.
constexpr std::size_t kFirstEditorButton = 4;

struct MenuRow {
    const char* menu; // object name of the menu, or nullptr for a separator
    const char* name;
    const char* caption;
    std::optional<Editor> editor;
    Command command;
};

// A menu row with this name becomes a separator, and its caption is unused.
constexpr const char* kSeparator = "-";

// Items in menu order. Each row's menu is an object name from kMenus, under which createMenus
// finds the menu to add to.
constexpr std::array<MenuRow, 37> kMenuItems{{
    {"mnuFile", "mnuFileWriteRadio", "Write To Radio", std::nullopt, Command::WriteRadio},
    {"mnuFile", "mnuFileWriteFile", "Write To File", std::nullopt, Command::WriteFile},
    {"mnuFile", kSeparator, "", std::nullopt, Command::None},
    {"mnuFile", "mnuReadRadio", "Read From Radio", std::nullopt, Command::ReadRadio},
    {"mnuFile", "mnuReadFile", "Read From File", std::nullopt, Command::ReadFile},
    {"mnuFile", "mnuRadioHistory", "Radio history...", std::nullopt, Command::None},
    {"mnuFile", "mnuCompareFile", "Compare with file...", std::nullopt, Command::None},
    {"mnuFile", "mnuRecentlyUsedFiles", "Recently used mem-files", std::nullopt, Command::None},
    {"mnuFile", kSeparator, "", std::nullopt, Command::None},
    {"mnuFile", "mnuFleet", "Program many radios...", std::nullopt, Command::None},
    {"mnuFile", "mnuPrint", "Print...", std::nullopt, Command::Print},
    {"mnuFile", "mnuFileExit", "Exit", std::nullopt, Command::Exit},
    {"mnuEdit", "mnuEditScan", "Scan / Duplex", Editor::Scan, Command::None},
    {"mnuEdit", "mnuEditChannelData", "Channel Data", Editor::ChannelData, Command::None},
    {"mnuEdit", "mnuEditSelcall", "Selcall", Editor::Selcall, Command::None},
    {"mnuEdit", "mnuEditCTCSS", "CTCSS", Editor::Ctcss, Command::None},
    {"mnuEdit", "mnuEditSquelch", "Squelch", Editor::Squelch, Command::None},
    {"mnuEdit", "mnuEditOptions", "Options", Editor::Options, Command::None},
    {"mnuEdit", "mnuEditAlign", "Align", Editor::Align, Command::None},
    {"mnuEdit", "mnuEditEngineering", "Advanced", Editor::Advanced, Command::None},
    {"mnuEdit", kSeparator, "", std::nullopt, Command::None},
    {"mnuEdit", "mnuEditEeprom", "EEPROM", Editor::Eeprom, Command::None},
    {"mnuEdit", "mnuEditDevelopment", "Development", Editor::Development, Command::None},
    {"mnuComms", "mnCommPort", "Comm Port ...", std::nullopt, Command::None},
    {"mnuComms", "mnAutoDetect", "Auto Detect...", std::nullopt, Command::None},
    {"mnuComms", "mnuSetDefaultFilename", "Set Default Filename...", std::nullopt, Command::None},
    {"mnuComms", "mnuRemoveDefaultFilename", "Remove Default Filename", std::nullopt,
     Command::None},
    {"mnuComms", kSeparator, "", std::nullopt, Command::None},
    {"mnuComms", "mnuVerifyAfterWrite", "Verify after write", std::nullopt, Command::None},
    {"mnuComms", "mnuBackupBeforeWrite", "Back up before write", std::nullopt, Command::None},
    {"mnuComms", kSeparator, "", std::nullopt, Command::None},
    {"mnuComms", "mnuByteMonitor", "Byte Monitor", std::nullopt, Command::None},
    {"mnuComms", "mnuKAVIPacketMonitor", "KAV I Packet Monitor", std::nullopt, Command::None},
    {"mnuComms", "mnuKAVIIPacketMonitor", "KAV II Packet Monitor", std::nullopt, Command::None},
    {"mnuComms", kSeparator, "", std::nullopt, Command::None},
    {"mnuComms", "mnuSetupEngArrayRdWr", "Read/Write using arrays", std::nullopt, Command::None},
    {"mnuHelp", "mnuFirmware", "Firmware Version", std::nullopt, Command::None},
}};

struct MenuTitle {
    const char* name;
    const char* caption;
};
// Menu titles in menu-bar order; their object names are the keys kMenuItems uses.
constexpr std::array<MenuTitle, 4> kMenus{
    {{"mnuFile", "&File"}, {"mnuEdit", "&Edit"}, {"mnuComms", "&Setup"}, {"mnuHelp", "&Help"}}};

// Hidden at creation; the engineering build and advanced mode bring some back.
constexpr std::array<const char*, 11> kHiddenAtStart{"btnEEPROM",
                                                     "btnAdvanced",
                                                     "btnDevelopment",
                                                     "mnuEditEeprom",
                                                     "mnuEditEngineering",
                                                     "mnuEditDevelopment",
                                                     "mnuByteMonitor",
                                                     "mnuKAVIPacketMonitor",
                                                     "mnuKAVIIPacketMonitor",
                                                     "mnuSetupEngArrayRdWr",
                                                     "mnuRecentlyUsedFiles"};

// Shown again only when engineeringBuild is 1, after kHiddenAtStart hid them.
constexpr std::array<const char*, 9> kEngineeringShown{
    "btnEEPROM",           "btnDevelopment",       "mnuEditChannelData",    "mnuEditEeprom",
    "mnuByteMonitor",      "mnuKAVIPacketMonitor", "mnuKAVIIPacketMonitor", "mnuEditDevelopment",
    "mnuSetupEngArrayRdWr"};

// Enabled by every capability refresh, whatever the model.
constexpr std::array<const char*, 14> kAlwaysEnabled{
    "btnScan",        "mnuEditScan",  "btnCTCSS",       "mnuEditCTCSS",      "btnSquelch",
    "mnuEditSquelch", "btnOptions",   "mnuEditOptions", "btnWriteRadio",     "mnuFileWriteRadio",
    "btnAlign",       "mnuEditAlign", "btnAdvanced",    "mnuEditEngineering"};

// Pairs a build model mask with the backdrop shown and whether the BT label appears. Masks 1 and
// 64 share one picture, as do 4 and 256, and they differ only in bluetooth.
struct BackdropRow {
    std::uint32_t mask;
    Backdrop backdrop;
    bool bluetooth;
};
// Matched by equality against buildModelMask. For example, mask 64 shows the QM1700 picture with
// the BT label.
constexpr std::array<BackdropRow, 9> kBackdropByMask{{
    {1, Backdrop::QM1700, false},
    {2, Backdrop::QM210022002400, false},
    {4, Backdrop::QM3100, false},
    {8, Backdrop::QM5100, false},
    {16, Backdrop::Vanilla, false},
    {32, Backdrop::QM1300, false},
    {64, Backdrop::QM1700, true},
    {128, Backdrop::QM1500, false},
    {256, Backdrop::QM3100, true},
}};

struct BackdropName {
    Backdrop backdrop;
    const char* name;
};
// One label per backdrop, each made once in createBackdrops, with these as their object names.
constexpr std::array<BackdropName, 7> kBackdropNames{{
    {Backdrop::Vanilla, "imgBackgroundVanilla"},
    {Backdrop::QM210022002400, "imgBackgroundQM210022002400"},
    {Backdrop::QM1700, "imgBackgroundQM1700"},
    {Backdrop::QM3100, "imgBackgroundQM3100"},
    {Backdrop::QM5100, "imgBackgroundQM5100"},
    {Backdrop::QM1300, "imgBackgroundQM1300"},
    {Backdrop::QM1500, "imgBackgroundQM1500"},
}};

constexpr const char* kWebAddress = "www.kavradio.example";

// Shown by settleTransferBeforeClosing with the choices Wait for it and Cancel it.
constexpr const char* kTransferRunningQuestion =
    "A transfer with the radio is still running. Cancelling it now leaves a write part-way: "
    "the radio then holds a partial write.";

// Shown by editsSettled with the choices Save... and Discard.
constexpr const char* kUnsavedEditsQuestion =
    "The image holds edits that were neither saved to a file nor written to a radio.";

// Said in the status bar when a command waits for a transfer running in the background.
constexpr const char* kBusyText = "The radio transfer is still running: try again when it ends.";
// How long the busy text stays in the status bar, in milliseconds.
constexpr int kBusyTextMs = 5000;

QString buttonStyle() {
    return "QPushButton { color: #c0c0c0; background: rgba(20, 22, 26, 200);"
           " border: 1px solid #5a5e66; border-radius: 4px; }"
           "QPushButton:hover { color: #ffffff; border-color: #d69628; }"
           "QPushButton:pressed { background: rgba(214, 150, 40, 90); }"
           "QPushButton:disabled { color: #5c5c5c; border-color: #303236; }"
           // The keyboard's place must show on the dark panel: a bright frame, not the
           // style's dotted line.
           "QPushButton:focus { color: #ffffff; border: 2px solid #f0c040; }";
}

// Places a small grey bold label at a fixed point. The panel has no layout, so every child is
// positioned by hand.
QLabel* heading(QWidget* parent, const QString& text, QPoint at) {
    auto* label = new QLabel(text, parent);
    label->setFont(QFont("Arial", 9, QFont::Bold));
    label->setStyleSheet("color: #8a8a8a;");
    label->adjustSize();
    label->move(at);
    return label;
}

} // namespace

// lineState_ receives the port's line-state messages once SetStateSink is called below, and only
// refreshes the port panels.
TfrmMain::TfrmMain(AppContext& context, SettingsStore settings, QWidget* parent)
    : QMainWindow(parent), ctx_(context), settings_(std::move(settings)),
      lineState_(this, [this](std::uint32_t, std::intptr_t, std::intptr_t) {
          updatePortPanels(); // the lead was unplugged, or works again
      }) {
    setObjectName("frmMain");
    setWindowTitle(QString::fromStdString(mainWindowCaption(ctx_.config())));
    // No maximize button: the window gets a fixed size at the end.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    auto* panel = new QWidget(this);
    panel->setObjectName("pnlMain");
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Qt::black);
    palette.setColor(QPalette::WindowText, kSilver);
    panel->setPalette(palette);
    setCentralWidget(panel);

    createBackdrops(panel);
    createButtons(panel);
    createMenus();
    createStatusBar();
    applyBuildVisibility();

    // Saved settings are loaded with the build's model mask, and the current baud rate then starts
    // at the default.
    ctx_.applySettings(settings_.load(ctx_.config().buildModelMask));
    ctx_.setCurrentBaudRate(AppContext::kDefaultBaudRate);
    recent_ = settings_.loadRecent();
    createRecentItems();
    // The checkable items show the loaded settings. Their toggled handlers are connected only
    // later, in connectCommands, so setting them here writes nothing back.
    action("mnuVerifyAfterWrite")->setChecked(ctx_.verifyAfterWrite());
    action("mnuBackupBeforeWrite")->setChecked(ctx_.backupBeforeWrite());

    // The progress dialog is made before ui_, which keeps a reference to it. ui_ must exist before
    // connectCommands, whose handlers use it.
    frmReadWrite_ = std::make_unique<TfrmReadWrite>(this);
    aboutBox_ = std::make_unique<TAboutBox>(ctx_.config(), ctx_.advancedMode(), this);
    ui_ = std::make_unique<GuiWorkflowUi>(*this, *frmReadWrite_);
    connectCommands();
    // From here on, line changes refresh the port panels; the destructor detaches the sink again.
    ctx_.port().SetStateSink(&lineState_);
    applyCapabilities(ctx_.config().buildProductId);
    // Still needed when acceptsAnyModel makes applyCapabilities return before its own layout.
    layoutButtons();
    updateStatusBar();

    // The window is fixed to the client area plus the menu bar's height.
    setFixedSize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
}

TfrmMain::~TfrmMain() {
    // A worker still running hands its end steps to this window's dialog: let it finish
    // first, then keep the recent-file list.
    ctx_.waitForTransfer();
    // Detached before the window goes, so the port no longer holds a pointer to its sink.
    ctx_.port().SetStateSink(nullptr);
    settings_.saveRecent(recent_);
}

void TfrmMain::startUp() {
    // Shown first, so start-up messages sit centred over the window and take the keyboard
    // rather than floating alone before anything else is on screen. Placed before it shows:
    // a box centres on where the window is, and the desktop may place it only later.
    if (!testAttribute(Qt::WA_Moved)) {
        if (const QScreen* where = screen()) {
            const QRect area = where->availableGeometry();
            QRect placed(QPoint(0, 0), frameGeometry().size());
            placed.moveCenter(area.center());
            // Centred on the screen's free area, but never above or left of it when the window is
            // larger than that area.
            move(std::max(placed.left(), area.left()), std::max(placed.top(), area.top()));
        }
    }
    show();
    // The start-up checks run with the window already visible, through the same ui_ as later
    // commands.
    kav::startUp(ctx_, *ui_);
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    // A running transfer is settled first, unless endNow is closing the program, and then unsaved
    // edits are asked about. Either refusal keeps the window by ignoring the event.
    if (ctx_.transferRunning() && !endingNow_ && !settleTransferBeforeClosing()) {
        event->ignore();
        return;
    }
    if (!endingNow_ && !editsSettled()) {
        event->ignore();
        return;
    }
    // Settings are written only when the close goes ahead.
    settings_.save(ctx_.settings());
    QMainWindow::closeEvent(event);
}

// A write closed half-way leaves a radio that must not be used: the person chooses to wait for
// the transfer (shown again) or to cancel it. Either way its end steps (Status byte, reset)
// and their messages run before the window goes. False: the window stays.
bool TfrmMain::settleTransferBeforeClosing() {
    const int chosen =
        popups::choose(this, kTransferRunningQuestion, "Closing", {"Wait for it", "Cancel it"});
    // Cancel keeps the window; so does waiting while the progress dialog is up: the transfer
    // is in sight there and ends on its own.
    if (chosen < 0 || (chosen == 0 && frmReadWrite_->isVisible())) {
        return false;
    }
    // Choosing to wait while the dialog is hidden but the transfer still runs shows the dialog
    // again and blocks until it ends.
    if (chosen == 0 && frmReadWrite_->running()) {
        frmReadWrite_->exec(); // ends with the transfer (or cancels it, closed)
    } else if (chosen == 1) {
        // Cancel sets the context's cancel event and then closes the dialog.
        ctx_.cancelEvent().set();
        frmReadWrite_->close(); // as Esc: no result left waiting for a Close
    }
    // Reached after either choice: waits for the worker and delivers the end steps it posted
    // before the close goes on.
    finishTransferNow();
    return true;
}

void TfrmMain::endNow() {
    // Set first, so closeEvent skips both its questions for this close.
    endingNow_ = true;
    if (ctx_.transferRunning()) {
        ctx_.cancelEvent().set();
        // The radio steps run on the worker; the window's share (message boxes) would keep a
        // closing program waiting for a person, so it is dropped.
        ctx_.waitForTransfer();
    }
    frmReadWrite_->close();
    close();
}

// Waits for the worker, whose radio operation ends at once when cancelled, and runs the end
// steps it handed over (their messages included) before anything closes.
void TfrmMain::finishTransferNow() {
    ctx_.waitForTransfer();
    QCoreApplication::sendPostedEvents();
}

// Each backdrop label is made and stacked at the panel's origin. Only Vanilla starts visible, and
// applyBuildVisibility may swap it for the model's picture.
void TfrmMain::createBackdrops(QWidget* panel) {
    const QSize size(kClientWidth, kClientHeight - kStatusHeight);
    for (const auto& [backdrop, name] : kBackdropNames) {
        auto* image = new QLabel(panel);
        image->setObjectName(name);
        image->setGeometry(QRect(QPoint(0, 0), size));
        image->setPixmap(paintBackdrop(backdrop, size));
        image->setVisible(backdrop == Backdrop::Vanilla);
        backdrops_[backdrop] = image;
    }
    // The headings sit 20 pixels above the first button row at y 338: one over the command column
    // at x 48, one over the editor grid at x 268.
    heading(panel, "RADIO & FILES", {48, 318});
    heading(panel, "CONFIGURE & SERVICE", {268, 318});

    lblBlueTooth_ = new QLabel("BT", panel);
    lblBlueTooth_->setObjectName("lblBlueTooth");
    lblBlueTooth_->setFont(QFont("Arial", 12, QFont::Bold));
    lblBlueTooth_->setStyleSheet("color: #4aa3ff;");
    lblBlueTooth_->adjustSize();
    // Centred horizontally; a 30-pixel-wide label sits at (kClientWidth - 30) / 2.
    lblBlueTooth_->move((kClientWidth - lblBlueTooth_->width()) / 2, 252); // under the radio
    lblBlueTooth_->hide();

    lblVersion_ = new QLabel(QString::fromStdString(versionLabelText(ctx_.config())), panel);
    lblVersion_->setObjectName("lblVersion");
    lblVersion_->setFont(QFont("Arial", 10, QFont::Bold));
    lblVersion_->setStyleSheet("color: #c0c0c0;");
    lblVersion_->adjustSize();
    // Right-aligned 24 pixels from the edge, on the same line as the link at the left.
    lblVersion_->move(kClientWidth - lblVersion_->width() - 24, 566);

    lblWebLink_ = new QLabel(panel);
    lblWebLink_->setObjectName("lblWebLink");
    lblWebLink_->setText(
        QString("<a href=\"http://%1\" style=\"color:#c0c0c0;\">%1</a>").arg(kWebAddress));
    lblWebLink_->setFont(QFont("Arial", 10, QFont::Bold));
    lblWebLink_->setOpenExternalLinks(true);
    lblWebLink_->setCursor(Qt::PointingHandCursor);
    lblWebLink_->adjustSize();
    lblWebLink_->move(24, 566);
}

// Only editor rows are connected here; the four command buttons get their handlers in
// connectCommands. Each button is stored by object name for later lookups.
void TfrmMain::createButtons(QWidget* panel) {
    QFont font("Arial", 10, QFont::Bold);
    for (const ButtonRow& row : kButtons) {
        auto* b = new QPushButton(row.caption, panel);
        b->setObjectName(row.name);
        b->setToolTip(row.hint);
        b->setFlat(true);
        b->setFont(font);
        b->setCursor(Qt::PointingHandCursor);
        b->setFixedSize(kButtonSize);
        b->setStyleSheet(buttonStyle());
        // Enter and Return press the button that has the focus, as Space does.
        b->setAutoDefault(true);
        if (row.editor) {
            const Editor editor = *row.editor;
            connect(b, &QPushButton::clicked, this, [this, editor] { dispatchEditor(editor); });
        }
        buttons_[row.name] = b;
    }
}

// The menus are made from kMenus first, so each item row can find its menu by object name.
void TfrmMain::createMenus() {
    menuBar()->setObjectName("MainMenu");
    std::map<std::string, QMenu*> menus;
    for (const MenuTitle& m : kMenus) {
        QMenu* menu = menuBar()->addMenu(m.caption);
        menu->setObjectName(m.name);
        menus[m.name] = menu;
    }
    for (const MenuRow& row : kMenuItems) {
        QMenu* menu = menus[row.menu];
        if (std::string_view(row.name) == kSeparator) {
            menu->addSeparator();
            continue;
        }
        // This row becomes a submenu. Its menu action is stored under the same name, so setShown
        // and setEnabledControl reach it like any other item.
        if (std::string_view(row.name) == "mnuRecentlyUsedFiles") {
            mnuRecentlyUsedFiles_ = menu->addMenu(row.caption);
            mnuRecentlyUsedFiles_->setObjectName(row.name);
            actions_[row.name] = mnuRecentlyUsedFiles_->menuAction();
            actions_[row.name]->setObjectName(row.name);
            continue;
        }
        QAction* a = menu->addAction(row.caption);
        a->setObjectName(row.name);
        if (row.editor) {
            const Editor editor = *row.editor;
            connect(a, &QAction::triggered, this, [this, editor] { dispatchEditor(editor); });
        }
        // Exit closes the window, which goes through closeEvent and its questions.
        if (row.command == Command::Exit) {
            connect(a, &QAction::triggered, this, &QWidget::close);
        }
        actions_[row.name] = a;
    }
    action("mnuSetupEngArrayRdWr")->setCheckable(true);
    action("mnuVerifyAfterWrite")->setCheckable(true);
    action("mnuBackupBeforeWrite")->setCheckable(true);
    // About is added last, after the table's Help items.
    QAction* about = menus["mnuHelp"]->addAction("About...");
    about->setObjectName("About");
    actions_["About"] = about;
}

void TfrmMain::createStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName("StatusBar");
    bar->setSizeGripEnabled(false);
    bar->setFixedHeight(kStatusHeight);
    bar->setStyleSheet("QStatusBar { background: #d4d0c8; color: black; }"
                       "QStatusBar::item { border: 1px solid #a0a0a0; }"
                       "QLabel { color: black; padding: 0 4px; }");
    // Four panels, filled by setPanel 0 to 3: port, open state, radio and data. The last has no
    // fixed width and takes stretch 1 for the rest of the bar.
    const std::array<int, 4> widths{70, 70, 160, 0};
    for (std::size_t i = 0; i < widths.size(); ++i) {
        auto* label = new QLabel(bar);
        label->setObjectName(QString("StatusPanel%1").arg(i));
        label->setFont(QFont("Arial", 9));
        if (widths[i] > 0) {
            label->setFixedWidth(widths[i]);
            bar->addWidget(label);
        } else {
            bar->addWidget(label, 1);
        }
        panels_.push_back(label);
    }
}

// Hides the engineering controls, then shows back those the build or advanced mode allows. Unless
// any model is accepted, it also swaps the Vanilla backdrop for the one matching the build's mask.
void TfrmMain::applyBuildVisibility() {
    const BuildConfig& config = ctx_.config();
    for (const char* name : kHiddenAtStart) {
        setShown(name, false);
    }
    // Only a value of exactly 1 counts here, and the same holds for advanced mode below.
    if (config.engineeringBuild == 1) {
        for (const char* name : kEngineeringShown) {
            setShown(name, true);
        }
        action("mnuSetupEngArrayRdWr")->setChecked(ctx_.arrayReadWriteChecked());
    }
    if (ctx_.advancedMode() == 1) {
        setShown("btnAdvanced", true);
        setShown("mnuEditEngineering", true);
    }
    if (config.acceptsAnyModel()) {
        return;
    }
    backdrops_[Backdrop::Vanilla]->hide();
    for (const BackdropRow& row : kBackdropByMask) {
        if (row.mask == config.buildModelMask) {
            backdrops_[row.backdrop]->show();
            lblBlueTooth_->setVisible(row.bluetooth);
        }
    }
}

// Does nothing for a build that accepts any model, so there every control keeps its state from
// creation. Otherwise the common editors are enabled, and Selcall and Channel data are shown and
// enabled only where the model has them. For a product id without selcall, both the button and the
// menu item are hidden.
void TfrmMain::applyCapabilities(std::uint32_t productId) {
    if (ctx_.config().acceptsAnyModel()) {
        return;
    }
    for (const char* name : kAlwaysEnabled) {
        setEnabledControl(name, true);
    }
    const bool selcall = ctx_.models().hasSelcall(productId);
    const bool rxOnly = ctx_.models().hasRxOnlyChannels(productId);
    for (const char* name : {"btnSelcall", "mnuEditSelcall"}) {
        setShown(name, selcall);
        setEnabledControl(name, selcall);
    }
    for (const char* name : {"btnChannelData", "mnuEditChannelData"}) {
        setShown(name, rxOnly);
        setEnabledControl(name, rxOnly);
    }
    // Showing or hiding buttons above changes the grid, so it is laid out again.
    layoutButtons();
}

void TfrmMain::layoutButtons() {
    // Radio and file commands in one column; visible editors fill a three-column grid, so
    // a model without some editors shows no gaps.
    constexpr int kRowStep = 44;
    constexpr int kTop = 338;
    for (std::size_t i = 0; i < kFirstEditorButton; ++i) {
        button(kButtons[i].name)->move(48, kTop + static_cast<int>(i) * kRowStep);
    }
    int slot = 0;
    for (std::size_t i = kFirstEditorButton; i < kButtons.size(); ++i) {
        QPushButton* b = button(kButtons[i].name);
        // Hidden buttons take no slot, so the buttons after them move up.
        if (b->isHidden()) {
            continue;
        }
        // Three columns 166 pixels apart. Slot 4 lands in column 1, row 1, at x 268+166=434 and y
        // 338+44=382.
        b->move(268 + (slot % 3) * 166, kTop + (slot / 3) * kRowStep);
        ++slot;
    }
}

// Callers keep panel within 0 to 3, the four labels made in createStatusBar.
void TfrmMain::setPanel(int panel, const std::string& text) {
    panels_[static_cast<std::size_t>(panel)]->setText(QString::fromStdString(text));
}

// An out-of-range panel gives an empty string.
QString TfrmMain::statusPanel(int panel) const {
    return panel >= 0 && panel < static_cast<int>(panels_.size())
               ? panels_[static_cast<std::size_t>(panel)]->text()
               : QString();
}

void TfrmMain::updatePortPanels() {
    setPanel(0, portPanelText(ctx_.comPort()));
    // The second panel reflects both whether the port is open and whether its line was lost.
    setPanel(1, openPanelText(ctx_.port().IsOpen(), ctx_.port().lineLost()));
}

void TfrmMain::updateRadioPanel() {
    std::string version;
    const bool known = ctx_.radio().GetVersionText(version);
    std::string type;
    ctx_.radio().GetRadioTypeText(type);
    // A non-empty demo folder marks the radio panel as the virtual radio's.
    setPanel(2, radioPanelText(known, type, version, !demoFolder_.isEmpty()));
}

void TfrmMain::clearRadioPanel() {
    setPanel(2, radioPanelText(false, "", "", !demoFolder_.isEmpty()));
}

// Switches to demo mode: the caption gets the demo suffix, and chooseFile steers file dialogs out
// of the demo folder.
void TfrmMain::setDemo(const QString& demoFolder) {
    demoFolder_ = demoFolder;
    setWindowTitle(QString::fromStdString(mainWindowCaption(ctx_.config())).trimmed() +
                   " - demo (virtual radio)");
    updateRadioPanel();
}

namespace {

// Where a file dialog of the demo starts instead of `initial` when that lies in the demo's
// folder: the user's documents (or the current folder), with the same file name.
QString outsideFolder(const QString& initial, const QString& folder) {
    // The trailing slash keeps a sibling such as demo2 from counting as inside a folder named
    // demo.
    const QString inFolder = QDir(folder).absolutePath() + "/";
    // A non-empty path outside the demo folder is kept as given.
    if (!initial.isEmpty() && !QFileInfo(initial).absoluteFilePath().startsWith(inFolder)) {
        return initial;
    }
    QString start = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (start.isEmpty() || !QDir(start).exists()) {
        start = QDir::currentPath();
    }
    // For example, demo/radio.mem becomes radio.mem in the documents folder; an empty initial
    // gives just the folder.
    return initial.isEmpty() ? start : QDir(start).filePath(QFileInfo(initial).fileName());
}

} // namespace

void TfrmMain::updateDataPanel() {
    setPanel(3, dataPanelText(ctx_.dataSource(), ctx_.currentFileName(), ctx_.transferText()));
}

void TfrmMain::updateStatusBar() {
    updatePortPanels();
    updateRadioPanel();
    updateDataPanel();
}

void TfrmMain::createRecentItems() {
    for (const std::string& entry : recent_) {
        mnuRecentlyUsedFiles_->addAction(QString::fromStdString(entry));
    }
}

// Each command is wired to its button if one has that name, and otherwise to the menu action, so a
// command with both appears twice in the table. Every one runs through run, which refuses while a
// transfer is busy.
void TfrmMain::connectCommands() {
    const std::pair<const char*, void (TfrmMain::*)()> commands[] = {
        {"btnReadRadio", &TfrmMain::btnReadRadioClick},
        {"mnuReadRadio", &TfrmMain::btnReadRadioClick},
        {"btnWriteRadio", &TfrmMain::btnWriteRadioClick},
        {"mnuFileWriteRadio", &TfrmMain::btnWriteRadioClick},
        {"btnReadFile", &TfrmMain::btnReadFileClick},
        {"mnuReadFile", &TfrmMain::btnReadFileClick},
        {"btnWriteFile", &TfrmMain::btnWriteFileClick},
        {"mnuFileWriteFile", &TfrmMain::btnWriteFileClick},
        {"mnuSetDefaultFilename", &TfrmMain::mnuSetDefaultFilenameClick},
        {"mnuRemoveDefaultFilename", &TfrmMain::mnuRemoveDefaultFilenameClick},
        {"About", &TfrmMain::AboutClick},
        {"mnuPrint", &TfrmMain::mnuPrintClick},
        {"mnCommPort", &TfrmMain::mnCommPortClick},
        {"mnAutoDetect", &TfrmMain::mnAutoDetectClick},
        {"mnuFirmware", &TfrmMain::mnuFirmwareClick},
        {"mnuRadioHistory", &TfrmMain::mnuRadioHistoryClick},
        {"mnuCompareFile", &TfrmMain::mnuCompareFileClick},
        {"mnuFleet", &TfrmMain::mnuFleetClick},
    };
    for (const auto& [name, command] : commands) {
        auto go = [this, handler = command] {
            run(handler);
        };
        if (QPushButton* b = findButton(name)) {
            connect(b, &QPushButton::clicked, this, go);
        } else {
            connect(action(name), &QAction::triggered, this, go);
        }
    }
    // The monitors only watch: they open whatever runs.
    connect(action("mnuByteMonitor"), &QAction::triggered, this, &TfrmMain::mnuByteMonitorClick);
    connect(action("mnuKAVIPacketMonitor"), &QAction::triggered, this,
            &TfrmMain::mnuKAVIPacketMonitorClick);
    connect(action("mnuKAVIIPacketMonitor"), &QAction::triggered, this,
            &TfrmMain::mnuKAVIIPacketMonitorClick);
    // The checkable items write their state into the context at each toggle.
    connect(action("mnuSetupEngArrayRdWr"), &QAction::toggled, this,
            [this](bool checked) { ctx_.setArrayReadWriteChecked(checked); });
    connect(action("mnuVerifyAfterWrite"), &QAction::toggled, this,
            [this](bool checked) { ctx_.setVerifyAfterWrite(checked); });
    connect(action("mnuBackupBeforeWrite"), &QAction::toggled, this,
            [this](bool checked) { ctx_.setBackupBeforeWrite(checked); });
}

// Every command uses the radio or the image, which a transfer worker still owns until it
// has ended, also after its progress dialog was closed with the close box.
void TfrmMain::run(void (TfrmMain::*command)()) {
    if (refusedWhileTransferRuns()) {
        return;
    }
    (this->*command)();
}

void TfrmMain::showCause(const QString& why) {
    // The cause stays 15 seconds in the status bar unless another message replaces it.
    constexpr int kCauseMs = 15000;
    statusBar()->showMessage("Cause: " + why, kCauseMs);
}

bool TfrmMain::refusedWhileTransferRuns() {
    if (!ctx_.transferRunning()) {
        return false;
    }
    // Beeps and shows the busy text for five seconds; true means the command must not start.
    QApplication::beep();
    statusBar()->showMessage(kBusyText, kBusyTextMs);
    return true;
}

// Before an edited image is replaced or the program ends: Save (as Write file), Discard or
// Cancel. True: go on; a save that was cancelled or failed keeps the edits and stops.
bool TfrmMain::editsSettled() {
    if (!ctx_.imageEdited()) {
        return true;
    }
    const int chosen =
        popups::choose(this, kUnsavedEditsQuestion, "Unsaved edits", {"Save...", "Discard"});
    if (chosen == 0) {
        btnWriteFileClick();
        return !ctx_.imageEdited();
    }
    // Discard is answer 1; a closed box gives a negative value, which stops the command.
    return chosen == 1;
}

// A command that may load another image: edits are marked gone once it did.
void TfrmMain::replaceImage(const std::function<Outcome()>& load) {
    // A copy of the image before the load, compared byte by byte afterwards.
    const EEPROM before = ctx_.image();
    const Outcome outcome = load();
    const EEPROM& now = ctx_.image();
    // The flag clears when the load reports Done or the bytes changed anyway. A load that ends
    // otherwise with nothing changed keeps the edits marked.
    if (outcome == Outcome::Done ||
        !std::equal(now.bytes(), now.bytes() + now.size(), before.bytes())) {
        ctx_.setImageEdited(false);
    }
}

void TfrmMain::btnReadRadioClick() {
    // Unsaved edits are settled before a read can replace them.
    if (editsSettled()) {
        readRadio(ctx_, *ui_);
    }
}

void TfrmMain::btnWriteRadioClick() {
    // The whole image goes to the radio, its calibration too: a radio keeps its own alignment
    // unless the person chooses the image's.
    writeRadio(ctx_, *ui_, [this] { return askAboutCalibration(ctx_, *ui_); });
}

QString TfrmMain::chooseFile(bool save, const QString& title, const QString& filter,
                             const QString& initial) {
    // In demo mode the dialog never starts inside the demo folder.
    const QString start = demoFolder_.isEmpty() ? initial : outsideFolder(initial, demoFolder_);
    return popups::chooseFile(this, {save, title, filter, start});
}

void TfrmMain::btnReadFileClick() {
    if (!editsSettled()) {
        return;
    }
    // The title and filter are those set by Set Default Filename, once that has run.
    const QString path = chooseFile(false, openDialogTitle_, openDialogFilter_,
                                    QString::fromStdString(ctx_.currentFileName()));
    replaceImage([&] {
        // An empty path, from a cancelled dialog, is passed as nullopt and left to readFile.
        return readFile(ctx_, *ui_,
                        path.isEmpty() ? std::nullopt
                                       : std::optional<std::string>(path.toStdString()));
    });
}

void TfrmMain::btnWriteFileClick() {
    const QString path = chooseFile(true, QString(), "Mem files (*.mem)",
                                    QString::fromStdString(ctx_.currentFileName()));
    // Only a completed write marks the edits as saved.
    if (!path.isEmpty() && writeFile(ctx_, *ui_, path.toStdString()) == Outcome::Done) {
        ctx_.setImageEdited(false);
    }
}

// A kept read goes into the image the way Read file puts a file there, questions and all.
void TfrmMain::mnuRadioHistoryClick() {
    // Made once and kept; its FormShow lists the folder again at each opening.
    if (!frmHistory_) {
        frmHistory_ = std::make_unique<TfrmHistory>(
            ctx_.historyFolder(), ctx_.config(),
            [this](const std::string& path) { return readFile(ctx_, *ui_, path) == Outcome::Done; },
            this);
    }
    frmHistory_->exec();
}

void TfrmMain::mnuFleetClick() {
    // A fresh fleet window each time, destroyed when exec returns.
    TfrmFleet(ctx_, this).exec();
}

void TfrmMain::mnuCompareFileClick() {
    const QString path = chooseFile(false, "Compare with file", "Mem files (*.mem);;All Files (*)",
                                    QString::fromStdString(ctx_.currentFileName()));
    if (path.isEmpty()) {
        return;
    }
    // Compared against the current image using the build's product id.
    const FileComparison comparison =
        compareWithFile(ctx_.image(), path.toStdString(), ctx_.config().buildProductId);
    if (!comparison.opened) {
        popups::warn(this, "Unable to open file " + path, "File Open Error");
        return;
    }
    if (!frmCompare_) {
        frmCompare_ = std::make_unique<TfrmCompare>(this);
    }
    // The comparison window is reused and given the new result before it opens.
    frmCompare_->setComparison(path, comparison);
    frmCompare_->exec();
}

void TfrmMain::mnuSetDefaultFilenameClick() {
    // These settings stay on the open dialog for later "Read file" uses.
    openDialogTitle_ = "Set Default Filename.";
    openDialogFilter_ = "Programming Files (*.mem);;All Files (*.*)";
    const QString path = chooseFile(false, openDialogTitle_, openDialogFilter_,
                                    QString::fromStdString(ctx_.defaultFileName()));
    // The new default file is loaded at once.
    if (!path.isEmpty() && editsSettled()) {
        // Edits are asked about only once a file was chosen.
        replaceImage([&] { return setDefaultFilename(ctx_, *ui_, path.toStdString()); });
    }
}

void TfrmMain::mnuRemoveDefaultFilenameClick() {
    removeDefaultFilename(ctx_);
}

void TfrmMain::AboutClick() {
    // The models information is prepared afresh at each opening.
    aboutBox_->prepareModelsInfo();
    aboutBox_->exec();
}

void TfrmMain::mnuPrintClick() {
    if (!frmReport_) {
        frmReport_ = std::make_unique<TfrmReport>(ctx_, this);
    }
    frmReport_->exec();
}

void TfrmMain::mnCommPortClick() {
    if (!frmPorts_) {
        // Made once with the port list, models and build config, and reused at later openings.
        frmPorts_ = std::make_unique<TfrmPorts>(ctx_.ports(), ctx_.models(), ctx_.config(), this);
    }
    // The dialog opens on the current port and the maximum baud rate.
    frmPorts_->setSelectedPort(ctx_.comPort());
    frmPorts_->setSelectedBaudRate(ctx_.maxBaudRate());
    if (frmPorts_->exec() != QDialog::Accepted) {
        return;
    }
    // The port in use chosen again is reopened too: the way back to a lead plugged in again.
    const int chosen = frmPorts_->selectedPort();
    ctx_.setComPort(chosen);
    // ChangePort reports success as 1. Any other value puts the open failure's cause in the status
    // bar, while the chosen port stays set in the context.
    if (ctx_.port().ChangePort(chosen) != 1) {
        showCause(QString::fromStdString(openFailureReason(
            comPortDevice(chosen, ctx_.ports().portsDir), ctx_.port().lastOpenErrno())));
    }
    updatePortPanels();
    // The baud rate is stored even when the port failed to open.
    ctx_.setMaxBaudRate(frmPorts_->selectedBaudRate());
}

void TfrmMain::mnAutoDetectClick() {
    if (!frmAutoDetect_) {
        frmAutoDetect_ = std::make_unique<TfrmAutoDetect>(ctx_, this);
    }
    frmAutoDetect_->exec();
    // Port 0 means nothing was found. The configured port then stays, and a cause is shown only
    // for a closed port with a recorded errno.
    if (const int found = frmAutoDetect_->GetDetectedPort(); found != 0) {
        ctx_.setComPort(found);
    } else if (!ctx_.port().IsOpen() && ctx_.port().lastOpenErrno() != 0) {
        showCause(QString::fromStdString(openFailureReason(
            comPortDevice(ctx_.comPort(), ctx_.ports().portsDir), ctx_.port().lastOpenErrno())));
    }
    // The scan moved the port: it is on the radio found, or back on the configured one.
    updatePortPanels();
}

void TfrmMain::mnuFirmwareClick() {
    // The firmware window opens only with an open port.
    if (!ensurePortOpen(ctx_, *ui_)) {
        return;
    }
    if (!frmFirmware_) {
        frmFirmware_ = std::make_unique<TfrmFirmware>(ctx_, this);
    }
    frmFirmware_->exec();
}

namespace {

// Shows a modeless window over its owner, making it on first use.
template <typename Window, typename Make>
void showModeless(std::unique_ptr<Window>& window, Make make) {
    if (!window) {
        window = make();
    }
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

// A monitor made now is placed beside the window, off its buttons, a step on from the last.
template <typename Window, typename Make>
void TfrmMain::showMonitor(std::unique_ptr<Window>& window, Make make) {
    if (!window) {
        window = make();
        // monitorsPlaced_ counts the monitors made, so each new one sits a step further on.
        // showModeless then only shows it, since it now exists.
        window->placeBeside(*this, buttonArea(), monitorsPlaced_++);
    }
    showModeless(window, make);
}

// The union of the visible buttons in screen coordinates; an empty rectangle when none is visible.
QRect TfrmMain::buttonArea() const {
    QRect area;
    for (const auto& [name, b] : buttons_) {
        if (b->isVisible()) {
            area |= QRect(b->mapToGlobal(QPoint(0, 0)), b->size());
        }
    }
    return area;
}

void TfrmMain::mnuByteMonitorClick() {
    showMonitor(byteMonitorForm_,
                [this] { return std::make_unique<TbyteMonitorForm>(ctx_.port(), this); });
}

void TfrmMain::mnuKAVIPacketMonitorClick() {
    showMonitor(kavIPacketMonitorForm_, [this] {
        return std::make_unique<TkavIPacketMonitorForm>(ctx_.radio().kavI(), this);
    });
}

void TfrmMain::mnuKAVIIPacketMonitorClick() {
    showMonitor(kavIIPacketMonitorForm_, [this] {
        return std::make_unique<TkavIIPacketMonitorForm>(ctx_.radio().kavII(), this);
    });
}

void TfrmMain::dispatchEditor(Editor editor) {
    if (refusedWhileTransferRuns()) {
        return;
    }
    // The signal goes out before the editor opens, and only when no transfer runs.
    emit editorRequested(editor);
    openEditor(editor);
}

// The tools that talk to the radio open the port first; they still open when it fails.
void TfrmMain::openEditor(Editor editor) {
    // Every Editor value has a row in kButtons, so the search always finds one.
    const auto row = std::find_if(kButtons.begin(), kButtons.end(),
                                  [editor](const ButtonRow& r) { return r.editor == editor; });
    if (row->needsPort) {
        ensurePortOpen(ctx_, *ui_);
    }
    auto& window = editors_[editor];
    if (!window) {
        const auto& factories = editorFactories();
        const auto factory = factories.find(editor);
        // No factory for this editor: the empty map slot is removed so the next try looks again,
        // and an information box names the button.
        if (factory == factories.end()) {
            editors_.erase(editor);
            popups::inform(this, "Not available in this version yet", row->caption);
            return;
        }
        window = factory->second(ctx_, this);
    }
    // A copy taken before the editor runs. Any changed byte after exec marks the image edited; an
    // unchanged image leaves the flag as it was.
    const EEPROM before = ctx_.image();
    window->exec();
    // An OK that changed bytes is an edit the person must not lose unasked.
    const EEPROM& now = ctx_.image();
    if (!std::equal(now.bytes(), now.bytes() + now.size(), before.bytes())) {
        ctx_.setImageEdited(true);
    }
}

QDialog* TfrmMain::editorWindow(Editor editor) const {
    const auto it = editors_.find(editor);
    // nullptr until the editor was first opened, and after a try that found no factory.
    return it == editors_.end() ? nullptr : it->second.get();
}

QPushButton* TfrmMain::findButton(const char* name) const {
    const auto it = buttons_.find(name);
    // Lookups that may miss return nullptr; button and action below end the program instead.
    return it == buttons_.end() ? nullptr : it->second;
}

QAction* TfrmMain::findAction(const char* name) const {
    const auto it = actions_.find(name);
    return it == actions_.end() ? nullptr : it->second;
}

// The tables above name every control; a name they lack is a typo that must not pass quietly.
[[noreturn]] void TfrmMain::unknownControl(const char* name) const {
    // qFatal ends the process, which is what lets this be noreturn.
    qFatal("TfrmMain: no control named %s", name);
}

QPushButton* TfrmMain::button(const char* name) const {
    QPushButton* b = findButton(name);
    if (b == nullptr) {
        unknownControl(name);
    }
    return b;
}

QAction* TfrmMain::action(const char* name) const {
    QAction* a = findAction(name);
    if (a == nullptr) {
        unknownControl(name);
    }
    return a;
}

void TfrmMain::setShown(const char* name, bool shown) {
    // Buttons are looked up first. A name that is neither a button nor an action ends the program
    // through action.
    if (QPushButton* b = findButton(name)) {
        b->setVisible(shown);
    } else {
        action(name)->setVisible(shown);
    }
}

void TfrmMain::setEnabledControl(const char* name, bool enabled) {
    if (QPushButton* b = findButton(name)) {
        b->setEnabled(enabled);
    } else {
        action(name)->setEnabled(enabled);
    }
}

} // namespace kav
