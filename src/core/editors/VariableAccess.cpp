/*
 * Reads and writes the image through the current model's variable map. address() resolves a
 * variable and checks that the whole record fits in the image, and every other accessor goes
 * through it, so an absent variable reads as -1, clear or empty and is skipped on write. Channel
 * memories are handled as one 24-byte record or two 5-byte halves, copied through a local 10-byte
 * buffer and mapped onto 80 flags.
 */
#include "core/editors/VariableAccess.h"

#include "core/model/Array.h"

#include <span>

namespace kav {

namespace {

constexpr int kMemoryBytes = 24;
constexpr int kChannelBytes = 10;
constexpr int kHalfBytes = 5;
constexpr int kTextBytes = 4;

// The parts of a channel memory: where each lies and which bytes of the 10 it holds.
struct MemoryPart {
    int variable;
    int firstByte;
    int length; // bytes of the record that must exist
};

// A split memory gives its two halves, bytes 0-4 and 5-9. An unsplit one gives the whole record
// and a second part of length 0, which both callers skip.
std::array<MemoryPart, 2> partsOf(const ChannelMemory& memory) {
    if (memory.split) {
        return {{{memory.variable, 0, kHalfBytes}, {memory.extVariable, kHalfBytes, kHalfBytes}}};
    }
    return {{{memory.variable, 0, kMemoryBytes}, {-1, 0, 0}}};
}

// For a whole record only the first 10 bytes, the channel bits, are read or written, even though
// all 24 must exist; a half moves its own 5 bytes.
int partBytes(const MemoryPart& part) {
    return part.length == kMemoryBytes ? kChannelBytes : part.length;
}

} // namespace

int VariableReader::address(int variable, int length) const {
    const int at = models_.variableAddress(variable);
    // An address of 0 marks a variable the model lacks, except for the product ID, which really
    // lives there.
    if (at < 0 || (at == 0 && variable != kVarProductId)) {
        return -1;
    }
    // A 24-byte record that starts 10 bytes before the end of the image is treated as absent, not
    // read short.
    return at + length <= image_.size() ? at : -1;
}

int VariableReader::byte(int variable) const {
    const int at = address(variable);
    return at < 0 ? -1 : image_.getByte(at);
}

bool VariableReader::bit(int variable, int bit) const {
    const int value = byte(variable);
    return value >= 0 && (value >> bit & 1) != 0;
}

std::string VariableReader::text(int variable, int offset) const {
    // The record must hold `offset` plus kTextBytes bytes from its start, or the text reads as
    // empty.
    const int at = address(variable, offset + kTextBytes);
    return at < 0 ? std::string() : image_.getPackedText(at + offset);
}

ChannelFlags VariableReader::channels(const ChannelMemory& memory) const {
    ChannelFlags flags{};
    for (const MemoryPart& part : partsOf(memory)) {
        const int at = part.length > 0 ? address(part.variable, part.length) : -1;
        if (at < 0) {
            continue;
        }
        std::array<std::uint8_t, kChannelBytes> bytes{};
        const int count = partBytes(part);
        image_.readBlock(at, bytes.data(), count);
        // The second half starts at byte 5, so its bits land at flags 40-79, which are channels
        // 41-80.
        const auto first = static_cast<std::size_t>(part.firstByte) * 8;
        for (int k = 0; k < count * 8; ++k) {
            flags[first + static_cast<std::size_t>(k)] =
                testBit(k, std::span<const std::uint8_t>(bytes.data(), count));
        }
    }
    return flags;
}

void VariableWriter::setByte(int variable, int value) {
    const int at = address(variable);
    if (at >= 0) {
        image_.setByte(at, value);
    }
}

void VariableWriter::setBit(int variable, int bit, bool on) {
    // Reading through byte() means an absent variable, at -1, is never written.
    const int value = byte(variable);
    if (value < 0) {
        return;
    }
    const int mask = 1 << bit;
    setByte(variable, on ? (value | mask) : (value & ~mask));
}

void VariableWriter::setText(int variable, int offset, const std::string& text) {
    const int at = address(variable, offset + kTextBytes);
    // Comparing against the current text first leaves untouched bytes as they are when the text
    // was not edited.
    if (at >= 0 && image_.getPackedText(at + offset) != text) {
        image_.setPackedText(at + offset, text);
    }
}

void VariableWriter::setChannels(const ChannelMemory& memory, const ChannelFlags& channels) {
    for (const MemoryPart& part : partsOf(memory)) {
        const int at = part.length > 0 ? address(part.variable, part.length) : -1;
        if (at < 0) {
            continue;
        }
        std::array<std::uint8_t, kChannelBytes> bytes{};
        const int count = partBytes(part);
        image_.readBlock(at, bytes.data(), count);
        const std::span<std::uint8_t> span(bytes.data(), count);
        const auto first = static_cast<std::size_t>(part.firstByte) * 8;
        // Every bit of the `count` bytes is set from the flags.
        for (int k = 0; k < count * 8; ++k) {
            if (channels[first + static_cast<std::size_t>(k)]) {
                kav::setBit(k, span);
            } else {
                clearBit(k, span);
            }
        }
        // Only `count` bytes go back, so the memberships stored after byte 9 of a whole record
        // stay as they were.
        image_.writeBlock(at, bytes.data(), count);
    }
}

} // namespace kav
