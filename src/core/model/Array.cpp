/*
 * Tests, sets and clears single bits in a byte span, where bit k is in byte k/8 under mask
 * 1<<(k%8). A negative or past-the-end k is ignored, and testBit reports false for it.
 */
#include "core/model/Array.h"

namespace kav {

namespace {

bool inRange(int k, std::size_t byteCount) {
    return k >= 0 && static_cast<std::size_t>(k / 8) < byteCount;
}

// For example, k = 11 gives byte 1 and mask 0x08.
std::uint8_t mask(int k) {
    return static_cast<std::uint8_t>(1u << (k % 8));
}

} // namespace

bool testBit(int k, std::span<const std::uint8_t> bytes) {
    return inRange(k, bytes.size()) && (bytes[static_cast<std::size_t>(k / 8)] & mask(k)) != 0;
}

void setBit(int k, std::span<std::uint8_t> bytes) {
    if (inRange(k, bytes.size())) {
        bytes[static_cast<std::size_t>(k / 8)] |= mask(k);
    }
}

void clearBit(int k, std::span<std::uint8_t> bytes) {
    if (inRange(k, bytes.size())) {
        bytes[static_cast<std::size_t>(k / 8)] &= static_cast<std::uint8_t>(~mask(k));
    }
}

} // namespace kav
