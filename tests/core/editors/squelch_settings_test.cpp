/*
 * Checks how SquelchSettings reads the squelch level, open debounce and minimum-open time from a
 * QM2200 image, and what it writes back. Bytes are set straight into the image with setByte, then
 * either loaded with load or edited through storeEdited, whose changed map lists each written
 * address with its new byte. The level is shown brought into 1..9. The debounce byte is taken as
 * milliseconds, and the minimum-open byte counts tens of milliseconds. A QM3100 build hides the
 * level, so it is never written.
 */
#include "core/editors/SquelchSettings.h"
#include "tests/support/EditorImages.h"

#include <gtest/gtest.h>

namespace kav {
namespace {

using test::modelsFor;
using test::qm2200;
using test::storeEdited;

TEST(SquelchSettingsTest, LoadsAndCorrectsAsShown) {
    struct Case {
        const char* what;
        int level, debounce, minOpen; // stored bytes
        // The expected level after it is brought into 1..9, and the minimum-open time at ten
        // milliseconds per stored unit: 15 gives 150 and 255 gives 2550.
        int shownLevel, shownMinOpen;
    };
    const Case cases[] = {
        {"typical", 4, 20, 15, 4, 150},
        {"erased", 255, 255, 255, 9, 2550},
        {"level 0 shows 1", 0, 0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh typical image, so bytes set by an earlier case do not
        // carry over.
        EEPROM image = test::typicalImage();
        image.setByte(qm2200(kVarSqlLevel), c.level);
        image.setByte(qm2200(kVarSqlOpenDebounce), c.debounce);
        image.setByte(qm2200(kVarSqlMinOpen), c.minOpen);
        const SquelchSettings s =
            SquelchSettings::load(image, modelsFor(0x2200), BuildConfig::delivered());
        EXPECT_TRUE(s.levelShown);
        EXPECT_EQ(s.level, c.shownLevel);
        // The debounce is shown exactly as stored: 20 stays 20 and 255 stays 255.
        EXPECT_EQ(s.debounceMs, c.debounce);
        EXPECT_EQ(s.minOpenMs, c.shownMinOpen);
    }
}

// An untouched OK changes nothing but the level brought into 1..9.
TEST(SquelchSettingsTest, UntouchedOkChangesOnlyTheLevelCorrection) {
    EEPROM typical = test::typicalImage();
    // An edit that touches nothing on a typical image gives an empty change map, so its OK writes
    // nothing.
    EXPECT_TRUE(storeEdited<SquelchSettings>(typical, [](auto&) {}).changed.empty());
    EEPROM erased = test::erasedImage();
    // The product ID word at address 0 makes the erased image read as a QM2200. Its level byte of
    // 255 is shown as 9 and written back as 9, which is the only change.
    erased.setWord(0, 0x2200);
    EXPECT_EQ(storeEdited<SquelchSettings>(erased, [](auto&) {}).changed,
              (std::map<int, int>{{qm2200(kVarSqlLevel), 9}}));
    EEPROM odd = test::oddImage(0x2200, 7);
    // A level already inside 1..9 needs no correction, so nothing else in this image is rewritten
    // either.
    odd.setByte(qm2200(kVarSqlLevel), 5);
    EXPECT_TRUE(storeEdited<SquelchSettings>(odd, [](auto&) {}).changed.empty());
}

// The debounce is stored as its milliseconds and the minimum-open time in tens: 125 ms becomes 12,
// which reads back as 120.
TEST(SquelchSettingsTest, StoresTimingsInTheirUnitsAndKeepsAHiddenLevel) {
    EEPROM image = test::typicalImage();
    EXPECT_EQ(storeEdited<SquelchSettings>(image,
                                           [](SquelchSettings& s) {
                                               s.level = 7;
                                               s.debounceMs = 33;
                                               s.minOpenMs = 125; // typed: the remainder is dropped
                                           })
                  .changed,
              (std::map<int, int>{{qm2200(kVarSqlLevel), 7},
                                  {qm2200(kVarSqlOpenDebounce), 33},
                                  {qm2200(kVarSqlMinOpen), 12}}));

    // A QM3100 build hides the level: it is neither shown nor written.
    const int level = mapAddress(AddressMap::QM3100, kVarSqlLevel);
    EEPROM qm3100 = test::oddImage(0x3100, 3);
    // Level byte 0 would be corrected to 1 if the level were handled. Its absence from the change
    // map below shows that the hidden level is left alone.
    qm3100.setByte(level, 0);
    const auto changed =
        storeEdited<SquelchSettings>(qm3100, {.config = {0x3100, 4, 0}}, [](SquelchSettings& s) {
            EXPECT_FALSE(s.levelShown);
            s.level = 5;
            s.debounceMs = 1;
        }).changed;
    // The level is not written even though the edit set it to 5.
    EXPECT_EQ(changed.count(level), 0u);
    EXPECT_EQ(changed.count(mapAddress(AddressMap::QM3100, kVarSqlOpenDebounce)), 1u);
}

} // namespace
} // namespace kav
