/*
 * Tests MTdeque as a bounded byte ring: Put stores as many bytes as fit and returns that count,
 * Get copies out up to the requested count in arrival order, and wrapping past the end of storage
 * is invisible to callers. Helpers build numbered byte patterns and drain the ring into vectors so
 * whole sequences can be compared.
 */
#include "core/link/Mtdeque.h"

#include <gtest/gtest.h>
#include <numeric>
#include <vector>

namespace kav {
namespace {

// Values are start+i cut to a byte, so patterns longer than 256 repeat.
std::vector<std::uint8_t> pattern(int count, int start = 0) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(start + i);
    }
    return bytes;
}

std::vector<std::uint8_t> take(MTdeque& ring, int count) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count));
    // The vector is shrunk to what Get returned, so a short read shows up as a length mismatch.
    bytes.resize(static_cast<std::size_t>(ring.Get(bytes.data(), count)));
    return bytes;
}

TEST(MTdeque, FullRingStoresNothingMoreAndGivesBackAllBytesInOrder) {
    MTdeque ring;
    const auto bytes = pattern(MTdeque::kCapacity);
    EXPECT_EQ(ring.Put(bytes.data(), MTdeque::kCapacity), MTdeque::kCapacity);
    const std::uint8_t extra = 0xAA;
    EXPECT_EQ(ring.Put(&extra, 1), 0);
    EXPECT_FALSE(ring.IsEmpty());
    // Asking for 2000 bytes returns only what is stored.
    EXPECT_EQ(take(ring, 2000), bytes);
    EXPECT_TRUE(ring.IsEmpty());
}

TEST(MTdeque, OverflowKeepsTheHeadAndDropsTheRest) {
    MTdeque ring;
    const auto first = pattern(1000);
    const auto second = pattern(100, 1000);
    ASSERT_EQ(ring.Put(first.data(), 1000), 1000);
    // After 1000 bytes only 24 of the next 100 fit, so capacity is 1024; the first 24 new bytes
    // are kept and the rest dropped, never older bytes overwritten.
    EXPECT_EQ(ring.Put(second.data(), 100), 24);
    auto expected = first;
    expected.insert(expected.end(), second.begin(), second.begin() + 24);
    EXPECT_EQ(take(ring, MTdeque::kCapacity), expected);
}

TEST(MTdeque, BytesWrappingPastTheEndComeBackInOrder) {
    MTdeque ring;
    const auto filler = pattern(1000);
    ring.Put(filler.data(), 1000);
    // Reading 990 of 1000 leaves 10 bytes near the end, so the next 300 fill the last 24 slots and
    // wrap to the start.
    ASSERT_EQ(take(ring, 990).size(), 990U);
    const auto wrapped = pattern(300, 7);
    ASSERT_EQ(ring.Put(wrapped.data(), 300), 300);
    auto expected = pattern(10, 990);
    expected.insert(expected.end(), wrapped.begin(), wrapped.end());
    EXPECT_EQ(take(ring, 150), std::vector<std::uint8_t>(expected.begin(), expected.begin() + 150));
    // The second read asks for 500 but gets the remaining 160, crossing the wrap point in order.
    EXPECT_EQ(take(ring, 500), std::vector<std::uint8_t>(expected.begin() + 150, expected.end()));
}

TEST(MTdeque, NonPositiveCountsAndClear) {
    MTdeque ring;
    const auto bytes = pattern(10);
    std::uint8_t out[4] = {};
    // Zero or negative counts and a null source store nothing and return 0.
    EXPECT_EQ(ring.Put(bytes.data(), 0), 0);
    EXPECT_EQ(ring.Put(bytes.data(), -5), 0);
    EXPECT_EQ(ring.Put(nullptr, 5), 0);
    EXPECT_TRUE(ring.IsEmpty());
    ring.Put(bytes.data(), 10);
    EXPECT_EQ(ring.Get(out, 0), 0);
    EXPECT_EQ(ring.Get(out, -1), 0);
    // Clear discards the 10 bytes, and the ring works normally afterwards.
    ring.Clear();
    EXPECT_TRUE(ring.IsEmpty());
    EXPECT_EQ(ring.Get(out, 4), 0);
    ring.Put(bytes.data(), 3);
    EXPECT_EQ(take(ring, 10), pattern(3));
}

} // namespace
} // namespace kav
