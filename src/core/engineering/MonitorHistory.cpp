/*
 * Buffers and formats a monitor window's output. NoticeQueue is posted to through MessageSink and
 * guards its notices with a mutex until the window takes them all; LineBatch, which has no lock of
 * its own, holds the built lines until the next paint. The free functions build the time stamp and
 * the Rx/Tx lines a window adds.
 */
#include "core/engineering/MonitorHistory.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <iterator>

namespace kav {

namespace {

// 17 leaves room for the literal's terminating null.
constexpr std::array<char, 17> kHexDigits{"0123456789ABCDEF"};

void appendHex(std::string& line, const std::uint8_t* bytes, int n) {
    for (int i = 0; i < n; ++i) {
        // High nibble then low, so 0x3A becomes "3A ".
        line += kHexDigits[static_cast<std::size_t>(bytes[i] >> 4)];
        line += kHexDigits[static_cast<std::size_t>(bytes[i] & 0x0F)];
        line += ' ';
    }
}

} // namespace

void LineBatch::add(std::string line) {
    lines_.push_back(std::move(line));
    // The oldest lines go first; with a limit of 0, every line is dropped at once and counted.
    while (lines_.size() > maxLines_) {
        lines_.pop_front();
        ++dropped_;
    }
}

std::string LineBatch::take() {
    // One extra character per line leaves room for the line breaks, so the joined text needs one
    // allocation.
    std::size_t length = 0;
    for (const std::string& line : lines_) {
        length += line.size() + 1;
    }
    std::string text;
    text.reserve(length);
    for (const std::string& line : lines_) {
        // A break goes before each later line, so there is none after the last.
        if (!text.empty()) {
            text += '\n';
        }
        text += line;
    }
    lines_.clear();
    return text;
}

std::vector<std::string> LineBatch::takeLines() {
    std::vector<std::string> lines(std::make_move_iterator(lines_.begin()),
                                   std::make_move_iterator(lines_.end()));
    lines_.clear();
    return lines;
}

void NoticeQueue::post(std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam) {
    // The time is taken before the lock, so it records when the notice was posted rather than when
    // the lock came free.
    const auto now = std::chrono::system_clock::now();
    std::lock_guard guard(lock_);
    // When full, the new notice is dropped and the waiting ones are kept, unlike LineBatch, which
    // drops its oldest.
    if (notices_.size() >= maxNotices_) {
        ++dropped_;
        return;
    }
    notices_.push_back({message, wParam, lParam, now});
}

std::vector<MonitorNotice> NoticeQueue::take() {
    std::vector<MonitorNotice> taken;
    std::lock_guard guard(lock_);
    // The swap hands over every waiting notice in one locked step and leaves the queue empty.
    taken.swap(notices_);
    return taken;
}

void NoticeQueue::clear() {
    std::lock_guard guard(lock_);
    notices_.clear();
}

std::size_t NoticeQueue::size() const {
    std::lock_guard guard(lock_);
    return notices_.size();
}

std::size_t NoticeQueue::dropped() const {
    std::lock_guard guard(lock_);
    return dropped_;
}

std::string clockStamp(std::chrono::system_clock::time_point now) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // The milliseconds within the current second, 0-999.
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm local{};
    ::localtime_r(&seconds, &local);
    // "[hh:mm:ss.zzz] " is 16 characters, which fits in 20 with its null.
    std::array<char, 20> text{};
    std::snprintf(text.data(), text.size(), "[%02d:%02d:%02d.%03d] ", local.tm_hour, local.tm_min,
                  local.tm_sec, static_cast<int>(ms));
    return text.data();
}

std::string trafficLine(const std::string& stamp, bool received, const std::uint8_t* bytes, int n,
                        std::intptr_t noticeCount, bool decodeAscii) {
    std::string line = stamp;
    // Four characters per byte: two hexadecimal digits and a blank, plus one when decoded as text.
    line.reserve(stamp.size() + 16 + static_cast<std::size_t>(n) * 4);
    line += received ? "Rx[" : "Tx[";
    // Three bytes on notice 7 give "Rx[3:7] ".
    line += std::to_string(n) + ":" + std::to_string(noticeCount) + "] ";
    appendHex(line, bytes, n);
    if (decodeAscii) {
        line += '[';
        for (int i = 0; i < n; ++i) {
            // Only printable ASCII, 0x20 to 0x7E, is shown as itself.
            line += bytes[i] >= 0x20 && bytes[i] <= 0x7E ? static_cast<char>(bytes[i]) : '.';
        }
        line += ']';
    }
    return line;
}

std::string packetLine(const std::string& stamp, bool received, const std::uint8_t* bytes, int n) {
    std::string line = stamp;
    line += received ? "Rx[" : "Tx[";
    line += std::to_string(n) + "] ";
    appendHex(line, bytes, n);
    return line;
}

std::string kavIIStatusText(std::intptr_t status) {
    // Status 1 is a timeout and 2 a NACK; any other value shows as "unknown".
    switch (status) {
    case 1:
        return "* timeout *";
    case 2:
        return "* NACK *";
    default:
        return "unknown";
    }
}

} // namespace kav
