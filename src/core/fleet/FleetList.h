#pragma once

#include "core/model/BuildConfig.h"
#include "core/model/Eeprom.h"
#include "core/model/Radioinfo.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kav {

// One row of a customer's list: the selcall ident and name one radio gets, and optionally
// the radio it is meant for.
struct FleetRow {
    int line = 0;        // in the file, for messages
    std::string ident;   // five digits
    std::string name;    // as stored: up to five characters, capitals
    std::string radioId; // sixteen hex digits in capitals; "" when any radio may take it
};

struct FleetListProblem {
    int line = 0; // 0: the list as a whole
    std::string text;
};

struct FleetList {
    std::vector<FleetRow> rows;
    std::vector<FleetListProblem> problems; // empty when every row is usable
};

// The CSV list: a header naming "ident" and "name" (and optionally "radio_id") in any
// order, then one row per radio. Every bad row is named with its line number: an ident that
// is not five digits, a name the radio cannot store, an ident or a radio ID listed twice.
FleetList parseFleetList(std::string_view text);
// The file's list; a problem at line 0 when it cannot be read.
FleetList loadFleetList(const std::string& path);

// Why the configuration cannot take a list's idents (its model has no own selcall ident);
// nullopt when it can.
std::optional<std::string> listRefusedFor(const EEPROM& config, const TradioInfo& models,
                                          const BuildConfig& build);

// The radio ID as the list and the log write it: sixteen hex digits.
std::string radioIdText(const std::uint8_t* id, int bytes);

// Hands out the list's rows, each once: a radio with a row of its own radio ID gets that row,
// every other radio the next row without a radio ID, in file order. A row handed out stays
// used whatever becomes of that radio's write. Any thread may call it.
class IdentAllocator {
public:
    explicit IdentAllocator(std::vector<FleetRow> rows);

    // The row for the radio with `radioId`; nullopt when none is left for it.
    std::optional<FleetRow> take(const std::string& radioId);
    // True once a radio asked and found no row left.
    bool exhausted() const;
    int remaining() const;

private:
    mutable std::mutex mutex_;
    std::vector<FleetRow> rows_;
    std::vector<bool> used_;
    bool exhausted_ = false;
};

} // namespace kav
