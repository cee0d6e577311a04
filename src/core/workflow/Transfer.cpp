#include "core/workflow/Transfer.h"

#include "core/workflow/ImageDiff.h"
#include "core/workflow/ReadHistory.h"
#include "core/workflow/StatusBar.h"

#include <array>
#include <ctime>

namespace kav {

std::string TransferSession::caption() const {
    return write ? "Writing to Radio" : "Reading from Radio";
}

std::string TransferSession::phaseCaption(std::intptr_t phase) {
    switch (phase) {
    case kPhaseBackup:
        return "Backing up the radio";
    case kPhaseVerify:
        return "Verifying the write";
    default:
        return "Writing to Radio";
    }
}

std::string TransferSession::resultText(bool write, std::intptr_t result) {
    switch (result) {
    case kTransferNotBackedUp:
        return "Nothing was written: the radio could not be backed up";
    case kTransferTimeout:
        return write ? "Timeout writing to radio" : "Timeout reading from radio";
    case kTransferCancelled:
        return write ? "Writing to radio cancelled" : "Reading from radio cancelled";
    default:
        return {};
    }
}

namespace {

constexpr int kSmallBlock = TRadio::kBlockBytes;
constexpr int kArrayBlock = 128;

struct VersionRule {
    std::uint32_t productId;
    int firstGoodMajor; // the warning shows below this major version
    const char* text;
};

constexpr std::array<VersionRule, 3> kVersionRules{{
    {0x3100, 2,
     "Your QM3100 radio does not support the latest features available on QM3100S radios, "
     "e.g. ScanWeave"},
    {0x1700, 3,
     "Your QM1700 radio does not support the latest features available on QM1700S radios, "
     "e.g. ScanWeave"},
    {0x2200, 2,
     "Your QM2100/2200/2400 radio does not support the latest features available on "
     "QM2100/2200/2400S radios, e.g. ScanWeave"},
}};

// Everything the worker needs, fixed on the UI thread before it starts.
struct TransferJob {
    AppContext& ctx;
    WorkflowUi& ui;
    EEPROM& image; // the blocks' source or destination
    int first;
    int last;
    bool write;
    bool useArrays;
    bool baudRaised;
    int statusAddress; // "Status", rewritten on its own after a write
    // Set for a window's own image: each written block follows SetTestMode(1), and the end
    // steps are a reset and this, on the UI thread.
    ImageTransferEnded imageEnded;
    bool backup = false; // a write first keeps what the radio holds in the history
    bool verify = false; // a write reads the radio back and compares
};

// Reads `size` bytes from `address` on with ReadBlock. A radio may send fewer than asked for;
// the rest is asked for from the next address on, so no stale byte stays in the image. Only a
// reply of no bytes (or none at all) fails the block.
bool readArray(TRadio& radio, EEPROM& image, int address, int size) {
    std::array<std::uint8_t, kArrayBlock> bytes{};
    int done = 0;
    while (done < size) {
        const int received = radio.ReadBlock(size - done, address + done, bytes.data());
        if (received <= 0) {
            return false;
        }
        image.writeBlock(address + done, bytes.data(), received);
        done += received;
    }
    return true;
}

bool moveBlock(const TransferJob& job, int address, int size) {
    TRadio& radio = job.ctx.radio();
    EEPROM& image = job.image;
    std::array<std::uint8_t, kArrayBlock> bytes{};
    if (job.write) {
        image.readBlock(address, bytes.data(), size);
        if (job.imageEnded) {
            // The editor's writes go in test mode; the block's own answer tells whether it
            // arrived.
            static_cast<void>(radio.SetTestMode(1));
        }
        return job.useArrays ? radio.WriteBlock(size, address, bytes.data())
                             : radio.Write16(address, bytes.data());
    }
    if (job.useArrays) {
        return readArray(radio, image, address, size);
    }
    if (!radio.Read16(address, bytes.data())) {
        return false;
    }
    image.writeBlock(address, bytes.data(), size);
    return true;
}

// How far the block loop got.
struct BlockRun {
    TransferResult result = kTransferDone;
    int blocksDone = 0;
    int blocksTotal = 0;
};

int blockSize(const TransferJob& job) {
    return job.useArrays ? kArrayBlock : kSmallBlock;
}

// Setting the cancel event also ends the radio operation under way, so the end steps follow
// at once instead of after its timeout.
TransferResult moveBlocksUntilCancelled(const TransferJob& job, int& blocksDone) {
    const int size = blockSize(job);
    MessageSink& sink = job.ui.progressSink();
    int address = job.first;
    for (;;) {
        if (job.ctx.cancelEvent().isSet()) {
            return kTransferCancelled;
        }
        if (!moveBlock(job, address, size)) {
            if (job.ctx.cancelEvent().isSet()) {
                return kTransferCancelled;
            }
            const std::string why = "block at " + std::to_string(address) + ": " +
                                    linkFailureText(job.ctx.radio().lastFailure());
            job.ui.onUiThread([&ui = job.ui, why] { ui.explainFailure(why); });
            return kTransferTimeout;
        }
        address += size;
        ++blocksDone;
        const bool lastBlock = address >= job.last;
        sink.post(kMsgTransfer, kTransferProgress, address);
        if (lastBlock) {
            return kTransferDone;
        }
    }
}

BlockRun moveBlocks(const TransferJob& job) {
    Event& cancel = job.ctx.cancelEvent();
    job.ctx.radio().setCancelEvent(&cancel);
    BlockRun run;
    run.blocksTotal = (job.last - job.first + 1 + blockSize(job) - 1) / blockSize(job);
    run.result = moveBlocksUntilCancelled(job, run.blocksDone);
    // The end steps (Status byte, reset) must run whatever is pressed meanwhile.
    job.ctx.radio().setCancelEvent(nullptr);
    cancel.reset();
    return run;
}

// The end steps: radio commands here, window changes handed to the UI thread in order.
void finishTransfer(const TransferJob& job, const TransferEnd& end) {
    AppContext& ctx = job.ctx;
    WorkflowUi& ui = job.ui;
    if (job.write && job.statusAddress >= 0 && !end.nothingWritten) {
        // A second chance for the byte the block loop already wrote; the reset says whether
        // the radio still answers.
        static_cast<void>(
            ctx.radio().WriteByte(job.statusAddress, ctx.image().getByte(job.statusAddress)));
    }
    const bool reset = ctx.radio().ResetRadio();
    const std::string why =
        reset ? "" : std::string("reset: ") + linkFailureText(ctx.radio().lastFailure());
    ui.onUiThread([&ctx, &ui, reset, why] {
        ctx.setRadioLeftInProgMode(!reset);
        if (!reset) {
            ui.radioFailed("Radio Response Timeout. (t)", "Comms Error", why);
        }
    });
    if (job.baudRaised) {
        ctx.port().SetBaudRate(AppContext::kDefaultBaudRate);
        ui.onUiThread([&ctx, &ui] {
            ctx.setCurrentBaudRate(AppContext::kDefaultBaudRate);
            ui.portPanelsChanged();
        });
    }
    ui.onUiThread([&ctx, &ui, end, text = transferEndText(end)] {
        if (!end.nothingWritten) {
            ctx.setDataSource(DataSource::Radio);
        }
        if (end.complete) {
            ctx.setImageEdited(false); // what the image holds is now the radio's
        }
        ctx.setTransferText(text);
        ui.statusChanged();
        ui.capabilitiesChanged();
    });
    if (job.write) {
        return;
    }
    int major = 0;
    int minor = 0;
    int letter = 0;
    ctx.radio().GetVersionNumbers(major, minor, letter);
    std::string warning = radioVersionWarning(ctx.config().buildProductId, major);
    if (!warning.empty()) {
        ui.onUiThread([&ui, text = std::move(warning)] { ui.warn(text, "Radio version check"); });
    }
}

// A copy of what the radio held, so it can be restored after a write went wrong.
void keepReadInHistory(AppContext& ctx, WorkflowUi& ui) {
    const std::string& folder = ctx.historyFolder();
    if (folder.empty()) {
        return;
    }
    const auto productId = static_cast<std::uint32_t>(
        ctx.image().getWord(ctx.models().variableAddress(kVarProductId)));
    if (!keepInHistory(ctx.image(), productId, folder, std::time(nullptr))) {
        ui.warn("The read is complete, but its copy could not be kept in the history folder " +
                    folder + ".",
                "History");
    }
}

// The end of a window's own transfer: the radio leaves programming mode whatever happened.
void resetAfterImageTransfer(const TransferJob& job, TransferResult result) {
    const bool reset = job.ctx.radio().ResetRadio();
    job.ui.onUiThread([ended = job.imageEnded, result, reset] { ended(result, reset); });
}

// A write that stopped part-way is said at once: the radio must not be used like this.
void warnPartialWrite(const TransferJob& job, const BlockRun& run) {
    job.ui.onUiThread([&ui = job.ui, text = partialWriteText(run.blocksDone, run.blocksTotal)] {
        ui.warn(text, kPartialWriteCaption);
    });
}

void postPhase(const TransferJob& job, TransferPhase phase) {
    job.ui.progressSink().post(kMsgTransfer, kTransferPhase, phase);
}

// The radio's whole memory read into `into`, blocks and progress as the job's own.
BlockRun readInto(const TransferJob& job, EEPROM& into) {
    const TransferJob read{job.ctx, job.ui,        into,           job.first, job.last,
                           false,   job.useArrays, job.baudRaised, -1,        nullptr};
    return moveBlocks(read);
}

std::uint32_t productIdOf(const AppContext& ctx, const EEPROM& image) {
    return static_cast<std::uint32_t>(image.getWord(ctx.models().variableAddress(kVarProductId)));
}

void warnLater(const TransferJob& job, std::string text, const char* caption) {
    job.ui.onUiThread([&ui = job.ui, text = std::move(text), caption] { ui.warn(text, caption); });
}

// Before a write onto a radio not read in this session, what it holds goes into the history,
// so it can be written back. False: the write must not go on (its end steps have run).
bool backUpFirst(const TransferJob& job) {
    postPhase(job, kPhaseBackup);
    EEPROM backup;
    const BlockRun run = readInto(job, backup);
    std::string problem;
    if (run.result == kTransferTimeout) {
        problem = "The radio could not be read to back it up first, so nothing was written to it.";
    } else if (run.result == kTransferDone &&
               !keepInHistory(backup, productIdOf(job.ctx, backup), job.ctx.historyFolder(),
                              std::time(nullptr))) {
        problem = "The radio's backup could not be kept in the history folder " +
                  job.ctx.historyFolder() + ", so nothing was written to it.";
    }
    if (run.result == kTransferDone && problem.empty()) {
        postPhase(job, kPhaseWrite);
        return true;
    }
    const bool cancelled = run.result == kTransferCancelled;
    job.ui.progressSink().post(kMsgTransfer, kTransferFinished,
                               cancelled ? kTransferCancelled : kTransferNotBackedUp);
    if (!problem.empty()) {
        warnLater(job, problem, "Back up before write");
    }
    TransferEnd end{true, false, cancelled, true, 0, run.blocksTotal};
    finishTransfer(job, end);
    return false;
}

// Reads the radio back after a complete write and compares it with the image written, which
// stays the current image whatever the radio holds.
WriteCheck verifyWrite(const TransferJob& job) {
    constexpr std::size_t kLinesShown = 10;
    constexpr const char* kCaption = "Verify after write";
    postPhase(job, kPhaseVerify);
    EEPROM readBack;
    const TransferResult read = readInto(job, readBack).result;
    if (read == kTransferCancelled) {
        warnLater(job,
                  "The write is complete; its read-back was cancelled, so it was not verified.",
                  kCaption);
        return WriteCheck::ReadBackCancelled;
    }
    if (read != kTransferDone) {
        warnLater(job, "The write is complete, but the radio could not be read back to verify it.",
                  kCaption);
        return WriteCheck::ReadBackFailed;
    }
    const auto lines = writeDifferences(job.image, readBack, productIdOf(job.ctx, job.image));
    if (lines.empty()) {
        return WriteCheck::Verified;
    }
    std::string text = "The radio does not hold what was written (written -> read back):\n";
    for (const std::string& line : firstLines(lines, kLinesShown)) {
        text += "  " + line + "\n";
    }
    text += "\nThe image written stays the current one. Write it again; if the difference "
            "stays, the radio needs a service.";
    warnLater(job, std::move(text), kCaption);
    return WriteCheck::Differs;
}

void runWorker(const TransferJob& job) {
    if (job.backup && !backUpFirst(job)) {
        return;
    }
    const BlockRun run = moveBlocks(job);
    const TransferResult result = run.result;
    const bool complete = result == kTransferDone;
    const WriteCheck check =
        job.verify && complete && !job.imageEnded ? verifyWrite(job) : WriteCheck::NotAsked;
    job.ui.progressSink().post(kMsgTransfer, kTransferFinished, result);
    if (job.imageEnded) {
        resetAfterImageTransfer(job, result);
        return;
    }
    if (job.write && !complete) {
        warnPartialWrite(job, run);
    }
    if (!job.write) {
        // A read that stopped part-way leaves an image of old and new blocks mixed.
        job.ui.onUiThread([&ctx = job.ctx, &ui = job.ui, complete] {
            ctx.setImageFromIncompleteRead(!complete);
            ctx.setLoadedFileBytes(std::nullopt);
            if (complete) {
                keepReadInHistory(ctx, ui);
            }
        });
    }
    const TransferEnd end{job.write, complete,       result == kTransferCancelled,
                          false,     run.blocksDone, run.blocksTotal,
                          check};
    finishTransfer(job, end);
}

} // namespace

std::string partialWriteText(int blocksDone, int blocksTotal) {
    return "The write stopped after " + std::to_string(blocksDone) + " of " +
           std::to_string(blocksTotal) +
           " blocks: the radio holds a partial write. Write it again before the radio is used.";
}

std::string radioVersionWarning(std::uint32_t buildProductId, int firmwareMajor) {
    for (const VersionRule& rule : kVersionRules) {
        if (rule.productId == buildProductId) {
            return firmwareMajor < rule.firstGoodMajor ? rule.text : "";
        }
    }
    return {};
}

namespace {

// Shows the job through ui.runTransfer, which starts its worker.
bool launch(const TransferJob& job) {
    AppContext& ctx = job.ctx;
    if (ctx.transferRunning()) {
        return false;
    }
    ctx.cancelEvent().reset();
    TransferSession session{job.first, job.last, job.write, job.useArrays, &ctx.cancelEvent(), {}};
    bool started = false;
    session.start = [&ctx, &started, job] {
        if (!started) {
            started = ctx.startWorker([job] { runWorker(job); });
        }
    };
    job.ui.runTransfer(session);
    session.start();
    session.start = nullptr;
    return true;
}

} // namespace

bool startTransfer(AppContext& ctx, WorkflowUi& ui, int first, int last, bool write,
                   bool useArrays) {
    // Only a radio whose contents no read of this session kept gets a backup, and only where
    // a history is kept.
    const bool backup = write && ctx.backupBeforeWrite() && ctx.radio().readCount() == 0 &&
                        !ctx.historyFolder().empty();
    return launch({ctx, ui, ctx.image(), first, last, write, useArrays, ctx.baudRaised(),
                   ctx.models().variableAddress(kVarStatus), nullptr, backup,
                   write && ctx.verifyAfterWrite()});
}

bool startImageTransfer(AppContext& ctx, WorkflowUi& ui, EEPROM& image, bool write,
                        ImageTransferEnded ended) {
    return launch(
        {ctx, ui, image, kImageFirst, kImageLast, write, false, false, -1, std::move(ended)});
}

} // namespace kav
