#pragma once

#include "core/model/BuildConfig.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kav {

// What the name of a read kept in the history says: "2026-12-10_21-45-01_2200.mem", or with
// "-2", "-3" for later reads in the same second.
struct HistoryName {
    std::string date; // "2026-12-10"
    std::string time; // "21:45:01"
    std::uint32_t productId = 0;
    int sequence = 1;
};

// nullopt for any name the history did not write.
std::optional<HistoryName> parseHistoryName(std::string_view fileName);

// One kept read as the history window lists it.
struct HistoryEntry {
    std::string path;
    HistoryName when;
    std::string model; // the model's name, or "Unknown (ID)"
    std::string ident; // the radio's own selcall ident; "" when its model has none
    std::string name;  // the radio's name, likewise
    bool readable = false;
};

// The reads kept in `folder`, newest first. The ident and the name are read from each file
// through the Selcall editor's model with the variable map of the file's own model; other
// files in the folder are left out.
std::vector<HistoryEntry> listHistory(const std::string& folder, const BuildConfig& config);

} // namespace kav
