#pragma once

#include "core/link/Radio.h"

#include <optional>

namespace kav {

// What the two bench windows (Alignment and Development) share: the volume slider, the A/D
// poll, the transmit and squelch keys and a held button's repeat. Each window gives its own
// timing; the rules are the same.

// The volume slider runs 0..kVolumeMax with the loudest at the top: position 0 is volume 31.
constexpr int volumeOfPosition(int position) {
    return kVolumeMax - position;
}
inline constexpr int kQuietPosition = kVolumeMax; // volume 0, where every showing starts
inline constexpr const char* kSetVolumeLine = "Set volume...";
inline constexpr const char* kRefreshVolumeLine = "Refresh volume...";

// One A/D poll: noise, then RSSI only once the noise came. Both or nothing.
struct AdReadings {
    int noise = 0;
    int rssi = 0;
};
std::optional<AdReadings> readNoiseAndRssi(TRadio& radio);
inline constexpr const char* kAdFailedText = "-"; // in both boxes

// A held button: one step at once, the next after firstMs, then one every repeatMs.
struct HeldTiming {
    int firstMs = 0;
    int repeatMs = 0;
};

// The transmit key: SetPtt's modes.
inline constexpr int kPttReceive = 0;
inline constexpr int kPttTransmit = 1;
inline constexpr int kPttTransmitExternalMic = 2;
constexpr int pttMode(bool transmit, bool externalMic) {
    return !transmit ? kPttReceive : externalMic ? kPttTransmitExternalMic : kPttTransmit;
}

// Bit 0 of the status byte: the squelch is open (shown "BUSY").
inline constexpr int kStatusSquelchBit = 0x01;

// Timing of each window.
inline constexpr int kAlignAdPollMs = 400;
inline constexpr int kAlignFreqErrorPollMs = 500;
inline constexpr HeldTiming kAlignChannelKeys{500, 100};
inline constexpr int kDevelopmentAdPollMs = 400;
inline constexpr HeldTiming kDevelopmentFrequencyKeys{1000, 100};

} // namespace kav
