/*
 * Runs FleetRun over virtual radios on ptys and checks, port by port, whether each radio ends
 * Verified, Refused or Failed. A run takes a FleetSetup built here: a configuration image, the
 * port names, an optional parsed fleet list, a history folder and a CSV log path. It reports
 * progress to a MessageSink and returns one FleetRadio per radio, with its port, result, cause,
 * ident, name and backup file. Expected images are built from the configuration with the radio's
 * first 32 bytes laid over it, plus the ident and name stored through SelcallSettings. They are
 * then compared byte for byte with what each virtual radio holds.
 */
#include "core/editors/SelcallSettings.h"
#include "core/fleet/Fleet.h"
#include "core/fleet/FleetLog.h"
#include "core/sim/VirtualRadio.h"
#include "core/workflow/AppContext.h"
#include "tests/support/Testsupport.h"

#include <algorithm>
#include <condition_variable>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>
#include <thread>

namespace kav {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The command code compared with the low six bits of each request's first byte when writes are
// counted.
constexpr std::uint8_t kWrite16Code = static_cast<std::uint8_t>(KavIICommand::Write16);
// The pattern seed for the configuration. The radios use seeds from 1 upward, so configuration
// bytes and radio bytes differ.
constexpr int kConfigSeed = 90;

// Counts the radios that reached their result, for tests that wait for some.
class CountingSink : public MessageSink {
public:
    // Only notices whose lParam is kFleetRadioEnded are counted, and the message id and wParam are
    // ignored. Every post wakes the waiters, which then recheck the count.
    void post(std::uint32_t, std::intptr_t, std::intptr_t lParam) override {
        std::lock_guard lock(mutex_);
        ended_ += lParam == kFleetRadioEnded ? 1 : 0;
        changed_.notify_all();
    }
    // The count adds up over the whole run. This returns false if fewer than count radios have
    // ended when the timeout runs out.
    bool waitForRadios(int count, int timeoutMs) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                 [&] { return ended_ >= count; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int ended_ = 0;
};

Bytes bytesOf(const EEbuffer& image) {
    return Bytes(image.bytes(), image.bytes() + image.size());
}

// Virtual QM2200s, each with its own image (so its own calibration) and radio ID, and a fleet
// run over their ptys.
class FleetTest : public ::testing::Test {
public:
    // The radio at index i gets the pattern seeded i + 1 and an ID ending 0x10, i, so radio 1's ID
    // reads 0000000000001001. Seeds and IDs restart on each call, so radios added by separate
    // calls can share them.
    void addRadios(int count, std::uint16_t productId = 0x2200) {
        for (int i = 0; i < count; ++i) {
            auto& sim = *sims.emplace_back(std::make_unique<VirtualRadio>(productId));
            originals.push_back(test::patternImage(productId, i + 1));
            sim.update([&, i](CommandResponder& r) {
                // originals.back() is the image pushed just above for this radio.
                r.eeprom().writeBlock(0, originals.back().data(), 2048);
                r.state().radioId = {0, 0, 0, 0, 0, 0, 0x10, static_cast<std::uint8_t>(i)};
            });
            ASSERT_TRUE(sim.start());
        }
    }

    // The list, if given, must parse without problems. Its rows become the setup's list, and an
    // empty string leaves the run without a list.
    FleetSetup setup(const std::string& list = "") {
        FleetSetup s;
        s.build = BuildConfig::delivered();
        s.historyFolder = (scratch / "history").string();
        const Bytes config = test::patternImage(0x2200, kConfigSeed);
        s.config.writeBlock(0, config.data(), 2048);
        for (const auto& sim : sims) {
            s.portNames.push_back(sim->slavePath());
        }
        if (!list.empty()) {
            const FleetList parsed = parseFleetList(list);
            EXPECT_TRUE(parsed.problems.empty());
            s.list = parsed.rows;
        }
        s.logPath = (scratch / "run.csv").string();
        s.probeIntervalMs = 30;
        return s;
    }

