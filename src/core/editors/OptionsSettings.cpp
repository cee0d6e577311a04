/*
 * Loads the Options editor's fields from the image and writes them back by variable number,
 * through VariableReader and VariableWriter. load first decides which controls the build shows
 * from the model table's feature tests and the newer QM2200 firmware, then reads every value.
 * store writes the values every build has, then hands the rest to storeShownOnly, which writes a
 * value only when its control is shown, so hidden settings keep their bytes. Several bits are
 * stored inverted, and the minimum volume is offset by one when the audio mute options are hidden.
 */
#include "core/editors/OptionsSettings.h"

#include "core/editors/VariableAccess.h"

#include <algorithm>
#include <cstdint>

namespace kav {

namespace {

// These are bit numbers within each named byte (0..7), not masks.
constexpr int kPttBit = 2;          // Options-2: set = no PTT on CH22/23
constexpr int kTailMuteBit = 3;     // Options-2: set = squelch tail mute off
constexpr int kDvcBit = 2;          // Options-1
constexpr int kScramblerBit = 4;    // Options-1: set = scrambler off
constexpr int kNarrowbandBit = 5;   // Options-1
constexpr int kSpeakerBit = 6;      // Options-1
constexpr int kBusyLockoutBit = 5;  // Options-5
constexpr int kRxAudioMuteBit = 6;  // Options-6
constexpr int kZeroMinVolBit = 7;   // Options-6
constexpr int kAlphaDisplayBit = 6; // Status

constexpr int kMicSelFront = 1;
constexpr int kMicSelRear = 2;
// Each pair holds the function code for wireless key 1, then key 2.
constexpr int kScanPriKeys[] = {5, 4};
constexpr int kDownUpKeys[] = {16, 15};

// A gain byte as a signed number of dB; outside the range (or absent) it reads as 0.
int gainOf(int byte) {
    if (byte < 0) {
        return 0;
    }
    // The byte is read as two's complement: 0xF4 is -12 dB and is kept, while 0xE0 is -32, outside
    // -12..30, and shows 0.
    const int dB = static_cast<std::int8_t>(byte);
    return dB < OptionsSettings::kMinGain || dB > OptionsSettings::kMaxGain ? 0 : dB;
}

// Clamps to -12..30 and returns the two's-complement byte, so -12 gives 244 and 30 gives 30.
int gainByte(int dB) {
    return static_cast<std::uint8_t>(
        std::clamp(dB, OptionsSettings::kMinGain, OptionsSettings::kMaxGain));
}

void loadVolumes(OptionsSettings& s, const VariableReader& vars) {
    // Before the clamp, any stored value above 9 is replaced by 3.
    int v = vars.byte(kVarAdcVolMin);
    if (v > OptionsSettings::kMaxVolume) {
        v = 3;
    }
    if (s.audioMuteShown) {
        s.allowRxAudioMute = vars.bit(kVarOptions6, kRxAudioMuteBit);
        s.allowZeroMinVolume = vars.bit(kVarOptions6, kZeroMinVolBit);
        // The options bits are read first because minVolumeFloor depends on allowZeroMinVolume, so
        // the floor here is 0 only when zero is allowed.
        s.minVolume = std::clamp(v, s.minVolumeFloor(), OptionsSettings::kMaxVolume);
    } else {
        // Without audio mute options the byte counts from zero and is shown one higher: byte 0
        // shows 1, byte 4 shows 5, and byte 9 would show 10 and is clamped to 9.
        s.minVolume = std::clamp(v + 1, 1, OptionsSettings::kMaxVolume);
    }
    s.beepVolume = std::clamp(vars.byte(kVarBeepVol), 0, OptionsSettings::kMaxVolume);
}

void loadDisplay(OptionsSettings& s, const VariableReader& vars) {
    const int cb = vars.byte(kVarCbDispOptions);
    // An out-of-range choice falls back to 0 (S-METER), and so does a missing variable; the
    // RX-only display gets the same treatment for 0..3.
    s.cbDisplay = cb < 0 || cb > 2 ? 0 : cb;
    s.alphaDisplay = vars.bit(kVarStatus, kAlphaDisplayBit);
    const int rx = vars.byte(kVarRxOnlyDispOptions);
    s.rxOnlyDisplay = rx < 0 || rx > 3 ? 0 : rx;
    s.contrast = shownContrast(vars.byte(kVarLcdContrast));
}

void loadWireless(OptionsSettings& s, const VariableReader& vars) {
    s.wirelessFront = vars.byte(kVarWirelessPttMicSel) == kMicSelFront;
    s.wirelessGain = gainOf(vars.byte(kVarWirelessMicGain));
    // Scan/Pri loads only when the keys hold exactly 5 and 4. Any other pair loads as Down/Up, and
    // a shown control rewrites it as 16 and 15.
    s.wirelessScanPri = vars.byte(kVarWirelessKeyFunc1) == kScanPriKeys[0] &&
                        vars.byte(kVarWirelessKeyFunc2) == kScanPriKeys[1];
}

void storeShownOnly(const OptionsSettings& s, VariableWriter& vars) {
    if (s.userGain) {
        vars.setByte(kVarUserMicGain, std::clamp(s.userMicGain, 0, OptionsSettings::kMaxUserGain));
    }
    if (s.rearShown) {
        vars.setByte(kVarMicGainRear, gainByte(s.micGainRear));
    }
    if (s.minVolumeShown) {
        // Reverses the load's offset: with the audio mute options hidden, a shown 5 is stored as
        // 4.
        vars.setByte(kVarAdcVolMin, s.audioMuteShown ? s.minVolume : s.minVolume - 1);
    }
    if (s.audioMuteShown) {
        vars.setBit(kVarOptions6, kZeroMinVolBit, s.allowZeroMinVolume);
        vars.setBit(kVarOptions6, kRxAudioMuteBit, s.allowRxAudioMute);
    }
    if (s.internalSpeakerShown) {
        vars.setBit(kVarOptions1, kSpeakerBit, s.internalSpeaker);
    }
    if (s.rxOnlyDisplayShown) {
        vars.setByte(kVarRxOnlyDispOptions, s.rxOnlyDisplay);
    }
    if (s.displayModeShown) {
        vars.setBit(kVarStatus, kAlphaDisplayBit, s.alphaDisplay);
    }
    if (s.contrastShown) {
        vars.setByte(kVarLcdContrast, contrastByte(s.contrast));
    }
    if (s.wirelessShown) {
        vars.setByte(kVarWirelessPttMicSel, s.wirelessFront ? kMicSelFront : kMicSelRear);
        vars.setByte(kVarWirelessMicGain, gainByte(s.wirelessGain));
        const int* keys = s.wirelessScanPri ? kScanPriKeys : kDownUpKeys;
        vars.setByte(kVarWirelessKeyFunc1, keys[0]);
        vars.setByte(kVarWirelessKeyFunc2, keys[1]);
    }
    if (s.narrowbandShown) {
        vars.setBit(kVarOptions1, kNarrowbandBit, s.narrowband);
    }
    if (s.scramblerShown) {
        // A set bit means the scrambler is off, so the flag is inverted on the way out, as it was
        // on load.
        vars.setBit(kVarOptions1, kScramblerBit, !s.scrambler);
    }
}

} // namespace

OptionsSettings OptionsSettings::load(const EEPROM& image, const TradioInfo& models,
                                      const BuildConfig& config, int firmwareMajor) {
    const VariableReader vars(image, models);
    const std::uint32_t build = config.buildProductId;
    const bool newFirmware = hasNewQm2200Firmware(config.buildProductId, firmwareMajor);
    OptionsSettings s;
    // The user gain control is shown either when the model has it or when the connected QM2200
    // runs the newer firmware.
    s.userGain = models.hasUserMicGain(build) || newFirmware;
    s.rearShown = models.hasRearMicGain(build) || models.hasPttMicSelect(build);
    s.internalExternalMic = models.hasIntExtMic(build);
    s.minVolumeShown = models.hasMinVolume(build);
    s.audioMuteShown = models.hasAudioMuteOptions(build);
    s.internalSpeakerShown = models.hasInternalSpeaker(build) || newFirmware;
    s.displayModeShown = models.hasAlphaTags(build) && models.hasSelcall(build);
    s.rxOnlyDisplayShown = models.hasRxOnlyChannels(build);
    s.contrastShown = models.hasLcdContrast(build);
    // Narrowband is hidden only on the QM5100 build.
    s.narrowbandShown = build != kQM5100ProductId;
    s.scramblerShown = models.hasScrambler(build);
    s.wirelessShown = models.hasWirelessRemote(build);

    // A set PTT bit means no PTT on CH22/23, so the flag is the inverse of the bit.
    s.ptt22_23 = !vars.bit(kVarOptions2, kPttBit);
    s.micGain = gainOf(vars.byte(kVarMicGain));
    // A missing variable reads -1 and clamps to 0, and anything above 9 becomes 9.
    s.userMicGain = std::clamp(vars.byte(kVarUserMicGain), 0, kMaxUserGain);
    s.micGainRear = gainOf(vars.byte(kVarMicGainRear));
    loadVolumes(s, vars);
    s.internalSpeaker = vars.bit(kVarOptions1, kSpeakerBit);
    loadDisplay(s, vars);
    s.txTimeout = std::clamp(vars.byte(kVarTxTimeout), 0, kMaxTxTimeout);
    const bool dvcBit = vars.bit(kVarOptions1, kDvcBit);
    // The sense of the DVC bit depends on the build: on the QM1500 a set bit means on, and on
    // every other build a clear bit means on. store mirrors this.
    s.dynamicVolume = build == kQM1500ProductId ? dvcBit : !dvcBit;
    s.narrowband = vars.bit(kVarOptions1, kNarrowbandBit);
    s.busyLockout = vars.bit(kVarOptions5, kBusyLockoutBit);
    s.scrambler = !vars.bit(kVarOptions1, kScramblerBit);
    loadWireless(s, vars);
    s.sqlTailMute = !vars.bit(kVarOptions2, kTailMuteBit);
    return s;
}

void store(const OptionsSettings& s, EEPROM& image, const TradioInfo& models,
           const BuildConfig& config) {
    VariableWriter vars(image, models);
    // These values are written on every build, with the same inversions that load applied.
    vars.setBit(kVarOptions2, kPttBit, !s.ptt22_23);
    vars.setByte(kVarMicGain, gainByte(s.micGain));
    vars.setByte(kVarBeepVol, std::clamp(s.beepVolume, 0, OptionsSettings::kMaxVolume));
    vars.setByte(kVarCbDispOptions, s.cbDisplay);
    vars.setByte(kVarTxTimeout, std::clamp(s.txTimeout, 0, OptionsSettings::kMaxTxTimeout));
    vars.setBit(kVarOptions1, kDvcBit,
                config.buildProductId == kQM1500ProductId ? s.dynamicVolume : !s.dynamicVolume);
    vars.setBit(kVarOptions5, kBusyLockoutBit, s.busyLockout);
    vars.setBit(kVarOptions2, kTailMuteBit, !s.sqlTailMute);
    // Values whose controls may be hidden go through the shown checks last.
    storeShownOnly(s, vars);
}

} // namespace kav
