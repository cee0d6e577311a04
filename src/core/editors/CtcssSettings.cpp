/*
 * Loads, edits and stores the CTCSS/DCS settings of an EEPROM image. load reads option bits, tones
 * and the silent-channel memory through VariableReader into a CtcssSettings. chooseToneSet
 * converts both tones when a legacy tone set changes. store writes every field back through
 * VariableWriter. The free functions feed the editor's tone lists and decide which silent-channel
 * boxes can change. Several option bits are stored inverted, a set bit meaning off, and load and
 * store negate the same ones.
 */
#include "core/editors/CtcssSettings.h"

#include <cstddef>

namespace kav {

namespace {

// "Options-5"
constexpr int kEnableBit = 0;
// Only read. store never writes this bit, so it keeps its loaded value.
constexpr int kBar5And35Bit = 1;
constexpr int kNoDuplexBit = 2; // set: no CTCSS on the duplex channels
constexpr int kNarrowBandBit = 3;
constexpr int kOverrideBit = 4;
constexpr int kBusyLockoutBit = 5;
constexpr int kToneSet38Bit = 6;
// Never loaded. store derives it from the scheme, set exactly when the scheme is a legacy one.
constexpr int kLegacyNumberingBit = 7;
// "Options-9"
constexpr int kNoReversePhaseKeyBit = 0;
constexpr int kNoSilentTailBit = 1;

// Channel numbers are 1-based, and clearChannels subtracts 1 to index the flags.
constexpr std::array<int, 2> kBarrableChannels{5, 35};

constexpr ChannelMemory silentMemory(bool split) {
    return {kVarSilentMem, kVarSilentMemExt, split};
}

// An absent variable and a code above the DCS range (the erased 255) load as "OFF".
int loadedTone(int byte) {
    // The erased 255 and a missing variable, read as a negative byte, both give 0. A code up to
    // kLastDcsToneCode is kept as read.
    return byte < 0 || byte > kLastDcsToneCode ? 0 : byte;
}

void clearChannels(ChannelFlags& flags, const auto& channels) {
    for (int channel : channels) {
        flags[static_cast<std::size_t>(channel - 1)] = false;
    }
}

} // namespace

CtcssSettings CtcssSettings::load(const EEPROM& image, const TradioInfo& models,
                                  const BuildConfig& config, int firmwareMajor) {
    const VariableReader vars(image, models);
    const std::uint32_t id = config.buildProductId;
    CtcssSettings s;
    // The scheme is fixed here from the image, the product and the firmware. Only chooseToneSet
    // changes it later.
    s.scheme = imageToneScheme(image, models, id, firmwareMajor);
    s.enableShown = id != kQM5100ProductId;
    s.trawl = models.supportsTrawl(id);
    s.extendedMemories = models.hasExtendedScanMemories(id);
    s.channels5And35Barred = vars.bit(kVarOptions5, kBar5And35Bit);

    // Where the enable box is hidden, on the kQM5100ProductId build, CTCSS counts as on whatever
    // the bit holds.
    s.enabled = !s.enableShown || vars.bit(kVarOptions5, kEnableBit);
    s.onDuplex = !vars.bit(kVarOptions5, kNoDuplexBit);
    s.narrowBand = vars.bit(kVarOptions5, kNarrowBandBit);
    s.busyLockoutOverride = vars.bit(kVarOptions5, kOverrideBit);
    s.busyLockout = vars.bit(kVarOptions5, kBusyLockoutBit);
    s.toneSet38 = vars.bit(kVarOptions5, kToneSet38Bit);
    s.reversePhaseKey = !vars.bit(kVarOptions9, kNoReversePhaseKeyBit);
    s.silentTail = !vars.bit(kVarOptions9, kNoSilentTailBit);

    s.cbTone = loadedTone(vars.byte(kVarTxCtcssTone));
    // A model without Trawl gets 0 here, and store then leaves that variable untouched.
    s.trawlTone = s.trawl ? loadedTone(vars.byte(kVarTrawlCtcssTone)) : 0;
    s.silent = vars.channels(silentMemory(s.extendedMemories));
    return s;
}

void CtcssSettings::chooseToneSet(bool set38) {
    const ToneScheme next = set38 ? ToneScheme::Legacy38 : ToneScheme::Legacy50;
    // The extended scheme and an unchanged set are both no-ops. The tones are converted before
    // scheme changes because the conversion needs the old scheme.
    if (!legacy() || next == scheme) {
        return;
    }
    cbTone = toneCodeInScheme(cbTone, scheme, next);
    trawlTone = toneCodeInScheme(trawlTone, scheme, next);
    scheme = next;
    toneSet38 = set38;
}

void store(const CtcssSettings& s, EEPROM& image, const TradioInfo& models) {
    VariableWriter vars(image, models);
    vars.setChannels(silentMemory(s.extendedMemories), s.silent);
    // The one CB tone is written to both the transmit and the receive tone variable.
    vars.setByte(kVarTxCtcssTone, s.cbTone);
    vars.setByte(kVarRxCtcssTone, s.cbTone);
    if (s.trawl) {
        vars.setByte(kVarTrawlCtcssTone, s.trawlTone);
    }
    // On the hidden-enable build enabled is always true, so this writes the bit set.
    vars.setBit(kVarOptions5, kEnableBit, s.enabled);
    vars.setBit(kVarOptions5, kNoDuplexBit, !s.onDuplex);
    vars.setBit(kVarOptions5, kNarrowBandBit, s.narrowBand);
    vars.setBit(kVarOptions5, kOverrideBit, s.busyLockoutOverride);
    vars.setBit(kVarOptions5, kBusyLockoutBit, s.busyLockout);
    vars.setBit(kVarOptions5, kToneSet38Bit, s.toneSet38);
    vars.setBit(kVarOptions5, kLegacyNumberingBit, s.legacy());
    vars.setBit(kVarOptions9, kNoReversePhaseKeyBit, !s.reversePhaseKey);
    vars.setBit(kVarOptions9, kNoSilentTailBit, !s.silentTail);
}

std::vector<ToneChoice> toneChoices(ToneScheme scheme, int code) {
    std::vector<ToneChoice> choices;
    const std::vector<std::string> items = toneListItems(scheme);
    choices.reserve(items.size() + 1);
    for (std::size_t i = 0; i < items.size(); ++i) {
        choices.push_back({items[i], toneCodeOfListIndex(static_cast<int>(i), scheme)});
    }
    if (standsForNoTone(code, scheme)) {
        choices.push_back({"??? (code " + std::to_string(code) + ")", code});
    }
    return choices;
}

// With CTCSS off every flag stays false. Otherwise all boxes start editable and the duplex and
// channel 5/35 rules clear theirs.
ChannelFlags editableSilentChannels(bool enabled, bool onDuplex, bool channels5And35Barred) {
    ChannelFlags editable{};
    if (!enabled) {
        return editable;
    }
    editable.fill(true);
    if (!onDuplex) {
        clearChannels(editable, kDuplexChannels);
    }
    if (channels5And35Barred) {
        clearChannels(editable, kBarrableChannels);
    }
    return editable;
}

// With CTCSS off the boxes come back as shown. Select ticks only editable boxes, while deselect
// clears every box.
ChannelFlags selectAllSilentChannels(const ChannelFlags& shown, bool select, bool enabled,
                                     bool onDuplex, bool channels5And35Barred) {
    if (!enabled) {
        return shown;
    }
    const ChannelFlags editable = editableSilentChannels(enabled, onDuplex, channels5And35Barred);
    ChannelFlags result = shown;
    for (std::size_t i = 0; i < result.size(); ++i) {
        if (!select || editable[i]) {
            result[i] = select;
        }
    }
    return result;
}

} // namespace kav