    // Runs to the end, every port once.
    std::vector<FleetRadio> runToEnd(FleetSetup s) {
        // The run takes the setup over. start returns a value only when it cannot begin.
        // listUsedUp is read before the run goes out of scope.
        FleetRun run(std::move(s), sink);
        EXPECT_FALSE(run.start().has_value());
        run.wait();
        EXPECT_TRUE(run.finished());
        usedUp = run.listUsedUp();
        return run.radios();
    }

    EEPROM radioImage(std::size_t i) const { return sims[i]->snapshot().eeprom(); }
    // Keying by port matches each result to its sim, whatever its place in the returned vector.
    std::map<std::string, FleetRadio> byPort(const std::vector<FleetRadio>& radios) const {
        std::map<std::string, FleetRadio> map;
        for (const FleetRadio& r : radios) {
            map[r.port] = r;
        }
        return map;
    }
    int writesTo(std::size_t i) const {
        const auto requests = sims[i]->requests();
        return static_cast<int>(std::count_if(requests.begin(), requests.end(), [](const Bytes& r) {
            // Empty requests are skipped before the first byte is read.
            return !r.empty() && (r[0] & 0x3F) == kWrite16Code;
        }));
    }
    SelcallSettings selcallOf(const EEPROM& image) const {
        return SelcallSettings::load(image, models.models(), models.config());
    }
    // The address for the QM2200 model that SetUp selects. The ident is checked over the 8 bytes
    // that start here.
    int identAddress() const { return models.models().variableAddress(kVarSelcallIdent); }

    // models supplies the QM2200 model only for address lookups and SelcallSettings, not for the
    // run itself.
    void SetUp() override { models.models().setModelByProductId(0x2200); }

