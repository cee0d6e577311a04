#pragma once

#include "cli/Cli.h"

#include <string>

namespace kav {

class AppContext;

struct FleetRequest {
    std::string ports; // "COM1,COM3,/dev/ttyUSB0"
    std::string list;  // "" none
    std::string log;   // "" none
    bool continuous = false;
};

// `fleet`: the configuration loaded in `ctx` into a radio on each port. The exit status.
int runFleetCommand(AppContext& ctx, const FleetRequest& request, const CliIo& io);

} // namespace kav
