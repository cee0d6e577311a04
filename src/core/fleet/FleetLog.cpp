/*
 * Writes the run's radio results as CSV rows to a file opened for appending. row builds each line
 * from nine FleetRadio fields in header order, and csvField escapes each field. add writes nothing
 * until open has succeeded, and nothing after a failed open. The mutex serialises open and add, so
 * rows from different threads never interleave. Each row is flushed and passed to fsync before add
 * returns.
 */
#include "core/fleet/FleetLog.h"

#include <cerrno>
#include <system_error>
#include <unistd.h>

namespace kav {

namespace {

// A field quoted when it holds a comma, a quote or a line end; quotes doubled.
std::string csvField(const std::string& text) {
    // A field without those characters is returned as is: abc stays abc, while a"b becomes "a""b".
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        return text;
    }
    std::string quoted = "\"";
    for (const char c : text) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + "\"";
}

} // namespace

FleetLog::~FleetLog() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

std::optional<std::string> FleetLog::open(const std::string& path) {
    std::lock_guard lock(mutex_);
    file_ = std::fopen(path.c_str(), "a");
    if (file_ == nullptr) {
        // On failure file_ stays null, so every later add returns without writing.
        return "cannot write the log " + path + ": " + std::generic_category().message(errno);
    }
    if (std::ftell(file_) == 0) {
        std::fprintf(file_, "%s\n", kHeader);
        std::fflush(file_);
    }
    return std::nullopt;
}

std::string FleetLog::row(const FleetRadio& radio) {
    const std::string fields[] = {radio.time,
                                  radio.port,
                                  radio.productId,
                                  radio.radioId,
                                  radio.ident,
                                  radio.name,
                                  fleetResultText(radio.result),
                                  radio.cause,
                                  radio.backup};
    std::string line;
    for (const std::string& field : fields) {
        // The address test keeps the separator when earlier fields were empty: with an empty time,
        // line is still empty at the port field, but that field is not fields[0], so the row
        // begins with a comma.
        line += (line.empty() && &field == &fields[0] ? "" : ",") + csvField(field);
    }
    return line;
}

void FleetLog::add(const FleetRadio& radio) {
    std::lock_guard lock(mutex_);
    if (file_ == nullptr) {
        return;
    }
    std::fprintf(file_, "%s\n", row(radio).c_str());
    // The flush and the fsync put each finished radio on disk before the next one, so a run that
    // dies keeps its rows.
    std::fflush(file_);
    ::fsync(::fileno(file_));
}

} // namespace kav