    test::TempDir scratch{"kav-fleet"};
    std::vector<std::unique_ptr<VirtualRadio>> sims;
    std::vector<Bytes> originals;
    CountingSink sink;
    AppContext models{BuildConfig::delivered(), 0};
    bool usedUp = false;
};

TEST_F(FleetTest, EachRadioGetsTheConfigurationWithItsOwnCalibrationAndItsIdentAndIsVerified) {
    // Radio 1's ID, 0000000000001001, matches the OWN row, so it gets 33333. Radios 0 and 2 take
    // 11111 and 22222.
    addRadios(3);
    // The second radio has a row of its own further down the list.
    const auto radios = runToEnd(setup("ident,name,radio_id\n"
                                       "11111,ONE,\n"
                                       "22222,TWO,\n"
                                       "33333,OWN,0000000000001001\n"));
    ASSERT_EQ(radios.size(), 3u);
    const Bytes config = test::patternImage(0x2200, kConfigSeed);
    std::set<std::string> idents;
    const auto ports = byPort(radios);
    for (std::size_t i = 0; i < sims.size(); ++i) {
        SCOPED_TRACE(i);
        const FleetRadio& r = ports.at(sims[i]->slavePath());
        EXPECT_EQ(r.result, FleetResult::Verified) << r.cause;
        EXPECT_EQ(r.productId, "2200");
        const EEPROM image = radioImage(i);
        // Its own alignment, the configuration's everything else, the ident and name stored
        // as the Selcall editor stores them.
        EEPROM expected;
        expected.writeBlock(0, config.data(), 2048);
        // The configuration everywhere except the first 32 bytes, which keep the radio's own
        // alignment.
        expected.writeBlock(0, originals[i].data(), 32);
        SelcallSettings given = selcallOf(expected);
        given.ident = r.ident;
        given.name = r.name;
        // The ident and name are written last, as the Selcall editor writes them, so they
        // overwrite whatever the configuration held at those addresses.
        store(given, expected, models.models());
        EXPECT_EQ(bytesOf(image), bytesOf(expected));
        EXPECT_EQ(selcallOf(image).ident, r.ident);
        EXPECT_EQ(selcallOf(image).name, r.name);
        idents.insert(r.ident);
        // The backup is what the radio held before.
        EEPROM backup;
        // The backup file must hold a full 2048 bytes.
        ASSERT_EQ(backup.loadFromFile(r.backup), 2048);
        EXPECT_EQ(bytesOf(backup), originals[i]);
    }
    EXPECT_EQ(ports.at(sims[1]->slavePath()).ident, "33333");
    EXPECT_EQ(ports.at(sims[1]->slavePath()).name, "OWN");
    EXPECT_EQ(idents, (std::set<std::string>{"11111", "22222", "33333"}));

    std::ifstream log(scratch / "run.csv");
    std::string line;
    std::getline(log, line);
    EXPECT_EQ(line, FleetLog::kHeader);
    int rows = 0;
    while (std::getline(log, line)) {
        ++rows;
        // Each data row must show verified followed by an empty cause column.
        EXPECT_NE(line.find(",verified,,"), std::string::npos) << line;
    }
    EXPECT_EQ(rows, 3);
}

TEST_F(FleetTest, WithoutAListEachRadioKeepsItsOwnIdentAndName) {
    addRadios(2);
    const auto radios = runToEnd(setup());
    for (std::size_t i = 0; i < sims.size(); ++i) {
        EEPROM original;
        original.writeBlock(0, originals[i].data(), 2048);
        const Bytes held = bytesOf(radioImage(i));
        // Without a list, the 8 ident bytes the radio already held are written back unchanged.
        EXPECT_TRUE(std::equal(held.begin() + identAddress(), held.begin() + identAddress() + 8,
                               originals[i].begin() + identAddress()));
        EXPECT_EQ(byPort(radios).at(sims[i]->slavePath()).ident, selcallOf(original).ident);
    }
}

// The 0x3100 radio's Product ID differs from the QM2200 configuration. It is refused before any
// Write16 request is sent and before an ident is taken.
TEST_F(FleetTest, ARadioOfAnotherModelIsRefusedOnItsPortAndTheOthersGoOn) {
    addRadios(1);
    addRadios(1, 0x3100);
    const auto ports = byPort(runToEnd(setup("ident,name\n11111,A\n22222,B\n")));
    EXPECT_EQ(ports.at(sims[0]->slavePath()).result, FleetResult::Verified);
    const FleetRadio& other = ports.at(sims[1]->slavePath());
    EXPECT_EQ(other.result, FleetResult::Refused);
    EXPECT_NE(other.cause.find("Product ID"), std::string::npos) << other.cause;
    EXPECT_EQ(writesTo(1), 0);
    EXPECT_EQ(bytesOf(radioImage(1)), originals[1]);
    EXPECT_TRUE(other.ident.empty()); // refused before an ident was taken
}

TEST_F(FleetTest, ALeadUnpluggedMidWriteFailsThatRadioKeepsItsIdentUsedAndTheOthersFinish) {
    addRadios(3);
    std::thread unplug([&] {
        // Well into the write: the backup read alone is 128 blocks.
        if (sims[1]->waitForRequests(200, 10000)) {
            // Stopping the sim closes its side of the link partway through the write.
            sims[1]->stop();
        }
    });
    // Four rows for three radios: the ident taken by the failed radio is not handed out again, so
    // every ident below is distinct.
    const auto radios = runToEnd(setup("ident,name\n11111,A\n22222,B\n33333,C\n44444,D\n"));
    unplug.join();
    const auto ports = byPort(radios);
    const FleetRadio& lost = ports.at(sims[1]->slavePath());
    EXPECT_EQ(lost.result, FleetResult::Failed);
    EXPECT_FALSE(lost.cause.empty());
    ASSERT_FALSE(lost.ident.empty());
    std::set<std::string> idents;
    for (const FleetRadio& r : radios) {
        EXPECT_TRUE(idents.insert(r.ident).second) << r.ident << " given twice";
        if (r.port != lost.port) {
            EXPECT_EQ(r.result, FleetResult::Verified) << r.cause;
        }
    }
    std::ifstream log(scratch / "run.csv");
    const std::string text((std::istreambuf_iterator<char>(log)), {});
    // The failed radio's log row still names the ident and name it had taken.
    EXPECT_NE(text.find("," + lost.ident + "," + lost.name + ",failed,"), std::string::npos)
        << text;
}

TEST_F(FleetTest, ARadioThatRefusesOneAddressFailsItsVerifyAlone) {
    addRadios(2);
    VirtualRadioFaults faults;
    // With the sim not keeping what is written at address 600, the verify finds a differing byte
    // and fails that radio alone.
    faults.stuckAddress = 600;
    sims[0]->setFaults(faults);
    const auto ports = byPort(runToEnd(setup()));
    const FleetRadio& stuck = ports.at(sims[0]->slavePath());
    EXPECT_EQ(stuck.result, FleetResult::Failed);
    EXPECT_NE(stuck.cause.find("differs"), std::string::npos) << stuck.cause;
    EXPECT_EQ(ports.at(sims[1]->slavePath()).result, FleetResult::Verified);
}

TEST_F(FleetTest, AListShorterThanTheFleetStopsGivingIdentsAndLeavesTheRestUnwritten) {
    addRadios(3);
    // Two rows for three radios: the radio that finds the list used up is refused with no writes,
    // and listUsedUp reports it.
    const auto radios = runToEnd(setup("ident,name\n11111,A\n22222,B\n"));
    EXPECT_TRUE(usedUp);
    int refused = 0;
    for (std::size_t i = 0; i < sims.size(); ++i) {
        const FleetRadio r = byPort(radios).at(sims[i]->slavePath());
        if (r.result == FleetResult::Refused) {
            ++refused;
            EXPECT_NE(r.cause.find("No ident is left"), std::string::npos) << r.cause;
            EXPECT_EQ(writesTo(i), 0);
            EXPECT_EQ(bytesOf(radioImage(i)), originals[i]);
        } else {
            EXPECT_EQ(r.result, FleetResult::Verified) << r.cause;
        }
    }
    EXPECT_EQ(refused, 1);
}

TEST_F(FleetTest, ContinuousRunsProgramEachRadioOnceAndTheNextOneSwappedIn) {
    addRadios(2);
    // Two radios that share a radio ID, on two ports.
    for (auto& sim : sims) {
        sim->update([](CommandResponder& r) { r.state().radioId = {1, 2, 3, 4, 5, 6, 7, 8}; });
    }
    FleetSetup s = setup("ident,name\n11111,A\n22222,B\n33333,C\n");
    s.continuous = true;
    FleetRun run(std::move(s), sink);
    ASSERT_FALSE(run.start().has_value());
    // Both radios end even though their IDs are equal, so they count as two radios on two ports.
    ASSERT_TRUE(sink.waitForRadios(2, 20000));
    EXPECT_FALSE(sink.waitForRadios(3, 400)); // the same radios are asked again and again
    // The dealer swaps the first lead's radio for another.
    const Bytes next = test::patternImage(0x2200, 7);
    // New image bytes and a new radio ID make the run treat this lead as holding a different
    // radio. It is then programmed with the list's third row.
    sims[0]->update([&](CommandResponder& r) {
        r.eeprom().writeBlock(0, next.data(), 2048);
        r.state().radioId = {9, 9, 9, 9, 9, 9, 9, 9};
    });
    ASSERT_TRUE(sink.waitForRadios(3, 20000));
    // A continuous run goes on until stop is called, and wait then returns once it has ended.
    run.stop();
    run.wait();
    const auto radios = run.radios();
    ASSERT_EQ(radios.size(), 3u);
    for (const FleetRadio& r : radios) {
        EXPECT_EQ(r.result, FleetResult::Verified) << r.cause;
    }
    EXPECT_EQ(radios[2].radioId, "0909090909090909");
    EXPECT_EQ(radios[2].ident, "33333");
}

// A refused radio stays on its lead until it is swapped: it is not tried (and logged) again.
TEST_F(FleetTest, ContinuousRunsTryARefusedRadioOnce) {
    addRadios(1, 0x3100);
    FleetSetup s = setup();
    s.continuous = true;
    FleetRun run(std::move(s), sink);
    ASSERT_FALSE(run.start().has_value());
    ASSERT_TRUE(sink.waitForRadios(1, 20000));
    // A second end within 300 ms would mean the refused radio was tried again.
    EXPECT_FALSE(sink.waitForRadios(2, 300));
    run.stop();
    run.wait();
    ASSERT_EQ(run.radios().size(), 1u);
    EXPECT_EQ(run.radios()[0].result, FleetResult::Refused);
}

} // namespace
} // namespace kav
