/*
 * Programs a fleet of radios with one thread per port. FleetRun holds the setup, the shared ident
 * allocator, the log and each port's state, and start() makes one PortRunner and one thread per
 * port. Each runner has its own AppContext and a FleetUi that answers the workflows' questions
 * without a person, keeps warnings as the radio's cause and turns transfer progress into a
 * percentage. Per radio, writeRadio calls backupAndPrepare as its last check, which reads the
 * radio, keeps the backup and rebuilds the image with the radio's calibration and ident; verify()
 * then reads the radio back and compares. Shared results sit under mutex_, and each change is
 * posted to the sink.
 */
#include "core/fleet/Fleet.h"

#include "core/editors/SelcallSettings.h"
#include "core/fleet/FleetLog.h"
#include "core/link/Radio.h"
#include "core/workflow/AppContext.h"
#include "core/workflow/HandOverUi.h"
#include "core/workflow/ImageDiff.h"
#include "core/workflow/PortOpening.h"
#include "core/workflow/RadioWorkflow.h"
#include "core/workflow/ReadHistory.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <map>

namespace kav {

namespace {

// Eight bytes from the ident's address, copied whole from the backup when no list is given.
constexpr int kSelcallRecordBytes = 8; // ident, then name
// At most this many differences are quoted in a failed verify's cause.
constexpr std::size_t kDifferencesShown = 3;

// The questions the workflows ask, answered as a person programming a fleet would: a fresh
// context holds no edits to lose, and the radio is read before it is written. Any other
// question is declined, and the radio is not written.
const std::map<std::string, bool, std::less<>>& fixedAnswers() {
    // The keys must match the workflows' question texts exactly; any text not listed falls to the
    // declined branch in ask().
    static const std::map<std::string, bool, std::less<>> answers{
        {"All current edit data will be lost.", true},
        {"Radio has not been read in this session. Continue?", true},
        {"Unable to increase radio baudrate. Continue at default baud-rate?", true},
    };
    return answers;
}

std::string localTime(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char text[32];
    // "YYYY-MM-DD HH:MM:SS" is 19 characters and fits in 32.
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// Stage weights of one radio's progress bar: the read, the write and the read-back.
struct StageSpan {
    FleetStage stage;
    int from;
    int to;
};
// The three spans share one bar: 50% of a write shows as 33 + 34 × 50 / 100 = 50.
constexpr std::array<StageSpan, 3> kStageSpans{{
    {FleetStage::Reading, 0, 33},
    {FleetStage::Writing, 33, 67},
    {FleetStage::Verifying, 67, 100},
}};

// What tells one radio from the next on the same lead.
struct RadioIdentity {
    std::string radioId;
    std::array<std::uint8_t, kCalibrationAreaBytes> calibration{};
    // Two identities are equal only when the radio ID and every calibration byte match.
    bool operator==(const RadioIdentity&) const = default;
};

} // namespace

// A port's person: answers the fixed questions, keeps every warning as the radio's cause,
// and passes transfer progress on to its runner.
class FleetUi : public HandOverUi {
public:
    FleetUi(const Event& abort, std::function<void(int)> progress)
        : abort_(abort), progress_(std::move(progress)) {}

    void warn(const std::string& text, const std::string& caption) override {
        messages_.push_back(caption + ": " + text);
    }
    bool ask(const std::string& text, const std::string& caption, Icon) override {
        // An unlisted question is declined, and its text is kept so that the radio's cause shows
        // why nothing was written.
        const auto fixed = fixedAnswers().find(text);
        if (fixed != fixedAnswers().end()) {
            return fixed->second;
        }
        messages_.push_back(caption + ": " + text + " (declined)");
        return false;
    }
    void statusChanged() override {}
    void portPanelsChanged() override {}
    void radioPanelCleared() override {}
    void capabilitiesChanged() override {}
    void explainFailure(const std::string& why) override { messages_.push_back(why); }

    void clear() { messages_.clear(); }
    // The kept messages are joined with "; " in the order they came.
    std::string cause() const {
        std::string text;
        for (const std::string& m : messages_) {
            text += (text.empty() ? "" : "; ") + m;
        }
        return text;
    }

private:
    // The abort event is handed to the transfers as the event that interrupts them; Stop alone
    // does not set it.
    const Event* interruptEvent() override { return &abort_; }
    void transferProgress(const TransferSession& session, std::intptr_t address) override {
        // The span is at least 1, so a session whose first and last addresses are equal cannot
        // divide by zero. For first 0, last 1000 and address 250 the result is 25%.
        const auto span = std::max(session.last - session.first, 1);
        progress_(static_cast<int>(
            std::clamp<std::intptr_t>((address - session.first) * 100 / span, 0, 100)));
    }

