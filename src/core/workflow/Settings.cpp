/*
 * Turns the values read from the per-user store into settings within fixed limits, and cuts
 * recent-file entries to the menu's length. Each stored value is checked on its own; a missing or
 * out-of-range value keeps the default PersistedSettings gives it.
 */
#include "core/workflow/Settings.h"

#include "core/model/BuildConfig.h"

namespace kav {

namespace {

constexpr long long kFirstPort = 1;
constexpr long long kLastPort = 256;
constexpr std::uint32_t kLowestRate = 9600;
constexpr std::uint32_t kHighestRate = 57600;

} // namespace

PersistedSettings applySettingLimits(const StoredSettings& stored, std::uint32_t buildModelMask) {
    PersistedSettings s;
    // A port outside 1 to 256, e.g. 300, keeps the default port 1.
    if (stored.comPort && *stored.comPort >= kFirstPort && *stored.comPort <= kLastPort) {
        s.comPort = static_cast<int>(*stored.comPort);
    }
    if (stored.maxBaudRate) {
        // Compared as the unsigned 32-bit value the store keeps, so negatives are too large.
        const auto rate = static_cast<std::uint32_t>(*stored.maxBaudRate);
        // A rate outside 9600 to 57600, e.g. 115200, keeps the default 9600.
        if (rate >= kLowestRate && rate <= kHighestRate) {
            s.maxBaudRate = static_cast<int>(rate);
        }
    }
    s.defaultFileName = stored.defaultFileName.value_or("");
    s.verifyAfterWrite = stored.verifyAfterWrite.value_or(true);
    s.backupBeforeWrite = stored.backupBeforeWrite.value_or(true);
    // Only a build limited to certain models falls back to the built-in file name.
    if (buildModelMask != kAnyModelMask && s.defaultFileName.empty()) {
        s.defaultFileName = kDefaultMemFile;
    }
    return s;
}

RecentFiles trimRecentFiles(const RecentFiles& entries) {
    RecentFiles out;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        out[i] = entries[i].substr(0, kRecentEntryChars);
    }
    return out;
}

} // namespace kav
