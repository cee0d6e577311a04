/*
 * Adds the radio's packed encodings on top of the byte buffer: five-character text squeezed into
 * two big-endian words, receive-only channel records, hex strings and one-digit-per-nibble fields.
 * Every accessor goes through getByte, getWord, setByte or setWord. So addresses outside the image
 * read as -1, which is shown as 0xFF or 15, and writes there are dropped.
 */
#include "core/model/Eeprom.h"

#include <algorithm>
#include <array>

namespace kav {

namespace {

constexpr int kTextLength = 5;
constexpr int kBitsPerChar = 6;
constexpr char kEndMark = '@';

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    // Any other character, including lowercase hex digits and the NUL that charAt gives past the
    // end, decodes as 15.
    return 15;
}

char hexDigit(int v) {
    return "0123456789ABCDEF"[v & 15];
}

int digitCount(int count, std::size_t available) {
    return std::clamp(count, 0, static_cast<int>(available));
}

} // namespace

std::uint32_t EEPROM::packText(std::string_view text) {
    std::uint32_t result = 0;
    for (int i = 0; i < kTextLength; ++i) {
        const auto idx = static_cast<std::size_t>(i);
        // Positions past the end of the text, and an embedded NUL, become the end mark. Characters
        // after the fifth are ignored.
        int c = idx < text.size() ? static_cast<unsigned char>(text[idx]) : 0;
        if (c == 0) {
            c = kEndMark;
        }
        // Characters outside 32..95, such as lowercase letters, store code 0, which unpacks as a
        // space. For "AB" the codes are 33, 34, 32, 32 and 32, placed at shifts 24, 18, 12, 6 and
        // 0.
        const int code = (c >= 32 && c <= 95) ? c - 32 : 0;
        result |= static_cast<std::uint32_t>(code & 63) << (24 - kBitsPerChar * i);
    }
    return result;
}

std::string EEPROM::unpackText(std::uint32_t value) {
    std::array<char, kTextLength> buffer{};
    for (int i = 0; i < kTextLength; ++i) {
        // Reads from the low end, so the last character is filled first, and bits 30 and 31 are
        // ignored. An all-ones value gives code 63 five times, which unpacks as "_____".
        const char c = static_cast<char>((value & 63) + 32);
        buffer[static_cast<std::size_t>(kTextLength - 1 - i)] = c == kEndMark ? '\0' : c;
        value >>= kBitsPerChar;
    }
    // The text stops at the first end mark, so anything stored after an '@' is dropped.
    const auto end = std::find(buffer.begin(), buffer.end(), '\0');
    return std::string(buffer.begin(), end);
}

std::string EEPROM::getPackedText(int address) const {
    const auto high = static_cast<std::uint32_t>(getWord(address));
    const auto low = static_cast<std::uint32_t>(getWord(address + 2));
    return unpackText((high << 16) | low);
}

void EEPROM::setPackedText(int address, std::string_view text) {
    const std::uint32_t packed = packText(text);
    setWord(address, static_cast<int>(packed >> 16));
    setWord(address + 2, static_cast<int>(packed & 0xFFFF));
}

int EEPROM::getRxChannel(int tableAddress, int n, RX_CH_DATA_STRUCT& record) const {
    if (tableAddress < 0 || n < 0) {
        return -1;
    }
    // Computed in long long so that a large n cannot overflow int before the bounds check.
    const long long first = tableAddress + static_cast<long long>(kRxChannelBytes) * n;
    if (first + kRxChannelBytes > size()) {
        return -1;
    }
    const int address = static_cast<int>(first);
    const int code = getWord(address);
    // 0xFFFF reads as no frequency. Any other code counts 12.5 kHz steps, so code 37000 gives
    // 462500000 Hz. memberFlags is left as the caller had it.
    record.frequencyHz = code == 0xFFFF ? 0 : static_cast<std::uint32_t>(code) * kRxChannelStepHz;
    record.alphaTag = getPackedText(address + 2);
    return 0;
}

std::string EEPROM::getHexString(int address, int count) const {
    std::string out;
    for (int i = 0; i < count; ++i) {
        const int b = getByte(address + i);
        const int v = b < 0 ? 0xFF : b;
        out += hexDigit(v >> 4);
        out += hexDigit(v);
    }
    return out;
}

void EEPROM::setHexString(std::string_view src, int address, int count) {
    const auto charAt = [&](int i) {
        return static_cast<std::size_t>(i) < src.size() ? src[static_cast<std::size_t>(i)] : '\0';
    };
    for (int i = 0; i < count; ++i) {
        // A missing low character still counts as 15, so src "1" with count 1 stores 0x1F.
        setByte(address + i, hexValue(charAt(2 * i)) * 16 + hexValue(charAt(2 * i + 1)));
    }
}

int EEPROM::getNibbles(std::span<int> dst, int address, int count) const {
    const int n = digitCount(count, dst.size());
    for (int i = 0; i < n; ++i) {
        // Digit i sits in byte i/2, with even digits in the high nibble, so byte 0x47 yields 4
        // then 7.
        const int b = getByte(address + i / 2);
        const int v = b < 0 ? 0xFF : b;
        dst[static_cast<std::size_t>(i)] = (i % 2 == 0) ? (v >> 4) & 15 : v & 15;
    }
    return n;
}

int EEPROM::setNibbles(int address, std::span<const int> src, int count) {
    const int n = digitCount(count, src.size());
    for (int i = 0; i < n; ++i) {
        const int at = address + i / 2;
        const int b = getByte(at);
        // Bytes outside the image are skipped, but their digits are still counted in the returned
        // n.
        if (b < 0) {
            continue;
        }
        const int digit = src[static_cast<std::size_t>(i)] & 15;
        // Read-modify-write keeps the other nibble of the same byte intact.
        setByte(at, (i % 2 == 0) ? (b & 0x0F) | (digit << 4) : (b & 0xF0) | digit);
    }
    return n;
}

} // namespace kav