    void transferFinished(const TransferSession& session, std::intptr_t result) override {
        // Only a non-empty result text is kept.
        if (const std::string text = TransferSession::resultText(session.write, result);
            !text.empty()) {
            messages_.push_back(session.caption() + ": " + text);
        }
    }

    const Event& abort_;
    std::function<void(int)> progress_;
    std::vector<std::string> messages_;
};

// One port: its own context and person, one radio after another.
class PortRunner {
public:
    PortRunner(FleetRun& run, int index)
        : run_(run), setup_(run.setup_), index_(index), name_(setup_.portNames[index]),
          ctx_(setup_.build, 0, setup_.ports),
          ui_(run.abort_, [this](int percent) { transferMoved(percent); }) {
        // The configuration's model, as loading its file would leave the program.
        ctx_.models().setModelByProductId(setup_.build.buildProductId);
        const auto configId = static_cast<std::uint32_t>(
            setup_.config.getWord(ctx_.models().variableAddress(kVarProductId)));
        // The configuration's own product ID replaces it only when the build accepts it.
        if (ctx_.models().acceptsProductId(configId, setup_.build.buildModelMask)) {
            ctx_.models().setModelByProductId(configId);
        }
        // Each radio is read into the history before its write and read back after it here,
        // so the write's own backup and read-back would only run them twice.
        ctx_.setBackupBeforeWrite(false);
        ctx_.setVerifyAfterWrite(false);
    }

    void run() {
        if (openPort()) {
            programRadios();
        }
        // Any transfer still running is waited for before the port closes.
        ctx_.waitForTransfer();
        ctx_.port().Close();
        // The Ended notice is what finished() counts.
        run_.update(
            index_, [](FleetPortState& s) { s.stage = FleetStage::Ended; }, kFleetPortEnded);
    }

private:
    bool openPort() {
        // COM port names go through openComPort with this context; any other name is opened
        // directly at the default baud rate, a return of 1 meaning success.
        if (const int n = comNumberOf(name_); n > 0) {
            ctx_.setComPort(n);
            if (openComPort(ctx_, ui_)) {
                return true;
            }
        } else if (ctx_.port().Open(name_, AppContext::kDefaultBaudRate) == 1) {
            return true;
        } else {
            ui_.warn("Unable to open " + name_ + ".", "Error");
        }
        // A port that cannot open still adds one failed radio with the collected cause, so it
        // shows among the results.
        FleetRadio radio = freshRadio();
        radio.result = FleetResult::Failed;
        radio.cause = ui_.cause();
        run_.radioEnded(index_, radio);
        return false;
    }

    void programRadios() {
        do {
            // A single run programs the radio on the lead once without waiting; a continuous run
            // waits for each new radio until Stop.
            if (setup_.continuous && !waitForNextRadio()) {
                return;
            }
            programOne();
        } while (setup_.continuous && !run_.stop_.isSet());
    }

    bool stopping() const { return run_.stop_.isSet(); }

    FleetRadio freshRadio() const {
        FleetRadio radio;
        radio.time = localTime(std::time(nullptr));
        radio.port = name_;
        return radio;
    }

    void setStage(FleetStage stage) {
        stage_ = stage;
        run_.update(
            index_,
            [stage, radio = radio_](FleetPortState& s) {
                s.stage = stage;
                s.radio = radio;
                // Each new stage restarts the bar at its own span's start.
                s.percent = stageStart(stage);
            },
            kFleetProgress);
    }

    static int stageStart(FleetStage stage) {
        for (const StageSpan& span : kStageSpans) {
            if (span.stage == stage) {
                return span.from;
            }
        }
        return 0;
    }

    // Progress outside the Reading, Writing and Verifying stages matches no span and is ignored.
    void transferMoved(int percent) {
        for (const StageSpan& span : kStageSpans) {
            if (span.stage == stage_) {
                const int overall = span.from + (span.to - span.from) * percent / 100;
                run_.update(
                    index_, [overall](FleetPortState& s) { s.percent = overall; }, kFleetProgress);
            }
        }
    }

    // The radio on the lead now; nullopt when none answers.
    std::optional<RadioIdentity> identify() {
        RadioIdentity identity;
        std::array<std::uint8_t, TRadio::kRadioIdBytes> id{};
        // An ID that cannot be read leaves radioId empty; only the calibration read decides
        // whether a radio answered.
        if (ctx_.radio().ReadRadioId(id.data())) {
            identity.radioId = radioIdText(id.data(), TRadio::kRadioIdBytes);
        }
        const CalibrationComparison c = compareCalibration(ctx_.radio(), ctx_.image());
        if (!c.read) {
            return std::nullopt;
        }
        identity.calibration = c.radio;
        return identity;
    }

