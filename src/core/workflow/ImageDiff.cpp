/*
 * Turns two EEPROM buffers into named differences. It builds a field list from a model's address
 * map, walks both buffers byte by byte, and groups each differing byte under the field that covers
 * it. Bytes outside every field are collected in one group placed last. formatDifferences renders
 * the groups as text lines, and firstLines trims a long list. addressMapOf picks the map from a
 * product ID and gives NoModel when no model row matches.
 */
#include "core/workflow/ImageDiff.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>

namespace kav {

namespace {

constexpr int kChannelBitmapBytes = 24;

// The channel memories: their bitmap is all they hold, whatever follows them in the map.
constexpr std::array<int, 10> kChannelBitmaps{89, 90, 91, 92, 104, 108, 109, 110, 111, 112};

// Only the listed channel-bitmap indices have a known length; 0 means the length comes from the
// gap to the next variable.
int knownLength(int index) {
    const bool bitmap =
        std::find(kChannelBitmaps.begin(), kChannelBitmaps.end(), index) != kChannelBitmaps.end();
    return bitmap ? kChannelBitmapBytes : 0;
}

// Address -> names of the variables there. A 0 other than for the product ID marks a variable
// the model lacks.
std::map<int, std::pair<std::string, int>> variablesByAddress(AddressMap map) {
    std::map<int, std::pair<std::string, int>> found;
    for (int index = 0; index < kVariableCount; ++index) {
        const int address = mapAddress(map, index);
        if (address < 0 || (address == 0 && index != kVarProductId)) {
            continue;
        }
        // Variables sharing an address become one field named "A / B" in index order; the first
        // index is kept for the length lookup.
        auto [it, fresh] = found.try_emplace(address, std::string(eeVarNames(index)), index);
        if (!fresh) {
            it->second.first += " / " + std::string(eeVarNames(index));
        }
    }
    return found;
}

std::string hexByte(int value) {
    char text[8];
    // Masking to the low byte keeps two hex digits, so 300 prints as 2C.
    std::snprintf(text, sizeof text, "%02X", value & 0xFF);
    return text;
}

std::string change(const ByteDifference& d) {
    return "[" + std::to_string(d.address) + "]: " + hexByte(d.a) + " -> " + hexByte(d.b);
}

} // namespace

std::vector<ImageField> imageFields(AddressMap map, int imageSize) {
    const auto variables = variablesByAddress(map);
    std::vector<ImageField> fields;
    for (auto it = variables.begin(); it != variables.end(); ++it) {
        const auto next = std::next(it);
        // A field runs to the next variable's address. A plain variable at 10 with the next at 14
        // gets 4 bytes; a bitmap at 10 with the next at 40 gets min(30, 24) = 24.
        const int end = next == variables.end() ? imageSize : next->first;
        int length = end - it->first;
        if (const int known = knownLength(it->second.second); known > 0) {
            length = std::min(length, known);
        } else if (next == variables.end()) {
            length = 1; // nothing says how far the last variable reaches
        }
        // Each field covers at least one byte, even when its address lies at or past the image
        // end.
        fields.push_back({it->second.first, it->first, std::max(length, 1)});
    }
    return fields;
}

std::vector<FieldDifference> diffImages(const EEbuffer& a, const EEbuffer& b, AddressMap map) {
    // Both buffers are scanned up to the longer size.
    const int size = std::max(a.size(), b.size());
    const auto fields = imageFields(map, size);
    std::vector<FieldDifference> groups;
    FieldDifference unnamed;
    auto field = fields.begin();
    for (int address = 0; address < size; ++address) {
        const int va = a.getByte(address);
        const int vb = b.getByte(address);
        if (va == vb) {
            continue;
        }
        // Fields are in ascending address order and addresses only grow, so this cursor only moves
        // forward past fields that end at or before the address.
        while (field != fields.end() && field->address + field->length <= address) {
            ++field;
        }
        const bool inside = field != fields.end() && field->address <= address;
        if (!inside) {
            // A byte outside every field records its absolute address as its offset too.
            unnamed.bytes.push_back({address, address, va, vb});
            continue;
        }
        // Differing bytes in the same field join one group, with offsets from the field start:
        // address 12 in a field at 10 is +2.
        if (groups.empty() || groups.back().address != field->address) {
            groups.push_back({field->name, field->address, field->length, {}});
        }
        groups.back().bytes.push_back({address, address - field->address, va, vb});
    }
    // The unnamed group has an empty field name, which formatDifferences shows as "Outside every
    // variable", and it always comes last.
    if (!unnamed.bytes.empty()) {
        groups.push_back(std::move(unnamed));
    }
    return groups;
}

std::vector<std::string> formatDifferences(const std::vector<FieldDifference>& groups) {
    std::vector<std::string> lines;
    for (const FieldDifference& g : groups) {
        if (g.field.empty()) {
            lines.emplace_back("Outside every variable:");
            for (const ByteDifference& d : g.bytes) {
                lines.push_back("  " + change(d));
            }
        } else if (g.length == 1) {
            lines.push_back(g.field + " " + change(g.bytes.front()));
        } else {
            lines.push_back(g.field + " [" + std::to_string(g.address) + ".." +
                            std::to_string(g.address + g.length - 1) + "]:");
            for (const ByteDifference& d : g.bytes) {
                lines.push_back("  +" + std::to_string(d.offset) + " " + change(d));
            }
        }
    }
    return lines;
}

AddressMap addressMapOf(std::uint32_t productId) {
    const RADIO_INFO_STRUCT* row = findModelRow(productId);
    return row != nullptr ? row->addressMap : AddressMap::NoModel;
}

std::vector<std::string> writeDifferences(const EEbuffer& written, const EEbuffer& readBack,
                                          std::uint32_t productId) {
    return formatDifferences(diffImages(written, readBack, addressMapOf(productId)));
}

// With shown = 2 and five lines, this returns the first two plus "... and 3 more"; a list no
// longer than shown is returned whole.
std::vector<std::string> firstLines(const std::vector<std::string>& lines, std::size_t shown) {
    if (lines.size() <= shown) {
        return lines;
    }
    std::vector<std::string> first(lines.begin(),
                                   lines.begin() + static_cast<std::ptrdiff_t>(shown));
    first.push_back("... and " + std::to_string(lines.size() - shown) + " more");
    return first;
}

} // namespace kav
