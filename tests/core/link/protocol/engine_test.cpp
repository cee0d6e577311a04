#include "core/link/Kaviiprotocol.h"
#include "core/link/Kaviprotocol.h"
#include "core/link/SerialPort.h"
#include "tests/core/link/protocol/LinkFixture.h"

#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace kav {
namespace {

using test::Bytes;
using test::RadioPeer;
using test::RecordingSink;
using Notice = RecordingSink::Notice;
using Clock = std::chrono::steady_clock;

// Wraps a payload as a packet: length set to the payload size, bytes copied to the start of data.
KAV_PACKET_STRUCT_TAG packetOf(const Bytes& payload) {
    KAV_PACKET_STRUCT_TAG p;
    p.length = static_cast<std::uint32_t>(payload.size());
    std::copy(payload.begin(), payload.end(), p.data);
    return p;
}

Bytes payloadOf(const KAV_PACKET_STRUCT_TAG& p) {
    return Bytes(p.data, p.data + p.length);
}

// Whole milliseconds elapsed since start, used to prove that a call either waited out its timeout
// or returned at once.
long long msSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Each row gives a reply code, the request code it answered and whether the model's error flag is
// reliable. Requests carry bit 7 set (0x80 for command 0x00). A reply matches when its low bits
// equal the request's, and bit 6 (0x40) marks a refusal; 0xC5 is 0x85 with bit 6 added, so it
// refuses.
TEST(KavIIReplyMatching, FollowsTheCommandCodeNackAndBit7Rules) {
    struct Case {
        std::uint8_t reply;
        std::uint8_t request;
        bool reliableErrorFlag;
        KavIIReplyMatch expected;
    };
    const Case cases[] = {
        {0x00, 0x80, false, KavIIReplyMatch::match},
        {0x01, 0x80, false, KavIIReplyMatch::otherCommand},
        {0x40, 0x80, false, KavIIReplyMatch::refused},
        {0x81, 0x81, false, KavIIReplyMatch::notAReply}, // our own request echoed
        {0x85, 0x85, false, KavIIReplyMatch::match},     // bit 7 ignored on 0x05, 0x29, 0x2A
        {0xA9, 0xA9, false, KavIIReplyMatch::match},
        {0xAA, 0xAA, false, KavIIReplyMatch::match},
        {0xC5, 0x85, false, KavIIReplyMatch::refused},
        {0x85, 0x85, true, KavIIReplyMatch::notAReply}, // models with a reliable flag keep it
        {0x05, 0x85, true, KavIIReplyMatch::match},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(matchKavIIReply(c.reply, c.request, c.reliableErrorFlag), c.expected)
            << std::hex << int(c.reply) << " to " << int(c.request) << " flag "
            << c.reliableErrorFlag;
    }
}

// A serial port on a pty with both engines on it and a radio peer on the far end.
class EngineTest : public ::testing::Test {
protected:
    // Replaces any earlier peer, then opens the port on the new peer's slave side at 9600. An
    // ASSERT inside a void helper returns only from the helper, so a failed open leaves the
    // calling test running.
    void open(RadioPeer::Answer answer = {}) {
        peer = std::make_unique<RadioPeer>(std::move(answer));
        ASSERT_EQ(port.Open(peer->slavePath(), 9600), 1);
    }
    // Closes the line before the members are destroyed, so the engines and the peer go down with
    // the port already shut.
    ~EngineTest() override { port.Close(); }

