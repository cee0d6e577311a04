/*
 * Drives a VirtualRadio over its pseudo-terminal as the programming software would, with
 * ProgramEnd opening the slave side, sending KAV II frames and reading the bytes that come back.
 * Before the radio starts, the fixture fills its EEPROM so that each byte from address 2 up holds
 * the low byte of its address. That makes block reads predictable. Each test changes one fault
 * through setFaults, which copies the current faults, edits the copy and writes it back. It then
 * checks both the bytes on the line and what the radio recorded. The last test builds its own
 * radio to check stop and restart.
 */
#include "core/link/Kaviiprotocol.h"
#include "core/sim/VirtualRadio.h"
#include "tests/support/Testsupport.h"

#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace kav {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

// The program's end of the line: the slave side of the radio's pty.
class ProgramEnd {
public:
    explicit ProgramEnd(const std::string& path) { open(path); }
    ~ProgramEnd() { close(); }

    void open(const std::string& path) {
        fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        // An ASSERT in a void member only returns from this function, so a failed open leaves fd_
        // negative. After a good open, the flush drops bytes queued in either direction before
        // this session.
        ASSERT_GE(fd_, 0);
        ::tcflush(fd_, TCIOFLUSH);
    }
    void close() {
        // fd_ goes back to -1, so an explicit close followed by the destructor closes the
        // descriptor once.
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

    void write(const Bytes& bytes) {
        // A short write fails the test outright. Nothing retries the rest.
        ASSERT_EQ(::write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    void request(const Bytes& payload) { write(test::kaviiFrame(payload)); }

    // Up to `count` bytes, fewer when the line stays quiet for timeoutMs.
    Bytes read(std::size_t count, int timeoutMs = 1000) {
        Bytes out;
        pollfd pfd{fd_, POLLIN, 0};
        // The loop ends when count bytes are in, or when poll sees nothing or fails within
        // timeoutMs. The timeout restarts for each chunk, so the total wait can be longer than
        // timeoutMs.
        while (out.size() < count && ::poll(&pfd, 1, timeoutMs) == 1) {
            std::uint8_t chunk[600];
            // It asks for no more than is still wanted, so bytes past count stay on the line for
            // the next read.
            const ssize_t n = ::read(fd_, chunk, std::min(sizeof chunk, count - out.size()));
            if (n <= 0) {
                break;
            }
            out.insert(out.end(), chunk, chunk + n);
        }
        return out;
    }

    // The next KAV II packet with a good check byte, or nothing within timeoutMs.
    std::optional<Bytes> reply(int timeoutMs = 1000) {
        // A fresh receiver each call. Bytes are read one at a time, so nothing after the completed
        // packet is taken off the line.
        KavIIReceiver receiver;
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Clock::now() < deadline) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            // duration_cast truncates, and the +1 keeps the poll timeout at least 1 ms when less
            // than a millisecond remains.
            for (const std::uint8_t b : read(1, static_cast<int>(left.count()) + 1)) {
                if (receiver.feed(b)) {
                    const auto& p = receiver.packet();
                    return Bytes(p.data, p.data + p.length);
                }
            }
        }
        return std::nullopt;
    }

    // The next reply to `code`, skipping stale replies to earlier requests as the program does.
    std::optional<Bytes> replyTo(std::uint8_t code, int timeoutMs = 1000) {
        for (auto r = reply(timeoutMs); r; r = reply(timeoutMs)) {
            // The low six bits carry the command code, while the upper bits differ by direction:
            // request 0xA1 is answered 0x21, and refused as 0x61, which also masks to 0x21.
            if (((*r)[0] & 0x3F) == code) {
                return r;
            }
        }
        return std::nullopt;
    }

private:
    int fd_ = -1;
};

class VirtualRadioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Addresses 0 and 1 are left as they were. For example, 0x0020 holds 0x20 and 0x0100 holds
        // 0x00.
        radio.update([](CommandResponder& r) {
            for (int a = 2; a < EEPROM::kImageSize; ++a) {
                r.eeprom().setByte(a, a & 0xFF);
            }
        });
        // The program end is opened only after start, on the slave path the started radio reports.
        ASSERT_TRUE(radio.start());
        program.emplace(radio.slavePath());
    }

    // Copying the current faults first keeps every fault the change does not touch.
    void setFaults(const std::function<void(VirtualRadioFaults&)>& change) {
        VirtualRadioFaults faults = radio.faults();
        change(faults);
        radio.setFaults(faults);
    }

    VirtualRadio radio;
    // Kept optional so it can be built in SetUp once the radio is running, not when the fixture is
    // constructed.
    std::optional<ProgramEnd> program;
};