    // Continuous runs: waits, asking now and then, until a radio other than the last one
    // answers. False when the run stops first.
    bool waitForNextRadio() {
        // The row keeps showing the last radio and its result while the port waits.
        stage_ = FleetStage::Waiting;
        run_.update(
            index_, [](FleetPortState& s) { s.stage = FleetStage::Waiting; }, kFleetProgress);
        for (bool first = true;; first = false) {
            // The first pass asks at once; later passes wait probeIntervalMs, and any end other
            // than a timeout means Stop was set.
            if (!first && waitAny({&run_.stop_}, setup_.probeIntervalMs) != kWaitTimeout) {
                return false;
            }
            // Stop is checked before the first question too.
            if (stopping()) {
                return false;
            }
            ctx_.radio().setCancelEvent(&run_.stop_); // Stop ends a question at once
            const auto identity = identify();
            // The cancel event is cleared again, so later transfers on this port are not cut short
            // by Stop.
            ctx_.radio().setCancelEvent(nullptr);
            // Whatever becomes of it, this radio is the last one from now on: a radio refused
            // or failed stays on the lead until it is swapped, and is not tried again.
            if (identity && (!last_ || *identity != *last_)) {
                last_ = identity;
                return true;
            }
        }
    }

    // After a started transfer: its end steps, and whether it ended well.
    bool transferEnded() {
        ctx_.waitForTransfer();
        ui_.runHandedSteps();
        // A transfer counts as done only when it reports kTransferDone and the radio did not stay
        // in programming mode.
        return ui_.transferResult() == kTransferDone && !ctx_.radioLeftInProgMode();
    }

    // The configuration as a freshly loaded file, for the write's own checks.
    void loadConfiguration() {
        // Replaces whatever image the context holds and marks it as loaded from a file; it is
        // called again after the backup read has filled the image with the radio's contents.
        ctx_.image() = setup_.config;
        ctx_.setImageFromIncompleteRead(false);
        ctx_.setLoadedFileBytes(std::nullopt);
        ctx_.setDataSource(DataSource::File);
    }

    void programOne() {
        ui_.clear();
        radio_ = freshRadio();
        setStage(FleetStage::Checking);
        loadConfiguration();
        // backupAndPrepare runs inside writeRadio as its last check, so a refusal there stops the
        // write.
        const Outcome written = writeRadio(ctx_, ui_, [this] { return backupAndPrepare(); });
        if (written != Outcome::Done) {
            // Only a refusal is reported as Refused; any other outcome counts as a failure.
            end(written == Outcome::Refused ? FleetResult::Refused : FleetResult::Failed);
            return;
        }
        if (!transferEnded()) {
            end(FleetResult::Failed);
            return;
        }
        verify();
    }

    // The write's last check: the backup read, then the image to write made from the
    // configuration with this radio's calibration and its ident.
    Outcome backupAndPrepare() {
        std::array<std::uint8_t, TRadio::kRadioIdBytes> id{};
        // An ID that cannot be read leaves radioId empty, as freshRadio made it.
        if (ctx_.radio().ReadRadioId(id.data())) {
            radio_.radioId = radioIdText(id.data(), TRadio::kRadioIdBytes);
        }
        radio_.productId = productIdText(static_cast<std::uint32_t>(ctx_.radioProductId()));
        setStage(FleetStage::Reading);
        if (const Outcome read = readRadio(ctx_, ui_); read != Outcome::Done) {
            return read;
        }
        if (!transferEnded()) {
            ui_.warn("The radio could not be read; nothing was written.", "Backup");
            return Outcome::Failed;
        }
        // A copy of the read, taken before loadConfiguration replaces the image.
        const EEPROM backup = ctx_.image();
        if (!keepBackup(backup)) {
            return Outcome::Failed;
        }
        // The identity is built from the backup's first kCalibrationAreaBytes bytes and recorded
        // as the last radio, so a continuous run does not program this radio again.
        RadioIdentity identity{radio_.radioId, {}};
        for (int a = 0; a < kCalibrationAreaBytes; ++a) {
            identity.calibration[static_cast<std::size_t>(a)] =
                static_cast<std::uint8_t>(backup.getByte(a));
        }
        last_ = identity;
        loadConfiguration();
        // The backup's calibration is passed in marked as read, so the radio's own calibration
        // goes into the configuration image.
        CalibrationComparison own;
        own.read = true;
        own.radio = identity.calibration;
        keepRadioCalibration(ctx_.image(), own);
        if (const Outcome named = giveIdent(backup); named != Outcome::Done) {
            return named;
        }
        // The Writing stage is set only once everything before it has succeeded; writeRadio then
        // writes.
        setStage(FleetStage::Writing);
        return Outcome::Done;
    }

