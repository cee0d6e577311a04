/*
 * Reads noise, then RSSI, from the radio's A/D converter; if either read fails, nothing is
 * returned.
 */
#include "core/service/Bench.h"

namespace kav {

std::optional<AdReadings> readNoiseAndRssi(TRadio& radio) {
    AdReadings r;
    if (!radio.ReadAdc(kNoiseChannel, r.noise) || !radio.ReadAdc(kRssiChannel, r.rssi)) {
        return std::nullopt;
    }
    return r;
}

} // namespace kav
