/*
 * Turns a command line into one radio, file or port action and an exit status. runCli picks a
 * Command from kCommands by its first word, parseArguments fills Arguments through the member
 * pointers of kOptions, and checkArguments enforces the command's required options, file count and
 * port form before the handler runs. Each handler that needs the radio or a file builds its own
 * AppContext with freshContext, then follows a fixed order: load the file, open the port, start
 * the workflow, wait in finishTransfer, and map the Outcome to an exit code with exitStatusOf.
 * Messages for the person go to io.terminal.err, while results go to io.out.
 */
#include "cli/Cli.h"

#include "cli/FleetCommand.h"
#include "core/link/Com_port.h"
#include "core/link/PortList.h"
#include "core/workflow/AppContext.h"
#include "core/workflow/Autodetect.h"
#include "core/workflow/FirmwareFacts.h"
#include "core/workflow/ImageDiff.h"
#include "core/workflow/MemFile.h"
#include "core/workflow/PortDoctor.h"
#include "core/workflow/PortOpening.h"
#include "core/workflow/RadioWorkflow.h"
#include "core/workflow/ReadHistory.h"
#include "core/workflow/ReportText.h"
#include "core/workflow/Version.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <unistd.h>

namespace kav {

namespace {

// Every option that any command accepts, plus the positional files. Anything not given keeps its
// empty or false default. parseArguments sets the fields only through the text or flag pointer of
// an OptionSpec.
struct Arguments {
    std::string port;
    std::string output;
    bool yes = false;
    bool calibration = false;
    bool rxChannels = false;
    bool selcall = false;
    bool keepCalibration = false;
    bool withCalibration = false;
    bool verify = false;
    bool noBackup = false;
    bool help = false;
    std::vector<std::string> files;
    std::string ports;
    std::string list;
    std::string log;
    bool continuous = false;
};

// One bit per option. Command::options and Command::required are masks of these bits, and
// parseArguments ORs each option it meets into a mask so that checkArguments can see what was
// given.
enum OptionBit : unsigned {
    kOptPort = 1u << 0,
    kOptOutput = 1u << 1,
    kOptYes = 1u << 2,
    kOptCalibration = 1u << 3,
    kOptRxChannels = 1u << 4,
    kOptSelcall = 1u << 5,
    kOptKeepCalibration = 1u << 6,
    kOptWithCalibration = 1u << 7,
    kOptVerify = 1u << 8,
    kOptPorts = 1u << 9,
    kOptList = 1u << 10,
    kOptLog = 1u << 11,
    kOptContinuous = 1u << 12,
    kOptNoBackup = 1u << 13,
};

// An option sets either a text (it takes a value) or a flag of Arguments.
struct OptionSpec {
    std::string_view name;
    std::string_view alias;
    unsigned bit;
    // Set only for options that take a value. In each row of kOptions exactly one of text and flag
    // is non-null, and parseArguments tests text first.
    std::string Arguments::*text;
    bool Arguments::*flag;
};

// The array size of 14 must match the number of OptionBit values. A new option needs a bit, a row
// here, and its bit in the options mask of each command that accepts it.
constexpr std::array<OptionSpec, 14> kOptions{{
    {"--port", "-p", kOptPort, &Arguments::port, nullptr},
    {"--output", "-o", kOptOutput, &Arguments::output, nullptr},
    {"--yes", "-y", kOptYes, nullptr, &Arguments::yes},
    {"--calibration", "", kOptCalibration, nullptr, &Arguments::calibration},
    {"--rx-channels", "", kOptRxChannels, nullptr, &Arguments::rxChannels},
    {"--selcall", "", kOptSelcall, nullptr, &Arguments::selcall},
    {"--keep-calibration", "", kOptKeepCalibration, nullptr, &Arguments::keepCalibration},
    {"--with-calibration", "", kOptWithCalibration, nullptr, &Arguments::withCalibration},
    {"--verify", "", kOptVerify, nullptr, &Arguments::verify},
    {"--ports", "", kOptPorts, &Arguments::ports, nullptr},
    {"--list", "", kOptList, &Arguments::list, nullptr},
    {"--log", "", kOptLog, &Arguments::log, nullptr},
    {"--continuous", "", kOptContinuous, nullptr, &Arguments::continuous},
    {"--no-backup", "", kOptNoBackup, nullptr, &Arguments::noBackup},
}};

using Handler = int (*)(const Arguments&, const CliIo&);

// A row of the command table. options is the mask of options the command accepts, required is the
// subset that must appear, and files is the exact number of positional words. For example, write
// takes one file and diff takes two.
struct Command {
    std::string_view name;
    std::string_view usage;
    std::string_view help;
    unsigned options;  // accepted options
    unsigned required; // options that must be given
    int files;         // positional file arguments
    Handler run;
};

// Declared here so that kCommands can hold pointers to the handlers before their definitions
// further down.
int runPorts(const Arguments&, const CliIo& io);
int runDoctor(const Arguments& args, const CliIo& io);
int runDetect(const Arguments&, const CliIo& io);
int runInfo(const Arguments& args, const CliIo& io);
int runRead(const Arguments& args, const CliIo& io);
int runWrite(const Arguments& args, const CliIo& io);
int runReport(const Arguments& args, const CliIo& io);
int runDiff(const Arguments& args, const CliIo& io);
int runFleet(const Arguments& args, const CliIo& io);

// The order of the rows is the order of the usage lines in the program help. findCommand matches
// name exactly, so command names are case-sensitive.
constexpr std::array<Command, 9> kCommands{{
    {"ports", "ports",
     "Lists the COM numbers that exist, each with its device and, for USB adapters, the\n"
     "product name.",
     0, 0, 0, runPorts},
    {"doctor", "doctor [--port P]",
     "Checks the serial ports: lists each with its driver, USB product name and\n"
     "/dev/serial/by-id links, checks that you can open it (owner, group, mode, your groups,\n"
     "another program holding it) and says what to do about a problem, with the command to\n"
     "type. Warns about services that take USB serial adapters (ModemManager, brltty).\n"
     "--port checks that port only. Exit 0 when every port checked is usable, 1 when a\n"
     "problem was found.",
     kOptPort, 0, 0, runDoctor},
    {"detect", "detect",
     "Probes every COM port in turn for a radio of this build's family and prints the port\n"
     "and the radio found. Exit 1 when none answers.",
     0, 0, 0, runDetect},
    {"info", "info --port P",
     "Prints the radio type, product ID, PCB revision and firmware version of the radio.", kOptPort,
     kOptPort, 0, runInfo},
    {"read", "read --port P -o FILE",
     "Reads the whole radio into FILE (.mem). FILE is written only when the read completed;\n"
     "a failed or interrupted read leaves an existing FILE as it was.",
     kOptPort | kOptOutput, kOptPort | kOptOutput, 0, runRead},
    {"write",
     "write --port P [--yes] [--keep-calibration|--with-calibration] [--verify] [--no-backup] "
     "FILE",
     "Writes FILE into the radio after the model checks. Asks for confirmation on a terminal;\n"
     "without a terminal it refuses unless --yes is given. First the radio is read into the\n"
     "history (as a read keeps it), so what it held can be written back; when that read fails\n"
     "nothing is written.\n"
     "\n"
     "Before writing, the radio's calibration (addresses 0-31, its own alignment) is compared\n"
     "with the file's. When they differ the write is refused unless one of these is given:\n"
     "  --keep-calibration  the radio keeps its own calibration; the rest comes from FILE\n"
     "  --with-calibration  FILE's calibration is written too (restoring this radio's own)\n"
     "  --verify            reads the radio back afterwards; exit 1 naming the first\n"
     "                      differences when it does not hold what was written\n"
     "  --no-backup         writes without reading the radio into the history first",
     kOptPort | kOptYes | kOptKeepCalibration | kOptWithCalibration | kOptVerify | kOptNoBackup,
     kOptPort, 1, runWrite},
    {"report", "report FILE [--calibration] [--rx-channels] [--selcall]",
     "Prints the configuration report of FILE.", kOptCalibration | kOptRxChannels | kOptSelcall, 0,
     1, runReport},
    {"diff", "diff A B",
     "Lists every byte that differs between two .mem files under its variable's name.\n"
     "Exit 0 when they are identical, 1 when they differ, 2 when a file cannot be read.",
     0, 0, 2, runDiff},
    {"fleet", "fleet --ports P1,P2,... [--list FILE.csv] [--log LOG.csv] [--continuous] CONFIG",
     "Programs the configuration CONFIG (.mem) into one radio on each port, all ports at\n"
     "once. Each radio is checked as \"write\" checks it (a radio of another model is refused\n"
     "on its port; the others go on), read in full (the copy is kept in the read history),\n"
     "written with its own calibration (addresses 0-31; CONFIG's never is), read back,\n"
     "compared and reset.\n"
     "  --ports P1,P2,...  the ports, COMn or device paths, separated by commas\n"
     "  --list FILE.csv    the selcall ident and name of each radio: a header \"ident,name\"\n"
     "                     (optionally a radio_id column), then one row per radio: 5 digits,\n"
     "                     up to 5 characters. A row with a radio ID (16 hex digits) goes to\n"
     "                     that radio only, the others in file order; an ident is never given\n"
     "                     twice. Bad rows are named before any radio is touched. Radios left\n"
     "                     without an ident are not written. Without a list each radio keeps\n"
     "                     its own ident and name\n"
     "  --log LOG.csv      appends one row per radio as it ends: time, port, product ID, radio\n"
     "                     ID, ident, name, result (verified, failed, refused), cause, backup\n"
     "  --continuous       a port that finished waits for the next radio on its lead (one\n"
     "                     whose calibration or radio ID differs from the last one)\n"
     "Ctrl-C: no further radio starts and the radios in progress are finished; a second\n"
     "Ctrl-C cancels them too (they are still reset). Exit 0 only when every radio was\n"
     "verified.",
     kOptPorts | kOptList | kOptLog | kOptContinuous, kOptPorts, 1, runFleet},
}};

// The text stops mid-sentence on purpose: printProgramHelp appends the build's family text and "
// family." before listing the commands.
constexpr std::string_view kProgramHelp =
    "usage: kavprog-cli COMMAND [options]\n"
    "       kavprog-cli COMMAND --help\n"
    "       kavprog-cli --version\n"
    "\n"
    "Reads, writes, compares and reports radio configurations of the ";

constexpr std::string_view kCommonHelp =
    "\n"
    "  --port P   COMn (through the port map) or a device path starting with /\n"
    "\n"
    "Exit status: 0 success, 1 radio or file failure, 2 usage error, 3 refused by a check\n"
    "(wrong model, file for another model, confirmation declined or not possible).\n";

// Linear search; a nullptr result becomes "unknown command" in runCli, or the program help after
// "help".
const Command* findCommand(std::string_view name) {
    for (const Command& c : kCommands) {
        if (c.name == name) {
            return &c;
        }
    }
    return nullptr;
}

// Matches the long name, or the short alias when the option has one; for example "-p" finds
// --port. Options with an empty alias can only be reached by their long name.
const OptionSpec* findOption(std::string_view name) {
    for (const OptionSpec& o : kOptions) {
        if (o.name == name || (!o.alias.empty() && o.alias == name)) {
            return &o;
        }
    }
    return nullptr;
}

void printProgramHelp(std::FILE* to) {
    // string_view data is not NUL-terminated, so every piece is printed with %.*s and an explicit
    // length.
    std::fprintf(to, "%.*s%s family.\n\ncommands:\n", static_cast<int>(kProgramHelp.size()),
                 kProgramHelp.data(), VersionInfo::familyText);
    for (const Command& c : kCommands) {
        std::fprintf(to, "  %.*s\n", static_cast<int>(c.usage.size()), c.usage.data());
    }
    std::fprintf(to, "%.*s", static_cast<int>(kCommonHelp.size()), kCommonHelp.data());
}

void printCommandHelp(const Command& c, std::FILE* to) {
    std::fprintf(to, "usage: kavprog-cli %.*s\n\n%.*s\n", static_cast<int>(c.usage.size()),
                 c.usage.data(), static_cast<int>(c.help.size()), c.help.data());
}

// With a command, the person sees that command's usage line. Without one, they are pointed at
// --help. Either way the result is kExitUsage, which the help text calls 2.
int usageError(const CliIo& io, const std::string& problem, const Command* c) {
    std::fprintf(io.terminal.err, "kavprog-cli: %s\n", problem.c_str());
    if (c != nullptr) {
        std::fprintf(io.terminal.err, "usage: kavprog-cli %.*s\n",
                     static_cast<int>(c->usage.size()), c->usage.data());
    } else {
        std::fprintf(io.terminal.err, "Try kavprog-cli --help.\n");
    }
    return kExitUsage;
}

// What a command needs besides known options: its required options, its files and a port
// name it can resolve.
std::optional<std::string> checkArguments(const Command& c, const Arguments& args, unsigned given) {
    // Required options are checked in kOptions order, so the first missing one in table order is
    // named. For example, "read" with neither option reports "missing option --port".
    for (const OptionSpec& o : kOptions) {
        if ((c.required & o.bit) != 0 && (given & o.bit) == 0) {
            return "missing option " + std::string(o.name);
        }
    }
    if (static_cast<int>(args.files.size()) != c.files) {
        // front() is reached only when files.size() differs from c.files, which is 0 there, so the
        // vector is not empty.
        return c.files == 0 ? "unexpected argument " + args.files.front() : "wrong number of files";
    }
    if (args.keepCalibration && args.withCalibration) {
        return "--keep-calibration and --with-calibration exclude each other";
    }
    // The port form is checked only when --port was given. A value that comNumberOf gives 0 for
    // and that does not start with '/' is refused here, before any handler runs.
    if ((given & kOptPort) != 0 && comNumberOf(args.port) == 0 &&
        (args.port.empty() || args.port[0] != '/')) {
        return "--port wants COMn or a path starting with /, not " + args.port;
    }
    return std::nullopt;
}

// The arguments after the command name; a problem text when they are wrong.
std::optional<std::string> parseArguments(const Command& c, const std::vector<std::string>& words,
                                          Arguments& args) {
    // Accumulates the OptionBit of each option seen, for checkArguments.
    unsigned given = 0;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // --help stops parsing at once and skips every check, including required options. A bad
        // word before it is still reported, because words are handled left to right.
        if (word == "--help" || word == "-h") {
            args.help = true;
            return std::nullopt;
        }
        // A lone "-" or any word not starting with '-' counts as a file. Whether the count is
        // right is decided later in checkArguments.
        if (word.size() < 2 || word[0] != '-') {
            args.files.push_back(word);
            continue;
        }
        const OptionSpec* o = findOption(word);
        // An option that exists but is not in this command's mask is reported as unknown, just
        // like a misspelt one.
        if (o == nullptr || (c.options & o->bit) == 0) {
            return "unknown option " + word;
        }
        if (o->text != nullptr) {
            if (i + 1 >= words.size()) {
                return word + " needs a value";
            }
            // The next word is taken as the value even if it starts with '-': "--port --yes" sets
            // port to "--yes". A repeated option keeps its last value.
            args.*(o->text) = words[++i];
        } else {
            args.*(o->flag) = true;
        }
        given |= o->bit;
    }
    return checkArguments(c, args, given);
}

// ---- shared steps ---------------------------------------------------------------------

// A context in the state of a freshly started program with nothing loaded.
std::unique_ptr<AppContext> freshContext() {
    // The delivered build config, with the model table set to the build's own product ID, as a
    // freshly started program would have.
    auto ctx = std::make_unique<AppContext>(BuildConfig::delivered(), 0, portEnvironment());
    ctx->models().setModelByProductId(ctx->config().buildProductId);
    ctx->setHistoryFolder(historyFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")));
    // Verify-after-write is switched off, so a read-back happens only through verifyWrite when
    // --verify is given.
    ctx->setVerifyAfterWrite(false); // asked for with --verify
    return ctx;
}

bool openPort(AppContext& ctx, TerminalUi& ui, const std::string& port, const CliIo& io) {
    // A COMn name goes through the port map via setComPort and openComPort, which reports its own
    // failure. Any other name is a device path opened directly at the context's current baud rate,
    // and an Open result of 1 means it opened.
    if (const int n = comNumberOf(port); n > 0) {
        ctx.setComPort(n);
        return openComPort(ctx, ui); // says why itself
    }
    const bool opened =
        ctx.port().Open(port, static_cast<std::uint32_t>(ctx.currentBaudRate())) == 1;
    if (!opened) {
        ui.warn("Unable to open " + port + ".", "Error");
        // The errno-based reason is added only when the failed open left an errno.
        if (ctx.port().lastOpenErrno() != 0) {
            std::fprintf(io.terminal.err, "Error: %s.\n",
                         openFailureReason(port, ctx.port().lastOpenErrno()).c_str());
        }
    }
    return opened;
}

// The exit status of a workflow that stopped, or ran (Done: kExitOk).
int exitStatusOf(Outcome outcome) {
    // Busy and Failed both become kExitFailed, and so does any value not listed, through the
    // return after the switch.
    switch (outcome) {
    case Outcome::Done:
        return kExitOk;
    case Outcome::Refused:
        return kExitRefused;
    case Outcome::Failed:
    case Outcome::Busy:
        break;
    }
    return kExitFailed;
}

// After a started transfer: the worker's end steps run here, as the UI thread would run them.
// A transfer whose closing reset failed did not end well either: the radio may still be in
// programming mode.
int finishTransfer(AppContext& ctx, TerminalUi& ui) {
    // The worker must have ended before the handed steps run, because those steps set the transfer
    // result that is read next.
    ctx.waitForTransfer();
    ui.runHandedSteps();
    // A transfer counts only when the result is kTransferDone and the closing reset left the radio
    // out of programming mode; either failure gives kExitFailed.
    const bool done = ui.transferResult() == kTransferDone && !ctx.radioLeftInProgMode();
    return done ? kExitOk : kExitFailed;
}

// Why `path` could not take the image, before anything is read; nullopt when it can.
std::optional<std::string> outputProblem(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // The error_code overload does not throw. A path that does not exist yields a status for which
    // exists() is false.
    const fs::file_status status = fs::status(path, ec);
    if (fs::exists(status)) {
        if (fs::is_directory(status)) {
            return path + " is a folder";
        }
        // An existing file must itself be writable; its folder is not looked at.
        return ::access(path.c_str(), W_OK) == 0
                   ? std::nullopt
                   : std::optional<std::string>(path + " is not writable");
    }
    fs::path folder = fs::path(path).parent_path();
    // A bare name such as "out.mem" has an empty parent_path, so its folder is the current
    // directory.
    if (folder.empty()) {
        folder = ".";
    }
    if (!fs::is_directory(folder, ec)) {
        return "the folder " + folder.string() + " does not exist";
    }
    if (::access(folder.c_str(), W_OK) != 0) {
        return "the folder " + folder.string() + " is not writable";
    }
    return std::nullopt;
}

// Why a file could not be loaded, in words that say what to do about it.
std::string inputProblem(const std::string& path) {
    namespace fs = std::filesystem;
    // Called only after a load has failed. The checks run from the most basic to the most
    // specific.
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (!fs::exists(status)) {
        return path + " does not exist";
    }
    if (fs::is_directory(status)) {
        return path + " is a folder";
    }
    if (!fs::is_regular_file(status)) {
        return path + " is not a regular file (a pipe or a device)";
    }
    if (::access(path.c_str(), R_OK) != 0) {
        return "permission denied on " + path;
    }
    // The file exists, is regular and is readable, yet loading still failed, so only a general
    // reason can be given.
    return path + " cannot be read";
}

// Loads the FILE argument as "Read file" does; a failure also says why.
Outcome loadFileArgument(AppContext& ctx, TerminalUi& ui, const std::string& path,
                         const CliIo& io) {
    const Outcome loaded = readFile(ctx, ui, path);
    // Only Failed gets a reason on stderr. Refused and the other outcomes pass through for
    // exitStatusOf.
    if (loaded == Outcome::Failed) {
        std::fprintf(io.terminal.err, "Error: %s.\n", inputProblem(path).c_str());
    }
    return loaded;
}

// The radio's own texts, with control characters shown as \xNN so they cannot move the
// cursor or ring the bell on the person's terminal.
std::string printable(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Only the C0 controls and DEL are escaped; bytes from 0x80 upward pass through unchanged.
        // For example, ESC (0x1B) becomes the four characters \x1B.
        if (byte < 0x20 || byte == 0x7F) {
            // Five bytes hold the backslash, the 'x', two hex digits and the terminating NUL.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

// ---- commands -------------------------------------------------------------------------

int runPorts(const Arguments&, const CliIo& io) {
    for (const PortListing& port : listPorts(portEnvironment())) {
        std::fprintf(io.out, "%s\n", portListingLine(port).c_str());
    }
    return kExitOk;
}

// When --port is not given, args.port is empty, which the help text says means every port is
// checked.
int runDoctor(const Arguments& args, const CliIo& io) {
    DoctorSetup setup;
    setup.portsDir = portEnvironment().portsDir;
    setup.user = currentDoctorUser();
    setup.tryOpen = tryOpenPort;
    const DoctorReport report = examinePorts(setup, args.port);
    for (const std::string& line : report.lines) {
        std::fprintf(io.out, "%s\n", line.c_str());
    }
    return report.problem ? kExitFailed : kExitOk;
}

int runDetect(const Arguments&, const CliIo& io) {
    auto ctx = freshContext();
    AutoDetectProgress progress;
    // Progress goes to stderr so that stdout holds only the result.
    progress.checking = [&io](int n) {
        std::fprintf(io.terminal.err, "%s\n", checkingPortLine(n).c_str());
    };
    progress.detected = [&io](const PortDetection& found) {
        if (found.busy) {
            std::fprintf(io.terminal.err, "COM%d is in use by another program\n", found.port);
        }
    };
    const AutoDetectResult result = autoDetect(ctx->port(), ctx->radio(), ctx->models(),
                                               ctx->config(), ctx->ports(), nullptr, progress);
    // On success the port number and the result lines go to stdout; when no radio answered, the
    // lines go to stderr and the exit is 1.
    std::FILE* to = result.detectedPort > 0 ? io.out : io.terminal.err;
    if (result.detectedPort > 0) {
        std::fprintf(to, "COM%d\n", result.detectedPort);
    }
    for (const std::string& line : result.lines) {
        std::fprintf(to, "%s\n", line.c_str());
    }
    return result.detectedPort > 0 ? kExitOk : kExitFailed;
}

int runInfo(const Arguments& args, const CliIo& io) {
    TerminalUi ui(io.terminal);
    auto ctx = freshContext();
    if (!openPort(*ctx, ui, args.port, io)) {
        return kExitFailed;
    }
    const FirmwareFacts facts = readFirmwareFacts(ctx->radio(), ctx->models(), ctx->config());
    // When even the type could not be read, nothing is printed and the command fails.
    if (facts.typeReadFailed) {
        ui.warn(kFirmwareReadErrorText, kFirmwareReadErrorCaption);
        return kExitFailed;
    }
    // The facts are printed even when some are blank; the completeness check after this still
    // turns them into a failure.
    std::fprintf(io.out, "Radio Type: %s\nProduct ID: %s\nPCB Rev.: %s\nFirmware: %s\n",
                 printable(facts.radioType).c_str(), facts.productId.c_str(),
                 facts.pcbRevision.c_str(), printable(facts.firmware).c_str());
    // A blank field is a question the radio did not answer, not a fact.
    if (!facts.complete()) {
        ui.warn(kFirmwareReadErrorText, kFirmwareReadErrorCaption);
        return kExitFailed;
    }
    return kExitOk;
}

int runRead(const Arguments& args, const CliIo& io) {
    TerminalUi ui(io.terminal);
    // Said before a minute of reading, not after it.
    if (const auto problem = outputProblem(args.output)) {
        ui.warn("Unable to save file " + args.output, "File Save Error");
        std::fprintf(io.terminal.err, "Error: %s.\n", problem->c_str());
        return kExitFailed;
    }
    // A fresh process holds no edits that the read could lose.
    ui.answerAlways("Read From Radio?", true);
    auto ctx = freshContext();
    if (!openPort(*ctx, ui, args.port, io)) {
        return kExitFailed;
    }
    if (const Outcome read = readRadio(*ctx, ui); read != Outcome::Done) {
        return exitStatusOf(read);
    }
    if (const int status = finishTransfer(*ctx, ui); status != kExitOk) {
        return status; // the output file is left as it was
    }
    // The image is saved only after finishTransfer reports success, so an existing output file is
    // untouched by any failure before this point.
    if (ctx->image().saveToFile(args.output) < 0) {
        ui.warn("Unable to save file " + args.output, "File Save Error");
        return kExitFailed;
    }
    return kExitOk;
}

// A file made from another radio (the fleet's master) carries that radio's alignment: it is
// written over this radio's own only when asked for.
Outcome settleCalibration(AppContext& ctx, TerminalUi& ui, const Arguments& args, const CliIo& io) {
    // With --with-calibration the radio is not compared at all; the file's calibration goes in as
    // it is.
    if (args.withCalibration) {
        return Outcome::Done;
    }
    const auto c = checkCalibration(ctx, ui);
    // No comparison result is available, so the write cannot go ahead.
    if (!c) {
        return Outcome::Failed;
    }
    if (!c->differs) {
        return Outcome::Done;
    }
    if (args.keepCalibration) {
        // Copies the radio's calibration into the image that is about to be written, so addresses
        // 0-31 come from the radio while the rest comes from the file.
        keepRadioCalibration(ctx.image(), *c);
        std::fprintf(io.terminal.err, "Keeping the radio's own calibration (addresses 0-31).\n");
        return Outcome::Done;
    }
    ui.warn("The radio's calibration (addresses 0-31) differs from the file's.",
            "Checking calibration");
    std::fprintf(io.terminal.err,
                 "Refused: writing would replace this radio's own alignment. Give "
                 "--keep-calibration to keep it, or --with-calibration to write the file's.\n");
    return Outcome::Refused;
}

// Reads the radio back and compares it with what was written.
int verifyWrite(AppContext& ctx, TerminalUi& ui, const CliIo& io) {
    constexpr std::size_t kLinesShown = 10;
    // A copy of the image is taken first, because readRadio replaces ctx.image() with what the
    // radio holds; without the copy the comparison would be the image against itself.
    const EEPROM written = ctx.image();
    ui.answerAlways("Read From Radio?", true);
    // Any outcome other than Done counts as a failed verify here, including Refused, unlike in
    // exitStatusOf.
    if (const Outcome read = readRadio(ctx, ui); read != Outcome::Done) {
        return kExitFailed;
    }
    if (finishTransfer(ctx, ui) != kExitOk) {
        std::fprintf(io.terminal.err, "Verify failed: the radio could not be read back.\n");
        return kExitFailed;
    }
    const auto lines = writeDifferences(written, ctx.image(), ctx.config().buildProductId);
    if (lines.empty()) {
        std::fprintf(io.terminal.err, "Verified: the radio holds what was written.\n");
        return kExitOk;
    }
    std::fprintf(io.terminal.err, "Verify failed: the radio differs from what was written:\n");
    // At most ten difference lines are shown, however many there are.
    for (const std::string& line : firstLines(lines, kLinesShown)) {
        std::fprintf(io.terminal.err, "  %s\n", line.c_str());
    }
    return kExitFailed;
}

int runWrite(const Arguments& args, const CliIo& io) {
    TerminalUi ui(io.terminal);
    auto ctx = freshContext();
    // --no-backup is the only way to skip the history read that the help describes before writing.
    ctx->setBackupBeforeWrite(!args.noBackup);
    if (const Outcome loaded = loadFileArgument(*ctx, ui, args.files.front(), io);
        loaded != Outcome::Done) {
        return exitStatusOf(loaded);
    }
    // The write always asks (no radio was read in this process); without a terminal to ask
    // on, refuse before anything reaches the radio.
    if (!io.terminal.inIsTerminal && !io.terminal.assumeYes) {
        ui.ask("Radio has not been read in this session. Continue?", "Warning",
               WorkflowUi::Icon::Warning);
        return kExitRefused;
    }
    if (!openPort(*ctx, ui, args.port, io)) {
        return kExitFailed;
    }
    // writeRadio is given the calibration check as a callable; the check's Outcome is whatever
    // settleCalibration returns for these arguments.
    const auto calibration = [&] {
        return settleCalibration(*ctx, ui, args, io);
    };
    if (const Outcome written = writeRadio(*ctx, ui, calibration); written != Outcome::Done) {
        return exitStatusOf(written);
    }
    // The status is returned as it is when the transfer failed or --verify was not given; only a
    // good write with --verify goes on to the read-back.
    if (const int status = finishTransfer(*ctx, ui); status != kExitOk || !args.verify) {
        return status;
    }
    return verifyWrite(*ctx, ui, io);
}

int runReport(const Arguments& args, const CliIo& io) {
    TerminalUi ui(io.terminal);
    auto ctx = freshContext();
    if (const Outcome loaded = loadFileArgument(*ctx, ui, args.files.front(), io);
        loaded != Outcome::Done) {
        return exitStatusOf(loaded);
    }
    const ReportOptions options{args.calibration, args.rxChannels, args.selcall};
    // The report date is today's, and the three options choose the optional sections.
    const std::string text = buildReport(reportInput(*ctx), options, reportDateToday());
    std::fputs(text.c_str(), io.out);
    return kExitOk;
}

int runDiff(const Arguments& args, const CliIo& io) {
    TerminalUi ui(io.terminal);
    EEPROM a;
    EEPROM b;
    std::array<int, 2> sizes{};
    for (std::size_t i = 0; i < 2; ++i) {
        EEPROM& image = i == 0 ? a : b;
        const std::string& path = args.files[i];
        std::error_code error;
        const auto bytes = std::filesystem::file_size(path, error);
        if (image.loadFromFile(path) < 0 || error) {
            ui.warn("Unable to open file " + path, "File Open Error");
            // A load or size failure returns 2, keeping 1 for files that really differ.
            return kExitUsage; // "differ" (1) must not stand for "could not compare"
        }
        // The size is clamped to INT_MAX so that it fits %d.
        sizes[i] = static_cast<int>(std::min<std::uintmax_t>(bytes, INT_MAX));
    }
    // A 10 MB file and a 2 KB one may share their first 2048 bytes, yet they differ.
    if (sizes[0] != sizes[1]) {
        std::fprintf(io.out, "Files differ in size: %s has %d bytes, %s has %d bytes\n",
                     args.files[0].c_str(), sizes[0], args.files[1].c_str(), sizes[1]);
        return kExitFailed;
    }
    // The field names come from the delivered build's address map, not from anything in the files.
    const auto groups = diffImages(a, b, addressMapOf(BuildConfig::delivered().buildProductId));
    for (const std::string& line : formatDifferences(groups)) {
        std::fprintf(io.out, "%s\n", line.c_str());
    }
    return groups.empty() ? kExitOk : kExitFailed;
}

int runFleet(const Arguments& args, const CliIo& io) {
    TerminalUi ui(io.terminal);
    auto ctx = freshContext();
    if (const Outcome loaded = loadFileArgument(*ctx, ui, args.files.front(), io);
        loaded != Outcome::Done) {
        return exitStatusOf(loaded);
    }
    // The file is loaded into the context first, and runFleetCommand receives the ports, list, log
    // and continuous settings from the options.
    return runFleetCommand(*ctx, {args.ports, args.list, args.log, args.continuous}, io);
}

// io is taken by value, so folding --yes into assumeYes does not change the caller's CliIo.
int dispatch(const Command& c, const std::vector<std::string>& words, CliIo io) {
    Arguments args;
    if (const auto problem = parseArguments(c, words, args)) {
        return usageError(io, *problem, &c);
    }
    // Help is checked only after parsing succeeded, and parsing returns early on --help, so
    // required options are not demanded when help is asked for.
    if (args.help) {
        printCommandHelp(c, io.out);
        return kExitOk;
    }
    io.terminal.assumeYes = io.terminal.assumeYes || args.yes;
    return c.run(args, io);
}

} // namespace

int runCli(const std::vector<std::string>& arguments, const CliIo& io) {
    // With no words at all, the program help goes to stderr and the exit is 2.
    if (arguments.empty()) {
        printProgramHelp(io.terminal.err);
        return kExitUsage;
    }
    const std::string& first = arguments.front();
    if (first == "--version") {
        std::fprintf(io.out, "%s\n", versionLine("kavprog-cli", BuildConfig::delivered()).c_str());
        return kExitOk;
    }
    // "help read" prints the help for read. A missing or unknown name after help prints the
    // program help, still with exit 0.
    if (first == "--help" || first == "-h" || first == "help") {
        const Command* c = arguments.size() > 1 ? findCommand(arguments[1]) : nullptr;
        c != nullptr ? printCommandHelp(*c, io.out) : printProgramHelp(io.out);
        return kExitOk;
    }
    const Command* c = findCommand(first);
    if (c == nullptr) {
        return usageError(io, "unknown command " + first, nullptr);
    }
    // The command's own word is dropped, so parseArguments sees only the words that follow it.
    return dispatch(*c, {arguments.begin() + 1, arguments.end()}, io);
}

} // namespace kav
