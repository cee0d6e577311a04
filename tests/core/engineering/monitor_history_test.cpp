/*
 * Tests the monitor's text and buffering helpers. trafficLine and packetLine format bytes after a
 * timestamp prefix, and kavIIStatusText names status codes. LineBatch keeps the newest lines up to
 * its capacity and counts the older ones it drops. NoticeQueue collects notices posted from
 * several threads up to its size and counts the rest.
 */
#include "core/engineering/MonitorHistory.h"

#include <array>
#include <gtest/gtest.h>
#include <regex>
#include <thread>
#include <vector>

namespace kav {
namespace {

TEST(MonitorLines, TrafficAndPacketLines) {
    const std::uint8_t bytes[] = {0x41, 0x0D, 0x7F, 0x80};
    // The flag picks Rx or Tx, the two counts go in brackets, and each byte is printed in hex
    // followed by a space. When the last flag is set, the characters follow in brackets, with a
    // dot for any byte that is not printable: 0x41 shows as A, and 0x0D as a dot.
    EXPECT_EQ(trafficLine("[12:34:56.789] ", true, bytes, 2, 2, true),
              "[12:34:56.789] Rx[2:2] 41 0D [A.]");
    EXPECT_EQ(trafficLine("[12:34:56.789] ", false, bytes + 2, 2, 1, true),
              "[12:34:56.789] Tx[2:1] 7F 80 [..]");
    // With no bytes and the last flag false, only the header and its trailing space remain.
    EXPECT_EQ(trafficLine("", true, bytes, 0, 3, false), "Rx[0:3] ");
    const std::uint8_t version[] = {0x80};
    EXPECT_EQ(packetLine("[09:15:02.118] ", false, version, 1), "[09:15:02.118] Tx[1] 80 ");
    EXPECT_EQ(kavIIStatusText(1), "* timeout *");
    EXPECT_EQ(kavIIStatusText(2), "* NACK *");
    EXPECT_EQ(kavIIStatusText(7), "unknown");
    EXPECT_TRUE(std::regex_match(clockStamp(), std::regex(R"(\[\d\d:\d\d:\d\d\.\d{3}\] )")));
}

TEST(LineBatch, KeepsTheNewestLinesInOrderAndCountsTheRest) {
    LineBatch batch(3);
    for (int i = 1; i <= 5; ++i) {
        batch.add("line " + std::to_string(i));
    }
    EXPECT_EQ(batch.size(), 3U);
    EXPECT_EQ(batch.dropped(), 2U);
    EXPECT_EQ(batch.take(), "line 3\nline 4\nline 5");
    EXPECT_TRUE(batch.empty());
    EXPECT_EQ(batch.take(), "");
}

// Notices from several threads wait in order of arrival, at most the queue's size of them.
TEST(NoticeQueue, HoldsNoticesInOrderUpToItsSize) {
    // Two threads post 60 notices each, 120 in all, into room for 100, so 20 are dropped.
    NoticeQueue queue(100);
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&queue, t] {
            for (int i = 0; i < 60; ++i) {
                queue.post(2034, t, i);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(queue.size(), 100U);
    const std::vector<MonitorNotice> taken = queue.take();
    EXPECT_EQ(taken.size(), 100U);
    EXPECT_EQ(queue.size(), 0U);
    EXPECT_EQ(queue.dropped(), 20U);
    // Indexed by the thread number carried in wParam. Each slot holds the lParam that thread
    // should show next. The taken notices run 0, 1, 2 for each thread with no gaps, so the 20
    // dropped are the latest posts, not the earliest.
    std::array<std::intptr_t, 2> next{};
    for (const MonitorNotice& n : taken) {
        EXPECT_EQ(n.lParam, next[static_cast<std::size_t>(n.wParam)]++) << "each thread's order";
    }
    // Once take has emptied the queue, it accepts posts again.
    queue.post(2034, 0, 0);
    EXPECT_EQ(queue.take().size(), 1U);
    EXPECT_TRUE(queue.take().empty());
}

} // namespace
} // namespace kav
