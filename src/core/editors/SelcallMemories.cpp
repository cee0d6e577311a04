/*
 * Loads and stores the ten selcall memories, each kEntryBytes bytes: the code digits as nibbles at
 * the start of the entry and the name as packed text at offset 4. Load and store find the table in
 * the same way; when it is absent, load marks the set not present and store writes nothing.
 * codeText and setCodeText convert between the digit array and the text the editor shows.
 */
#include "core/editors/SelcallMemories.h"

#include "core/editors/VariableAccess.h"

#include <algorithm>

namespace kav {

namespace {

constexpr int kTagOffset = 4;

// Only upper-case hex is read; lower-case letters and every other character count as 0.
int digitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return 0;
}

int tableAddress(const VariableReader& vars) {
    // The table is looked up with its whole size, 10 × 8 = 80 bytes; a negative address means the
    // model has none.
    return vars.address(kVarSelcallMem, SelcallMemories::kCount * SelcallMemories::kEntryBytes);
}

} // namespace

std::string SelcallMemory::codeText(int count) const {
    // The digits are taken from the end: with digits ending 1, 2, 10 and a count of 3 the text is
    // "12A". The & 15 keeps each index inside the 16-character table.
    const int n = clampIdentLength(count);
    std::string text;
    for (int k = kDigits - n; k < kDigits; ++k) {
        text += "0123456789ABCDEF"[digits[static_cast<std::size_t>(k)] & 15];
    }
    return text;
}

void SelcallMemory::setCodeText(std::string_view text) {
    const std::size_t length = std::min<std::size_t>(text.size(), kDigits);
    // Text "1A" sets digits[6] to 1 and digits[7] to 10.
    const std::size_t first = kDigits - length;
    for (std::size_t i = 0; i < length; ++i) {
        digits[first + i] = digitValue(text[i]);
    }
}

SelcallMemories SelcallMemories::load(const EEPROM& image, const TradioInfo& models) {
    const VariableReader vars(image, models);
    SelcallMemories m;
    const int table = tableAddress(vars);
    m.present = table >= 0;
    if (!m.present) {
        return m;
    }
    for (int i = 0; i < kCount; ++i) {
        SelcallMemory& entry = m.entries[static_cast<std::size_t>(i)];
        const int at = table + kEntryBytes * i;
        image.getNibbles(entry.digits, at, SelcallMemory::kDigits);
        entry.tag = image.getPackedText(at + kTagOffset);
    }
    return m;
}

void SelcallMemories::clear() {
    for (SelcallMemory& entry : entries) {
        entry.digits.fill(0);
        entry.tag.clear();
    }
}

void store(const SelcallMemories& m, EEPROM& image, const TradioInfo& models) {
    VariableWriter vars(image, models);
    const int table = tableAddress(vars);
    if (table < 0) {
        return;
    }
    for (int i = 0; i < SelcallMemories::kCount; ++i) {
        const SelcallMemory& entry = m.entries[static_cast<std::size_t>(i)];
        const int offset = SelcallMemories::kEntryBytes * i;
        image.setNibbles(table + offset, entry.digits, SelcallMemory::kDigits);
        // setNibbles takes an absolute address, while setText takes an offset from the start of
        // the variable, hence offset + kTagOffset here.
        vars.setText(kVarSelcallMem, offset + kTagOffset, entry.tag);
    }
}

int clampIdentLength(int length) {
    return std::clamp(length, 0, SelcallMemory::kDigits);
}

} // namespace kav
