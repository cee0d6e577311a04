/*
 * Drives the Channel Data window (TfrmRxChData) and its Add/Edit channel dialog (TfrmRxChEdit)
 * through widgets looked up by object name, then checks the grid text and the EEPROM image.
 * ChannelWindow owns a context for one build, writes channel slots and membership bitmaps straight
 * into the image, and shows the window; each test then clicks buttons or menu items, or presses
 * keys. A dialog handler passed to test::whenModal is set up before the click that opens the
 * dialog, because the modal call does not return until the handler closes it. popups::Script
 * records each message box and supplies queued answers.
 */
#include "core/editors/RxChannelSettings.h"
#include "core/model/Array.h"
#include "gui/app/Main.h"
#include "gui/common/Popups.h"
#include "gui/editors/Rxchdata.h"
#include "gui/editors/Rxchedit.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/ModalDialog.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace kav {
namespace {

// A build the tests treat as having five receive banks, tabbed RX-A to RX-E, and channel names,
// unlike the QM1700 build below.
constexpr BuildConfig kQM2200 = {0x2200, 2, 0};
constexpr BuildConfig kQM1700 = {0x1700, 1, 0}; // no banks, no names

// Looks up a child by object name. When it is missing, a non-fatal failure names the control and
// the throw ends the test instead of letting it dereference null.
template <typename T> T& control(QWidget& window, const char* name) {
    T* found = window.findChild<T*>(name);
    if (found == nullptr) {
        ADD_FAILURE() << "no control " << name;
        throw std::runtime_error(name);
    }
    return *found;
}

// Text of a named line edit, used for checking dialog fields.
QString text(QWidget& window, const char* name) {
    return control<QLineEdit>(window, name).text();
}

// The Channel Data window over its own context, the build's model current.
struct ChannelWindow {
    // The model is chosen by the build's product id, so the address and layout lookups below use
    // that model's map.
    explicit ChannelWindow(const BuildConfig& config) : ctx(config, config.engineeringBuild) {
        ctx.models().setModelByProductId(config.buildProductId);
    }

    // Byte address of a channel slot: slots lie kRxChannelBytes apart from the start of the
    // RX-only channel table, a stride the add test also writes as 6.
    int slotAddress(int slot) const {
        return ctx.models().variableAddress(kVarRxOnlyChannels) + EEPROM::kRxChannelBytes * slot;
    }
    // Stores the frequency as a count of kRxChannelStepHz steps, dropping any remainder, with the
    // packed name two bytes after it; 477012500 Hz in 12500 Hz steps gives the word 38161. A zero
    // word is what a free slot reads back as after a delete.
    void putChannel(int slot, std::uint32_t hz, const char* name) {
        ctx.image().setWord(slotAddress(slot), static_cast<int>(hz / EEPROM::kRxChannelStepHz));
        ctx.image().setPackedText(slotAddress(slot) + 2, name);
    }
    // Membership bit of a slot in group g: 0 Scan Mem 1, 1 Scan Mem 2, 2 Quiet, 3 Silent.
    bool memberBit(std::size_t g, int slot) {
        // Each of the four group bitmaps is 14 bytes with one bit per slot, at an address the
        // layout works out for the current model and build.
        const RxChannelLayout layout = rxChannelLayout(ctx.models(), ctx.config());
        std::array<std::uint8_t, 14> bytes{};
        ctx.image().readBlock(layout.memberAddress[g], bytes.data(), 14);
        return testBit(slot, bytes);
    }
    // Rewrites the whole 14-byte bitmap of group g, so slots not listed are cleared and an empty
    // list empties the group.
    void setMemberBits(std::size_t g, std::initializer_list<int> members) {
        const RxChannelLayout layout = rxChannelLayout(ctx.models(), ctx.config());
        std::array<std::uint8_t, 14> bytes{};
        for (const int s : members) {
            setBit(s, bytes);
        }
        ctx.image().writeBlock(layout.memberAddress[g], bytes.data(), 14);
    }
    // Copy of the first 2048 image bytes, compared whole against the pattern that an untouched
    // window must leave.
    test::Bytes bytes() { return {ctx.image().bytes(), ctx.image().bytes() + 2048}; }

