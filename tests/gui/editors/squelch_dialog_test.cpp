/*
 * Checks the Squelch dialog: the level, mute debounce and minimum open time it loads from the
 * image, the limits its edits enforce as keys are typed, and which bytes OK and Cancel leave
 * changed. The minimum open time is shown as ten times its stored byte, so 15 shows as 150. A
 * QM3100 build hides the level group and must not write it.
 */
#include "gui/common/UpDown.h"
#include "gui/editors/Squelch.h"
#include "tests/gui/editors/EditorHarness.h"

#include <QGroupBox>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace kav {
namespace {

using Harness = test::EditorHarness<TfrmSquelch>;
using test::qm2200;

TEST(TfrmSquelchTest, ControlsCarryTheirNamesCaptionsAndTheLoadedValues) {
    EEPROM image = test::typicalImage();
    image.setByte(qm2200(kVarSqlLevel), 0);
    image.setByte(qm2200(kVarSqlOpenDebounce), 20);
    image.setByte(qm2200(kVarSqlMinOpen), 15);
    Harness h(image);
    TfrmSquelch& d = h.open();
    EXPECT_EQ(d.windowTitle(), "Squelch");
    EXPECT_EQ(d.size(), QSize(422, 170));
    EXPECT_EQ(h.find<QGroupBox>("gbSquelchLevel").title(), "Squelch Level");
    EXPECT_EQ(h.find<QGroupBox>("GroupBox1").title(), "Squelch Timing");
    EXPECT_EQ(h.find<QLineEdit>("editSqlLevel").text(), "1") << "level 0 shows 1";
    EXPECT_EQ(h.find<QLineEdit>("editMuteDebounce").text(), "20");
    EXPECT_EQ(h.find<QLineEdit>("editMuteOpen").text(), "150");
    EXPECT_EQ(h.find<UpDown>("udMuteOpen").singleStep(), 10);
    EXPECT_EQ(h.find<UpDown>("udSqlLevel").maximum(), 9);
}

TEST(TfrmSquelchTest, OkStoresWhatWasChangedAndCancelNothing) {
    Harness h;
    h.open();
    h.find<UpDown>("udSqlLevel").stepBy(1);
    QLineEdit& minOpen = h.find<QLineEdit>("editMuteOpen");
    minOpen.selectAll();
    QTest::keyClicks(&minOpen, "125");
    // Cancel after changing both the level and the open time must leave the image unchanged.
    KAV_CLICK(h.dialog, "btnCancel");
    EXPECT_TRUE(h.changed().empty());

    h.open();
    // The level is read after reopening, so the expected byte is one above whatever the image
    // holds; the open time typed as 125 stores 12, the shown value divided by ten with the
    // remainder dropped.
    const int level = h.find<UpDown>("udSqlLevel").position();
    h.find<UpDown>("udSqlLevel").stepBy(1);
    minOpen.selectAll();
    QTest::keyClicks(&minOpen, "125");
    KAV_CLICK(h.dialog, "btnOK");
    EXPECT_EQ(h.changed(), (std::map<int, int>{{qm2200(kVarSqlLevel), level + 1},
                                               {qm2200(kVarSqlMinOpen), 12}}));
}

// A number the field cannot hold is refused as it is typed: 300 in the debounce (at most
// 255 ms) stops at 30, and OK stores what was shown, not a silently cut-down 255.
TEST(TfrmSquelchTest, TypingRefusesNumbersOutsideTheRange) {
    Harness h;
    h.open();
    struct Case {
        const char* edit;
        const char* typed;
        const char* shown;
    };
    // Each case types into a fully selected field, and a key that would take the value past its
    // range is refused: 2551 stops at 255, while 2550 fits the open time's range of ten times a
    // byte.
    for (const Case& c : {Case{"editMuteDebounce", "300", "30"},
                          Case{"editMuteOpen", "2551", "255"}, Case{"editMuteOpen", "2550", "2550"},
                          Case{"editSqlLevel", "12", "1"}, Case{"editMuteDebounce", "2x5", "25"}}) {
        QLineEdit& edit = h.find<QLineEdit>(c.edit);
        edit.selectAll();
        QTest::keyClicks(&edit, c.typed);
        EXPECT_EQ(edit.text(), c.shown) << c.edit << " " << c.typed;
    }
    QLineEdit& debounce = h.find<QLineEdit>("editMuteDebounce");
    debounce.selectAll();
    QTest::keyClicks(&debounce, "300");
    KAV_CLICK(h.dialog, "btnOK");
    EXPECT_EQ(h.ctx.image().getByte(qm2200(kVarSqlOpenDebounce)), 30);
}

TEST(TfrmSquelchTest, Qm3100BuildHidesTheLevelAndLeavesIt) {
    EEPROM image = test::oddImage(0x3100, 4);
    Harness h({0x3100, 4, 0}, 0x3100, image);
    h.open();
    EXPECT_FALSE(h.find<QGroupBox>("gbSquelchLevel").isVisible());
    KAV_CLICK(h.dialog, "btnOK");
    // The level address comes from the QM3100 address map, and OK must leave it out of the changed
    // bytes.
    EXPECT_EQ(h.changed().count(mapAddress(AddressMap::QM3100, kVarSqlLevel)), 0u);
}

} // namespace
} // namespace kav
