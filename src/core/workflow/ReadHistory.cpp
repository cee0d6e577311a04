/*
 * Keeps each image as a time-stamped .mem file in a history folder and trims the folder to the
 * newest kHistoryKept such files. keepInHistory makes the folder, reserves a free name from
 * historyFileName by creating it exclusively, saves the image over it, and only then prunes, so
 * the new file counts among those kept.
 */
#include "core/workflow/ReadHistory.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace kav {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kStampLength = 19; // "2026-12-10_21-45-01"
constexpr const char* kSuffix = ".mem";

// A file the history wrote: a time stamp, then "_", then the rest of the name.
bool isHistoryFile(const fs::directory_entry& entry) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || entry.path().extension() != kSuffix ||
        name.size() <= kStampLength || name[kStampLength] != '_') {
        return false;
    }
    // Each 'd' must be a decimal digit and every other character must match exactly; only the
    // first kStampLength characters are checked, not what follows the '_'.
    constexpr std::string_view kShape = "dddd-dd-dd_dd-dd-dd";
    for (std::size_t i = 0; i < kShape.size(); ++i) {
        const bool digit = name[i] >= '0' && name[i] <= '9';
        if (kShape[i] == 'd' ? !digit : name[i] != kShape[i]) {
            return false;
        }
    }
    return true;
}

void prune(const fs::path& folder) {
    std::error_code ec;
    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (isHistoryFile(entry)) {
            kept.push_back(entry.path());
        }
    }
    if (kept.size() <= static_cast<std::size_t>(kHistoryKept)) {
        return;
    }
    // The names begin with the zero-padded stamp, so path order is oldest first; with 203 history
    // files, the first 3 in this order are removed.
    std::sort(kept.begin(), kept.end());
    const std::size_t surplus = kept.size() - static_cast<std::size_t>(kHistoryKept);
    for (std::size_t i = 0; i < surplus; ++i) {
        fs::remove(kept[i], ec);
    }
}

} // namespace

std::string historyFolder(const char* xdgDataHome, const char* home) {
    // Only an absolute path is used; a relative or empty one falls through to the next choice.
    if (xdgDataHome != nullptr && xdgDataHome[0] == '/') {
        return std::string(xdgDataHome) + "/Kav/history";
    }
    if (home != nullptr && home[0] == '/') {
        return std::string(home) + "/.local/share/Kav/history";
    }
    return {};
}

std::string historyFileName(std::time_t when, std::uint32_t productId) {
    std::tm local{};
    localtime_r(&when, &local);
    char name[64];
    const std::size_t n = std::strftime(name, sizeof name, "%Y-%m-%d_%H-%M-%S", &local);
    // The ID is masked to 16 bits so it always prints as exactly four uppercase hex digits.
    std::snprintf(name + n, sizeof name - n, "_%04X%s", productId & 0xFFFFU, kSuffix);
    return name;
}

namespace {

// Reserves the first free name of the stem, "-2", "-3", ... by creating it exclusively, so
// two programs keeping a read in the same second never take the same name.
std::optional<fs::path> reserveName(const fs::path& folder, const std::string& stem) {
    constexpr int kMostTries = 1000;
    for (int n = 1; n <= kMostTries; ++n) {
        const fs::path path =
            folder / (n == 1 ? stem + kSuffix : stem + "-" + std::to_string(n) + kSuffix);
        // O_EXCL makes the create fail with EEXIST when the name already exists, even if another
        // process made it a moment ago.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        // Any error other than a taken name ends the search at once, without trying further
        // suffixes.
        if (errno != EEXIST) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> keepInHistory(const EEPROM& image, std::uint32_t productId,
                                         const std::string& folder, std::time_t when) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    const std::string stem = fs::path(historyFileName(when, productId)).stem().string();
    const auto path = reserveName(folder, stem);
    if (!path) {
        return std::nullopt;
    }
    // The save replaces the reserved empty file with the whole image at once.
    if (image.saveToFile(path->string()) != EEPROM::kImageSize) {
        // The reserved file is removed so a failed or short save leaves nothing that prune would
        // count as history.
        fs::remove(*path, ec);
        return std::nullopt;
    }
    prune(folder);
    return path->string();
}

} // namespace kav