    QTableWidget& grid() { return control<QTableWidget>(window, "sgRxChEdit"); }
    // Grid text row by row. A cell with no item reads as an empty string, so a blank row still
    // compares equal to seven empty strings.
    std::vector<QStringList> rows() {
        std::vector<QStringList> all;
        for (int r = 0; r < grid().rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < grid().columnCount(); ++c) {
                row << (grid().item(r, c) != nullptr ? grid().item(r, c)->text() : QString());
            }
            all.push_back(row);
        }
        return all;
    }

    // Declared before window so the context is fully built when the window's constructor receives
    // it; swapping the two would hand the window an unconstructed context.
    AppContext ctx;
    TfrmRxChData window{ctx};
};

// Fills the channel dialog and presses OK.
struct ChannelInput {
    const char* channel; // add mode only; nullptr keeps the first free one
    const char* frequency;
    const char* typedName; // typed key by key, as the filter sees it
    // Membership in Scan Mem 1, Scan Mem 2, Quiet and Silent, in the order of the boxes that fill
    // sets.
    std::array<bool, 4> members;
};

void fill(TfrmRxChEdit& dialog, const ChannelInput& in) {
    if (in.channel != nullptr) {
        auto& channels = control<QComboBox>(dialog, "cbChannel");
        // findText gives -1 for an unknown channel, which leaves the combo with no selection
        // instead of failing here.
        channels.setCurrentIndex(channels.findText(in.channel));
    }
    control<QLineEdit>(dialog, "editFreq").setText(in.frequency);
    auto& name = control<QLineEdit>(dialog, "editAlphaTag");
    // Cleared first so the typed keys replace a prefilled name instead of adding to it.
    name.clear();
    QTest::keyClicks(&name, in.typedName);
    const char* boxes[] = {"chkScan1", "chkScan2", "chkQuiet", "chkSilent"};
    for (std::size_t i = 0; i < 4; ++i) {
        control<QCheckBox>(dialog, boxes[i]).setChecked(in.members[i]);
    }
}

TEST(TfrmRxChDataTest, WindowsHaveTheirSizeCaptionsAndBuildDependentControls) {
    struct Case {
        const char* what;
        BuildConfig config;
        bool tabs, names, clearAll;
    };
    const Case cases[] = {
        {"QM2200", kQM2200, true, true, false},
        {"engineering", BuildConfig::engineering(), true, true, true},
        {"QM1700", kQM1700, false, false, false},
    };
    // Each build opens its own window, since the tabs, the name column and Clear All are fixed by
    // the build the context was made for.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChannelWindow w(c.config);
        w.window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
        EXPECT_EQ(w.window.windowTitle(), "Channel Data");
        EXPECT_EQ(w.window.size(), QSize(492, 544));
        auto& tabs = control<QTabBar>(w.window, "tcBanks");
        EXPECT_EQ(tabs.isVisible(), c.tabs);
        // A bankless build keeps the tab bar hidden and empty; banked builds show five tabs ending
        // in RX-E.
        EXPECT_EQ(tabs.count(), c.tabs ? 5 : 0);
        if (c.tabs) {
            EXPECT_EQ(tabs.tabText(4), "RX-E");
            EXPECT_EQ(tabs.tabRect(0).width(), 94);
        }
        QStringList headers;
        for (int col = 0; col < w.grid().columnCount(); ++col) {
            headers << w.grid().horizontalHeaderItem(col)->text();
        }
        // Without names the second header is left empty, not removed, so the header list still has
        // seven entries.
        EXPECT_EQ(headers, (QStringList{"CH", c.names ? "Channel Name" : "", "Frequency (MHz)",
                                        "SCAN1", "SCAN2", "Q", "S"}));
        EXPECT_EQ(control<QPushButton>(w.window, "btnClearAll").isVisible(), c.clearAll);
        // Everything shown lies inside the window, buttons apart from each other.
        std::vector<QRect> buttons;
        // Only direct children are checked against the window rect, because nested widgets have
        // geometry relative to their own parents.
        for (QWidget* child : w.window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child->isVisible()) {
                EXPECT_TRUE(w.window.rect().contains(child->geometry()))
                    << child->objectName().toStdString();
            }
        }
        // Buttons are collected at any depth, and each visible one is compared with every visible
        // button found before it, so any overlapping pair fails.
        for (QPushButton* b : w.window.findChildren<QPushButton*>()) {
            if (b->isVisible()) {
                for (const QRect& other : buttons) {
                    EXPECT_FALSE(other.intersects(b->geometry())) << b->objectName().toStdString();
                }
                buttons.push_back(b->geometry());
            }
        }

        // The channel dialog follows the names capability too.
        test::whenModal<TfrmRxChEdit>([&](TfrmRxChEdit& dialog) {
            EXPECT_EQ(dialog.size(), QSize(232, 255));
            EXPECT_EQ(control<QLabel>(dialog, "lblAlphaTag").isVisible(), c.names);
            EXPECT_EQ(control<QLineEdit>(dialog, "editAlphaTag").isVisible(), c.names);
            EXPECT_EQ(control<QLineEdit>(dialog, "editFreq").maxLength(), 10);
            EXPECT_EQ(control<QCheckBox>(dialog, "chkQuiet").text(), "Quiet");
            for (QWidget* child : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (child->isVisible()) {
                    EXPECT_TRUE(dialog.rect().contains(child->geometry()))
                        << child->objectName().toStdString();
                }
            }
            dialog.reject();
        });
        test::click(w.window, "btnAdd");
    }
}