    bool keepBackup(const EEPROM& backup) {
        // With no history folder the backup is not kept, and the write goes ahead.
        if (setup_.historyFolder.empty()) {
            return true;
        }
        const auto productId = static_cast<std::uint32_t>(
            backup.getWord(ctx_.models().variableAddress(kVarProductId)));
        std::optional<std::string> path;
        {
            // Ports share historyMutex_, so only one of them keeps a backup in the history at a
            // time.
            const std::lock_guard lock(run_.historyMutex_);
            path = keepInHistory(backup, productId, setup_.historyFolder, std::time(nullptr));
        }
        // A backup that cannot be kept stops this radio before anything is written.
        if (!path) {
            ui_.warn("The radio's backup could not be kept in the history folder " +
                         setup_.historyFolder + "; nothing was written.",
                     "History");
            return false;
        }
        radio_.backup = *path;
        return true;
    }

    // The list's next ident through the Selcall editor's model; without a list the radio's
    // own ident and name, as they were.
    Outcome giveIdent(const EEPROM& backup) {
        EEPROM& image = ctx_.image();
        SelcallSettings s = SelcallSettings::load(image, ctx_.models(), ctx_.config());
        // A model without an own ident leaves the configuration's bytes as they are.
        if (!s.identPresent) {
            return Outcome::Done;
        }
        if (run_.idents_) {
            // take() is given this radio's ID; when the list is used up, listRanOut stops every
            // port and this radio is refused.
            const auto row = run_.idents_->take(radio_.radioId);
            if (!row) {
                run_.listRanOut();
                ui_.warn("No ident is left in the list; the radio was not written.", "Fleet list");
                return Outcome::Refused;
            }
            s.ident = row->ident;
            s.name = row->name;
            // store() writes the ident and name only where they differ from what the image shows.
            store(s, image, ctx_.models());
        } else {
            const int at = ctx_.models().variableAddress(kVarSelcallIdent);
            // Without a list, the ident and name bytes are copied back from the backup so the
            // radio keeps its own.
            for (int i = 0; i < kSelcallRecordBytes; ++i) {
                image.setByte(at + i, backup.getByte(at + i));
            }
        }
        // The image is reloaded, so the log records what will actually be written, trimmed as a
        // list shows it.
        const SelcallSettings given = SelcallSettings::load(image, ctx_.models(), ctx_.config());
        radio_.ident = identShown(given.ident);
        radio_.name = nameShown(given.name);
        return Outcome::Done;
    }

    void verify() {
        setStage(FleetStage::Verifying);
        // A copy of what was written, taken before the read-back replaces the image.
        const EEPROM written = ctx_.image();
        if (readRadio(ctx_, ui_) != Outcome::Done || !transferEnded()) {
            ui_.warn("The radio could not be read back.", "Verify");
            end(FleetResult::Failed);
            return;
        }
        const auto lines = writeDifferences(written, ctx_.image(),
                                            static_cast<std::uint32_t>(ctx_.radioProductId()));
        // No differences means the write is verified.
        if (lines.empty()) {
            end(FleetResult::Verified);
            return;
        }
        std::string text = "the radio differs from what was written:";
        // Each quoted line ends with ";", and pop_back removes the last one, as in "...written: a;
        // b; c".
        for (const std::string& line : firstLines(lines, kDifferencesShown)) {
            text += " " + line + ";";
        }
        text.pop_back();
        ui_.warn(text, "Verify");
        end(FleetResult::Failed);
    }

    void end(FleetResult result) {
        radio_.result = result;
        // A verified radio keeps an empty cause even if warnings were kept along the way.
        if (result != FleetResult::Verified) {
            radio_.cause = ui_.cause();
        }
        run_.radioEnded(index_, radio_);
    }

