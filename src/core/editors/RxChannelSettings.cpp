/*
 * Handles the receive-only channel table: where it lies in the image for the build, loading its
 * records and scan, quiet and silent memberships, editing channels by bank and number, and writing
 * them back. rxChannelLayout finds the table address, how many slots fit before the next variable
 * and where the four membership bitmaps lie. loadRxChannels and storeRxChannels both follow that
 * layout, so store must be given settings that load produced. Typed MHz text is checked, snapped
 * or stepped against the band and its step using whole-number Hz, and the grid rows and prompt
 * texts are built here too.
 */
#include "core/editors/RxChannelSettings.h"

#include "core/model/Array.h"
#include "core/model/Radioinfo.h"

#include <algorithm>
#include <cstdio>

namespace kav {

namespace {

// These are parallel arrays: group g's bitmap variable and the member flag it sets on a record.
constexpr std::array<int, 4> kMemberVariables{kVarScanMem0, kVarScanMem1, kVarQuietMem,
                                              kVarSilentMem};
constexpr std::array<std::uint8_t, 4> kMemberBits{kMemberScan1, kMemberScan2, kMemberQuiet,
                                                  kMemberSilent};
// On full models the membership bits start 10 bytes into each variable and span 14 bytes, which
// covers up to 112 slots.
constexpr int kFullMemberOffset = 10; // after the CB channels' 10 bytes
constexpr int kFullMemberBytes = 14;
// The QM1500 splits its CB bitmaps over two variables of 5 bytes; the memberships of its
// first 24 slots follow the first part.
constexpr int kQM1500MemberOffset = 5;
// Three bytes give the QM1500 memberships for 24 slots.
constexpr int kQM1500MemberBytes = 3;
// This value is written to the bank byte when the build has no banks.
constexpr int kNoBank = 255;

constexpr std::uint64_t kHzPerMHz = 1000000;
// Far above any band, small enough that nothing overflows while digits are read.
constexpr std::uint64_t kSaturatedHz = 1000000000000ULL;

bool inBank(int bank, int number) {
    return bank >= 0 && bank < kRxBankCount && number >= kFirstRxChannel &&
           number <= kLastRxChannel;
}

// The lowest address of another variable above `table`: the table must end there.
int tableEnd(const TradioInfo& models, int table, int imageSize) {
    // The search starts at the image size, so a table with no variable above it ends at the
    // image's end. Addresses at or below the table, including missing ones, are ignored.
    int end = imageSize;
    for (int index = 0; index < kVariableCount; ++index) {
        const int address = models.variableAddress(index);
        if (index != kVarRxOnlyChannels && address > table) {
            end = std::min(end, address);
        }
    }
    return end;
}

// A decimal number of MHz as whole Hz; digits beyond the Hz are reported in *fraction.
struct ParsedNumber {
    std::uint64_t hz = 0;
    bool fraction = false; // non-zero digits below 1 Hz
};

// Trims spaces at both ends, then accepts only digits with at most one point; signs, inner spaces
// and letters fail.
std::optional<ParsedNumber> parseMHz(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    ParsedNumber number;
    bool digits = false;
    bool point = false;
    // Each fraction digit divides scale by 10 first, so the first is worth 100000 Hz and the sixth
    // 1 Hz. For "477.0125", whole is 477 and the fraction adds 0 + 10000 + 2000 + 500, giving
    // 477012500 Hz.
    std::uint64_t scale = kHzPerMHz; // Hz per unit of the next digit
    std::uint64_t whole = 0;
    for (const char c : text) {
        if (c == '.') {
            if (point) {
                return std::nullopt;
            }
            point = true;
            continue;
        }
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        digits = true;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (!point) {
            whole = std::min(whole * 10 + digit, kSaturatedHz);
        } else if (scale >= 10) {
            scale /= 10;
            number.hz += digit * scale;
        } else if (digit != 0) {
            number.fraction = true;
        }
    }
    // Text with no digit, such as "." or blank, is not a number.
    if (!digits) {
        return std::nullopt;
    }
    number.hz = std::min(whole * kHzPerMHz + number.hz, kSaturatedHz);
    return number;
}

std::uint32_t intoBand(std::uint64_t hz) {
    return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(hz, kRxLowestHz, kRxHighestHz));
}

std::uint64_t nearestStep(std::uint64_t hz) {
    // Rounds to the nearest multiple of the step, with an exact half rounding up.
    return (hz + kRxStepHz / 2) / kRxStepHz * kRxStepHz;
}

// Zero is storable and marks an empty slot; any other value must lie in the band on a step.
bool storableFrequency(std::uint32_t hz) {
    return hz == 0 || (hz >= kRxLowestHz && hz <= kRxHighestHz && hz % kRxStepHz == 0);
}

std::vector<std::uint8_t> readBytes(const EEPROM& image, int address, int count) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count));
    // readBlock must return the full count; otherwise the group is empty and store skips it.
    if (image.readBlock(address, bytes.data(), count) != count) {
        bytes.clear(); // a group that does not lie inside the image is not used
    }
    return bytes;
}

} // namespace

