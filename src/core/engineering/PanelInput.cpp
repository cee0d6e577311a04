/*
 * Parses and formats what is typed into the engineering panel: ranged numeric fields, frequency
 * steps, icon masks, fixed-width display text, hexadecimal packets and radio IDs. Every parse goes
 * through number(), which takes the text only when all of it is one non-negative number within the
 * maximum; the callers add their own limits, such as a rule's minimum or a ban on signs.
 */
#include "core/engineering/PanelInput.h"

#include "core/engineering/FieldText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>

namespace kav {

namespace {

std::optional<int> number(std::string_view text, int base, int max) {
    int value = 0;
    // from_chars does not skip blanks, so callers trim first or pass exact slices.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // A leading '-' parses but is refused here as negative.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value < 0 ||
        value > max) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<int> readField(std::string_view text, const FieldRule& rule) {
    const std::optional<int> value = number(trimmed(text), rule.base, rule.max);
    // The minimum is checked after the parse: for a rule of 1 to 9, "0" is refused.
    return value && *value >= rule.min ? value : std::nullopt;
}

std::string fieldError(std::string_view text, const FieldRule& rule) {
    std::array<char, 32> range{};
    // A hexadecimal rule shows its range in hexadecimal, such as "0 to FF".
    std::snprintf(range.data(), range.size(), rule.base == 16 ? "%X to %X" : "%d to %d", rule.min,
                  rule.max);
    return std::string(rule.name) + ": \"" + std::string(trimmed(text)) + "\" is not a " +
           (rule.base == 16 ? "hexadecimal" : "decimal") + " number from " + range.data() +
           "; nothing was sent.";
}

int steppedFrequency(int hz, int stepHz, int direction) {
    // The sum is formed in long long so that a large step times the direction cannot overflow int
    // before the clamp to 0..kMaxFrequencyHz.
    const long long next = static_cast<long long>(hz) + static_cast<long long>(stepHz) * direction;
    return static_cast<int>(std::clamp<long long>(next, 0, kMaxFrequencyHz));
}

int pllSteps(int hz) {
    // Integer division drops any remainder below one PLL step.
    return std::clamp(hz, 0, kMaxFrequencyHz) / kPllStepHz;
}

int iconMask(std::string_view text) {
    // Counts the leading hexadecimal digits; at most four of them are used.
    const std::size_t digits =
        std::find_if(text.begin(), text.end(),
                     [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) == 0; }) -
        text.begin();
    // "1F zz" gives 0x1F and "12345" gives 0x1234; text with no leading digit gives an empty
    // slice, which parses as nothing and yields 0.
    return number(text.substr(0, std::min<std::size_t>(digits, 4)), 16, 0xFFFF).value_or(0);
}

std::string displayText(std::string_view text, std::size_t count) {
    // Cuts the text to `count` characters or pads it with blanks to exactly that width.
    std::string out(text.substr(0, count));
    out.resize(count, ' ');
    return out;
}

std::optional<std::vector<std::uint8_t>> packetBytes(std::string_view text) {
    // Each byte takes "XX " and the last may lack its blank, so "01 02" (5 characters) gives
    // (5+1)/3 = 2 bytes. A dangling "0" after them is not counted, and the count is capped at
    // kMaxPacketBytes.
    const std::size_t count = std::min<std::size_t>((text.size() + 1) / 3, kMaxPacketBytes);
    if (count == 0) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < count; ++i) {
        const std::optional<int> byte = number(text.substr(3 * i, 2), 16, 0xFF);
        // number() would take "-0" as 0, so any sign in a pair refuses the whole packet; the
        // character between pairs is not examined.
        if (!byte || text.substr(3 * i, 2).find_first_of("+-") != std::string_view::npos) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<std::uint8_t>(*byte));
    }
    return bytes;
}

std::optional<std::array<std::uint8_t, 8>> radioIdBytes(std::string_view text) {
    text = trimmed(text);
    // Only a text of exactly kRadioIdDigits characters after trimming is read.
    if (text.size() != kRadioIdDigits) {
        return std::nullopt;
    }
    std::array<std::uint8_t, 8> id{};
    for (std::size_t i = 0; i < id.size(); ++i) {
        const std::string_view pair = text.substr(2 * i, 2);
        // Checking each character first rules out signs, so the parse below cannot fail and its
        // result is dereferenced directly.
        if (!std::all_of(pair.begin(), pair.end(),
                         [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); })) {
            return std::nullopt;
        }
        id[i] = static_cast<std::uint8_t>(*number(pair, 16, 0xFF));
    }
    return id;
}

std::string radioIdText(const std::array<std::uint8_t, 8>& id) {
    std::string text;
    for (const std::uint8_t b : id) {
        text += hexByte(b);
    }
    return text;
}

std::string arrayReadText(const std::uint8_t* bytes, int count) {
    // Three bytes give "Got 3 bytes" then a line " 01 02 03".
    std::string text = "Got " + std::to_string(count) + " bytes\n";
    for (int i = 0; i < count; ++i) {
        text += " " + hexByte(bytes[i]);
    }
    return text;
}

std::string hexByte(int value) {
    std::array<char, 4> text{};
    // Only the low byte is shown: 256 gives "00" and -1 gives "FF".
    std::snprintf(text.data(), text.size(), "%02X", value & 0xFF);
    return text.data();
}

} // namespace kav