    // Declared before both engines because each is initialised with it; members are constructed in
    // declaration order.
    SerialPort port;
    kavI_Protocol kavI{port};
    kavII_Protocol kavII{port, false};
    RecordingSink kaviiMonitor;
    RecordingSink kaviMonitor;
    // Stays null until open() runs, so a test that never calls open() works on a closed port.
    std::unique_ptr<RadioPeer> peer;
};

// Command 0x00 goes out as 0x80: Transact sets bit 7 in the caller's request and frames it, giving
// the six-byte frame the peer sees. The received notice carries the payload length, 4. Slot 0 of
// each side holds a copy of the sent and received payloads.
TEST_F(EngineTest, TransactRoundTripWithMonitorCopies) {
    open([](const KAV_PACKET_STRUCT_TAG& req) {
        return std::vector<Bytes>{req.data[0] == 0x80 ? Bytes{0x00, 0x02, 0x01, 0x41} : Bytes{}};
    });
    kavII.SetMonitorWindow(&kaviiMonitor);
    auto request = packetOf({0x00});
    KAV_PACKET_STRUCT_TAG reply;
    ASSERT_TRUE(kavII.Transact(request, &reply, 1000));
    EXPECT_EQ(request.data[0], 0x80);
    EXPECT_EQ(payloadOf(reply), (Bytes{0x00, 0x02, 0x01, 0x41}));
    EXPECT_EQ(peer->received(6), test::kaviiFrame({0x80}));

    // Notices may land after Transact returns, so wait for the last one before comparing the list.
    ASSERT_TRUE(kaviiMonitor.waitFor(kKavIIReceivedNotice));
    EXPECT_EQ(kaviiMonitor.notices(),
              (std::vector<Notice>{{kKavIISentNotice, 0, 1}, {kKavIIReceivedNotice, 0, 4}}));
    std::uint8_t slot[4] = {};
    kavII.ReadSentSlot(slot, 1, 0);
    EXPECT_EQ(slot[0], 0x80);
    kavII.ReadReceivedSlot(slot, 4, 0);
    EXPECT_EQ(Bytes(slot, slot + 4), payloadOf(reply));
}

// Command 0x02 is never answered and ends with one timeout notice. Command 0x01 is refused with
// 0x41 (bit 6 on command 1), which posts a NACK notice but still waits out the full 150 ms. The
// reply is prefilled with one byte to prove that a failure empties it.
TEST_F(EngineTest, TimeoutAndNackEndInTimeoutNotices) {
    // 0x01 is refused; anything else goes unanswered.
    open([](const KAV_PACKET_STRUCT_TAG& req) {
        // Masking with 0x3F drops bit 7, which Transact sets, so 0x81 on the wire is seen as
        // command 1.
        return (req.data[0] & 0x3F) == 0x01 ? std::vector<Bytes>{{0x41}} : std::vector<Bytes>{};
    });
    struct Case {
        std::uint8_t command;
        std::vector<std::intptr_t> statuses;
    };
    for (const Case& c :
         {Case{0x02, {kKavIIStatusTimeout}}, Case{0x01, {kKavIIStatusNack, kKavIIStatusTimeout}}}) {
        RecordingSink sink;
        // A fresh sink per case, detached at the end of it, keeps each case's notices apart.
        kavII.SetMonitorWindow(&sink);
        auto request = packetOf({c.command, 0x00, 0x10});
        KAV_PACKET_STRUCT_TAG reply = packetOf({0x99});
        const auto start = Clock::now();
        EXPECT_FALSE(kavII.Transact(request, &reply, 150));
        EXPECT_GE(msSince(start), 150);
        EXPECT_EQ(reply.length, 0u);
        std::vector<std::intptr_t> statuses;
        for (const auto& n : sink.of(kKavIIStatusNotice)) {
            statuses.push_back(n.wParam);
        }
        EXPECT_EQ(statuses, c.statuses) << int(c.command);
        kavII.ClearMonitorWindow();
    }
}

// Every request draws three replies: 0x01 names another command, and 0x81 has bit 7 set like a
// request. Only 0x03 answers command 3, so it is the one returned.
TEST_F(EngineTest, ReplyWithAnotherCommandCodeIsDiscarded) {
    open([](const KAV_PACKET_STRUCT_TAG&) {
        return std::vector<Bytes>{{0x01, 0xAA}, {0x81, 0xBB}, {0x03, 0xCC}};
    });
    auto request = packetOf({0x03, 0x00, 0x10, 0x01});
    KAV_PACKET_STRUCT_TAG reply;
    ASSERT_TRUE(kavII.Transact(request, &reply, 1000));
    EXPECT_EQ(payloadOf(reply), (Bytes{0x03, 0xCC}));
}

// The first Transact has no reply buffer and a zero timeout, so it returns true once sent. Its
// reply arrives with nobody waiting and raises packetArrived. The second request reuses command 3
// yet must not take that stale packet: it times out empty after 200 ms, and the peer has seen both
// requests.
TEST_F(EngineTest, LateReplyToAnEarlierRequestIsNeverTakenForANewOne) {
    // Only the first request is answered, after nobody waits for its reply any more.
    auto answered = std::make_shared<int>(0);
    open([answered](const KAV_PACKET_STRUCT_TAG&) {
        return (*answered)++ == 0 ? std::vector<Bytes>{{0x03, 0x0D}} : std::vector<Bytes>{};
    });
    Event packetArrived;
    kavII.SetPacketSignal(&packetArrived);
    auto first = packetOf({0x03, 0x00, 0x00, 0x01});
    ASSERT_TRUE(kavII.Transact(first, nullptr, 0));
    ASSERT_TRUE(packetArrived.wait(2000));

    auto second = packetOf({0x03, 0x00, 0x10, 0x01});
    KAV_PACKET_STRUCT_TAG reply;
    EXPECT_FALSE(kavII.Transact(second, &reply, 200));
    EXPECT_EQ(reply.length, 0u);
    EXPECT_EQ(peer->requests(), 2);
}

TEST_F(EngineTest, ClosedPortFailsAtOnce) {
    auto request = packetOf({0x00});
    KAV_PACKET_STRUCT_TAG reply;
    const auto start = Clock::now();
    EXPECT_FALSE(kavII.Transact(request, &reply, 2000));
    EXPECT_FALSE(kavII.Transact(request, nullptr, 2000));
    EXPECT_LT(msSince(start), 500);
    EXPECT_FALSE(kavI.SendPanelReply());
}

Bytes kaviFrame(const Bytes& data, std::uint8_t command, std::uint8_t type) {
    Bytes frame(data.size() + 3);
    buildKavIFrame(data.data(), static_cast<int>(data.size()), command, type, frame.data());
    return frame;
}

const Bytes kPanelReply{0x03, 0x03, 0x01, 0x00, 0xF8, 0x49, 0xCC};

TEST_F(EngineTest, AnswersPanelRequestsOnTheWire) {
    open();
    kavI.SetMonitorWindow(&kaviMonitor);
    const Bytes request = kaviFrame({0x01, 0x02, 0x03, 0x04}, 0x09, kKavITypeAA);
    peer->write(request);
    EXPECT_EQ(peer->received(7), kPanelReply);
    ASSERT_TRUE(kaviMonitor.waitFor(kKavISentNotice));
    EXPECT_EQ(kaviMonitor.notices(),
              (std::vector<Notice>{{kKavIReceivedNotice, 0, 7}, {kKavISentNotice, 0, 7}}));
    std::uint8_t slot[7] = {};
    kavI.ReadReceivedSlot(slot, 7, 0);
    EXPECT_EQ(Bytes(slot, slot + 7), request);
    kavI.ReadSentSlot(slot, 7, 0);
    EXPECT_EQ(Bytes(slot, slot + 7), kPanelReply);
    EXPECT_EQ(kavI.lastType(), kKavITypeAA);
    EXPECT_EQ(kavI.lastCommand(), 0x09);

    // A frame that asks for nothing gets nothing.
    peer->write(kaviFrame({0x01, 0x02, 0x03, 0x04}, 0x03, kKavITypeAA));
    ASSERT_TRUE(kaviMonitor.waitFor(kKavIReceivedNotice, 2));
    EXPECT_EQ(kavI.lastCommand(), 0x03);
    // received() returns everything the peer has read so far, so asking for eight bytes within 200
    // ms still yields only the first reply's seven.
    EXPECT_EQ(peer->received(8, 200).size(), 7u);
}

TEST_F(EngineTest, AReplySplitAroundPanelFramesIsStillTaken) {
    // A panel request, then the reply in two writes: whichever engine's thread runs first, the
    // reply is framed whole and the panel request is answered.
    const Bytes poll = kaviFrame({0x01, 0x02, 0x03, 0x04}, 0x09, kKavITypeAA);
    const Bytes inner = kaviFrame({0x05, 0x06, 0x07, 0x08}, 0x03, kKavITypeAA);
    Bytes payload{0x03, 0x00, 0x10};
    payload.insert(payload.end(), inner.begin(), inner.end());
    const Bytes frame = test::kaviiFrame(payload);
    for (int round = 0; round < 5; ++round) {
        open([](const KAV_PACKET_STRUCT_TAG&) { return std::vector<Bytes>{}; });
        auto request = packetOf({0x03, 0x00, 0x10});
        KAV_PACKET_STRUCT_TAG reply;
        std::thread radio([&] {
            peer->received(8, 1000); // the request's frame
            Bytes first = poll;
            first.insert(first.end(), frame.begin(), frame.begin() + 6);
            peer->write(first);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            peer->write(Bytes(frame.begin() + 6, frame.end()));
        });
        EXPECT_TRUE(kavII.Transact(request, &reply, 1000));
        radio.join();
        EXPECT_EQ(payloadOf(reply), payload);
        // Eight request bytes plus the seven-byte panel reply, with the answer last.
        const Bytes sent = peer->received(8 + kPanelReply.size(), 1000);
        ASSERT_EQ(sent.size(), 8 + kPanelReply.size());
        EXPECT_EQ(Bytes(sent.end() - 7, sent.end()), kPanelReply);
        port.Close();
    }
}

// An engine that could not register for the received bytes would hear nothing, silently.
TEST(EngineConstruction, FailsLoudlyWithoutAListenerSlot) {
    // Registers fresh events until AddListener returns a negative value, so every listener slot is
    // taken. The events stay alive in taken for as long as the port holds them.
    SerialPort port;
    std::vector<std::unique_ptr<Event>> taken;
    while (true) {
        taken.push_back(std::make_unique<Event>());
        if (port.AddListener(taken.back().get()) < 0) {
            break;
        }
    }
    // Both engines must throw std::length_error when they cannot register a listener, rather than
    // build an engine that hears nothing.
    EXPECT_THROW(kavII_Protocol(port, true), std::length_error);
    EXPECT_THROW(kavI_Protocol{port}, std::length_error);
}

} // namespace
} // namespace kav