RxChannelLayout rxChannelLayout(const TradioInfo& models, const BuildConfig& config,
                                int imageSize) {
    RxChannelLayout layout;
    const std::uint32_t id = config.buildProductId;
    layout.bankMode = models.hasRxBanks(id);
    layout.alphaTags = models.hasAlphaTags(id);
    layout.bankAddress = models.variableAddress(kVarRxBank);
    const int table = models.variableAddress(kVarRxOnlyChannels);
    // Without a table the layout stays at its defaults, so no slot is stored or written.
    if (table < 0) {
        return layout;
    }
    layout.tableAddress = table;
    // The slot count is the room up to the next variable divided by the record size, at most
    // kRxSlotCount, so the table never runs into its neighbour.
    layout.storedSlots = std::min(kRxSlotCount, (tableEnd(models, table, imageSize) - table) /
                                                    EEPROM::kRxChannelBytes);
    const bool split = id == kQM1500ProductId;
    const int offset = split ? kQM1500MemberOffset : kFullMemberOffset;
    layout.memberBytes = split ? kQM1500MemberBytes : kFullMemberBytes;
    // Memberships cover only slots that both exist and have a bit: at most 24 on the QM1500 and
    // 112 otherwise.
    layout.memberSlots = std::min(layout.storedSlots, layout.memberBytes * 8);
    for (std::size_t g = 0; g < kMemberVariables.size(); ++g) {
        const int base = models.variableAddress(kMemberVariables[g]);
        // A missing bitmap variable gives -1, and that group is then left out.
        layout.memberAddress[g] = base < 0 ? -1 : base + offset;
    }
    return layout;
}

const RX_CH_DATA_STRUCT& RxChannelSettings::channel(int bank, int number) const {
    // An out-of-range request gets a shared blank record instead of reading outside the array.
    static const RX_CH_DATA_STRUCT empty;
    return inBank(bank, number) ? records[static_cast<std::size_t>(rxSlot(bank, number))] : empty;
}

std::vector<int> RxChannelSettings::usedChannels(int bank) const {
    std::vector<int> numbers;
    for (int n = kFirstRxChannel; n <= kLastRxChannel; ++n) {
        // Only slots the layout stores are listed, and a zero frequency marks a slot as free.
        if (layout.stored(rxSlot(bank, n)) && channel(bank, n).frequencyHz != 0) {
            numbers.push_back(n);
        }
    }
    return numbers;
}

std::vector<int> RxChannelSettings::freeChannels(int bank) const {
    std::vector<int> numbers;
    for (int n = kFirstRxChannel; n <= kLastRxChannel; ++n) {
        if (layout.stored(rxSlot(bank, n)) && channel(bank, n).frequencyHz == 0) {
            numbers.push_back(n);
        }
    }
    return numbers;
}

bool RxChannelSettings::setChannel(int bank, int number, const RX_CH_DATA_STRUCT& record) {
    // Rejects a slot outside the table, a frequency that is neither 0 nor an in-band step, and a
    // tag that is not already in stored form or is too long. A tag that storableAlphaTag refuses
    // gives nullopt, which never equals it.
    if (!inBank(bank, number) || !layout.stored(rxSlot(bank, number)) ||
        !storableFrequency(record.frequencyHz) ||
        storableAlphaTag(record.alphaTag) != record.alphaTag ||
        record.alphaTag.size() > kAlphaTagLength) {
        return false;
    }
    records[static_cast<std::size_t>(rxSlot(bank, number))] = record;
    return true;
}

