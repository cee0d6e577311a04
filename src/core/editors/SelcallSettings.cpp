/*
 * Loads and stores the selcall settings: the ident code and its name in one record, option bits in
 * Options-3, 4 and 6, the alert time, the lead-in tone length, the tone period (shown only when
 * engineeringBuild is 1) and the quiet channel memory. Each group-call size is a three-bit
 * thermometer code in Options-3. groupSize reads the highest set bit, and storeGroupSize sets
 * every bit up to the chosen level. The ident is written only when it differs from the image.
 * identShown and nameShown turn erased fields into empty text for display.
 */
#include "core/editors/SelcallSettings.h"

#include <algorithm>

namespace kav {

namespace {

// Each byte holds two digits of the code.
constexpr int kIdentBytes = SelcallSettings::kCodeDigits / 2;
constexpr int kNameOffset = 4;
constexpr int kRecordBytes = 8;

constexpr int kMinLeadTone = 1;
constexpr int kMaxLeadTone = 200;

// "Options-3": the two thermometer codes of the group-call size, lowest bit first.
constexpr int kTxGroupBits = 0;
constexpr int kRxGroupBits = 3;
constexpr int kOptions3AppendAni = 6;

constexpr int kOptions4LeadInTone = 1;
constexpr int kOptions4BeepAlarms = 2;
constexpr int kOptions4BeepAck = 3;
constexpr int kOptions4ReenterQuiet = 4;
constexpr int kOptions4Unmute = 5;
constexpr int kOptions4AlertIndividual = 6;
constexpr int kOptions4AlertGroup = 7;

constexpr int kOptions6UserIdent = 1;
constexpr int kOptions6UserMemory = 2;
constexpr int kOptions6LeadInDelay = 5;

constexpr ChannelMemory quietMemory(bool split) {
    return {kVarQuietMem, kVarQuietMemExt, split};
}

// The size a thermometer code shows: its highest bit set, or none.
int groupSize(const VariableReader& vars, int firstBit) {
    // The highest set bit decides the size: bits 0 and 1 give 1, and bit 2 alone gives 2. With no
    // bit set the result is kNoSelection, which load reads as group calls being off.
    for (int size = 2; size >= 0; --size) {
        if (vars.bit(kVarOptions3, firstBit + size)) {
            return size;
        }
    }
    return SelcallSettings::kNoSelection;
}

// A ticked box with no size chosen sends the smallest groups.
void storeGroupSize(VariableWriter& vars, int firstBit, bool enabled, int size) {
    // When off, the level is -1 and all three bits clear. A size of 1 sets bits 0 and 1 and clears
    // bit 2; kNoSelection (-1) is clamped to 0, so only bit 0 is set.
    const int level = enabled ? std::clamp(size, 0, 2) : -1;
    for (int bit = 0; bit < 3; ++bit) {
        vars.setBit(kVarOptions3, firstBit + bit, bit <= level);
    }
}

std::string identText(const VariableReader& vars) {
    const int at = vars.address(kVarSelcallIdent, kRecordBytes);
    if (at < 0) {
        return std::string(SelcallSettings::kIdentLength, ' ');
    }
    // Only the last kIdentLength characters of the hex text are kept; without a record the ident
    // is all spaces.
    const std::string hex = vars.image().getHexString(at, kIdentBytes);
    return hex.substr(hex.size() - SelcallSettings::kIdentLength);
}

// The ident's digits right-aligned in kIdentLength positions, zeros in front of them.
std::string paddedIdent(std::string_view ident) {
    // Text longer than kIdentLength is cut; shorter text gets spaces on the left, and the fixed
    // zeros go in front of everything.
    std::string digits(ident.substr(0, SelcallSettings::kIdentLength));
    digits.insert(0, SelcallSettings::kIdentLength - digits.size(), ' ');
    return std::string(SelcallSettings::kCodeDigits - SelcallSettings::kIdentLength, '0') + digits;
}

} // namespace

SelcallSettings SelcallSettings::load(const EEPROM& image, const TradioInfo& models,
                                      const BuildConfig& config) {
    const VariableReader vars(image, models);
    SelcallSettings s;
    s.extendedMemories = models.hasExtendedScanMemories(config.buildProductId);
    s.tonePeriodShown = config.engineeringBuild == 1;

    s.identPresent = vars.address(kVarSelcallIdent, kRecordBytes) >= 0;
    s.ident = identText(vars);
    s.name = vars.text(kVarSelcallIdent, kNameOffset);

    s.alertIndividualCall = vars.bit(kVarOptions4, kOptions4AlertIndividual);
    s.alertGroupCall = vars.bit(kVarOptions4, kOptions4AlertGroup);
    s.alertDuration = std::clamp(vars.byte(kVarSelcallAlertTime), 0, kMaxAlertDuration);
    s.beepAck = vars.bit(kVarOptions4, kOptions4BeepAck);
    s.beepAlarms = vars.bit(kVarOptions4, kOptions4BeepAlarms);
    s.unmuteOnSelcall = vars.bit(kVarOptions4, kOptions4Unmute);
    s.reenterQuiet = vars.bit(kVarOptions4, kOptions4ReenterQuiet);

    s.rxGroupSize = groupSize(vars, kRxGroupBits);
    s.acceptGroupCalls = s.rxGroupSize != kNoSelection;

    s.appendAni = vars.bit(kVarOptions3, kOptions3AppendAni);
    s.leadInDelay = vars.bit(kVarOptions6, kOptions6LeadInDelay);
    // The stored byte is limited to 1-200 before scaling, so 0 shows as 10 ms and 255 as 2000 ms.
    s.leadInDelayMs = 10 * std::clamp(vars.byte(kVarLeadToneLength), kMinLeadTone, kMaxLeadTone);
    s.leadInTone = vars.bit(kVarOptions4, kOptions4LeadInTone);

    s.txGroupSize = groupSize(vars, kTxGroupBits);
    s.sendGroupCalls = s.txGroupSize != kNoSelection;

    s.userModifiesIdent = vars.bit(kVarOptions6, kOptions6UserIdent);
    s.userModifiesMemory = vars.bit(kVarOptions6, kOptions6UserMemory);

    if (s.tonePeriodShown) {
        const int stored = vars.byte(kVarToneLength);
        const bool listed =
            std::find(kTonePeriods.begin(), kTonePeriods.end(), stored) != kTonePeriods.end();
        // A stored value missing from kTonePeriods shows as kDefaultTonePeriod; store repeats this
        // check.
        s.tonePeriod = listed ? stored : kDefaultTonePeriod;
    }

    s.quiet = vars.channels(quietMemory(s.extendedMemories));
    return s;
}

void store(const SelcallSettings& s, EEPROM& image, const TradioInfo& models) {
    VariableWriter vars(image, models);
    const int identAt = vars.address(kVarSelcallIdent, kRecordBytes);
    // The ident is compared with the image's current text, so an unedited ident leaves its bytes
    // untouched.
    if (identAt >= 0 && s.ident != identText(vars)) {
        image.setHexString(paddedIdent(s.ident), identAt, kIdentBytes);
    }
    vars.setText(kVarSelcallIdent, kNameOffset, s.name);

    vars.setBit(kVarOptions4, kOptions4AlertIndividual, s.alertIndividualCall);
    vars.setBit(kVarOptions4, kOptions4AlertGroup, s.alertGroupCall);
    vars.setByte(kVarSelcallAlertTime,
                 std::clamp(s.alertDuration, 0, SelcallSettings::kMaxAlertDuration));
    vars.setBit(kVarOptions4, kOptions4BeepAck, s.beepAck);
    vars.setBit(kVarOptions4, kOptions4BeepAlarms, s.beepAlarms);
    vars.setBit(kVarOptions4, kOptions4Unmute, s.unmuteOnSelcall);
    vars.setBit(kVarOptions4, kOptions4ReenterQuiet, s.reenterQuiet);

    storeGroupSize(vars, kRxGroupBits, s.acceptGroupCalls, s.rxGroupSize);

    vars.setBit(kVarOptions3, kOptions3AppendAni, s.appendAni);
    vars.setBit(kVarOptions6, kOptions6LeadInDelay, s.leadInDelay);
    // The value is divided first and clamped after: 15 ms stores 1, and 2500 ms stores 200.
    vars.setByte(kVarLeadToneLength, std::clamp(s.leadInDelayMs / 10, kMinLeadTone, kMaxLeadTone));
    vars.setBit(kVarOptions4, kOptions4LeadInTone, s.leadInTone);

    storeGroupSize(vars, kTxGroupBits, s.sendGroupCalls, s.txGroupSize);

    vars.setBit(kVarOptions6, kOptions6UserIdent, s.userModifiesIdent);
    vars.setBit(kVarOptions6, kOptions6UserMemory, s.userModifiesMemory);

    if (s.tonePeriodShown) {
        const auto& periods = SelcallSettings::kTonePeriods;
        const bool listed =
            std::find(periods.begin(), periods.end(), s.tonePeriod) != periods.end();
        vars.setByte(kVarToneLength, listed ? s.tonePeriod : SelcallSettings::kDefaultTonePeriod);
    }

    vars.setChannels(quietMemory(s.extendedMemories), s.quiet);
}

namespace {

// Spaces are trimmed from both ends, and text that is all spaces, or made only of the erased
// character, becomes empty. For example, "  FFFF " gives "" and " 12F " gives "12F".
std::string erasedOrTrimmed(const std::string& text, char erased) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    const std::string kept = text.substr(first, text.find_last_not_of(' ') - first + 1);
    return kept.find_first_not_of(erased) == std::string::npos ? std::string() : kept;
}

} // namespace

std::string identShown(const std::string& ident) {
    return erasedOrTrimmed(ident, 'F');
}

std::string nameShown(const std::string& name) {
    return erasedOrTrimmed(name, '_');
}

} // namespace kav
