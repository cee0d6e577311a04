/*
 * Creates a pseudo-terminal pair. The responder keeps the non-blocking master end, and a program
 * opens slavePath. If the constructor fails, both descriptors are closed and slavePath stays
 * empty. write() and read() loop over partial transfers and use poll timeouts to bound how long
 * they wait.
 */
#include "core/sim/PtyPair.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace kav {

namespace {

// Raw mode turns off echo, line buffering and character translation, so the bytes pass through
// unchanged.
bool setRaw(int fd) {
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) {
        return false;
    }
    ::cfmakeraw(&tio);
    return ::tcsetattr(fd, TCSANOW, &tio) == 0;
}

// True only if poll reports one of the requested events before the timeout. A timeout or a poll
// error gives false.
bool waitFor(int fd, short events, int timeoutMs) {
    pollfd p{fd, events, 0};
    return ::poll(&p, 1, timeoutMs) == 1 && (p.revents & events) != 0;
}

// Closing twice does nothing, because the descriptor is set to -1.
void closeFd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

} // namespace

PtyPair::PtyPair() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    char name[PATH_MAX];
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0 ||
        ::ptsname_r(master_, name, sizeof name) != 0) {
        closeAll();
        return;
    }
    // The slave descriptor is kept open by this object as well.
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    // Raw before the program opens it: an echoing line discipline would send its requests
    // straight back to it.
    if (slave_ < 0 || !setRaw(slave_)) {
        closeAll();
        return;
    }
    slavePath_ = name;
}

PtyPair::~PtyPair() {
    closeAll();
}

void PtyPair::closeAll() {
    closeFd(slave_);
    closeFd(master_);
}

// Closes only the master, which the program on the slave sees as a hang-up.
void PtyPair::hangUp() {
    closeFd(master_);
}

void PtyPair::closeSlave() {
    closeFd(slave_);
}

bool PtyPair::waitReadable(int timeoutMs) const {
    return master_ >= 0 && waitFor(master_, POLLIN, timeoutMs);
}

bool PtyPair::waitWritable(int timeoutMs) const {
    return master_ >= 0 && waitFor(master_, POLLOUT, timeoutMs);
}

// Partial writes continue where they stopped. On EAGAIN or a zero-byte write, it waits up to
// stallMs for room. Any other error, or a stall that runs out, returns false.
bool PtyPair::write(const std::vector<std::uint8_t>& bytes, int stallMs) const {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if ((n < 0 && errno != EAGAIN) || !waitWritable(stallMs)) {
            return false;
        }
    }
    return true;
}

// Returns up to count bytes, fewer once no byte arrives within quietMs. A zero-byte read with
// errno other than EAGAIN, or any other error, ends the loop early.
std::vector<std::uint8_t> PtyPair::read(std::size_t count, int quietMs) const {
    std::vector<std::uint8_t> bytes(count);
    std::size_t got = 0;
    while (got < count && waitReadable(quietMs)) {
        const ssize_t n = ::read(master_, bytes.data() + got, count - got);
        if (n <= 0 && errno != EAGAIN) {
            break;
        }
        got += n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    bytes.resize(got);
    return bytes;
}

} // namespace kav
