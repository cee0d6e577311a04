/*
 * Tests the selcall-settings editor across the QM2200, QM1500 and QM1300 maps with delivered and
 * engineering builds. storeEdited loads SelcallSettings from an image, applies an edit, stores
 * into that same image and reports the changed addresses. untouchedOk wraps it with an empty edit
 * for one model and build. The cases cover corrections made on load, records a model lacks, ident
 * and name written only on change, group-call bits in Options-3, values out of range and the Quiet
 * Memory bitmap split into two halves.
 */
#include "core/editors/SelcallSettings.h"
#include "tests/support/EditorImages.h"

#include <gtest/gtest.h>

namespace kav {
namespace {

using test::modelsFor;
using test::qm2200;

const BuildConfig kDelivered = BuildConfig::delivered();
// In these tests the engineering build differs by also correcting the tone period, for example 255
// to 40 at address 69.
const BuildConfig kEngineering = BuildConfig::engineering();

using test::storeEdited;

// Takes the image by value, so the case's own image stays as it was; returns only what an OK with
// no edits writes.
std::map<int, int> untouchedOk(EEPROM image, std::uint32_t model, const BuildConfig& config) {
    return storeEdited<SelcallSettings>(image, {.config = config, .model = model},
                                        [](SelcallSettings&) {})
        .changed;
}

TEST(SelcallSettingsTest, UntouchedOkChangesOnlyTheLoadCorrections) {
    struct Case {
        const char* what;
        EEPROM image;
        std::uint32_t model;
        BuildConfig config;
        std::map<int, int> changed;
    };
    // Both typical cases must change nothing, so the typical image already holds values in range.
    const Case cases[] = {
        {"typical", test::typicalImage(), 0x2200, kDelivered, {}},
        {"typical, engineering", test::typicalImage(), 0x2200, kEngineering, {}},
        // Alert time 255 -> 25 and lead-in 255 -> 200; the ident, its hidden digits and the
        // name keep their bytes.
        {"erased", test::erasedImage(), 0x2200, kDelivered, {{64, 25}, {59, 200}}},
        {"erased, engineering",
         test::erasedImage(),
         0x2200,
         kEngineering,
         {{64, 25}, {59, 200}, {69, 40}}},
        // "Options-3" 0xFC sends groups with bit 2 only: shown as 1000, stored as its code.
        {"odd", test::oddImage(0x2200, 0), 0x2200, kDelivered, {{36, 0xFF}, {64, 25}}},
        {"QM1500 erased", test::erasedImage(), 0x1500, {0x1500, 128, 0}, {{64, 25}, {59, 200}}},
        // The QM1300 has no ident, alert time, lead-in or Quiet Memory: none is written.
        {"mask 511, QM1300 map", test::erasedImage(), 0x1300, {0x2200, 511, 1}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(untouchedOk(c.image, c.model, c.config), c.changed);
    }
}

// The QM1300 has no ident, name or Quiet Memory; a QM2200 build that was told it talks to one
// must not write them at -1 plus an offset, on the product ID and the calibration.
TEST(SelcallSettingsTest, RecordsTheModelLacksAreNeverWritten) {
    EEPROM image = test::oddImage(0x1300, 2);
    const auto changed =
        storeEdited<SelcallSettings>(image, {.config = {0x2200, 511, 1}, .model = 0x1300},
                                     [](SelcallSettings& s) {
                                         // For a model without an ident, load shows five blanks
                                         // and an empty name.
                                         EXPECT_FALSE(s.identPresent);
                                         EXPECT_EQ(s.ident, "     ");
                                         EXPECT_EQ(s.name, "");
                                         s.ident = "12345";
                                         s.name = "CAR";
                                         s.quiet.fill(false);
                                         s.alertDuration = 3;
                                         s.leadInDelayMs = 500;
                                         s.tonePeriod = 20;
                                     })
            .changed;
    // Every field is edited, yet only addresses 34 to 39 may be written.
    for (const auto& [address, value] : changed) {
        EXPECT_TRUE(address >= 34 && address <= 39) << "written at " << address;
    }
}

TEST(SelcallSettingsTest, ErasedImageShowsEverythingOn) {
    const SelcallSettings s =
        SelcallSettings::load(test::erasedImage(), modelsFor(0x2200), kEngineering);
    // Erased digits show as F and an erased name as underscores, both kept as stored.
    EXPECT_EQ(s.ident, "FFFFF");
    EXPECT_EQ(s.name, "_____");
    EXPECT_TRUE(s.alertIndividualCall && s.alertGroupCall && s.beepAlarms && s.beepAck &&
                s.unmuteOnSelcall && s.reenterQuiet && s.leadInTone && s.appendAni &&
                s.leadInDelay && s.userModifiesIdent && s.userModifiesMemory);
    EXPECT_TRUE(s.acceptGroupCalls && s.sendGroupCalls);
    // Both sizes are indexes into kGroupSizes; with every bit set, each shows 1000.
    EXPECT_EQ(SelcallSettings::kGroupSizes[static_cast<std::size_t>(s.rxGroupSize)], "1000");
    EXPECT_EQ(SelcallSettings::kGroupSizes[static_cast<std::size_t>(s.txGroupSize)], "1000");
    EXPECT_EQ(s.alertDuration, 25);
    // Lead-in is the stored byte times 10, so the corrected 200 shows as 2000 ms.
    EXPECT_EQ(s.leadInDelayMs, 2000);
    EXPECT_EQ(s.tonePeriod, 40);
    EXPECT_EQ(std::count(s.quiet.begin(), s.quiet.end(), true), 80);
}

TEST(SelcallSettingsTest, IdentIsWrittenOnlyWhenChanged) {
    struct Case {
        const char* stored;
        const char* shown;
        const char* typed; // nullptr: left as shown
        const char* expected;
    };
    // The ident is written only when the text changed: it is then right-aligned into eight digits,
    // with zeros in front and 15 (F) for each blank.
    const Case cases[] = {
        {"00012345", "12345", nullptr, "00012345"},
        {"98765432", "65432", nullptr, "98765432"}, // hidden digits survive an untouched OK
        {"FFFFFFFF", "FFFFF", nullptr, "FFFFFFFF"},
        {"0001234A", "1234A", nullptr, "0001234A"}, // A-F shown as stored
        {"FFFFFFFF", "FFFFF", "12345", "00012345"},
        {"98765432", "65432", "12345", "00012345"}, // a typed ident has zeros in front
        {"FFFFFFFF", "FFFFF", "  123", "000FF123"}, // a blank position stores 15
        {"00012345", "12345", "123", "000FF123"},   // right-aligned when shorter
    };
    const int ident = qm2200(kVarSelcallIdent);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored + std::string(" ") + (c.typed ? c.typed : "untouched"));
        EEPROM image = test::typicalImage();
        image.setHexString(c.stored, ident, 4);
        storeEdited<SelcallSettings>(image, {.config = kDelivered}, [&](SelcallSettings& s) {
            EXPECT_EQ(s.ident, c.shown);
            if (c.typed != nullptr) {
                s.ident = c.typed;
            }
        });
        EXPECT_EQ(image.getHexString(ident, 4), c.expected);
    }
}

TEST(SelcallSettingsTest, NameIsWrittenOnlyWhenChanged) {
    const int name = qm2200(kVarSelcallIdent) + 4;
    EEPROM image = test::erasedImage();
    image.setPackedText(name, "AB");
    // A stray byte after the end mark must survive an untouched OK, so only the usual corrections
    // at 59 and 64 appear.
    image.setByte(name + 3, 0x17); // bytes after the end mark
    EXPECT_EQ(storeEdited<SelcallSettings>(image, {.config = kDelivered}, [](SelcallSettings&) {})
                  .changed,
              (std::map<int, int>{{59, 200}, {64, 25}}));
    storeEdited<SelcallSettings>(image, {.config = kDelivered},
                                 [](SelcallSettings& s) { s.name = "CAR-2"; });
    EXPECT_EQ(image.getPackedText(name), "CAR-2");
}

TEST(SelcallSettingsTest, GroupCallSizesAreThermometerCodes) {
    struct Case {
        const char* what;
        int options3;
        void (*edit)(SelcallSettings&);
        int expected;
    };
    // Send uses bits 0 to 2 and accept uses bits 3 to 5, filled from the low bit up to the size:
    // accept 10 is 0x08, 100 is 0x18 and 1000 is 0x38. The highest set bit picks the size shown,
    // so 0x20 alone is stored back as 0x38.
    const Case cases[] = {
        {"accept ticked, no size: 10", 0x00, [](SelcallSettings& s) { s.acceptGroupCalls = true; },
         0x08},
        {"send ticked, no size: 10", 0x00, [](SelcallSettings& s) { s.sendGroupCalls = true; },
         0x01},
        {"accept 100", 0x00,
         [](SelcallSettings& s) {
             s.acceptGroupCalls = true;
             s.rxGroupSize = 1;
         },
         0x18},
        {"send cleared whatever the list shows", 0x47,
         [](SelcallSettings& s) { s.sendGroupCalls = false; }, 0x40},
        {"accept cleared", 0x7F, [](SelcallSettings& s) { s.acceptGroupCalls = false; }, 0x47},
        {"bit 5 alone shows 1000", 0x20, [](SelcallSettings&) {}, 0x38},
        {"bit 4 alone shows 100", 0x10, [](SelcallSettings&) {}, 0x18},
    };
    const TradioInfo models = modelsFor(0x2200);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EEPROM image = test::typicalImage();
        image.setByte(qm2200(kVarOptions3), c.options3);
        storeEdited<SelcallSettings>(image, {.config = kDelivered}, c.edit);
        EXPECT_EQ(image.getByte(qm2200(kVarOptions3)), c.expected);
    }
    // Cleared boxes show no size, whatever an earlier load showed.
    EEPROM none = test::typicalImage();
    // 0x40 sets none of bits 0 to 5, so neither box is ticked.
    none.setByte(qm2200(kVarOptions3), 0x40);
    const SelcallSettings s = SelcallSettings::load(none, models, kDelivered);
    EXPECT_FALSE(s.acceptGroupCalls || s.sendGroupCalls);
    EXPECT_EQ(s.rxGroupSize, SelcallSettings::kNoSelection);
    EXPECT_EQ(s.txGroupSize, SelcallSettings::kNoSelection);
}