TEST(TfrmRxChDataTest, ChannelsButtonAddsAChannelToTheShownBank) {
    popups::Script script;
    // Both settings files live in a temporary directory that is removed when the test ends.
    QTemporaryDir dir;
    AppContext ctx(kQM2200, 0);
    TfrmMain main(ctx, SettingsStore(dir.filePath("user.conf"), dir.filePath("kavprog.ini")));
    main.startUp();
    // RX-A is the radio's bank while the test edits RX-B, so the last check can show that picking
    // a tab leaves this byte alone.
    ctx.image().setByte(ctx.models().variableAddress(kVarRxBank), 0);
    // rxSlot maps bank 1, channel 83 to the slot index used both for the image address and for the
    // membership bits.
    const int slotB83 = rxSlot(1, 83);

    test::whenModal<TfrmRxChData>([&](TfrmRxChData& window) {
        control<QTabBar>(window, "tcBanks").setCurrentIndex(1);
        test::whenModal<TfrmRxChEdit>([](TfrmRxChEdit& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "Add Channel");
            auto& channels = control<QComboBox>(dialog, "cbChannel");
            EXPECT_TRUE(channels.isVisible());
            EXPECT_FALSE(control<QLineEdit>(dialog, "editChannel").isVisible());
            // An empty bank offers all 19 channels, and the first free one, 81, is preselected
            // with 477.0000 MHz.
            EXPECT_EQ(channels.count(), 19);
            EXPECT_EQ(channels.currentText(), "81");
            EXPECT_EQ(text(dialog, "editFreq"), "477.0000");
            EXPECT_EQ(text(dialog, "editAlphaTag"), "");
            // Only what the radio can store: '@' and '~' never reach the field.
            fill(dialog, {"83", "476.4250", "b@a~se", {true, false, false, true}});
            // The name filter makes letters upper case and drops the two characters it cannot
            // store, so b@a~se becomes BASE.
            EXPECT_EQ(text(dialog, "editAlphaTag"), "BASE");
            test::click(dialog, "btnOK");
        });
        test::click(window, "btnAdd");
        auto& grid = control<QTableWidget>(window, "sgRxChEdit");
        EXPECT_EQ(grid.rowCount(), 1);
        EXPECT_EQ(grid.item(0, 0)->text(), "83");
        EXPECT_EQ(grid.item(0, 1)->text(), "BASE");
        EXPECT_EQ(grid.item(0, 2)->text(), "476.4250");

        // The next Add starts from the channel just added.
        test::whenModal<TfrmRxChEdit>([](TfrmRxChEdit& dialog) {
            EXPECT_EQ(text(dialog, "editFreq"), "476.4250");
            EXPECT_TRUE(control<QCheckBox>(dialog, "chkSilent").isChecked());
            // Frequency and memberships are copied from the last added channel, but the channel
            // falls back to the first free one, 81, since 83 is taken.
            EXPECT_EQ(control<QComboBox>(dialog, "cbChannel").currentText(), "81");
            dialog.reject();
        });
        // The context-menu Add opens the same dialog as btnAdd; OK then stores the grid into the
        // image and closes the window.
        test::click(window, "PopUpMenuAdd");
        test::click(window, "btnOK");
    });
    // Opens Channel Data modally, so the handler above runs before this returns.
    KAV_CLICK(main, "btnChannelData");

    // Stride of 6 bytes per slot; the stored word is 476425000 / 12500 = 38114 steps.
    const int at = ctx.models().variableAddress(kVarRxOnlyChannels) + 6 * slotB83;
    EXPECT_EQ(ctx.image().getWord(at), 476425000 / 12500);
    EXPECT_EQ(ctx.image().getPackedText(at + 2), "BASE");
    const RxChannelLayout layout = rxChannelLayout(ctx.models(), ctx.config());
    std::array<std::uint8_t, 14> scan1{};
    std::array<std::uint8_t, 14> silent{};
    // Groups 0 and 3 are Scan Mem 1 and Silent, the two boxes ticked in fill.
    ctx.image().readBlock(layout.memberAddress[0], scan1.data(), 14);
    ctx.image().readBlock(layout.memberAddress[3], silent.data(), 14);
    EXPECT_TRUE(testBit(slotB83, scan1));
    EXPECT_TRUE(testBit(slotB83, silent));
    EXPECT_EQ(ctx.image().getByte(ctx.models().variableAddress(kVarRxBank)), 0)
        << "choosing a tab does not change the radio's bank";

    // The menu item opens the same window, which shows the image again.
    QDialog* first = main.editorWindow(Editor::ChannelData);
    test::whenModal<TfrmRxChData>([](TfrmRxChData& window) {
        // On reopening, the shown tab follows the radio's bank byte (0), not the tab left selected
        // earlier.
        EXPECT_EQ(window.shownBank(), 0);
        control<QTabBar>(window, "tcBanks").setCurrentIndex(1);
        EXPECT_EQ(control<QTableWidget>(window, "sgRxChEdit").item(0, 0)->text(), "83");
        window.reject();
    });
    KAV_CLICK(main, "mnuEditChannelData");
    EXPECT_EQ(main.editorWindow(Editor::ChannelData), first);
}

