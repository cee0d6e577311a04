/*
 * Tests the Options editor through storeEdited, which loads OptionsSettings from an image, lets a
 * lambda edit them, stores them and reports each address whose byte changed with its new value.
 * The checks cover what an erased QM2200 image loads as and that an untouched OK writes nothing on
 * an image whose fields are all valid. They also cover the load corrections for each model and
 * firmware, and that an edited field changes only its own bits.
 */
#include "core/editors/OptionsSettings.h"
#include "tests/support/EditorImages.h"

#include <gtest/gtest.h>
#include <set>
#include <tuple>

namespace kav {
namespace {

using test::modelsFor;
using test::qm2200;
using test::storeEdited;

const BuildConfig kQm2200 = BuildConfig::delivered();

// The typical image with every Options field at a valid value (the demo's are partly erased).
EEPROM optionsImage() {
    EEPROM image = test::typicalImage();
    // 0xFD is a mic gain of -3 as a signed byte. Each of the other values lies in the range its
    // control shows, so loading and storing it gives back the same byte.
    const std::pair<int, int> bytes[] = {
        {kVarOptions1, 0x24},      {kVarCbDispOptions, 1},     {kVarRxOnlyDispOptions, 3},
        {kVarAdcVolMin, 4},        {kVarWirelessPttMicSel, 1}, {kVarWirelessMicGain, 5},
        {kVarWirelessKeyFunc1, 5}, {kVarWirelessKeyFunc2, 4},  {kVarMicGain, 0xFD},
        {kVarMicGainRear, 2},      {kVarUserMicGain, 7},       {kVarBeepVol, 6},
        {kVarTxTimeout, 90},
    };
    for (const auto& [variable, value] : bytes) {
        image.setByte(qm2200(variable), value);
    }
    return image;
}

// The erased image sets only the product id word, so every option byte reads 255 and each field
// loads as a value its control can show.
TEST(OptionsSettingsTest, ErasedQm2200ImageLoadsAsShownAndStoresOnlyItsCorrections) {
    EEPROM erased;
    erased.setWord(0, 0x2200);
    const OptionsSettings s = OptionsSettings::load(erased, modelsFor(0x2200), kQm2200, 2);
    EXPECT_EQ(s.micGain, -1); // 255 as a signed byte
    EXPECT_EQ(s.beepVolume, 9);
    EXPECT_EQ(s.cbDisplay, 0);
    EXPECT_FALSE(s.contrastShown);
    EXPECT_FALSE(s.ptt22_23);
    EXPECT_FALSE(s.dynamicVolume);
    EXPECT_FALSE(s.scrambler);
    EXPECT_FALSE(s.sqlTailMute);
    EXPECT_TRUE(s.narrowband);

    // Only erased values replaced by what is shown change; every bit of the option bytes stays.
    const auto changed =
        storeEdited<OptionsSettings>(erased, {.config = kQm2200, .firmwareMajor = 2}, [](auto&) {
        }).changed;
    // The loop below proves only that nothing outside this set changed; it does not require each
    // listed address to change.
    const std::set<int> corrected{
        qm2200(kVarBeepVol),           qm2200(kVarCbDispOptions),    qm2200(kVarTxTimeout),
        qm2200(kVarAdcVolMin),         qm2200(kVarUserMicGain),      qm2200(kVarRxOnlyDispOptions),
        qm2200(kVarWirelessPttMicSel), qm2200(kVarWirelessKeyFunc1), qm2200(kVarWirelessKeyFunc2)};
    for (const auto& [address, value] : changed) {
        EXPECT_EQ(corrected.count(address), 1u) << "address " << address << " became " << value;
    }
}

// Firmware 2 and 3 are both run because firmware 3 adds the user mic gain (see below), which is a
// second path that must also store back the loaded bytes.
TEST(OptionsSettingsTest, UntouchedOkChangesNothingOnATypicalImage) {
    for (const int firmware : {2, 3}) {
        EEPROM image = optionsImage();
        EXPECT_TRUE(storeEdited<OptionsSettings>(
                        image, {.config = kQm2200, .firmwareMajor = firmware}, [](auto&) {})
                        .changed.empty())
            << firmware;
    }
}

TEST(OptionsSettingsTest, TableOfTheEdgeCases) {
    // New QM2200 firmware brings the user gain: -3 fixed and 7 user make a total of 4.
    EEPROM image = test::typicalImage();
    // A fixed gain of 0xFD reads as -3, so with a user gain of 7 on firmware 3, totalMicGain gives
    // -3 + 7 = 4. Firmware 2 does not show the user gain.
    image.setByte(qm2200(kVarMicGain), 0xFD);
    image.setByte(qm2200(kVarUserMicGain), 7);
    const OptionsSettings fw3 = OptionsSettings::load(image, modelsFor(0x2200), kQm2200, 3);
    EXPECT_TRUE(fw3.userGain);
    EXPECT_EQ(fw3.totalMicGain(), 4);
    EXPECT_FALSE(OptionsSettings::load(image, modelsFor(0x2200), kQm2200, 2).userGain);

    // Without audio-mute options a minimum volume of 5 shows as 6 and stores 5 again.
    const BuildConfig qm3100{0x3100, 4, 0};
    EEPROM q = test::oddImage(0x3100, 2);
    const int minVol = mapAddress(AddressMap::QM3100, kVarAdcVolMin);
    q.setByte(minVol, 5);
    const OptionsSettings s = OptionsSettings::load(q, modelsFor(0x3100), qm3100, 2);
    ASSERT_TRUE(s.minVolumeShown);
    ASSERT_FALSE(s.audioMuteShown);
    EXPECT_EQ(s.minVolume, 6);
    // No entry at minVol means the 6 on show was stored back as the original 5.
    EXPECT_EQ(storeEdited<OptionsSettings>(q, {.config = qm3100, .firmwareMajor = 2}, [](auto&) {})
                  .changed.count(minVol),
              0u);

    // Wireless keys: 16/15 and 5/4 come back as they were; another pair stores 16/15.
    for (const std::uint32_t id : {0x1701u, 0x3101u}) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(modelsFor(id).hasWirelessRemote(id));
        // Each id runs the three key pairs in turn on one image, because storeEdited changes w in
        // place.
        const BuildConfig config{id, 0x1FF, 0};
        EEPROM w = test::oddImage(static_cast<std::uint16_t>(id), 5);
        const TradioInfo models = modelsFor(id);
        const int f1 = models.variableAddress(kVarWirelessKeyFunc1);
        const int f2 = models.variableAddress(kVarWirelessKeyFunc2);
        // Each tuple holds the two bytes written and the two expected after an untouched store.
        // 16/15 and 5/4 stay, while 7/1 is replaced by 16/15.
        for (const auto& [a, b, want1, want2] :
             {std::tuple{16, 15, 16, 15}, std::tuple{5, 4, 5, 4}, std::tuple{7, 1, 16, 15}}) {
            w.setByte(f1, a);
            w.setByte(f2, b);
            storeEdited<OptionsSettings>(w, {.config = config, .firmwareMajor = 2}, [](auto&) {});
            EXPECT_EQ(w.getByte(f1), want1);
            EXPECT_EQ(w.getByte(f2), want2);
        }
    }
}

// Toggling the two flags flips bit 0x04 in each option byte, and the timeout writes 60. Comparing
// the whole changed map proves that no other byte or bit moved.
TEST(OptionsSettingsTest, EditedFieldsChangeExactlyTheirBits) {
    EEPROM image = optionsImage();
    const int opt1 = qm2200(kVarOptions1);
    const int opt2 = qm2200(kVarOptions2);
    const int before1 = image.getByte(opt1);
    const int before2 = image.getByte(opt2);
    const auto changed =
        storeEdited<OptionsSettings>(image, {.config = kQm2200, .firmwareMajor = 2},
                                     [](OptionsSettings& s) {
                                         s.ptt22_23 = !s.ptt22_23;
                                         s.dynamicVolume = !s.dynamicVolume;
                                         s.txTimeout = 60;
                                     })
            .changed;
    EXPECT_EQ(changed,
              (std::map<int, int>{
                  {opt1, before1 ^ 0x04}, {opt2, before2 ^ 0x04}, {qm2200(kVarTxTimeout), 60}}));
}

} // namespace
} // namespace kav
