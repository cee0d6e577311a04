#include "core/sim/VirtualRadio.h"

#include "core/link/KavIICommand.h"
#include "core/link/KavIRecognizer.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace kav {

namespace {

constexpr int kReadChunk = 512;
constexpr int kBitsPerByte = 10; // start, 8 data, stop
// After a hang-up on the master, run() waits this long on the stop event before polling again.
constexpr int kHangupPauseMs = 20;

// Bytes noise must avoid: they would start or end a frame on either protocol.
constexpr std::uint8_t kFramingBytes[] = {0x7D, 0x7E, 0x7F, 0xAA, 0xCC};

bool isFramingByte(std::uint8_t b) {
    return std::find(std::begin(kFramingBytes), std::end(kFramingBytes), b) !=
           std::end(kFramingBytes);
}

} // namespace

VirtualRadio::VirtualRadio(std::uint16_t productId) : responder_(productId) {}

// Stopping here joins the thread before any member it uses is destroyed.
VirtualRadio::~VirtualRadio() {
    stop();
}

// An already running radio returns true without making a second pty or thread. The receiver, panel
// window, queued output and write state are reset while no thread can touch them, so a restart
// sees no bytes or segments from an earlier run.
bool VirtualRadio::start() {
    if (running()) {
        return true;
    }
    if (!openPty()) {
        return false;
    }
    stop_.reset();
    receiver_.reset();
    panelWindow_ = {};
    output_.clear();
    outputSent_ = 0;
    writeBlocked_ = false;
    // The thread starts last, after the pty exists, because run() polls master() on its first
    // pass.
    thread_ = std::thread([this] { run(); });
    return true;
}

// stop_ is set only while a thread exists to see it. The pty closes after the join, so the thread
// never polls a closed descriptor.
void VirtualRadio::stop() {
    if (thread_.joinable()) {
        stop_.set();
        thread_.join();
    }
    closePty();
}

bool VirtualRadio::openPty() {
    // A PtyPair that failed to open is discarded, so master() returns -1 and slavePath_ keeps its
    // previous value.
    pty_ = std::make_unique<PtyPair>();
    if (!pty_->isOpen()) {
        pty_.reset();
        return false;
    }
    slavePath_ = pty_->slavePath();
    return true;
}

void VirtualRadio::closePty() {
    pty_.reset();
}

void VirtualRadio::update(const std::function<void(CommandResponder&)>& change) {
    // The change runs under mutex_, the same lock answer() holds on the radio thread, so the two
    // never interleave.
    std::lock_guard lock(mutex_);
    change(responder_);
}

CommandResponder VirtualRadio::snapshot() const {
    std::lock_guard lock(mutex_);
    return responder_;
}

void VirtualRadio::setFaults(const VirtualRadioFaults& faults) {
    {
        std::lock_guard lock(mutex_);
        faults_ = faults;
    }
    wake_.set(); // the pacing of queued output may have changed
}

VirtualRadioFaults VirtualRadio::faults() const {
    std::lock_guard lock(mutex_);
    return faults_;
}

void VirtualRadio::sendKavIFrame(const std::vector<std::uint8_t>& frame) {
    {
        std::lock_guard lock(mutex_);
        // notBefore is now and rateAfter is 0, so the line rate stays. The wake makes waitForWork
        // recompute its timeout for this segment.
        output_.push_back({frame, Clock::now(), 0});
    }
    wake_.set();
}

std::vector<std::uint8_t> VirtualRadio::kavIFrame(std::uint8_t type, std::uint8_t command,
                                                  const std::vector<std::uint8_t>& data) {
    // The buffer has room for the data plus check, command and type bytes. It is then cut to the
    // length buildKavIFrame returns.
    Bytes frame(data.size() + 3);
    const int n =
        buildKavIFrame(data.data(), static_cast<int>(data.size()), command, type, frame.data());
    frame.resize(static_cast<std::size_t>(n));
    return frame;
}

// Each accessor returns a copy taken under the lock, so a caller can keep it while the thread
// records more.
std::vector<std::vector<std::uint8_t>> VirtualRadio::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<std::vector<std::uint8_t>> VirtualRadio::panelReplies() const {
    std::lock_guard lock(mutex_);
    return panelReplies_;
}

int VirtualRadio::repliesSent() const {
    std::lock_guard lock(mutex_);
    return repliesSent_;
}

// repliesSent_ is left alone, so replyLimit and corruptReplyNumber go on counting across a clear.
void VirtualRadio::clearRecords() {
    std::lock_guard lock(mutex_);
    requests_.clear();
    panelReplies_.clear();
}