// Code 0x03 with address bytes 0x00 0x20. read16Reply is what the fixture's pattern gives for it:
// the echoed code and address, then 0x20 through 0x2F.
const Bytes kRead16 = {0x83, 0x00, 0x20};

Bytes read16Reply() {
    Bytes reply = {0x03, 0x00, 0x20};
    for (int i = 0; i < 16; ++i) {
        reply.push_back(static_cast<std::uint8_t>(0x20 + i));
    }
    return reply;
}

TEST_F(VirtualRadioTest, AnswersARequestWithItsFramedReplyAndRecordsIt) {
    program->request(kRead16);
    const Bytes expected = test::kaviiFrame(read16Reply());
    EXPECT_EQ(program->read(expected.size()), expected);
    // requests() records the unframed payloads in arrival order.
    EXPECT_EQ(radio.requests(), std::vector<Bytes>{kRead16});
    EXPECT_EQ(radio.repliesSent(), 1);
}

TEST_F(VirtualRadioTest, WritesOverThePtyChangeItsEeprom) {
    // Writes 0x5A to address 0x0100, which the fixture left at 0x00. The acknowledgement is the
    // bare code 0x21.
    program->request({0xA1, 0x01, 0x00, 0x5A});
    EXPECT_EQ(program->reply(), Bytes{0x21});
    EXPECT_EQ(radio.snapshot().eeprom().getByte(0x100), 0x5A);
}

TEST_F(VirtualRadioTest, FallsSilentAfterTheReplyLimit) {
    // With a limit of 1, the first request is answered and every later one is only recorded.
    setFaults([](VirtualRadioFaults& f) { f.replyLimit = 1; });
    program->request({0x80});
    EXPECT_TRUE(program->reply().has_value());
    program->request({0x80});
    // A short timeout, since no reply is expected.
    EXPECT_FALSE(program->reply(200).has_value());
    EXPECT_EQ(radio.requests().size(), 2u); // still listening
}

TEST_F(VirtualRadioTest, RefusesAChosenCommandAndNoOther) {
    // nackCodes is indexed by the code without the request bit, so 0x21 refuses the 0xA1 write.
    setFaults([](VirtualRadioFaults& f) { f.nackCodes[0x21] = true; });
    program->request({0xA1, 0x01, 0x00, 0x5A});
    EXPECT_EQ(program->reply(), Bytes{0x61});
    EXPECT_EQ(radio.snapshot().eeprom().getByte(0x100), 0x00); // a refused write stores nothing
    program->request({0x80});
    // The Ping (0x80) is still answered normally after the refusal.
    EXPECT_EQ(program->reply(), (Bytes{0x00, 2, 1}));
}

TEST_F(VirtualRadioTest, NoiseBeforeAndKavIFrameAfterEachReply) {
    const Bytes kavI = VirtualRadio::kavIFrame(0xAA, 0x03, {1, 2, 3, 4});
    // The frame lays out the four data bytes, a check byte, the second argument, and the first
    // argument last.
    ASSERT_EQ(kavI, (Bytes{1, 2, 3, 4, 0xF5, 0x03, 0xAA}));
    setFaults([&](VirtualRadioFaults& f) {
        f.noiseBytes = 20;
        f.kavIAfterReply = kavI;
    });
    program->request(kRead16);
    const Bytes frame = test::kaviiFrame(read16Reply());
    const Bytes line = program->read(20 + frame.size() + kavI.size());
    ASSERT_EQ(line.size(), 20 + frame.size() + kavI.size());
    for (std::size_t i = 0; i < 20; ++i) {
        EXPECT_NE(line[i], 0x7E) << i;
        EXPECT_NE(line[i], 0xAA) << i;
        EXPECT_NE(line[i], 0xCC) << i;
    }
    EXPECT_EQ(Bytes(line.begin() + 20, line.begin() + 20 + frame.size()), frame);
    EXPECT_EQ(Bytes(line.end() - 7, line.end()), kavI);
}

TEST_F(VirtualRadioTest, CorruptsOneByteOfTheChosenReplyOnly) {
    setFaults([](VirtualRadioFaults& f) {
        // Only the second reply is damaged: byte 5 of its framed bytes. The first and third come
        // through unchanged.
        f.corruptReplyNumber = 2;
        f.corruptOffset = 5;
    });
    const Bytes clean = test::kaviiFrame(read16Reply());
    program->request(kRead16);
    EXPECT_EQ(program->read(clean.size()), clean);
    program->request(kRead16);
    Bytes bad = clean;
    // XOR with 0x01 flips bit 0 of framed byte 5, the change the radio is expected to make.
    bad[5] ^= 0x01;
    EXPECT_EQ(program->read(clean.size()), bad);
    program->request(kRead16);
    EXPECT_EQ(program->read(clean.size()), clean);
}