TEST(TfrmRxChDataTest, EditUncheckingScanMemOneClearsItsBit) {
    ChannelWindow w(kQM2200);
    w.putChannel(rxSlot(0, 85), 477012500, "WX");
    // All four groups are written, so only Scan Mem 1 and 2 hold slot 85 whatever the image held
    // before.
    w.setMemberBits(0, {rxSlot(0, 85)});
    w.setMemberBits(1, {rxSlot(0, 85)});
    w.setMemberBits(2, {});
    w.setMemberBits(3, {});
    w.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    // Columns are channel, name, frequency in MHz to four places, then M for a member or - for a
    // non-member in Scan 1, Scan 2, Quiet and Silent.
    ASSERT_EQ(w.rows(), (std::vector<QStringList>{{"85", "WX", "477.0125", "M", "M", "-", "-"}}));

    test::whenModal<TfrmRxChEdit>([](TfrmRxChEdit& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Edit Channel");
        EXPECT_FALSE(control<QComboBox>(dialog, "cbChannel").isVisible());
        EXPECT_EQ(text(dialog, "editChannel"), "85");
        EXPECT_EQ(text(dialog, "editAlphaTag"), "WX");
        EXPECT_TRUE(control<QCheckBox>(dialog, "chkScan1").isChecked());
        control<QCheckBox>(dialog, "chkScan1").setChecked(false);
        test::click(dialog, "btnOK");
    });
    // visualItemRect is in viewport coordinates, which is why the clicks below go to the grid's
    // viewport.
    const QRect row = w.grid().visualItemRect(w.grid().item(0, 2));
    // A person's double click: a click, then the second press that makes it double.
    QTest::mouseClick(w.grid().viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseDClick(w.grid().viewport(), Qt::LeftButton, {}, row.center());
    // The grid shows the change at once, but the image bits change only when the window's OK runs.
    EXPECT_EQ(w.rows()[0][3], "-");
    test::click(w.window, "btnOK");
    EXPECT_FALSE(w.memberBit(0, rxSlot(0, 85)));
    // Scan Mem 2 and the frequency word stay as they were.
    EXPECT_TRUE(w.memberBit(1, rxSlot(0, 85)));
    EXPECT_EQ(w.ctx.image().getWord(w.slotAddress(rxSlot(0, 85))), 477012500 / 12500);
}

TEST(TfrmRxChDataTest, DeleteAsksNamingBankAndChannel) {
    struct Case {
        const char* what;
        BuildConfig config;
        int bank;
        const char* question;
        int bankByteAfterOk; // "Rx Bank"
    };
    const Case cases[] = {
        {"banks", kQM2200, 1, "Delete bank RX-B, channel 83?", 1},
        {"no banks", kQM1700, 0, "Delete channel 83?", 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        popups::Script script;
        ChannelWindow w(c.config);
        // The bank byte picks the tab shown, so both channels are placed in that bank.
        w.ctx.image().setByte(w.ctx.models().variableAddress(kVarRxBank), c.bank);
        w.putChannel(rxSlot(c.bank, 83), 477000000, "");
        w.putChannel(rxSlot(c.bank, 90), 477500000, "");
        w.window.show();
        ASSERT_EQ(w.rows().size(), 2u);

        // answer(false) queues Cancel for the next question; Delete acts on row 83 here.
        script.answer(false);
        test::click(w.window, "btnDelete");
        ASSERT_EQ(script.shown.size(), 1u);
        EXPECT_EQ(script.shown[0].text, c.question);
        EXPECT_EQ(script.shown[0].caption, "Delete");
        EXPECT_EQ(script.shown[0].kind, popups::Kind::Warning);
        EXPECT_EQ(w.rows().size(), 2u) << "Cancel keeps the channel";

        script.answer(true);
        // The context-menu Delete asks the same question. With Yes queued it removes 83, which is
        // still selected after the Cancel.
        test::click(w.window, "PopUpMenuDelete");
        ASSERT_EQ(w.rows().size(), 1u);
        EXPECT_EQ(w.rows()[0][0], "90");
        test::click(w.window, "btnOK");
        // After OK the deleted slot's frequency word reads 0, the free marker. The bank byte ends
        // as the case expects: still 1 with banks, 255 on the bankless build.
        EXPECT_EQ(w.ctx.image().getWord(w.slotAddress(rxSlot(c.bank, 83))), 0);
        EXPECT_EQ(w.ctx.image().getByte(w.ctx.models().variableAddress(kVarRxBank)),
                  c.bankByteAfterOk);
    }
}

// In the list Enter edits the selected channel and Delete deletes it, with its question; the
// window stays open (Enter used to press OK and close it).
TEST(TfrmRxChDataTest, EnterEditsAndDeleteDeletesTheSelectedRow) {
    popups::Script script;
    ChannelWindow w(kQM2200);
    w.ctx.image().setByte(w.ctx.models().variableAddress(kVarRxBank), 0);
    w.putChannel(rxSlot(0, 83), 477000000, "A");
    w.putChannel(rxSlot(0, 90), 477500000, "B");
    w.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    // Focus must be on the grid for the Return and Delete key presses to reach it; row 1 is
    // channel 90, since rows are in channel order.
    w.grid().setFocus();
    w.grid().selectRow(1);

    bool edited = false;
    test::whenModal<TfrmRxChEdit>([&](TfrmRxChEdit& dialog) {
        edited = true;
        EXPECT_EQ(text(dialog, "editChannel"), "90");
        test::click(dialog, "btnCancel");
    });
    QTest::keyClick(&w.grid(), Qt::Key_Return);
    EXPECT_TRUE(edited);
    EXPECT_TRUE(w.window.isVisible());

    // Yes is queued, so the question raised by the Delete key removes row 90 without a real box
    // appearing.
    script.answer(true);
    QTest::keyClick(&w.grid(), Qt::Key_Delete);
    ASSERT_EQ(script.shown.size(), 1u);
    EXPECT_EQ(script.shown[0].text, "Delete bank RX-A, channel 90?");
    ASSERT_EQ(w.rows().size(), 1u);
    EXPECT_EQ(w.rows()[0][0], "83");
    EXPECT_TRUE(w.window.isVisible());
    EXPECT_EQ(w.ctx.image().getWord(w.slotAddress(rxSlot(0, 90))), 477500000 / 12500)
        << "nothing stored before OK";
}

TEST(TfrmRxChDataTest, RejectedFrequencyKeepsDialogAndTextUntilEnterRoundsIt) {
    struct Case {
        const char* typed;
        const char* afterEnter; // the text Enter leaves, then OK takes
        const char* messageStart;
    };
    // Enter rounds to the nearest 12.5 kHz multiple and clamps to the range. 477.0050 is 5 kHz
    // above 477.0000 and 7.5 below 477.0125, so it rounds down; 477.0070 is 7 above and 5.5 below,
    // so it rounds up; 900 clamps to 819.1750. Empty or unparsable text is left as typed.
    const Case cases[] = {
        {"477.0050", "477.0000", "Invalid Frequency\n\nThe frequency must be a multiple"},
        {"477.0070", "477.0125", "Invalid Frequency\n\nThe frequency must be a multiple"},
        {"900", "819.1750", "Invalid Frequency\n\nEnter a frequency from 0.0125 to 819.1750"},
        {"", "", "Invalid Frequency\n\nEnter a frequency"},
        {"477..1", "477..1", "Invalid Frequency"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        popups::Script script;
        ChannelWindow w(kQM2200);
        w.window.show();
        bool stillOpen = false;
        test::whenModal<TfrmRxChEdit>([&](TfrmRxChEdit& dialog) {
            auto& freq = control<QLineEdit>(dialog, "editFreq");
            freq.setText(c.typed);
            test::click(dialog, "btnOK");
            // Recorded after the first OK: a refused frequency shows an error and keeps the dialog
            // open.
            stillOpen = dialog.isVisible();
            EXPECT_EQ(freq.text(), c.typed) << "nothing is rounded behind the person's back";
            QTest::keyClick(&freq, Qt::Key_Return);
            EXPECT_TRUE(dialog.isVisible()) << "Enter rounds; it does not press OK";
            EXPECT_EQ(freq.text(), c.afterEnter);
            // Text that Enter cannot correct is abandoned with reject; rounded text is accepted
            // with a second OK.
            if (std::string(c.afterEnter) == c.typed) {
                dialog.reject();
            } else {
                test::click(dialog, "btnOK");
            }
        });
        test::click(w.window, "btnAdd");
        EXPECT_TRUE(stillOpen);
        // The first message is the error from the first OK, and its opening words depend on why
        // the text was refused.
        ASSERT_GE(script.shown.size(), 1u);
        EXPECT_TRUE(script.shown[0].text.startsWith(c.messageStart))
            << script.shown[0].text.toStdString();
        EXPECT_EQ(script.shown[0].caption, "Error");
        // Read from the window's settings, not the image, since the window's own OK is never
        // pressed; an accepted add lands on channel 81, the first free one in bank 0.
        const std::vector<int> used = w.window.settings().usedChannels(0);
        if (std::string(c.afterEnter) == c.typed) {
            EXPECT_TRUE(used.empty());
        } else {
            ASSERT_EQ(used, std::vector<int>{81});
            EXPECT_EQ(rxFrequencyText(w.window.settings().channel(0, 81).frequencyHz),
                      c.afterEnter);
        }
    }
}

TEST(TfrmRxChDataTest, SpinButtonsStepTheTextByOneChannel) {
    ChannelWindow w(kQM2200);
    w.window.show();
    test::whenModal<TfrmRxChEdit>([](TfrmRxChEdit& dialog) {
        auto& freq = control<QLineEdit>(dialog, "editFreq");
        auto& spin = control<QAbstractSpinBox>(dialog, "udFreq");
        freq.setText("477.0050");
        // From off-grid text, one step up lands on the next multiple above, 477.0125, not 477.0050
        // plus a step; two steps down then give 476.9875.
        spin.stepUp();
        EXPECT_EQ(freq.text(), "477.0125");
        spin.stepDown();
        spin.stepDown();
        EXPECT_EQ(freq.text(), "476.9875");
        freq.setText("819.175");
        // At the top of the range a step up stays at 819.1750 and rewrites the short text to four
        // decimals.
        spin.stepUp();
        EXPECT_EQ(freq.text(), "819.1750");
        dialog.reject();
    });
    test::click(w.window, "btnAdd");
}

TEST(TfrmRxChDataTest, FullBankHasNoSpareChannel) {
    popups::Script script;
    ChannelWindow w(kQM2200);
    // Every channel of bank 0 gets a nonzero frequency word, so none is free.
    for (int n = kFirstRxChannel; n <= kLastRxChannel; ++n) {
        w.putChannel(rxSlot(0, n), 477000000, "");
    }
    w.window.show();
    EXPECT_EQ(w.rows().size(), 19u);
    test::click(w.window, "btnAdd"); // no dialog may open: the test would hang
    ASSERT_EQ(script.shown.size(), 1u);
    EXPECT_EQ(script.shown[0].text, "There are no spare channels.");
    EXPECT_EQ(script.shown[0].caption, "Add Channel");
}

TEST(TfrmRxChDataTest, CancelDropsChangesAndOkOfNothingKeepsTheImage) {
    ChannelWindow w(kQM2200);
    // The patterned image makes any stray write show up in the whole-image comparisons below.
    test::Bytes pattern = test::patternImage(0x2200, 5);
    const auto free81 = static_cast<std::size_t>(w.slotAddress(rxSlot(0, 81)));
    pattern[free81] = pattern[free81 + 1] = 0; // the one free channel of bank RX-A
    w.ctx.image().writeBlock(0, pattern.data(), 2048);
    w.window.show();
    const auto shown = w.rows();
    // OK accepts the dialog's defaults, so the grid gains a row that Cancel must then discard.
    test::whenModal<TfrmRxChEdit>([](TfrmRxChEdit& dialog) { test::click(dialog, "btnOK"); });
    test::click(w.window, "btnAdd");
    EXPECT_NE(w.rows(), shown);
    test::click(w.window, "btnCancel");
    // Cancel leaves all 2048 bytes as loaded.
    EXPECT_EQ(w.bytes(), pattern);

    w.window.show();
    EXPECT_EQ(w.rows(), shown) << "the next showing reloads the image";
    // OK with nothing changed must write the image back identical, byte for byte.
    test::click(w.window, "btnOK");
    EXPECT_EQ(w.bytes(), pattern);
}

TEST(TfrmRxChDataTest, ClearAllEmptiesTheShownBankInAnEngineeringBuild) {
    // Only the engineering build shows Clear All, which empties the bank on the shown tab, RX-A,
    // and leaves other banks alone.
    ChannelWindow w(BuildConfig::engineering());
    w.putChannel(rxSlot(0, 81), 477000000, "A");
    w.putChannel(rxSlot(1, 81), 477000000, "B");
    w.window.show();
    test::click(w.window, "btnClearAll");
    // An emptied grid keeps a single row of seven empty cells.
    EXPECT_EQ(w.rows(), std::vector<QStringList>{QStringList(7, QString())});
    test::click(w.window, "btnOK");
    EXPECT_EQ(w.ctx.image().getWord(w.slotAddress(rxSlot(0, 81))), 0);
    // The RX-B channel's name survives, showing the clear stayed within bank 0.
    EXPECT_EQ(w.ctx.image().getPackedText(w.slotAddress(rxSlot(1, 81)) + 2), "B");
}

} // namespace
} // namespace kav