TEST(SelcallSettingsTest, StoredValuesOutOfRangeAreBroughtIntoRange) {
    struct Case {
        const char* what;
        int variable;
        int stored;
        BuildConfig config;
        int shown;
        int expected;
    };
    // A value outside the list's range is shown clamped, but 5 stays 5 on OK; 0 becomes 1, 201
    // becomes 200 and alert 26 becomes 25. Tone period 45 shows as 40 and is corrected only when
    // the engineering build shows it.
    const Case cases[] = {
        {"lead-in below the spin's range", kVarLeadToneLength, 5, kDelivered, 50, 5},
        {"lead-in 0", kVarLeadToneLength, 0, kDelivered, 10, 1},
        {"lead-in 201", kVarLeadToneLength, 201, kDelivered, 2000, 200},
        {"alert 26", kVarSelcallAlertTime, 26, kDelivered, 25, 25},
        {"tone period 45", kVarToneLength, 45, kEngineering, 40, 40},
        {"tone period 70", kVarToneLength, 70, kEngineering, 70, 70},
        {"tone period 45 not shown", kVarToneLength, 45, kDelivered, 40, 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EEPROM image = test::typicalImage();
        image.setByte(qm2200(c.variable), c.stored);
        storeEdited<SelcallSettings>(image, {.config = c.config}, [&](SelcallSettings& s) {
            const int shown = c.variable == kVarLeadToneLength     ? s.leadInDelayMs
                              : c.variable == kVarSelcallAlertTime ? s.alertDuration
                                                                   : s.tonePeriod;
            EXPECT_EQ(shown, c.shown);
        });
        EXPECT_EQ(image.getByte(qm2200(c.variable)), c.expected);
    }
}

TEST(SelcallSettingsTest, QuietMemoryKeepsTheReceiveOnlyMemberships) {
    EEPROM image = test::oddImage(0x2200, 4);
    const int quiet = qm2200(kVarQuietMem);
    const auto changed =
        storeEdited<SelcallSettings>(image, {.config = kDelivered}, [](SelcallSettings& s) {
            s.quiet.fill(false);
            s.quiet[79] = true;
        }).changed;
    // Only the ten Quiet Memory bytes and the alert-time correction at 64 may change.
    for (const auto& [address, value] : changed) {
        EXPECT_TRUE((address >= quiet && address < quiet + 10) || address == 64) << address;
    }
    // Channel 80 is bit 7 of the tenth byte, and the other bits in that byte are cleared.
    EXPECT_EQ(image.getByte(quiet + 9), 0x80);

    // The QM1500 keeps it as 5 bytes at "Quiet Mem" and 5 at "Quiet Mem (ext)".
    EEPROM qm1500 = test::erasedImage();
    const auto split =
        storeEdited<SelcallSettings>(qm1500, {.config = {0x1500, 128, 0}}, [](SelcallSettings& s) {
            s.quiet.fill(true);
            s.quiet[0] = false;
            s.quiet[40] = false;
        }).changed;
    // Channel 1 is bit 0 of the main half at 154 and channel 41 is bit 0 of the "(ext)" half at
    // 200, each turning 0xFF into 0xFE; 59 and 64 are the erased-image corrections.
    EXPECT_EQ(split, (std::map<int, int>{{154, 0xFE}, {200, 0xFE}, {59, 200}, {64, 25}}));
}

} // namespace
} // namespace kav
