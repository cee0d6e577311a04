/*
 * Tests the scan-settings editor by loading EEPROM images into ScanSettings, editing fields,
 * storing them back and comparing the byte addresses that changed. storeEdited runs load, an edit
 * callback and store for a chosen build and model. It writes into the image it is given and
 * returns the changed addresses with their new values. kUntouched stands for pressing OK without
 * an edit, so whatever it reports is a correction made on load. The cases cover typical, erased
 * and patterned images, builds told of a different model, priority-channel and scan-memory choice,
 * per-model bitmap layouts and skip-time entry.
 */
#include "core/editors/ScanSettings.h"
#include "tests/support/EditorImages.h"

#include <gtest/gtest.h>

namespace kav {
namespace {

using test::changedBytes;
using test::modelsFor;
using test::qm2200;

// Build configuration for every case that does not name its own.
const BuildConfig kDelivered = BuildConfig::delivered();

using test::storeEdited;

// Changes nothing, so any byte storeEdited reports as changed comes from a correction made while
// loading.
const auto kUntouched = [](ScanSettings&) {
};

// Marks a receive-only slot as used by writing a nonzero word into its 6-byte record, so slot 4
// lands at table + 24; table defaults to the QM2200 address of the receive-only channel list.
void useRxSlot(EEPROM& image, int slot, int table = qm2200(kVarRxOnlyChannels)) {
    image.setWord(table + 6 * slot, 38162); // 477.025 MHz
}

TEST(ScanSettingsTest, UntouchedOkChangesOnlyTheLoadCorrections) {
    // changed maps each written address to its new byte; an empty map means OK leaves the image as
    // it was.
    struct Case {
        const char* what;
        EEPROM image;
        std::uint32_t model;
        BuildConfig config;
        std::map<int, int> changed;
    };
    const Case cases[] = {
        {"typical", test::typicalImage(), 0x2200, kDelivered, {}},
        // Priority channel 255 -> 1, check rate 255 -> 10, skip time 255 -> 3, and of the two
        // scan-memory bits the one tested first wins.
        {"erased",
         test::erasedImage(),
         0x2200,
         kDelivered,
         {{51, 1}, {50, 10}, {85, 3}, {30, 0xDF}}},
        // Pattern bytes: Pri Chk Rate 94 -> 10, Pri Channel 101 -> 1; the rest is valid.
        {"odd", test::oddImage(0x2200, 0), 0x2200, kDelivered, {{50, 10}, {51, 1}}},
        {"QM1500 erased",
         test::erasedImage(),
         0x1500,
         {0x1500, 128, 0},
         {{51, 1}, {50, 10}, {30, 0xDF}}},
        // A QM2200 build told by the radio that it is a QM1500 or a QM1300: records those
        // models lack are neither read nor written (only the pattern's priority bytes are
        // corrected).
        {"mask 511, QM1500 map",
         test::oddImage(0x1500, 3),
         0x1500,
         {0x2200, 511, 0},
         {{50, 10}, {51, 1}}},
        {"mask 511, QM1300 map",
         test::erasedImage(),
         0x1300,
         {0x2200, 511, 0},
         {{51, 1}, {50, 10}, {85, 3}, {30, 0xDF}}},
        // QM1500 capabilities over the QM1700SBT map, whose "(ext)" entries are 0.
        {"QM1500 build, QM1700SBT map",
         test::oddImage(0x1701, 5),
         0x1701,
         {0x1500, 511, 0},
         {{50, 10}, {51, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case array is const and storeEdited writes into the image, so each case works on its
        // own copy.
        EEPROM image = c.image;
        EXPECT_EQ(
            storeEdited<ScanSettings>(image, {.config = c.config, .model = c.model}, kUntouched)
                .changed,
            c.changed);
    }
}

// Edits of records the current model lacks go nowhere: a record at -1 or at a placeholder 0
// plus its offset would land on the product ID and the calibration.
TEST(ScanSettingsTest, RecordsTheModelLacksAreNeverWritten) {
    struct Case {
        const char* what;
        std::uint32_t model;
        BuildConfig config;
    };
    const Case cases[] = {
        {"QM2200 build, QM1500 map: no Trawl memory, skip time or bank", 0x1500, {0x2200, 511, 0}},
        {"QM1500 build, QM1700SBT map: \"(ext)\" halves at 0", 0x1701, {0x1500, 511, 0}},
        {"QM1300 build, QM1700SBT map: scan memory byte at 0", 0x1701, {0x1300, 511, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The patterned image follows the claimed model's map, not the build's, which is the
        // mismatch under test.
        EEPROM image = test::oddImage(static_cast<std::uint16_t>(c.model), 7);
        const auto changed =
            storeEdited<ScanSettings>(image, {.config = c.config, .model = c.model},
                                      [](ScanSettings& s) {
                                          // Clearing every memory, setting a long skip time and
                                          // picking memory 1 gives each record that could be
                                          // missing something to write.
                                          for (ChannelFlags& memory : s.memories) {
                                              memory.fill(false);
                                          }
                                          s.skipTime = 990;
                                          s.scanMemory = 1;
                                      })
                .changed;
        // Only the lower bound is checked: every correct write, load corrections included, lies at
        // 30 or above in these maps.
        for (const auto& [address, value] : changed) {
            EXPECT_GE(address, 30) << "written at " << address;
        }
    }
}

TEST(ScanSettingsTest, ErasedImageShowsTheCorrectedValuesAndEveryBoxTicked) {
    const TradioInfo models = modelsFor(0x2200);
    // Erased bytes read 255, so each value below is either what load substitutes for 255 or a set
    // bit shown as a ticked box.
    const ScanSettings s = ScanSettings::load(test::erasedImage(), models, kDelivered);
    EXPECT_EQ(priorityChannelName(s.priorityChannel), "CB 01");
    EXPECT_EQ(s.priorityCheckRate, 10);
    // Skip time is the stored byte times 10, so the corrected 3 shows as 30 (compare 2540 stored
    // as 254 further down).
    EXPECT_EQ(s.skipTime, 30);
    EXPECT_EQ(s.scanMemoryCount, 3);
    EXPECT_EQ(scanMemoryName(s.scanMemory), "Scan memory 2");
    EXPECT_EQ(s.priorityChannels.size(), 80u) << "no receive-only channel is stored";
    for (bool d : s.duplex) {
        EXPECT_TRUE(d);
    }
    for (const ChannelFlags& memory : s.memories) {
        EXPECT_EQ(std::count(memory.begin(), memory.end(), true), 80);
    }
    EXPECT_TRUE(s.threeBeeps && s.transmitOnPriority && s.groupScan[0] && s.groupScan[1]);
    EXPECT_TRUE(s.userModifiesTrawl && s.userModifiesScanMode);
}

TEST(ScanSettingsTest, PriorityChannelIsOneOfTheChannelsOnOffer) {
    // bank is the stored bank byte, rxListed the receive-only items offered after the CB channels,
    // and shown the priority channel that load settles on.
    struct Case {
        const char* what;
        int stored;
        std::vector<int> usedSlots;
        int bank;
        std::vector<int> rxListed;
        int shown;
    };
    // By these cases, slot s in bank b is listed as channel 81 + s - 20 * b, for the first 19
    // slots of the bank only: slot 4 in bank 0 is RX 85, and slot 21 in bank 1 is RX 82.
    const Case cases[] = {
        {"RX 85 present", 85, {0, 4}, 0, {81, 85}, 85},
        {"RX 85 empty", 85, {0}, 0, {81}, 1},
        {"CB 80", 80, {}, 0, {}, 80},
        {"zero", 0, {}, 0, {}, 1},
        {"120 has no item", 120, {0, 19, 39}, 0, {81}, 1},
        {"180 reads no slot past the table", 180, {}, 4, {}, 1},
        {"the twentieth slot of a bank is never listed", 99, {18, 19}, 0, {99}, 99},
        {"bank 1", 82, {1, 21}, 1, {82}, 82},
        {"bank byte out of range means bank 0", 82, {1, 21}, 7, {82}, 82},
    };
    const TradioInfo models = modelsFor(0x2200);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EEPROM image = test::erasedImage();
        for (int slot : c.usedSlots) {
            useRxSlot(image, slot);
        }
        image.setByte(qm2200(kVarRxBank), c.bank);
        image.setByte(qm2200(kVarPriChannel), c.stored);
        const ScanSettings s = ScanSettings::load(image, models, kDelivered);
        // The first 80 items are the CB channels, so the rest are the receive-only items in use.
        const std::vector<int> rx(s.priorityChannels.begin() + 80, s.priorityChannels.end());
        EXPECT_EQ(rx, c.rxListed);
        EXPECT_EQ(s.priorityChannel, c.shown);
        EEPROM after = image;
        // Storing what was loaded writes the settled channel back, so a stored value with no item
        // (120, 180, 0, or an empty RX 85) is replaced by 1.
        store(s, after, models);
        EXPECT_EQ(after.getByte(qm2200(kVarPriChannel)), c.shown);
    }
    // Channel names use two digits, with the CB prefix up to 80 and RX above it.
    EXPECT_EQ(priorityChannelName(7), "CB 07");
    EXPECT_EQ(priorityChannelName(85), "RX 85");
}

TEST(ScanSettingsTest, ChosenScanMemoryGoesToTheStatusBitsOrItsOwnByte) {
    const TradioInfo qm2200Models = modelsFor(0x2200);
    EEPROM image = test::typicalImage();
    ScanSettings s = ScanSettings::load(image, qm2200Models, kDelivered);
    s.scanMemory = 2;
    store(s, image, qm2200Models);
    // On the typical image, choosing memory 2 leaves only bit 0x20 set in Status.
    EXPECT_EQ(image.getByte(qm2200(kVarStatus)), 0x20);
    s.scanMemory = 0; // after ScanWeave: both bits clear, and the next load agrees
    store(s, image, qm2200Models);
    EXPECT_EQ(image.getByte(qm2200(kVarStatus)), 0x00);
    EXPECT_EQ(ScanSettings::load(image, qm2200Models, kDelivered).scanMemory, 0);

    // The QM1300 keeps the memory in use in a byte of its own and leaves "Status" alone; a
    // stored value with no item shows no selection and stays as it was.
    const BuildConfig qm1300{0x1300, 32, 0};
    const TradioInfo qm1300Models = modelsFor(0x1300);
    const int scanMemory = mapAddress(AddressMap::QM1300, kVarScanMemory);
    for (int stored : {0, 2, 7, 255}) {
        SCOPED_TRACE(stored);
        EEPROM qm = test::erasedImage();
        qm.setByte(scanMemory, stored);
        const ScanSettings loaded = ScanSettings::load(qm, qm1300Models, qm1300);
        // Stored 0 to 2 are items in the list; 7 and 255 have none and load reports kNoSelection.
        EXPECT_EQ(loaded.scanMemory, stored < 3 ? stored : ScanSettings::kNoSelection);
        // For every stored value only the corrections at 50, 51 and 85 appear; no Status byte at
        // 30 is written as it is for the QM2200.
        EXPECT_EQ(storeEdited<ScanSettings>(qm, {.config = qm1300}, kUntouched).changed,
                  (std::map<int, int>{{51, 1}, {50, 10}, {85, 3}}));
    }
}

TEST(ScanSettingsTest, ModelsWithoutTrawlSkipTimeOrWholeBitmaps) {
    // QM1500: 5 + 5 bytes per memory, no Trawl memory, no skip time, two list items.
    const BuildConfig qm1500{0x1500, 128, 0};
    const TradioInfo models = modelsFor(0x1500);
    const int scan0 = mapAddress(AddressMap::QM1500, kVarScanMem0);
    const int scan0Ext = mapAddress(AddressMap::QM1500, kVarScanMem0Ext);
    const int scan1Ext = mapAddress(AddressMap::QM1500, kVarScanMem1Ext);
    EEPROM image = test::oddImage(0x1500, 9);
    // Memory 0 is set in full on both halves, and the last "(ext)" byte of memory 1 is set, so
    // each edit below yields a known byte.
    for (int i = 0; i < 5; ++i) {
        image.setByte(scan0 + i, 0xFF);
        image.setByte(scan0Ext + i, 0xFF);
    }
    image.setByte(scan1Ext + 4, 0xFF);
    image.setByte(mapAddress(AddressMap::QM1500, kVarPriChkRate), 3);
    image.setByte(mapAddress(AddressMap::QM1500, kVarPriChannel), 7);
    ScanSettings s = ScanSettings::load(image, models, qm1500);
    EXPECT_FALSE(s.features.trawl || s.features.trawlPage || s.features.skipTime);
    EXPECT_EQ(s.scanMemoryCount, 2);
    s.memories[0].fill(false);
    s.memories[0][0] = true;   // channel 1: bit 0 of the main half
    s.memories[0][40] = true;  // channel 41: bit 0 of the "(ext)" half
    s.memories[1][79] = false; // channel 80: bit 7 of the last "(ext)" byte
    const EEPROM before = image;
    store(s, image, models);
    // Each 5-byte half holds 40 channels, one bit each with the low bit first: keeping only
    // channels 1 and 41 leaves 0x01 at scan0 and scan0Ext, and clearing channel 80 turns 0xFF into
    // 0x7F.
    EXPECT_EQ(changedBytes(before, image), (std::map<int, int>{{scan0, 0x01},
                                                               {scan0 + 1, 0},
                                                               {scan0 + 2, 0},
                                                               {scan0 + 3, 0},
                                                               {scan0 + 4, 0},
                                                               {scan0Ext, 0x01},
                                                               {scan0Ext + 1, 0},
                                                               {scan0Ext + 2, 0},
                                                               {scan0Ext + 3, 0},
                                                               {scan0Ext + 4, 0},
                                                               {scan1Ext + 4, 0x7F}}));

    // QM3100 before firmware 2: "ScanWeave memory" is offered, its channels are not edited.
    const BuildConfig qm3100{0x3100, 4, 0};
    const TradioInfo qm3100Models = modelsFor(0x3100);
    EEPROM erased = test::erasedImage();
    ScanSettings q = ScanSettings::load(erased, qm3100Models, qm3100);
    EXPECT_TRUE(q.features.trawl);
    EXPECT_FALSE(q.features.trawlPage);
    EXPECT_EQ(q.scanMemoryCount, 3);
    q.memories[2].fill(false);
    store(q, erased, qm3100Models);
    // Every byte of that range still reads the erased 0xFF, so clearing the memory in the editor
    // wrote none of them.
    for (int a = 920; a < 944; ++a) {
        ASSERT_EQ(erased.getByte(a), 0xFF) << "Scan Mem 2 untouched";
    }
}

TEST(ScanSettingsTest, EditsReachOnlyTheirBits) {
    struct Case {
        const char* what;
        void (*edit)(ScanSettings&);
        std::map<int, int> changed; // over the typical image
    };
    const Case cases[] = {
        {"3 beeps off", [](ScanSettings& s) { s.threeBeeps = false; }, {{35, 0x20}}},
        {"group scan 2", [](ScanSettings& s) { s.groupScan[1] = true; }, {{35, 0x61}}},
        {"PTT exit", [](ScanSettings& s) { s.transmitOnPriority = true; }, {{35, 0xA1}}},
        {"Trawl lock off", [](ScanSettings& s) { s.userModifiesTrawl = false; }, {{39, 0x32}}},
        {"scan mode lock off",
         [](ScanSettings& s) { s.userModifiesScanMode = false; },
         {{39, 0x2A}}},
        {"duplex 48", [](ScanSettings& s) { s.duplex[15] = false; }, {{58, 0x00}}},
        {"check rate", [](ScanSettings& s) { s.priorityCheckRate = 7; }, {{50, 7}}},
        {"priority", [](ScanSettings& s) { s.priorityChannel = 40; }, {{51, 40}}},
        {"skip 2540", [](ScanSettings& s) { s.skipTime = 2540; }, {{85, 254}}},
        {"Trawl channel 80", [](ScanSettings& s) { s.memories[2][79] = false; }, {{929, 0x7F}}},
        {"scan 2 channel 9", [](ScanSettings& s) { s.memories[1][8] = false; }, {{153, 0xFE}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EEPROM image = test::typicalImage();
        // Setting 929 gives the Trawl channel-80 case a set bit to clear (0xFF to 0x7F); no other
        // case lists 929 as changed.
        image.setByte(929, 0xFF);
        EXPECT_EQ(storeEdited<ScanSettings>(image, c.edit).changed, c.changed);
    }
}

TEST(ScanSettingsTest, SkipTimeEnterRoundsAndLimits) {
    // Entries round to the nearest 10 with 5 going up (14 to 10, 15 to 20) and are capped at 2540;
    // empty text gives 0, while a sign or a letter gives nullopt.
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"", 0},
        {"17", 20},
        {"14", 10},
        {"15", 20},
        {"3000", 2540},
        {"2539", 2540},
        {"999999", 2540},
        {"12a", std::nullopt},
        {"-5", std::nullopt},
    };
    for (const auto& [text, position] : cases) {
        EXPECT_EQ(enterSkipTime(text), position) << '"' << text << '"';
    }
}

} // namespace
} // namespace kav
