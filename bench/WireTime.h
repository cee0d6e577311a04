#pragma once

// The pure wire time of a radio's traffic: every frame byte of every request and reply
// x 10 bits / baud, with no gap between them.
#include "core/link/Kaviiprotocol.h"
#include "core/sim/CommandResponder.h"

#include <cstdint>
#include <vector>

namespace kav::bench {

inline int frameBytes(const std::vector<std::uint8_t>& payload) {
    std::uint8_t frame[kKavIIMaxFrame];
    return buildKavIIFrame(payload.data(), static_cast<int>(payload.size()), frame);
}

// The wire time of every request the radio saw and of its reply, replayed on a copy of the
// radio as it was before them.
inline double wireTimeMs(CommandResponder before,
                         const std::vector<std::vector<std::uint8_t>>& requests,
                         std::uint32_t baud) {
    double ms = 0;
    for (const auto& request : requests) {
        const auto reply = before.respond(request);
        const int bytes = frameBytes(request) + (reply.empty() ? 0 : frameBytes(reply));
        ms += bytes * 10.0 * 1000.0 / baud;
    }
    return ms;
}

} // namespace kav::bench
