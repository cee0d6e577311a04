#pragma once

#include "core/fleet/Fleet.h"

#include <cstdio>
#include <mutex>
#include <optional>
#include <string>

namespace kav {

// The run's CSV log, one row per radio, appended and flushed as each radio ends, so a run cut
// short still leaves every finished radio on record. Any thread may add a row.
class FleetLog {
public:
    static constexpr const char* kHeader =
        "time,port,product_id,radio_id,ident,name,result,cause,backup";

    FleetLog() = default;
    ~FleetLog();
    FleetLog(const FleetLog&) = delete;
    FleetLog& operator=(const FleetLog&) = delete;

    // Opens `path` for appending; a new or empty file gets the header first. The problem when
    // it cannot be opened.
    std::optional<std::string> open(const std::string& path);
    void add(const FleetRadio& radio);

    // One row as written (no line end).
    static std::string row(const FleetRadio& radio);

private:
    std::mutex mutex_;
    std::FILE* file_ = nullptr;
};

} // namespace kav