// The predicate form re-checks after spurious wake-ups and returns true at once when enough are
// already recorded. takeByte and recordPanelByte notify recorded_.
bool VirtualRadio::waitForRequests(std::size_t count, int timeoutMs) const {
    std::unique_lock lock(mutex_);
    return recorded_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return requests_.size() >= count; });
}

bool VirtualRadio::waitForPanelReplies(std::size_t count, int timeoutMs) const {
    std::unique_lock lock(mutex_);
    return recorded_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return panelReplies_.size() >= count; });
}

VirtualRadio::Clock::duration VirtualRadio::byteTime() const {
    // Called with mutex_ held. One byte takes ten bit times: at 9600 bits per second that is
    // 1,000,000,000 * 10 / 9600 = 1,041,666 ns, about 1.04 ms. A rate of 0 gives zero, which means
    // unpaced.
    if (faults_.lineRate == 0) {
        return Clock::duration::zero();
    }
    return std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(
        1'000'000'000LL * kBitsPerByte / static_cast<long long>(faults_.lineRate)));
}

// Output is written before each wait, so a segment that fell due, or pty room that opened, is used
// before sleeping again. The lock is dropped for the wait itself, so public calls are never held
// off by ppoll.
void VirtualRadio::run() {
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            writeDue();
        }
        const int ready = waitForWork();
        if (ready < 0) {
            return;
        }
        if ((ready & POLLIN) != 0) {
            readMaster();
        }
        if ((ready & (POLLHUP | POLLERR)) != 0 && stop_.wait(kHangupPauseMs)) {
            return; // no slave end open: pause instead of spinning on the hang-up
        }
    }
}