    FleetRun& run_;
    const FleetSetup& setup_;
    const int index_;
    const std::string name_;
    AppContext ctx_;
    FleetUi ui_;
    FleetRadio radio_;
    FleetStage stage_ = FleetStage::Starting;
    std::optional<RadioIdentity> last_;
};

FleetRun::FleetRun(FleetSetup setup, MessageSink& sink) : setup_(std::move(setup)), sink_(sink) {
    // The ident allocator exists only when a list was given; giveIdent checks for it.
    if (setup_.list) {
        idents_ = std::make_unique<IdentAllocator>(*setup_.list);
    }
    // One state per port, in portNames order, so a runner's index selects its state.
    for (const std::string& name : setup_.portNames) {
        FleetPortState state;
        state.port = name;
        states_.push_back(state);
    }
}

FleetRun::~FleetRun() {
    // Aborting before joining makes each thread end its transfer and return before the runners it
    // uses are destroyed.
    abort();
    wait();
}

std::optional<std::string> FleetRun::start() {
    // A fresh log is made on each start; a log that cannot open returns its problem before any
    // runner or thread exists.
    log_ = std::make_unique<FleetLog>();
    if (!setup_.logPath.empty()) {
        if (auto problem = log_->open(setup_.logPath)) {
            return problem;
        }
    }
    for (int i = 0; i < portCount(); ++i) {
        // Every runner is made before any thread starts.
        runners_.push_back(std::make_unique<PortRunner>(*this, i));
    }
    for (auto& runner : runners_) {
        threads_.emplace_back([r = runner.get()] { r->run(); });
    }
    return std::nullopt;
}

void FleetRun::stop() {
    // Stop lets radios in progress finish; no new radio starts.
    stop_.set();
}

void FleetRun::abort() {
    stop_.set();
    // Abort also sets the interrupt event, which ends transfers in progress.
    abort_.set();
}

void FleetRun::wait() {
    for (std::thread& t : threads_) {
        // The joinable check lets wait() run twice, as the destructor does after an explicit wait.
        if (t.joinable()) {
            t.join();
        }
    }
}

bool FleetRun::finished() const {
    std::lock_guard lock(mutex_);
    // The run is finished once each port has posted its Ended notice.
    return ended_ == portCount();
}

FleetPortState FleetRun::portState(int index) const {
    std::lock_guard lock(mutex_);
    // The state is copied out under the lock; at() throws for a bad index.
    return states_.at(static_cast<std::size_t>(index));
}

std::vector<FleetRadio> FleetRun::radios() const {
    std::lock_guard lock(mutex_);
    return radios_;
}

bool FleetRun::listUsedUp() const {
    std::lock_guard lock(mutex_);
    return listUsedUp_;
}

bool FleetRun::allVerified() const {
    std::lock_guard lock(mutex_);
    // An empty run counts as not verified.
    return !radios_.empty() && std::all_of(radios_.begin(), radios_.end(), [](const FleetRadio& r) {
        return r.result == FleetResult::Verified;
    });
}

void FleetRun::update(int index, const std::function<void(FleetPortState&)>& change,
                      FleetNotice notice) {
    {
        std::lock_guard lock(mutex_);
        // The change runs under the lock, but the notice is posted after the lock is released.
        change(states_.at(static_cast<std::size_t>(index)));
        if (notice == kFleetPortEnded) {
            ++ended_;
        }
    }
    sink_.post(kMsgFleet, index, notice);
}

void FleetRun::radioEnded(int index, const FleetRadio& radio) {
    // The radio is logged and added to the results before the port's state changes.
    log_->add(radio);
    {
        std::lock_guard lock(mutex_);
        radios_.push_back(radio);
    }
    update(
        index,
        [&radio](FleetPortState& s) {
            s.radio = radio;
            // The bar jumps to 100% only for a verified radio. Refused radios count among the
            // failed.
            s.percent = radio.result == FleetResult::Verified ? 100 : s.percent;
            ++(radio.result == FleetResult::Verified ? s.verified : s.failed);
        },
        kFleetRadioEnded);
}

void FleetRun::listRanOut() {
    bool first = false;
    {
        std::lock_guard lock(mutex_);
        // Only the first caller posts the used-up notice, with index -1 since it concerns no
        // single port.
        first = !listUsedUp_;
        listUsedUp_ = true;
    }
    stop_.set(); // no radio starts any more; those in progress end
    if (first) {
        sink_.post(kMsgFleet, -1, kFleetListUsedUp);
    }
}

const char* fleetResultText(FleetResult result) {
    switch (result) {
    case FleetResult::Verified:
        return "verified";
    case FleetResult::Failed:
        return "failed";
    case FleetResult::Refused:
        return "refused";
    case FleetResult::None:
        break;
    }
    // FleetResult::None has no text.
    return "";
}

const char* fleetStageText(FleetStage stage) {
    static constexpr std::array<const char*, 7> kTexts{
        "Starting", "Waiting for a radio", "Checking", "Reading", "Writing", "Verifying", "Ended"};
    // The texts are indexed by the stage's value, so their order must follow FleetStage; at()
    // throws beyond the seventh.
    return kTexts.at(static_cast<std::size_t>(stage));
}

} // namespace kav
