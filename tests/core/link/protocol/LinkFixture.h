/*
 * Test fixture that plays the radio end of a serial link over a pty. RadioPeer opens a PtyPair and
 * starts a thread that polls the pty master and a stop Event. The thread stores every incoming
 * byte for received() and feeds it to a KavIIReceiver. When the receiver completes a request, the
 * optional answer callback turns it into payloads, and each payload is written back wrapped by
 * kaviiFrame. Destroying the peer sets the stop event and joins the thread.
 */
#pragma once

#include "core/link/Event.h"
#include "core/link/Kaviiprotocol.h"
#include "core/link/MessageSink.h"
#include "core/sim/PtyPair.h"
#include "tests/support/RecordingSink.h"
#include "tests/support/Testsupport.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kav::test {

// The far end of the line: a raw pty master. A peer thread collects what the engines send and,
// for each KAV II request, writes the KAV II frames `answer` returns.
class RadioPeer {
public:
    using Answer = std::function<std::vector<Bytes>(const KAV_PACKET_STRUCT_TAG& request)>;

    // Throws if no pty could be opened. The thread is started in the constructor body, after every
    // member, including receiver_ and the stop event, is constructed.
    explicit RadioPeer(Answer answer = {}) : answer_(std::move(answer)) {
        if (!pty_.isOpen()) {
            throw std::runtime_error("no pty");
        }
        thread_ = std::thread([this] { run(); });
    }

    ~RadioPeer() {
        // Setting the event makes poll return with the stop descriptor readable, so run ends and
        // the join cannot hang on an idle line.
        stop_.set();
        thread_.join();
    }

    RadioPeer(const RadioPeer&) = delete;
    RadioPeer& operator=(const RadioPeer&) = delete;

    const std::string& slavePath() const { return pty_.slavePath(); }

    void write(const Bytes& bytes) {
        if (!pty_.write(bytes)) {
            throw std::runtime_error("pty write stalled");
        }
    }

    // Waits until at least `count` bytes came from the engines and returns all so far.
    Bytes received(std::size_t count, int timeoutMs = 2000) {
        std::unique_lock guard(lock_);
        // If the timeout runs out, the bytes so far are still returned, possibly fewer than count,
        // so callers check the size.
        changed_.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                          [&] { return raw_.size() >= count; });
        return raw_;
    }

    int requests() const {
        std::lock_guard guard(lock_);
        return requests_;
    }

private:
    void run() {
        pollfd fds[2] = {{pty_.master(), POLLIN, 0}, {stop_.fd(), POLLIN, 0}};
        for (;;) {
            // With a timeout of -1, poll waits until bytes arrive or stop is set. A poll error
            // also ends the thread.
            if (::poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN) != 0) {
                return;
            }
            std::uint8_t bytes[256];
            // Reads up to 256 bytes at a time. A read that returns 0 or an error feeds nothing.
            const ssize_t n = ::read(pty_.master(), bytes, sizeof bytes);
            for (ssize_t i = 0; i < n; ++i) {
                take(bytes[i]);
            }
        }
    }

    void take(std::uint8_t byte) {
        bool isRequest = false;
        {
            std::lock_guard guard(lock_);
            raw_.push_back(byte);
            isRequest = receiver_.feed(byte);
            // Counts completed requests, whether or not an answer callback was given.
            requests_ += isRequest ? 1 : 0;
            changed_.notify_all();
        }
        // answer and write run after the lock is released, so received() and requests() can still
        // be called while replies go out.
        if (isRequest && answer_) {
            for (const auto& payload : answer_(receiver_.packet())) {
                write(kaviiFrame(payload));
            }
        }
    }

    PtyPair pty_;
    Answer answer_;
    Event stop_;
    mutable std::mutex lock_;
    std::condition_variable changed_;
    Bytes raw_;
    int requests_ = 0;
    // Touched only by the peer thread.
    KavIIReceiver receiver_;
    std::thread thread_;
};

} // namespace kav::test
