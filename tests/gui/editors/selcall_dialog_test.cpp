/*
 * Drives the Selcall Options dialog through EditorHarness as a user would, by typing, clicking and
 * choosing, then checks the controls shown and the exact EEPROM bytes OK writes. Unless a test
 * passes its own image or build, each harness loads the typical QM2200 image. Each result is
 * compared with h.changed() as a full address-to-value map, so any byte written beyond the
 * intended ones fails. Engineering builds get a separate harness because the tone period control
 * is hidden in the default build. The last test also opens the Selcall Memory dialog from this
 * one, and that dialog writes into the shared image on its own OK.
 */
#include "gui/common/UpDown.h"
#include "gui/editors/Selc_mem.h"
#include "gui/editors/Selcall.h"
#include "tests/gui/editors/EditorHarness.h"

#include <QClipboard>
#include <QLineEdit>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace kav {
namespace {

using Harness = test::EditorHarness<TfrmSelcall>;
using test::qm2200;

// The bytes a new name changes in the typical image.
std::map<int, int> nameBytes(const char* name) {
    // Builds the expected map by writing the name into a copy of the same image the harness loads,
    // so no test hard-codes the packed-text layout; the name starts four bytes past the ident
    // record.
    const EEPROM before = test::typicalImage();
    EEPROM after = before;
    after.setPackedText(qm2200(kVarSelcallIdent) + 4, name);
    return test::changedBytes(before, after);
}

void typeInto(QLineEdit& edit, const char* keys) {
    edit.setFocus();
    // Selecting all first makes the keys replace the whole field rather than insert at the cursor,
    // which every byte expectation built on typeInto relies on.
    edit.selectAll();
    QTest::keyClicks(&edit, keys);
}

TEST(TfrmSelcallTest, ControlsCarryTheirNamesAndCaptions) {
    Harness h;
    TfrmSelcall& d = h.open();
    EXPECT_EQ(d.windowTitle(), "Selcall Options");
    EXPECT_EQ(d.size(), QSize(674, 694));
    test::expectCaptions(d, {
                                {"blbRadioIdent", "Radio Ident:"},
                                {"Label5", "Radio Name:"},
                                {"chkAlertIndividualCall", "Alert Tones for Individual Calls"},
                                {"chkAlertGroupCall", "Alert Tones for Group Calls"},
                                {"chkBeepAlarms", "Enable Alert Slow Beeps"},
                                {"chkBeepAckEnable", "Enable Beep Acknowledge"},
                                {"chkUnmuteOnSelcall", "Unmute on receipt of Selcall"},
                                {"chkReenterQuiet", "Re-enter Quiet if no operator response"},
                                {"chkAcceptGroupCalls", "Accept Group Calls"},
                                {"lblRxGroupSize", "Group size:"},
                                {"lblAlertDuration", "Alert Duration / Response Timeout"},
                                {"chkAppendAni", "Append ANI on CALL-TO"},
                                {"chkLeadInDelay", "Lead-in delay "},
                                {"lblLeadInDelayl", "Lead in delay length:"},
                                {"chkLead_In_Tone", "Lead-in tone"},
                                {"chkSendGroupCalls", "Send Group Calls"},
                                {"lblTxGroupSize", "Group Size:"},
                                {"btnSelcallMem", "Edit Selcall Memories"},
                                {"chkUserModifyOwnIdent", "Enable User Modify Radio Ident"},
                                {"editUserModifyMemory", "Enable User Modify Selcall Memory"},
                                {"lblTonePeriod", "Tone period:"},
                                {"Label8", "ms"},
                                {"btnSelectAll", "Select All"},
                                {"btnDeselectAll", "Deselect All"},
                                {"OKBtn", "OK"},
                                {"CancelBtn", "Cancel"},
                                {"chkGs1", "1"},
                                {"chkGs40", "40"},
                                {"chkQuiet41", "41"},
                                {"chkQuiet80", "80"},
                                {"GroupBox2", "Receive Options"},
                                {"GroupBox3", "Transmit Options"},
                                {"gbGeneralOptions", "General Options"},
                                {"gbQuietMem", "Quiet Memory"},
                            });
    // Both group-size lists must hold exactly three entries; the ASSERT ends the test on a
    // different count before item 2 is compared with 1000.
    for (const char* list : {"comboRxGrpSize", "comboTxGrpSize"}) {
        auto& combo = h.find<QComboBox>(list);
        ASSERT_EQ(combo.count(), 3);
        EXPECT_EQ(combo.itemText(2), "1000");
    }
    EXPECT_EQ(h.find<UpDown>("udAlertDuration").maximum(), 25);
    EXPECT_EQ(h.find<UpDown>("udLeadInDelay").singleStep(), 100);
    // Both edits are read-only, so their values move only through the UpDown buddies or arrow
    // keys, which is how the OK cases change them with Key_Up.
    EXPECT_TRUE(h.find<QLineEdit>("editAlertDuration").isReadOnly());
    EXPECT_TRUE(h.find<QLineEdit>("editLeadInDelay").isReadOnly());
    EXPECT_EQ(h.find<QLineEdit>("editRadioAlpha").maxLength(), 5);
    // The typical image loads ident 12345 and name BASE1; the OK cases below start from these
    // values.
    EXPECT_EQ(h.find<QLineEdit>("MaskEditRadioIdent").displayText(), "12345");
    EXPECT_EQ(h.find<QLineEdit>("editRadioAlpha").text(), "BASE1");
    // Lead-in delay is shown as ten times its stored byte: 300 here, and one Up step of 100 stores
    // 40, as the OK case expects at byte 59.
    EXPECT_EQ(h.find<QLineEdit>("editLeadInDelay").text(), "300");
    // The tone period belongs to engineering builds.
    EXPECT_FALSE(h.find<QComboBox>("comboTonePeriod").isVisibleTo(&d));
    test::expectLaidOutCleanly(d);

    // A second harness with the engineering build config, product 0x2200 and the typical image, so
    // the tone period and its ms label can be checked as visible and loaded as 40.
    test::EditorHarness<TfrmSelcall> eng(BuildConfig::engineering(), 0x2200, test::typicalImage());
    eng.open();
    EXPECT_TRUE(eng.find<QComboBox>("comboTonePeriod").isVisibleTo(&eng.dialog));
    EXPECT_TRUE(eng.find<QLabel>("Label8").isVisibleTo(&eng.dialog));
    EXPECT_EQ(eng.find<QComboBox>("comboTonePeriod").currentText(), "40");
    test::expectLaidOutCleanly(eng.dialog);
}

TEST(TfrmSelcallTest, OneChangeAndOkWritesExactlyItsBytes) {
    // what names the case in the SCOPED_TRACE output, change acts on a freshly opened harness, and
    // changed is the whole map OK must produce, with no other byte allowed to differ.
    struct Case {
        const char* what;
        std::function<void(Harness&)> change;
        std::map<int, int> changed; // over the typical QM2200 image
    };
    // The ident case expects bytes that read in hex as 0 5 4 3 2 1, the typed digits after a
    // leading zero nibble; with letters typed the mask keeps only 543, and the two unfilled
    // positions are stored as F nibbles. The lower-case name case expects CAR-2: upper-cased, with
    // the @ dropped.
    const Case cases[] = {
        {"ident",
         [](Harness& h) { typeInto(h.find<QLineEdit>("MaskEditRadioIdent"), "54321"); },
         {{905, 0x05}, {906, 0x43}, {907, 0x21}}},
        {"ident with letters typed",
         [](Harness& h) { typeInto(h.find<QLineEdit>("MaskEditRadioIdent"), "5a4B3"); },
         {{905, 0x05}, {906, 0x43}, {907, 0xFF}}},
        {"name typed in lower case",
         [](Harness& h) { typeInto(h.find<QLineEdit>("editRadioAlpha"), "c@ar-2"); },
         nameBytes("CAR-2")},
        {"pasting into the name is refused",
         [](Harness& h) {
             // Ctrl+V with text on the clipboard must leave the name as loaded, and the case
             // expects an empty map, meaning OK writes nothing at all.
             QApplication::clipboard()->setText("x@y");
             auto& name = h.find<QLineEdit>("editRadioAlpha");
             name.selectAll();
             QTest::keyClick(&name, Qt::Key_V, Qt::ControlModifier);
             EXPECT_EQ(name.text(), "BASE1");
         },
         {}},
        {"individual alert off",
         [](Harness& h) { test::click(h.dialog, "chkAlertIndividualCall"); },
         {{37, 0x86}}},
        {"alert duration up",
         [](Harness& h) { QTest::keyClick(&h.find<QLineEdit>("editAlertDuration"), Qt::Key_Up); },
         {{64, 11}}},
        {"lead-in delay up",
         [](Harness& h) { QTest::keyClick(&h.find<QLineEdit>("editLeadInDelay"), Qt::Key_Up); },
         {{59, 40}}},
        {"lead-in tone off",
         [](Harness& h) { test::click(h.dialog, "chkLead_In_Tone"); },
         {{37, 0xC4}}},
        {"accept group calls off",
         [](Harness& h) { test::click(h.dialog, "chkAcceptGroupCalls"); },
         {{36, 0x41}}},
        {"accepted size 1000",
         [](Harness& h) { h.choose("comboRxGrpSize", "1000"); },
         {{36, 0x79}}},
        {"send group calls off",
         [](Harness& h) { test::click(h.dialog, "chkSendGroupCalls"); },
         {{36, 0x58}}},
        {"append ANI off", [](Harness& h) { test::click(h.dialog, "chkAppendAni"); }, {{36, 0x19}}},
        {"user may edit memories",
         [](Harness& h) { test::click(h.dialog, "editUserModifyMemory"); },
         {{39, 0x3E}}},
        {"quiet channel 80 off",
         [](Harness& h) { test::click(h.dialog, "chkQuiet80"); },
         {{185, 0x7F}}},
        {"quiet channel 1 off", [](Harness& h) { test::click(h.dialog, "chkGs1"); }, {{176, 0xFE}}},
        {"quiet memory cleared",
         [](Harness& h) { test::click(h.dialog, "btnDeselectAll"); },
         {{176, 0},
          {177, 0},
          {178, 0},
          {179, 0},
          {180, 0},
          {181, 0},
          {182, 0},
          {183, 0},
          {184, 0},
          {185, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        h.open();
        // Each case gets a fresh harness, so changes never accumulate from one case to the next.
        c.change(h);
        // OK must close the dialog, and only the listed bytes may differ from the image it opened
        // with.
        KAV_CLICK(h.dialog, "OKBtn");
        EXPECT_FALSE(h.dialog.isVisible());
        EXPECT_EQ(h.changed(), c.changed);
    }

    test::EditorHarness<TfrmSelcall> eng(BuildConfig::engineering(), 0x2200, test::typicalImage());
    eng.open();
    // Choosing 70 in the engineering build writes 70 at byte 69 and nothing else.
    eng.choose("comboTonePeriod", "70");
    KAV_CLICK(eng.dialog, "OKBtn");
    EXPECT_EQ(eng.changed(), (std::map<int, int>{{69, 70}}));
}

TEST(TfrmSelcallTest, CancelStoresNothing) {
    Harness h;
    h.open();
    // Several kinds of change at once (a button, two boxes, typed ident and name), then Cancel:
    // none of them may reach the image.
    for (const char* name : {"btnDeselectAll", "chkBeepAlarms", "chkSendGroupCalls"}) {
        test::click(h.dialog, name);
    }
    typeInto(h.find<QLineEdit>("MaskEditRadioIdent"), "99999");
    typeInto(h.find<QLineEdit>("editRadioAlpha"), "XYZ");
    KAV_CLICK(h.dialog, "CancelBtn");
    EXPECT_EQ(h.changed(), (std::map<int, int>{}));
}

TEST(TfrmSelcallTest, ErasedImageUntouchedOkKeepsIdentAndName) {
    Harness h(test::erasedImage());
    h.open();
    // An erased image loads the ident as FFFFF, the lead-in as 2000 and both group sizes as 1000.
    EXPECT_EQ(h.find<QLineEdit>("MaskEditRadioIdent").displayText(), "FFFFF");
    EXPECT_EQ(h.find<QLineEdit>("editLeadInDelay").text(), "2000");
    EXPECT_EQ(h.find<QComboBox>("comboRxGrpSize").currentText(), "1000");
    EXPECT_EQ(h.find<QComboBox>("comboTxGrpSize").currentText(), "1000");
    KAV_CLICK(h.dialog, "OKBtn");
    // Untouched OK still writes two bytes: lead-in 200, the shown 2000 at ten per unit, and alert
    // duration 25, the UpDown maximum; ident and name stay erased.
    EXPECT_EQ(h.changed(), (std::map<int, int>{{59, 200}, {64, 25}}));
}

TEST(TfrmSelcallTest, GroupSizeListsStartEmptyWhenTheirBoxIsClear) {
    Harness h;
    h.open(); // shows 100 received and 10 sent
    KAV_CLICK(h.dialog, "CancelBtn");
    h.ctx.image().setByte(qm2200(kVarOptions3), 0x40); // no group calls either way
    // before is reset to the altered image so changed() reports only what the second OK writes,
    // not the byte set above.
    h.before = h.ctx.image();
    h.open();
    // With both group boxes clear, neither size list has a current item.
    EXPECT_EQ(h.find<QComboBox>("comboRxGrpSize").currentIndex(), -1);
    EXPECT_EQ(h.find<QComboBox>("comboTxGrpSize").currentIndex(), -1);
    test::click(h.dialog, "chkAcceptGroupCalls"); // ticked, no size chosen: the smallest
    KAV_CLICK(h.dialog, "OKBtn");
    // Only byte 36 changes; the send side stays as loaded.
    EXPECT_EQ(h.changed(), (std::map<int, int>{{36, 0x48}}));
}

TEST(TfrmSelcallTest, StoredValuesTheControlsCannotTypeAreShownAsStored) {
    EEPROM image = test::typicalImage();
    // The stored ident ends in the hex digit A, which the mask does not let a user type, and the
    // lead-in byte 5 shows as 50.
    image.setHexString("0001234A", qm2200(kVarSelcallIdent), 4);
    image.setByte(qm2200(kVarLeadToneLength), 5);
    Harness h(image);
    h.open();
    auto& ident = h.find<QLineEdit>("MaskEditRadioIdent");
    EXPECT_EQ(ident.displayText(), "1234A");
    auto& lead = h.find<QLineEdit>("editLeadInDelay");
    EXPECT_EQ(lead.text(), "50");
    KAV_CLICK(h.dialog, "OKBtn");
    EXPECT_EQ(h.changed(), (std::map<int, int>{})) << "stored 5 and the ident's A kept";

    // Reopened on the same image: one Up step from 50 gives 150, stored as 15, and a digit typed
    // at the A's position replaces it, changing only byte 907.
    h.open();
    QTest::keyClick(&lead, Qt::Key_Up);
    EXPECT_EQ(lead.text(), "150");
    ident.setFocus();
    ident.setCursorPosition(4);
    QTest::keyClicks(&ident, "B7"); // B is refused, 7 replaces the A
    EXPECT_EQ(ident.displayText(), "12347");
    KAV_CLICK(h.dialog, "OKBtn");
    EXPECT_EQ(h.changed(), (std::map<int, int>{{59, 15}, {907, 0x47}}));
}

// A mask-511 build told by the radio that it is a QM1300, which has no ident, name, alert time,
// lead-in or Quiet Memory: nothing of those is written, and the ident cannot be typed.
TEST(TfrmSelcallTest, RecordsTheModelLacksAreNeitherEditedNorWritten) {
    Harness h({0x2200, 511, 0}, 0x1300, test::oddImage(0x1300, 8));
    h.open();
    EXPECT_FALSE(h.find<QLineEdit>("MaskEditRadioIdent").isEnabled());
    EXPECT_FALSE(h.find<QLineEdit>("editRadioAlpha").isEnabled());
    test::click(h.dialog, "btnDeselectAll");
    QTest::keyClick(&h.find<QLineEdit>("editLeadInDelay"), Qt::Key_Up);
    QTest::keyClick(&h.find<QLineEdit>("editAlertDuration"), Qt::Key_Up);
    KAV_CLICK(h.dialog, "OKBtn");
    // The test pins no values, only that every write falls within bytes 34 to 39, although the
    // Quiet Memory, lead-in and alert controls were all changed.
    for (const auto& [address, value] : h.changed()) {
        EXPECT_TRUE(address >= 34 && address <= 39) << "written at " << address;
    }
}

TEST(TfrmSelcallTest, EditSelcallMemoriesOpensTheMemoryEditorWithFiveDigits) {
    Harness h;
    h.open();
    // The lambda runs against the modal dialog the button opens; the ASSERT below treats a null
    // result as no dialog having opened.
    QDialog* opened = test::onModalOpenedBy(h.dialog, "btnSelcallMem", [](QDialog& memories) {
        EXPECT_EQ(memories.windowTitle(), "Selcall Memory");
        auto& grid = test::control<QTableWidget>(memories, "sgSelcallMemory");
        // Row 2 is memory entry 1, since row 0 holds the headers; its code shows five digits, the
        // ident length checked below.
        EXPECT_EQ(grid.item(2, 1)->text(), "77101");
        EXPECT_EQ(grid.item(2, 2)->text(), "TRUCK");
        grid.item(2, 2)->setText("VAN");
        test::click(memories, "OKBtn"); // writes at once, whatever the Selcall editor does
    });
    ASSERT_NE(opened, nullptr);
    // The Selcall dialog keeps the memory editor it opened, reachable through selcallIdents().
    EXPECT_EQ(h.dialog.selcallIdents(), opened);
    EXPECT_EQ(h.dialog.selcallIdents()->identLength(), 5);
    KAV_CLICK(h.dialog, "CancelBtn");
    // Cancel here does not undo the memory editor's write: VAN reads back at entry 1's name, 8 + 4
    // = 12 bytes into the memory block.
    EXPECT_EQ(h.ctx.image().getPackedText(qm2200(kVarSelcallMem) + 12), "VAN");
}

} // namespace
} // namespace kav