void RxChannelSettings::deleteChannel(int bank, int number) {
    if (inBank(bank, number)) {
        // A default record replaces the slot, which also drops its memberships.
        records[static_cast<std::size_t>(rxSlot(bank, number))] = RX_CH_DATA_STRUCT{};
    }
}

void RxChannelSettings::clearBank(int bank) {
    for (int n = kFirstRxChannel; n <= kLastRxChannel; ++n) {
        deleteChannel(bank, n);
    }
}

RxChannelSettings loadRxChannels(const EEPROM& image, const TradioInfo& models,
                                 const BuildConfig& config) {
    RxChannelSettings settings;
    settings.layout = rxChannelLayout(models, config, image.size());
    const RxChannelLayout& layout = settings.layout;
    if (layout.bankMode) {
        const int bank = image.getByte(layout.bankAddress);
        // A bank byte out of range, or missing, selects bank 0.
        settings.currentBank = bank >= 0 && bank < kRxBankCount ? bank : 0;
    }
    std::array<std::vector<std::uint8_t>, 4> groups;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        groups[g] = readBytes(image, layout.memberAddress[g], layout.memberBytes);
    }
    // Each stored slot's record is read, then given the flag of every group whose bitmap has the
    // slot's bit; slots past memberSlots get no flags.
    for (int s = 0; s < layout.storedSlots; ++s) {
        RX_CH_DATA_STRUCT& record = settings.records[static_cast<std::size_t>(s)];
        image.getRxChannel(layout.tableAddress, s, record);
        for (std::size_t g = 0; g < groups.size(); ++g) {
            if (s < layout.memberSlots && testBit(s, groups[g])) {
                record.memberFlags |= kMemberBits[g];
            }
        }
    }
    return settings;
}

void storeRxChannels(const RxChannelSettings& settings, EEPROM& image) {
    const RxChannelLayout& layout = settings.layout;
    for (int s = 0; s < layout.storedSlots; ++s) {
        const RX_CH_DATA_STRUCT& record = settings.records[static_cast<std::size_t>(s)];
        // A record sits at the table address plus its index times the record size; the word at +0
        // holds the frequency in steps, and the text starts at +2.
        const int at = layout.tableAddress + EEPROM::kRxChannelBytes * s;
        // A frequency that cannot be stored is written as 0, which frees the slot.
        const std::uint32_t hz = storableFrequency(record.frequencyHz) ? record.frequencyHz : 0;
        image.setWord(at, static_cast<int>(hz / kRxStepHz));
        // A name is rewritten only when it changed, so an untouched one keeps its exact bits.
        if (image.getPackedText(at + 2) != record.alphaTag) {
            image.setPackedText(at + 2, record.alphaTag);
        }
    }
    for (std::size_t g = 0; g < layout.memberAddress.size(); ++g) {
        // Each bitmap is read back first, so only the first memberSlots bits change and the bits
        // beyond them keep their values.
        std::vector<std::uint8_t> bytes =
            readBytes(image, layout.memberAddress[g], layout.memberBytes);
        if (bytes.empty()) {
            continue;
        }
        for (int s = 0; s < layout.memberSlots; ++s) {
            if ((settings.records[static_cast<std::size_t>(s)].memberFlags & kMemberBits[g]) != 0) {
                setBit(s, bytes);
            } else {
                clearBit(s, bytes);
            }
        }
        image.writeBlock(layout.memberAddress[g], bytes.data(), layout.memberBytes);
    }
    // Builds without banks get 255 in the bank byte when the model has one.
    if (!layout.bankMode && layout.bankAddress >= 0) {
        image.setByte(layout.bankAddress, kNoBank);
    }
}

std::vector<RxGridRow> rxGridRows(const RxChannelSettings& settings, int bank) {
    std::vector<RxGridRow> rows;
    for (const int n : settings.usedChannels(bank)) {
        const RX_CH_DATA_STRUCT& c = settings.channel(bank, n);
        const auto mark = [&c](std::uint8_t bit, const char* text) {
            return std::string((c.memberFlags & bit) != 0 ? text : "-");
        };
        rows.push_back({std::to_string(n), settings.layout.alphaTags ? c.alphaTag : "",
                        rxFrequencyText(c.frequencyHz), mark(kMemberScan1, "M"),
                        mark(kMemberScan2, "M"), mark(kMemberQuiet, "Q"),
                        mark(kMemberSilent, "S")});
    }
    // An empty bank still yields one blank row.
    if (rows.empty()) {
        rows.emplace_back();
    }
    return rows;
}