TEST_F(VirtualRadioTest, DelaysEachReply) {
    setFaults([](VirtualRadioFaults& f) { f.replyDelayMs = 150; });
    const auto start = Clock::now();
    program->request({0x80});
    ASSERT_TRUE(program->reply().has_value());
    // Timed from before the request, so the elapsed time covers the delay plus the line time.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(150));
}

TEST_F(VirtualRadioTest, PacedBlockReadTakesAtLeastTheLineTime) {
    setFaults([](VirtualRadioFaults& f) { f.lineRate = 9600; });
    const Bytes expected = test::kaviiFrame(read16Reply());
    const auto start = Clock::now();
    program->request(kRead16);
    EXPECT_EQ(program->read(expected.size()), expected);
    const auto elapsed = Clock::now() - start;
    // 8 request and 24 reply bytes of 10 bits each at 9600 baud.
    const auto lineTime = std::chrono::microseconds((8 + expected.size()) * 10 * 1'000'000 / 9600);
    EXPECT_GE(elapsed, lineTime);
    // The upper bound allows 500 ms of scheduling slack above the pure line time.
    EXPECT_LT(elapsed, lineTime + std::chrono::milliseconds(500));
}

TEST_F(VirtualRadioTest, PacedRadioMovesToANewBaudRateAfterAnsweringAtTheOld) {
    setFaults([](VirtualRadioFaults& f) { f.lineRate = 9600; });
    program->request({0xBB, 0x00, 0xE1, 0x00});
    // The echoed reply is read while the line still runs at 9600. Only after that does the radio's
    // lineRate read 57600.
    EXPECT_EQ(program->reply(), (Bytes{0x3B, 0x00, 0xE1, 0x00}));
    EXPECT_EQ(radio.faults().lineRate, 57600u);
}

TEST_F(VirtualRadioTest, SendsKavIFramesOnRequestAndRecordsPanelReplies) {
    const Bytes ask = VirtualRadio::kavIFrame(0xAA, 0x09, {0, 0, 0, 0});
    radio.sendKavIFrame(ask);
    EXPECT_EQ(program->read(ask.size()), ask);

    const Bytes panelReply = {0x03, 0x03, 0x01, 0x00, 0xF8, 0x49, 0xCC};
    // The good panel reply is followed by one whose check byte is off by one. The Ping afterwards
    // serves as a sync point: once its reply arrives, the radio has handled both panel frames, and
    // only the good one is recorded.
    program->write(panelReply);
    program->write({0x03, 0x03, 0x01, 0x00, 0xF7, 0x49, 0xCC}); // bad check byte
    program->request({0x80});
    ASSERT_TRUE(program->reply().has_value());
    EXPECT_EQ(radio.panelReplies(), std::vector<Bytes>{panelReply});
}

TEST_F(VirtualRadioTest, KeepsWorkingWhenTheProgramClosesAndReopensThePort) {
    program->request({0x80});
    ASSERT_TRUE(program->reply().has_value());
    program->request(kRead16); // the program goes away before reading the reply
    // Waiting until the radio has recorded the second request makes sure the close comes after it
    // was taken in.
    ASSERT_TRUE(radio.waitForRequests(2, 1000));
    program->close();
    program->open(radio.slavePath());
    // The reply to the abandoned request may still arrive after the reopen's flush.
    program->request({0xB9});
    // replyTo passes over a late 0x03 reply to the abandoned read before the 0x39 arrives.
    EXPECT_EQ(program->replyTo(0x39), Bytes{0x39});
    program->close();
    program->open(radio.slavePath());
    program->request({0x80});
    EXPECT_EQ(program->replyTo(0x00), (Bytes{0x00, 2, 1}));
}

// Without the fixture: after stop, running() is false, and a second start gives a slave path on
// which a Ping is answered.
TEST(VirtualRadioLifecycle, StopsAndStartsOnAFreshPty) {
    VirtualRadio radio;
    ASSERT_TRUE(radio.start());
    const std::string first = radio.slavePath();
    radio.stop();
    EXPECT_FALSE(radio.running());
    ASSERT_TRUE(radio.start());
    ProgramEnd program(radio.slavePath());
    program.request({0x80});
    EXPECT_EQ(program.reply(), (Bytes{0x00, 2, 1}));
    EXPECT_FALSE(first.empty());
}

} // namespace
} // namespace kav
