#pragma once

#include "core/model/BuildConfig.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kav {

class TRadio;
class TradioInfo;

inline constexpr const char* kFirmwareReadErrorText = "Unable to read from radio";
inline constexpr const char* kFirmwareReadErrorCaption = "Read Error";
inline constexpr const char* kFirmwareUnknownText = "n/a";

// The four facts the firmware window shows. After a failed type read all four are empty.
struct FirmwareFacts {
    bool typeReadFailed = false; // show kFirmwareReadErrorText, caption kFirmwareReadErrorCaption
    std::string radioType;
    std::string productId;   // uppercase hex, at least two digits; "" when it cannot be read
    std::string pcbRevision; // the same
    std::string firmware;    // the version text, or "n/a"
    std::optional<std::uint32_t> productIdRead; // the ID itself, when the radio gave it

    // Every question was answered.
    bool complete() const {
        return !typeReadFailed && !productId.empty() && !pcbRevision.empty() &&
               firmware != kFirmwareUnknownText;
    }
};

// Reads the radio type, product ID, PCB revision and version, in that order. In a build whose
// model mask is 511 a product ID read makes that model the current one in `models`.
FirmwareFacts readFirmwareFacts(TRadio& radio, TradioInfo& models, const BuildConfig& config);

// The same two halves apart, for a window that asks the radio on a worker thread and changes
// the current model only on its own thread. The revision is read where the model that
// takeFirmwareModel makes current keeps it.
FirmwareFacts askFirmwareFacts(TRadio& radio, const BuildConfig& config);
void takeFirmwareModel(const FirmwareFacts& facts, TradioInfo& models, const BuildConfig& config);

} // namespace kav