// Blocks until the stop event, the wake event, master input, master room for blocked output,
// or the next paced output byte. Returns the master's poll events, -1 to stop.
int VirtualRadio::waitForWork() {
    timespec timeout{};
    timespec* timeoutPtr = nullptr;
    short masterEvents = POLLIN;
    {
        std::lock_guard lock(mutex_);
        // While a write would block, only POLLOUT on the master ends the wait and no timeout is
        // set. With nothing queued, ppoll also blocks without a timeout.
        if (writeBlocked_) {
            masterEvents |= POLLOUT;
        } else if (!output_.empty()) {
            // due is when the next byte would finish: the later of the free line and the segment's
            // notBefore, plus one byte time. When unpaced, byteTime is zero and due is just that
            // later time.
            const auto due = std::max(txFree_, output_.front().notBefore) + byteTime();
            // A due time already past gives a zero timeout, so ppoll returns at once and writeDue
            // runs.
            const auto wait = std::max(due - Clock::now(), Clock::duration::zero());
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
            timeout = {static_cast<time_t>(ns / 1'000'000'000),
                       static_cast<long>(ns % 1'000'000'000)};
            timeoutPtr = &timeout;
        }
    }
    pollfd fds[] = {{stop_.fd(), POLLIN, 0}, {wake_.fd(), POLLIN, 0}, {master(), masterEvents, 0}};
    const int n = ::ppoll(fds, 3, timeoutPtr, nullptr);
    // EINTR is not a stop: every revents stays zero and run() simply loops.
    if (n < 0 && errno != EINTR) {
        return -1;
    }
    if ((fds[0].revents & POLLIN) != 0) {
        return -1;
    }
    // The wake event is reset once seen, so the next ppoll blocks again.
    if ((fds[1].revents & POLLIN) != 0) {
        wake_.reset();
    }
    // POLLOUT means the pty has room again, and writeDue retries the blocked segment on the next
    // pass.
    if ((fds[2].revents & POLLOUT) != 0) {
        std::lock_guard lock(mutex_);
        writeBlocked_ = false;
    }
    return fds[2].revents;
}

void VirtualRadio::readMaster() {
    std::uint8_t chunk[kReadChunk];
    // The read happens without the lock; only the byte handling below takes it.
    const ssize_t n = ::read(master(), chunk, sizeof chunk);
    if (n <= 0) {
        return; // EIO while the slave is closed, EAGAIN: nothing to take
    }
    std::lock_guard lock(mutex_);
    // Paced: each byte takes one byte time on the line, so a request is complete only when
    // its last byte would have arrived.
    Clock::time_point arrival = std::max(rxFree_, Clock::now());
    for (ssize_t i = 0; i < n; ++i) {
        takeByte(chunk[i], arrival);
    }
    // rxFree_ carries the last byte's arrival into the next read, so a request split over two
    // reads is timed as one stream. For example, eight bytes at 9600 bits per second end about 8.3
    // ms after reading began.
    rxFree_ = arrival;
}

void VirtualRadio::takeByte(std::uint8_t byte, Clock::time_point& arrival) {
    // Called with mutex_ held. arrival moves by one byte time before the byte is used, so any
    // answer is timed from this byte's last bit.
    arrival += byteTime();
    // Every byte also goes through the panel window, because both protocols arrive on the same
    // line.
    recordPanelByte(byte);
    if (!receiver_.feed(byte)) {
        return;
    }
    const KAV_PACKET_STRUCT_TAG& packet = receiver_.packet();
    const Bytes request(packet.data, packet.data + packet.length);
    requests_.push_back(request);
    // Clearing the window stops the request's trailing bytes from combining with later bytes into
    // a false panel reply.
    panelWindow_ = {};
    answer(request, arrival);
    // The lock is still held here, so a waiter that wakes also sees the reply answer() queued.
    recorded_.notify_all();
}

// A radio busy with something else sends packets nobody asked for: GetChannel replies.
void VirtualRadio::queueChatter(Clock::time_point arrival) {
    const Bytes packet{code(KavIICommand::GetChannel), 0x05};
    Bytes frame(kKavIIMaxFrame);
    frame.resize(static_cast<std::size_t>(
        buildKavIIFrame(packet.data(), static_cast<int>(packet.size()), frame.data())));
    // Packets fall due chatterEveryMs apart after the request arrived: three packets every 100 ms
    // are due at +100, +200 and +300 ms. They are queued before the replyLimit check, so a silent
    // radio still chatters.
    for (int i = 1; i <= faults_.chatterPackets; ++i) {
        output_.push_back({frame, arrival + std::chrono::milliseconds(i * faults_.chatterEveryMs)});
    }
}

void VirtualRadio::answer(const Bytes& request, Clock::time_point arrival) {
    queueChatter(arrival);
    // Once repliesSent_ reaches replyLimit nothing more is answered; -1 never stops.
    if (faults_.replyLimit >= 0 && repliesSent_ >= faults_.replyLimit) {
        return;
    }
    const std::uint8_t command = request[0] & kKavIICommandMask;
    // The rate is read before respond(), so a SetBaudRate that changed it can be detected below.
    const std::uint32_t rateBefore = responder_.state().baudRate;
    const int stuck = faults_.stuckAddress;
    // The stuck byte is saved before the responder runs and put back afterwards, so a write is
    // acknowledged yet the byte keeps its old value.
    const int stuckValue = stuck >= 0 ? responder_.eeprom().getByte(stuck) : 0;
    Bytes reply = faults_.nackCodes[command] ? CommandResponder::nackFor(request[0])
                                             : responder_.respond(request);
    if (stuck >= 0) {
        responder_.eeprom().setByte(stuck, stuckValue); // acknowledged, yet not kept
    }
    shortenBlockReply(command, reply);
    // An empty reply sends nothing and does not count toward repliesSent_.
    if (reply.empty()) {
        return;
    }
    ++repliesSent_;
    Bytes frame(kKavIIMaxFrame);
    frame.resize(static_cast<std::size_t>(
        buildKavIIFrame(reply.data(), static_cast<int>(reply.size()), frame.data())));
    // repliesSent_ was just incremented, so it is this reply's 1-based number. The offset is
    // clamped into the frame: offset 3 of a two-byte frame flips byte 1. XOR with 0x01 flips the
    // lowest bit.
    if (faults_.corruptReplyNumber == repliesSent_) {
        const int at = std::clamp(faults_.corruptOffset, 0, static_cast<int>(frame.size()) - 1);
        frame[static_cast<std::size_t>(at)] ^= 0x01;
    }
    const auto due = arrival + std::chrono::milliseconds(faults_.replyDelayMs);
    // Noise has the reply's due time and is queued first, so it goes out immediately before the
    // frame.
    if (faults_.noiseBytes > 0) {
        output_.push_back({noise(faults_.noiseBytes), due, 0});
    }
    // The radio answers a baud change at the old rate and moves to the new one afterwards.
    const std::uint32_t rateAfter = command == code(KavIICommand::SetBaudRate) &&
                                            responder_.state().baudRate != rateBefore &&
                                            faults_.lineRate != 0
                                        ? responder_.state().baudRate
                                        : 0;
    // rateAfter is nonzero only for a SetBaudRate that changed the rate on a paced line. writeDue
    // applies it after that segment's last byte, and only the first copy carries it, so a
    // duplicate goes out at the new rate.
    if (faults_.duplicateReplyAfterMs >= 0) {
        const auto late = due + std::chrono::milliseconds(faults_.duplicateReplyAfterMs);
        output_.push_back({frame, due, rateAfter});
        output_.push_back({std::move(frame), late, 0});
    } else {
        output_.push_back({std::move(frame), due, rateAfter});
    }
    // output_ is sent strictly in queue order, so when a duplicate is pending this frame waits
    // behind the late copy.
    if (!faults_.kavIAfterReply.empty()) {
        output_.push_back({faults_.kavIAfterReply, due, 0});
    }
}

// A radio that sends fewer bytes than a ReadBlock asked for: the count byte says how many.
void VirtualRadio::shortenBlockReply(std::uint8_t command, Bytes& reply) const {
    constexpr std::size_t kHeader = 4; // 0B, address high, address low, count
    const auto limit = static_cast<std::size_t>(faults_.blockReplyBytes);
    // Only ReadBlock replies longer than the header plus the limit are cut. With blockReplyBytes
    // 16, a 36-byte reply holding 32 data bytes becomes 20 bytes, and its count byte becomes 16.
    if (command != code(KavIICommand::ReadBlock) || limit == 0 || reply.size() <= kHeader + limit) {
        return;
    }
    reply.resize(kHeader + limit);
    reply[kHeader - 1] = static_cast<std::uint8_t>(limit);
}

VirtualRadio::Bytes VirtualRadio::noise(int count) {
    Bytes out;
    // Bytes come from a 32-bit xorshift until count of them pass the framing filter. The seed
    // persists, so each call continues the sequence instead of repeating it.
    while (static_cast<int>(out.size()) < count) {
        noiseSeed_ ^= noiseSeed_ << 13;
        noiseSeed_ ^= noiseSeed_ >> 17;
        noiseSeed_ ^= noiseSeed_ << 5;
        const auto b = static_cast<std::uint8_t>(noiseSeed_);
        if (!isFramingByte(b)) {
            out.push_back(b);
        }
    }
    return out;
}

// The program's only KAV I frame is the panel reply: data, check, 0x49, 0xCC.
void VirtualRadio::recordPanelByte(std::uint8_t byte) {
    // The window slides one byte left and takes the new byte last, so it always holds the newest
    // seven bytes.
    std::rotate(panelWindow_.begin(), panelWindow_.begin() + 1, panelWindow_.end());
    panelWindow_.back() = byte;
    const auto& w = panelWindow_;
    // A match needs the type byte last and the panel reply command before it. Then the check must
    // equal 0xFF minus the low byte of the four data bytes' sum: data 1, 2, 3, 4 sum to 10, so the
    // check must be 0xF5.
    if (w[6] != kKavITypeCC || w[5] != kKavIPanelReplyCommand) {
        return;
    }
    const int sum = w[0] + w[1] + w[2] + w[3];
    if (static_cast<std::uint8_t>(0xFF - sum % 256) != w[4]) {
        return;
    }
    panelReplies_.emplace_back(w.begin(), w.end());
    // Cleared so the same bytes cannot match again as more arrive.
    panelWindow_ = {};
    recorded_.notify_all();
}

// Writes the output that is due: everything at once when unpaced, else as many bytes as the
// line would have carried by now.
void VirtualRadio::writeDue() {
    // Called with mutex_ held. The front segment holds back everything behind it, even segments
    // already due.
    while (!output_.empty() && !writeBlocked_) {
        Segment& segment = output_.front();
        const auto now = Clock::now();
        if (now < segment.notBefore) {
            return;
        }
        // An idle line starts carrying the segment when it falls due; a byte counts as sent
        // once its last bit would have left.
        txFree_ = std::max(txFree_, segment.notBefore);
        std::size_t count = segment.bytes.size() - outputSent_;
        const auto step = byteTime();
        if (step != Clock::duration::zero()) {
            // This counts the whole bytes the line could have carried since txFree_: 5 ms at 9600
            // bits per second is 4 bytes. Zero means waiting for the next poll timeout.
            const auto done = static_cast<std::size_t>((now - txFree_) / step);
            if (done == 0) {
                return;
            }
            count = std::min(count, done);
        }
        // When unpaced, count is the rest of the segment. A short write leaves outputSent_
        // partway, and the loop continues from there.
        const ssize_t n = ::write(master(), segment.bytes.data() + outputSent_, count);
        if (n < 0) {
            if (errno == EAGAIN) {
                writeBlocked_ = true;
                return;
            }
            outputSent_ = segment.bytes.size(); // no one to carry it: dropped
        } else {
            outputSent_ += static_cast<std::size_t>(n);
            // txFree_ advances only by the bytes actually written, so pacing follows what really
            // left.
            txFree_ += step * n;
        }
        if (outputSent_ >= segment.bytes.size()) {
            // The new rate takes effect only after the segment's last byte and changes byteTime
            // for every later segment.
            if (segment.rateAfter != 0) {
                faults_.lineRate = segment.rateAfter;
            }
            output_.pop_front();
            outputSent_ = 0;
        }
    }
}

} // namespace kav