char rxBankLetter(int bank) {
    // Clamps into the bank range: 0 gives 'A', and any larger bank than the last gives the last
    // letter.
    return static_cast<char>('A' + std::clamp(bank, 0, kRxBankCount - 1));
}

std::string rxDeletePrompt(bool bankMode, int bank, int number) {
    std::string text = "Delete ";
    if (bankMode) {
        text += std::string("bank RX-") + rxBankLetter(bank) + ", ";
    }
    return text + "channel " + std::to_string(number) + "?";
}

std::string rxFrequencyText(std::uint32_t hz) {
    // Whole numbers only, so no binary fraction can round a step the wrong way.
    const std::uint32_t units = (hz + 50) / 100; // 100 Hz, the fourth decimal of a MHz
    char text[32];
    std::snprintf(text, sizeof text, "%u.%04u", units / 10000, units % 10000);
    return text;
}

FrequencyInput parseRxFrequency(std::string_view text) {
    const std::optional<ParsedNumber> number = parseMHz(text);
    if (!number) {
        // An empty field reads as 0 Hz, which no channel can hold.
        const bool blank = text.find_first_not_of(' ') == std::string_view::npos;
        return {blank ? FrequencyError::OutOfBand : FrequencyError::NotANumber, 0};
    }
    if (number->hz < kRxLowestHz || number->hz > kRxHighestHz) {
        return {FrequencyError::OutOfBand, 0};
    }
    // Range is checked before the step, so an out-of-band value that is also off-step reports
    // OutOfBand; digits below 1 Hz count as off-step.
    if (number->fraction || number->hz % kRxStepHz != 0) {
        return {FrequencyError::OffStep, 0};
    }
    return {FrequencyError::None, static_cast<std::uint32_t>(number->hz)};
}

std::string frequencyErrorText(FrequencyError error) {
    switch (error) {
    case FrequencyError::None:
        // None falls through to the empty text at the end.
        break;
    case FrequencyError::NotANumber:
        return "Invalid Frequency";
    case FrequencyError::OutOfBand:
        return "Invalid Frequency\n\nEnter a frequency from " + rxFrequencyText(kRxLowestHz) +
               " to " + rxFrequencyText(kRxHighestHz) + " MHz.";
    case FrequencyError::OffStep:
        return "Invalid Frequency\n\nThe frequency must be a multiple of 12.5 kHz, for example "
               "477.0000 or 477.0125 MHz. Press Enter to round it.";
    }
    return "";
}

std::optional<std::uint32_t> snapRxFrequency(std::string_view text) {
    const std::optional<ParsedNumber> number = parseMHz(text);
    if (!number) {
        return std::nullopt;
    }
    // Snaps to the nearest step before clamping, so a value below the band becomes its lowest
    // frequency rather than failing.
    return intoBand(nearestStep(number->hz));
}

std::optional<std::uint32_t> stepRxFrequency(std::string_view text, bool up) {
    const std::optional<ParsedNumber> number = parseMHz(text);
    if (!number) {
        return std::nullopt;
    }
    const std::uint64_t snapped = nearestStep(number->hz);
    // Stepping down from one step or less gives 0 instead of wrapping, and the clamp then lifts it
    // to the band's bottom.
    const std::uint64_t stepped =
        up ? snapped + kRxStepHz : (snapped > kRxStepHz ? snapped - kRxStepHz : 0);
    return intoBand(stepped);
}

std::optional<std::string> storableAlphaTag(std::string_view text) {
    std::string tag;
    for (const char c : text) {
        // Lowercase letters are uppercased, then only characters from space to '_' other than '@'
        // pass, so "ab-1" gives "AB-1", while a tab or '~' fails.
        const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        if (upper < ' ' || upper > '_' || upper == '@') {
            return std::nullopt;
        }
        tag += upper;
    }
    return tag;
}

} // namespace kav
