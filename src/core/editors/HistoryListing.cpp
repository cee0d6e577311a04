/*
 * Finds the history's kept reads in a folder by file name and describes each one for the history
 * window. parseHistoryName checks the fixed date-time shape, four hex digits of product ID and an
 * optional sequence of 2 or more. listHistory keeps only regular files whose names parse,
 * describes each one and sorts the list newest first. describe reads the ident and name through
 * the Selcall settings, using a fresh model table set to the product ID stored in the file itself.
 */
#include "core/editors/HistoryListing.h"

#include "core/editors/SelcallSettings.h"
#include "core/model/Eeprom.h"
#include "core/model/Radioinfo.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <tuple>

namespace kav {

namespace fs = std::filesystem;

namespace {

// Each 'd' stands for one decimal digit; every other character must match exactly.
constexpr std::string_view kShape = "dddd-dd-dd_dd-dd-dd_";
constexpr std::string_view kSuffix = ".mem";
constexpr std::size_t kIdDigits = 4;

bool matchesShape(std::string_view name) {
    if (name.size() < kShape.size()) {
        return false;
    }
    for (std::size_t i = 0; i < kShape.size(); ++i) {
        const bool digit = name[i] >= '0' && name[i] <= '9';
        if (kShape[i] == 'd' ? !digit : name[i] != kShape[i]) {
            return false;
        }
    }
    return true;
}

// The whole text must be consumed and must not be empty, so "12x" and "" both fail.
template <typename T> bool parseNumber(std::string_view text, T& value, int base) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, base);
    return !text.empty() && ec == std::errc() && ptr == end;
}

std::string modelName(const TradioInfo& models, std::uint32_t id) {
    int index = 0;
    std::uint32_t mask = 0;
    std::string name;
    if (models.lookupProductId(id, index, mask, name)) {
        return name;
    }
    return "Unknown (" + productIdText(id) + ")";
}

HistoryEntry describe(const fs::path& path, const HistoryName& when, const BuildConfig& config) {
    // The entry starts as unreadable with only the name's facts, so a file that fails to load is
    // still listed.
    HistoryEntry entry{path.string(), when, {}, {}, {}, false};
    // A table of its own: the program's current model stays as it is.
    TradioInfo models;
    // The model name comes from the ID in the file name, so it is known even when the file can't
    // be read.
    entry.model = modelName(models, when.productId);
    EEPROM image;
    if (image.loadFromFile(entry.path) < 0) {
        return entry;
    }
    entry.readable = true;
    // The variable map follows the ID in the file's first word, which can differ from the ID in
    // its name.
    const auto id = static_cast<std::uint32_t>(image.getWord(0));
    models.setModelByProductId(id);
    const SelcallSettings selcall = SelcallSettings::load(image, models, config);
    if (selcall.identPresent) {
        entry.ident = identShown(selcall.ident);
        entry.name = nameShown(selcall.name);
    }
    return entry;
}

} // namespace

std::optional<HistoryName> parseHistoryName(std::string_view fileName) {
    if (!matchesShape(fileName) || !fileName.ends_with(kSuffix)) {
        return std::nullopt;
    }
    // After the shape and without ".mem", the rest is "2200" or "2200-3".
    std::string_view rest = fileName.substr(kShape.size());
    rest.remove_suffix(kSuffix.size());
    HistoryName out;
    std::string_view id = rest.substr(0, std::min(rest.size(), kIdDigits));
    std::string_view sequence = rest.substr(id.size());
    // For "2200-3", the ID "2200" parses as hex 0x2200 and "-3" becomes sequence 3.
    if (id.size() != kIdDigits || !parseNumber(id, out.productId, 16)) {
        return std::nullopt;
    }
    // A bare "-", "-0" or "-1" is refused, since the first read of a second has no sequence.
    if (!sequence.empty() &&
        (sequence[0] != '-' || !parseNumber(sequence.substr(1), out.sequence, 10) ||
         out.sequence < 2)) {
        return std::nullopt;
    }
    // The date is the first 10 characters; the time is the 8 after the underscore, with dashes
    // turned to colons, so "21-45-01" becomes "21:45:01".
    out.date = std::string(fileName.substr(0, 10));
    out.time = std::string(fileName.substr(11, 8));
    std::replace(out.time.begin(), out.time.end(), '-', ':');
    return out;
}

std::vector<HistoryEntry> listHistory(const std::string& folder, const BuildConfig& config) {
    std::vector<HistoryEntry> entries;
    std::error_code ec;
    // Because an error code is passed, a missing or unreadable folder gives an empty list instead
    // of throwing.
    for (const auto& file : fs::directory_iterator(folder, ec)) {
        const auto when = parseHistoryName(file.path().filename().string());
        if (when && file.is_regular_file(ec)) {
            entries.push_back(describe(file.path(), *when, config));
        }
    }
    // Date and time are fixed-width and zero-padded, so text comparison orders them in time; the
    // sequence breaks ties within one second.
    const auto key = [](const HistoryEntry& e) {
        return std::tie(e.when.date, e.when.time, e.when.sequence);
    };
    std::sort(entries.begin(), entries.end(),
              [&key](const HistoryEntry& a, const HistoryEntry& b) { return key(a) > key(b); });
    return entries;
}

} // namespace kav
