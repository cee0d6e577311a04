/*
 * Converts between EEPROM editor cell values and their text in binary, decimal or hexadecimal, as
 * byte or word cells. It also maps grid positions to byte addresses and labels each address with
 * the variable stored there. cellText and parseCell share the cell's width limit, and cellError
 * quotes the largest value through cellText, so the message uses the cell's own notation.
 */
#include "core/engineering/EepromCells.h"

#include "core/engineering/FieldText.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace kav {

namespace {

int bitsOf(CellSize size) {
    return size == CellSize::Word ? 16 : 8;
}

int maxOf(CellSize size) {
    // 255 for a byte cell, 65535 for a word cell.
    return (1 << bitsOf(size)) - 1;
}

int radixOf(CellBase base) {
    switch (base) {
    case CellBase::Bin:
        return 2;
    case CellBase::Hex:
        return 16;
    case CellBase::Dec:
        break;
    }
    // Decimal falls out of the switch to base 10.
    return 10;
}

const char* baseName(CellBase base) {
    switch (base) {
    case CellBase::Bin:
        return "a binary number";
    case CellBase::Hex:
        return "a hexadecimal number";
    case CellBase::Dec:
        break;
    }
    return "a decimal number";
}

} // namespace

std::string cellText(int value, CellBase base, CellSize size) {
    // Masking to the cell's width shows -1 in a hexadecimal byte cell as "FF".
    const unsigned v = static_cast<unsigned>(value) & static_cast<unsigned>(maxOf(size));
    std::array<char, 20> buffer{};
    char* end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), v, radixOf(base)).ptr;
    std::string digits(buffer.data(), end);
    std::transform(digits.begin(), digits.end(), digits.begin(),
                   [](char c) { return static_cast<char>(std::toupper(c)); });
    // Binary pads to 8 or 16 digits and hexadecimal to 2 or 4; decimal is not padded. So 10 in a
    // hexadecimal byte cell shows as "0A".
    const std::size_t width = base == CellBase::Bin   ? static_cast<std::size_t>(bitsOf(size))
                              : base == CellBase::Hex ? static_cast<std::size_t>(bitsOf(size) / 4)
                                                      : 0;
    if (digits.size() < width) {
        digits.insert(0, width - digits.size(), '0');
    }
    return digits;
}

std::optional<int> parseCell(std::string_view text, CellBase base, CellSize size) {
    text = trimmed(text);
    if (text.empty()) {
        // A blank cell counts as 0, not as an error.
        return 0;
    }
    unsigned value = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, radixOf(base));
    // Trailing characters such as "12x", and values beyond the cell such as hexadecimal "100" in a
    // byte cell, are refused.
    if (error != std::errc{} || end != text.data() + text.size() ||
        value > static_cast<unsigned>(maxOf(size))) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

std::string cellError(std::string_view text, CellBase base, CellSize size) {
    // For example: "300" is not a decimal number from 0 to 255; the cell keeps its value.
    return "\"" + std::string(trimmed(text)) + "\" is not " + baseName(base) + " from 0 to " +
           cellText(maxOf(size), base, size) + "; the cell keeps its value.";
}

int cellAddress(int row, int column, CellSize size) {
    if (row < 1 || row > kCellRows || column < kFirstDataColumn) {
        return -1;
    }
    // Row r holds bytes 2(r-1) and 2(r-1)+1. A word cell lives only in the first data column, and
    // a byte cell in that column or the next, so row 1 column 4 is byte 1.
    const int even = 2 * (row - 1);
    if (size == CellSize::Word) {
        return column == kFirstDataColumn ? even : -1;
    }
    return column <= kFirstDataColumn + 1 ? even + (column - kFirstDataColumn) : -1;
}

AddressLabels addressLabels(AddressMap map) {
    AddressLabels labels;
    for (int v = 0; v < kVariableCount; ++v) {
        const int address = mapAddress(map, v);
        // Negative addresses, addresses beyond the map and a 0 for any variable but variable 0 are
        // skipped; otherwise a later variable overwrites an earlier label.
        if (address < 0 || address >= kVariableMapSize || (address == 0 && v != 0)) {
            continue;
        }
        labels[static_cast<std::size_t>(address)] = std::string(eeVarNames(v));
    }
    return labels;
}

} // namespace kav
