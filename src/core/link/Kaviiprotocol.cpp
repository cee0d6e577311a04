/*
 * Runs KAV II request and reply exchanges over a shared serial port. A receive thread waits on the
 * port's listener signal and frames bytes with a LineFramer under receiverLock_. It queues each
 * packet under queueLock_ and sets replySignal_. Transact frames the request, clears the backlog
 * in startRequest and sends. waitForReply then waits on replySignal_ and the cancel event, while
 * takeMatch drains the queue for a reply with the right command code that passes the filter. The
 * most telling miss becomes lastFailure.
 */
#include "core/link/Kaviiprotocol.h"

#include "core/link/LineFramer.h"
#include "core/link/SerialPort.h"

#include <algorithm>
#include <chrono>

namespace kav {

KavIIReplyMatch matchKavIIReply(std::uint8_t reply, std::uint8_t request, bool reliableErrorFlag) {
    // Packets with another command code are set aside before any flag bit is looked at.
    const std::uint8_t code = reply & kKavIICommandMask;
    if (code != (request & kKavIICommandMask)) {
        return KavIIReplyMatch::otherCommand;
    }
    // Without a reliable error flag, bit 7 of replies to the listed commands is cleared. Such a
    // reply is then never judged a request.
    const bool bit7Ignored =
        !reliableErrorFlag &&
        std::find(kKavIIBit7IgnoredCommands.begin(), kKavIIBit7IgnoredCommands.end(),
                  KavIICommand{code}) != kKavIIBit7IgnoredCommands.end();
    if (bit7Ignored) {
        reply &= static_cast<std::uint8_t>(~kKavIIRequestBit);
    }
    // A packet still carrying the request bit is a request on the line, not an answer.
    if ((reply & kKavIIRequestBit) != 0) {
        return KavIIReplyMatch::notAReply;
    }
    if ((reply & kKavIINackBit) != 0) {
        return KavIIReplyMatch::refused;
    }
    return KavIIReplyMatch::match;
}

kavII_Protocol::kavII_Protocol(SerialPort& port, bool reliableErrorFlag)
    : port_(port), reliableErrorFlag_(reliableErrorFlag), framer_(std::make_unique<LineFramer>()),
      listenerIndex_(claimListener(port, listenerSignal_)), thread_([this] { receiveLoop(); }) {}

kavII_Protocol::~kavII_Protocol() {
    // stop_ is index 0 of the thread's wait, so setting it makes receiveLoop return and join can
    // finish.
    stop_.set();
    thread_.join();
}

void kavII_Protocol::SetPacketSignal(Event* signal) {
    // receiveChunk holds receiverLock_ while it calls queuePacket, so once this returns the thread
    // cannot still be setting the old signal.
    std::lock_guard guard(receiverLock_);
    packetSignal_ = signal;
}

bool kavII_Protocol::SetMonitorWindow(MessageSink* sink) {
    monitor_.attach(sink);
    return true;
}

bool kavII_Protocol::ClearMonitorWindow() {
    monitor_.detach();
    return true;
}

void kavII_Protocol::ReadReceivedSlot(std::uint8_t* buffer, int count, int slot) const {
    monitor_.read(PacketMonitor<512>::Ring::received, buffer, count, slot);
}

void kavII_Protocol::ReadSentSlot(std::uint8_t* buffer, int count, int slot) const {
    monitor_.read(PacketMonitor<512>::Ring::sent, buffer, count, slot);
}

void kavII_Protocol::receiveLoop() {
    const Event* const events[] = {&stop_, &listenerSignal_};
    for (;;) {
        // Any failed wait also ends the thread; otherwise the listener, index 1, has woken it.
        if (waitAny(events) < 0 || stop_.isSet()) {
            return;
        }
        receiveChunk();
    }
}

void kavII_Protocol::receiveChunk() {
    std::uint8_t bytes[256];
    std::lock_guard guard(receiverLock_);
    // receiverLock_ is held through framing, so startRequest cannot flush the port or reset the
    // framer in the middle of a chunk.
    const int n = port_.ReadListener(bytes, static_cast<int>(sizeof bytes), listenerIndex_);
    for (int i = 0; i < n; ++i) {
        if ((framer_->feed(bytes[i]) & LineFramer::kKavIIPacket) != 0) {
            queuePacket(framer_->packet());
        }
    }
}

void kavII_Protocol::queuePacket(const KAV_PACKET_STRUCT_TAG& packet) {
    // The monitor hears of the reply before the waiting request is woken, so the next
    // request is never logged ahead of it.
    monitor_.record(PacketMonitor<512>::Ring::received, kKavIIReceivedNotice, packet.data,
                    static_cast<int>(packet.length));
    {
        std::lock_guard guard(queueLock_);
        // At 64 queued packets the oldest is dropped, so a 65th evicts the first.
        if (queue_.size() == kMaxQueued) {
            queue_.pop_front();
        }
        queue_.push_back(packet);
        // Set while queueLock_ is held, so takeMatch cannot find the queue empty and reset the
        // signal after this packet went in.
        replySignal_.set();
    }
    if (packetSignal_ != nullptr) {
        packetSignal_->set();
    }
}

void kavII_Protocol::startRequest() {
    // Bytes and packets from before this request belong to earlier exchanges; a late reply to
    // an earlier request with the same command code must not be taken as this one's.
    std::lock_guard receiving(receiverLock_);
    port_.FlushListener(listenerIndex_);
    framer_->reset();
    std::lock_guard queued(queueLock_);
    queue_.clear();
    replySignal_.reset();
}

bool kavII_Protocol::Transact(KAV_PACKET_STRUCT_TAG& request, KAV_PACKET_STRUCT_TAG* reply,
                              int timeoutMs, const ReplyFilter& accepts, const Event* cancel) {
    if (reply != nullptr) {
        reply->length = 0;
    }
    lastFailure_ = LinkFailure::None;
    // The length is capped at 512, and buildKavIIFrame then refuses 0 or anything above
    // kKavIIMaxPayload.
    const int length = static_cast<int>(std::min<std::uint32_t>(request.length, 512));
    std::uint8_t frame[kKavIIMaxFrame];
    // The caller's request is changed in place; data[0] keeps bit 7 after Transact returns.
    request.data[0] |= kKavIIRequestBit;
    const int frameLength = buildKavIIFrame(request.data, length, frame);
    if (frameLength == 0) {
        return false;
    }
    monitor_.record(PacketMonitor<512>::Ring::sent, kKavIISentNotice, request.data, length);
    // The backlog is cleared after logging but before sending, so a reply that arrives straight
    // after the send is not thrown away.
    startRequest();
    if (!port_.Send(frame, frameLength)) {
        // Tells a port that has closed apart from a send that failed on an open port.
        lastFailure_ = port_.IsOpen() ? LinkFailure::NotSent : LinkFailure::PortClosed;
        return false;
    }
    // The radio's time to answer counts from the request's last byte on the line.
    return reply == nullptr || waitForReply(request.data[0], *reply,
                                            timeoutMs + lineTimeMs(frameLength), accepts, cancel);
}

int kavII_Protocol::lineTimeMs(int frameBytes) const {
    constexpr int kBitsPerByte = 10;
    // A baud rate of 0 is raised to 1, so the division always has a nonzero divisor.
    const std::uint32_t baud = std::max<std::uint32_t>(port_.appliedBaudRate(), 1);
    return static_cast<int>(
        (static_cast<std::uint32_t>(frameBytes) * kBitsPerByte * 1000 + baud - 1) / baud);
}

bool kavII_Protocol::waitForReply(std::uint8_t command, KAV_PACKET_STRUCT_TAG& reply, int timeoutMs,
                                  const ReplyFilter& accepts, const Event* cancel) {
    // A radio chattering other packets must not hold the exchange open for ever.
    constexpr int kMostTimeouts = 4;
    using Clock = std::chrono::steady_clock;
    // The whole wait is capped at four timeouts: with 500 ms, stray packets can keep it open for
    // at most 2000 ms.
    const auto deadline = Clock::now() + std::chrono::milliseconds(kMostTimeouts * timeoutMs);
    // A local event that nobody sets fills the cancel slot when no cancel event is given, so the
    // wait list always has two entries.
    const Event never;
    const Event* const events[] = {&replySignal_, cancel != nullptr ? cancel : &never};
    closestMiss_ = LinkFailure::NoReply;
    for (;;) {
        if (!port_.IsOpen()) {
            lastFailure_ = LinkFailure::PortClosed;
            return false;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // Each wait lasts one timeout, or less when less remains before the overall deadline.
        const int woken =
            left.count() <= 0
                ? kWaitTimeout
                : waitAny(events, std::min(timeoutMs, static_cast<int>(left.count())));
        if (woken == kWaitTimeout) {
            monitor_.post(kKavIIStatusNotice, kKavIIStatusTimeout, 0);
            // A lost line takes precedence; otherwise closestMiss_ reports, for instance, Refused
            // when a NACK came.
            lastFailure_ = port_.lineLost() ? LinkFailure::LineLost : closestMiss_;
            return false;
        }
        // Index 1 is the cancel event; a negative value means the wait itself failed.
        if (woken != 0) {
            lastFailure_ = LinkFailure::Cancelled; // or the events are gone
            return false;
        }
        // Anything else that came discards itself; the wait starts over with the full timeout.
        if (takeMatch(command, reply, accepts)) {
            return true;
        }
    }
}

bool kavII_Protocol::takeMatch(std::uint8_t command, KAV_PACKET_STRUCT_TAG& reply,
                               const ReplyFilter& accepts) {
    std::lock_guard guard(queueLock_);
    bool matched = false;
    // Packets ahead of the match are consumed; any behind it stay queued.
    while (!matched && !queue_.empty()) {
        const KAV_PACKET_STRUCT_TAG packet = queue_.front();
        queue_.pop_front();
        switch (matchKavIIReply(packet.data[0], command, reliableErrorFlag_)) {
        case KavIIReplyMatch::match:
            // A late reply to an earlier request with the same code is not this one's answer.
            if (!accepts || accepts(packet)) {
                reply = packet;
                matched = true;
            } else {
                closestMiss_ = LinkFailure::OtherAddress;
            }
            break;
        case KavIIReplyMatch::refused:
            monitor_.post(kKavIIStatusNotice, kKavIIStatusNack, 0);
            closestMiss_ = LinkFailure::Refused;
            break;
        case KavIIReplyMatch::notAReply:
            closestMiss_ = LinkFailure::NotAReply;
            break;
        case KavIIReplyMatch::otherCommand:
            break;
        }
    }
    // Set exactly while packets wait, so one queued after this examination still wakes us.
    if (queue_.empty()) {
        replySignal_.reset();
    }
    return matched;
}

} // namespace kav
