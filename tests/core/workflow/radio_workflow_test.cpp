/*
 * Runs the read and write workflows end to end against a VirtualRadio on a pseudo-terminal that
 * the test's ports folder names COM1. SetUp loads a pattern image into the radio and links its
 * pty. makeContext builds the AppContext on that folder, runs startUp, then clears the UI messages
 * and the radio's request log, so each test sees only its own traffic. readRadio and writeRadio
 * start a worker; finish() waits for it and drains the UI events as the UI thread would. Faults
 * such as reply limits, refused codes, delays, duplicate replies or a stuck address are set on the
 * radio, and the tests check outcomes, messages, progress notices, the requests recorded and the
 * bytes on both sides.
 */
#include "core/sim/VirtualRadio.h"
#include "core/workflow/AppContext.h"
#include "core/workflow/MemFile.h"
#include "core/workflow/RadioWorkflow.h"
#include "core/workflow/StartUp.h"
#include "core/workflow/StatusBar.h"
#include "core/workflow/Transfer.h"
#include "tests/core/workflow/FakeUi.h"
#include "tests/support/Testsupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <unistd.h>

namespace kav {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Message = FakeUi::Message;

// Each code is the first byte of a request of that command, as test::requestByte gives it; countOf
// and requestCodes compare against these.
constexpr std::uint8_t kReadByteCode = test::requestByte(KavIICommand::ReadByte);
constexpr std::uint8_t kRead16Code = test::requestByte(KavIICommand::Read16);
constexpr std::uint8_t kReadBlockCode = test::requestByte(KavIICommand::ReadBlock);
constexpr std::uint8_t kWriteByteCode = test::requestByte(KavIICommand::WriteByte);
constexpr std::uint8_t kWrite16Code = test::requestByte(KavIICommand::Write16);
constexpr std::uint8_t kProgModeCode = test::requestByte(KavIICommand::EnterProgMode);
constexpr std::uint8_t kBaudCode = test::requestByte(KavIICommand::SetBaudRate);
constexpr std::uint8_t kResetCode = test::requestByte(KavIICommand::Reset);
constexpr int kStatusAddress = 30;      // "Status" in the QM2200 map
constexpr int kRepliesBeforeBlocks = 4; // product ID, prog mode, radio type, version

Bytes imageBytes(const EEbuffer& image) {
    return Bytes(image.bytes(), image.bytes() + image.size());
}

// The workflows against a virtual radio on a pty that the ports folder maps to COM1.
class RadioWorkflowTest : public ::testing::Test {
public:
    // The radio holds the QM2200 pattern before any request, so startUp and every read find that
    // product ID.
    void SetUp() override {
        setRadioImage(test::patternImage(0x2200, 3));
        ASSERT_TRUE(sim.start());
        fs::create_symlink(sim.slavePath(), dir / "COM1");
    }

    // Destroying the context waits for its worker, so it is done before the radio stops and no
    // exchange runs against a stopped radio.
    void TearDown() override {
        ctx.reset();
        sim.stop();
    }

    // The port must open here, or every test after would fail for an unrelated reason.
    void makeContext(const BuildConfig& config = BuildConfig::delivered()) {
        ctx = std::make_unique<AppContext>(config, 0, PortEnvironment{dir.string()});
        startUp(*ctx, ui);
        ASSERT_TRUE(ctx->port().IsOpen());
        ui.messages.clear();
        sim.clearRecords();
    }

    // Writes all 2048 bytes of the radio's EEPROM.
    void setRadioImage(const Bytes& bytes) {
        sim.update([&](CommandResponder& r) { r.eeprom().writeBlock(0, bytes.data(), 2048); });
    }
    // Starts from the current faults, so a change keeps the settings made earlier.
    void setFaults(const std::function<void(VirtualRadioFaults&)>& change) {
        VirtualRadioFaults faults = sim.faults();
        change(faults);
        sim.setFaults(faults);
    }
    Bytes radioBytes() const { return imageBytes(sim.snapshot().eeprom()); }
    // Gives the image the radio's own contents so a write gets past the config check.
    void imageLikeRadio() { ctx->image().writeBlock(0, radioBytes().data(), 2048); }

    // Waits for the worker and runs its end steps as the UI thread would.
    void finish() {
        ctx->waitForTransfer();
        ui.drain();
    }

    // First byte of each recorded request, or 0 for an empty one.
    std::vector<std::uint8_t> requestCodes() const {
        std::vector<std::uint8_t> codes;
        for (const Bytes& r : sim.requests()) {
            codes.push_back(r.empty() ? 0 : r[0]);
        }
        return codes;
    }
    int countOf(std::uint8_t code) const {
        const auto codes = requestCodes();
        return static_cast<int>(std::count(codes.begin(), codes.end(), code));
    }

    test::TempDir scratch{"kav-workflow"};
    fs::path dir = scratch.path();
    VirtualRadio sim;
    FakeUi ui; // outlives the context, as the windows outlive the worker
    std::unique_ptr<AppContext> ctx;
};

class RoundTrip : public RadioWorkflowTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RoundTrip, FullReadReproducesTheRadioByteForByte) {
    makeContext(BuildConfig::engineering());
    ctx->setArrayReadWriteChecked(GetParam());
    ctx->setMaxBaudRate(38400); // no model raises the rate, so it stays at 9600
    // Answers the "Read From Radio?" question.
    ui.answers = {true};

    ASSERT_EQ(readRadio(*ctx, ui), Outcome::Done);
    finish();

    EXPECT_EQ(imageBytes(ctx->image()), radioBytes());
    EXPECT_EQ(ui.messages, (std::vector<Message>{
                               {"All current edit data will be lost.", "Read From Radio?", true}}));
    EXPECT_EQ(ui.lastCaption, "Reading from Radio");
    // With arrays the read moves 128-byte blocks, else 16-byte ones.
    const int block = GetParam() ? 128 : 16;
    const auto notices = ui.notices();
    // One notice per block plus the final result: 2048/16 + 1 = 129 notices, or 2048/128 + 1 = 17.
    ASSERT_EQ(notices.size(), static_cast<std::size_t>(2048 / block + 1));
    for (std::size_t i = 0; i + 1 < notices.size(); ++i) {
        EXPECT_EQ(notices[i].wParam, kTransferProgress);
        // The progress value is the byte count done so far: the third notice of a 16-byte read
        // carries 48.
        EXPECT_EQ(notices[i].lParam, static_cast<std::intptr_t>((i + 1) * block));
    }
    EXPECT_EQ(ui.result(), kTransferDone);
    EXPECT_EQ(countOf(GetParam() ? kReadBlockCode : kRead16Code), 2048 / block);
    EXPECT_EQ(requestCodes().back(), kResetCode);
    EXPECT_EQ(countOf(kBaudCode), 0);
    EXPECT_EQ(ctx->port().appliedBaudRate(), 9600u);
    EXPECT_EQ(ctx->dataSource(), DataSource::Radio);
    EXPECT_EQ(ctx->radio().readCount(), 1);
    EXPECT_FALSE(ctx->transferRunning());
}

TEST_P(RoundTrip, FullWriteMakesTheRadioEqualTheImage) {
    makeContext(BuildConfig::engineering());
    ctx->setArrayReadWriteChecked(GetParam());
    const Bytes wanted = test::patternImage(0x2200, 11);
    ctx->image().writeBlock(0, wanted.data(), 2048);
    ui.answers = {true}; // "not been read in this session"

    ASSERT_EQ(writeRadio(*ctx, ui), Outcome::Done);
    finish();

    EXPECT_EQ(radioBytes(), wanted);
    EXPECT_EQ(imageBytes(ctx->image()), wanted);
    EXPECT_EQ(ui.lastCaption, "Writing to Radio");
    EXPECT_EQ(ui.result(), kTransferDone);
    // After the blocks: the "Status" byte once more on its own, then the reset.
    const auto requests = sim.requests();
    ASSERT_GE(requests.size(), 2u);
    // Just before the reset, the Status byte is written once more with the image's value.
    EXPECT_EQ(requests[requests.size() - 2],
              (Bytes{kWriteByteCode, 0x00, kStatusAddress, wanted[kStatusAddress]}));
    EXPECT_EQ(requests.back(), Bytes{kResetCode});
    EXPECT_EQ(ctx->dataSource(), DataSource::Radio);
    // A write does not add to the count of reads.
    EXPECT_EQ(ctx->radio().readCount(), 0); // a write is not a read
}

INSTANTIATE_TEST_SUITE_P(Blocks, RoundTrip, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "Arrays128" : "Blocks16"; });

// A stop before the transfer: its messages, and no block moved.
struct Refusal {
    // One way to stop before the transfer: whether it is a write, the expected outcome, the setup,
    // the exact messages and the model mask given to BuildConfig.
    const char* name;
    bool write;
    Outcome outcome; // Failed: the port or the radio failed; Refused: a check or the person
    std::function<void(RadioWorkflowTest&)> arrange;
    std::vector<Message> messages;
    std::uint32_t modelMask = 2;
};

// Lets gtest print a case by its name.
void PrintTo(const Refusal& c, std::ostream* os) {
    *os << c.name;
}

class Refusals : public RadioWorkflowTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(Refusals, StopWithTheirMessageAndMoveNoBlock) {
    const Refusal& c = GetParam();
    // The build's product ID is 0x2200; only the mask changes between cases.
    makeContext({0x2200, c.modelMask, 0});
    c.arrange(*this);
    // Taken after the setup, so only changes by the workflow count.
    const Bytes imageBefore = imageBytes(ctx->image());

    const Outcome outcome = c.write ? writeRadio(*ctx, ui) : readRadio(*ctx, ui);
    finish();

    EXPECT_EQ(outcome, c.outcome);
    EXPECT_EQ(ui.messages, c.messages);
    // No transfer dialog opened and none of the data or reset requests reached the radio.
    EXPECT_EQ(ui.transfers, 0);
    for (std::uint8_t code : {kRead16Code, kWrite16Code, kWriteByteCode, kResetCode}) {
        EXPECT_EQ(countOf(code), 0) << "request " << int(code);
    }
    EXPECT_EQ(imageBytes(ctx->image()), imageBefore);
}

const Message kNoProductId{"Radio Response Timeout", "Reading Product ID"};
const Message kReadAsk{"All current edit data will be lost.", "Read From Radio?", true};
const Message kNotRead{"Radio has not been read in this session. Continue?", "Warning", true};

// The FakeUi answers no question unless told to, so the "cancelled" cases just leave the answers
// empty. replyLimit 0 silences the radio at the product ID; 1 lets a write's first ID read through
// and silences the second. The image after startUp is all FF, so its type reads FFFF. With the
// mask at 511, the QM1700 radio passes the type check and is stopped only by the cross-check. The
// same refused code gives different messages to a read and to a write.
INSTANTIATE_TEST_SUITE_P(
    BeforeTheTransfer, Refusals,
    ::testing::Values(
        Refusal{"PortWillNotOpen",
                false,
                Outcome::Failed,
                [](RadioWorkflowTest& fx) {
                    fx.ctx->port().Close();
                    fx.ctx->setComPort(200);
                },
                {{"Unable to open COM200.", "Error"}}},
        Refusal{"WritePortWillNotOpen",
                true,
                Outcome::Failed,
                [](RadioWorkflowTest& fx) {
                    fx.ctx->port().Close();
                    fx.ctx->setComPort(200);
                },
                {{"Unable to open COM200.", "Error"}}},
        Refusal{"NoAnswerToProductId",
                false,
                Outcome::Failed,
                [](RadioWorkflowTest& fx) { fx.setFaults([](auto& f) { f.replyLimit = 0; }); },
                {kNoProductId}},
        Refusal{"WriteNoAnswerToProductId",
                true,
                Outcome::Failed,
                [](RadioWorkflowTest& fx) { fx.setFaults([](auto& f) { f.replyLimit = 0; }); },
                {kNoProductId}},
        Refusal{"WrongRadioType",
                false,
                Outcome::Refused,
                [](RadioWorkflowTest& fx) { fx.setRadioImage(test::patternImage(0x3100, 1)); },
                {{"Incorrect radio type (3100)", "Checking Product ID"}}},
        Refusal{"WriteSecondIdReadFails",
                true,
                Outcome::Failed,
                [](RadioWorkflowTest& fx) { fx.setFaults([](auto& f) { f.replyLimit = 1; }); },
                {kNoProductId}},
        Refusal{"ImageForNoModel",
                true,
                Outcome::Refused,
                [](RadioWorkflowTest&) {},
                {{"Incorrect radio type (FFFF)", "Current config"}}},
        Refusal{"ImageForAnotherModel",
                true,
                Outcome::Refused,
                [](RadioWorkflowTest& fx) { fx.ctx->image().setWord(0, 0x3100); },
                {{"Incorrect radio type (3100)", "Current config"}}},
        Refusal{"RadioAndImageDiffer",
                true,
                Outcome::Refused,
                [](RadioWorkflowTest& fx) {
                    fx.setRadioImage(test::patternImage(0x1700, 1));
                    fx.ctx->image().setWord(0, 0x2200);
                },
                {{"Wrong Radio Type (radio is QM1700, config is for QM2200)",
                  "Cross-checking Product ID"}},
                511},
        Refusal{"NotReadThisSessionCancelled",
                true,
                Outcome::Refused,
                [](RadioWorkflowTest& fx) { fx.imageLikeRadio(); },
                {kNotRead}},
        Refusal{"ReadQuestionCancelled",
                false,
                Outcome::Refused,
                [](RadioWorkflowTest&) {},
                {kReadAsk}},
        Refusal{"ProgModeRefused",
                false,
                Outcome::Failed,
                [](RadioWorkflowTest& fx) {
                    fx.ui.answers = {true};
                    fx.setFaults([](auto& f) { f.nackCodes[0x39] = true; });
                },
                {kReadAsk, {"Radio Response Timeout", "Entering Prog Mode"}}},
        Refusal{"WriteProgModeRefused",
                true,
                Outcome::Failed,
                [](RadioWorkflowTest& fx) {
                    fx.imageLikeRadio();
                    fx.ui.answers = {true};
                    fx.setFaults([](auto& f) { f.nackCodes[0x39] = true; });
                },
                {kNotRead, {"Radio Response Timeout.", "Comms Error"}}},
        Refusal{"RadioTypeUnreadable",
                false,
                Outcome::Failed,
                [](RadioWorkflowTest& fx) {
                    fx.ui.answers = {true};
                    fx.setFaults([](auto& f) { f.nackCodes[0x3A] = true; });
                },
                {kReadAsk, {"Failed to read radio type.", "Read radio error"}}},
        Refusal{"VersionUnreadable",
                false,
                Outcome::Failed,
                [](RadioWorkflowTest& fx) {
                    fx.ui.answers = {true};
                    fx.setFaults([](auto& f) { f.nackCodes[0x00] = true; });
                },
                {kReadAsk, {"Failed to read radio version.", "Read radio error"}}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(RadioWorkflowTest, CancelledReadQuestionSendsNothingMore) {
    makeContext();
    EXPECT_EQ(readRadio(*ctx, ui), Outcome::Refused);
    // With the question declined, the only request recorded is the one readRadio sent before
    // asking.
    EXPECT_EQ(requestCodes(), (std::vector<std::uint8_t>{0x82}));
}

TEST_F(RadioWorkflowTest, WriteAnsweredOkAfterNoReadGoesOn) {
    makeContext();
    // The image matches the radio, so the write passes the config checks and only the not-read
    // warning is asked.
    ctx->image().writeBlock(0, radioBytes().data(), 2048);
    ui.answers = {true};
    EXPECT_EQ(writeRadio(*ctx, ui), Outcome::Done);
    finish();
    EXPECT_EQ(ui.messages, std::vector<Message>{kNotRead});
    EXPECT_EQ(ui.result(), kTransferDone);
}

TEST_F(RadioWorkflowTest, ReadCancelledBeforeTheFirstBlock) {
    makeContext();
    ui.answers = {true};
    // Runs after the dialog opens and before the first block, so the worker starts cancelled.
    ui.beforeStart = [](TransferSession& s) {
        s.cancel->set();
    };
    const Bytes before = imageBytes(ctx->image());

    // The worker started, so the call is Done even though the read is cancelled.
    ASSERT_EQ(readRadio(*ctx, ui), Outcome::Done);
    finish();

    EXPECT_EQ(ui.result(), kTransferCancelled);
    // Only the final result: no block was read.
    EXPECT_EQ(ui.notices().size(), 1u);
    EXPECT_EQ(countOf(kRead16Code), 0);
    EXPECT_EQ(requestCodes().back(), kResetCode);
    EXPECT_EQ(imageBytes(ctx->image()), before);
    EXPECT_EQ(ctx->dataSource(), DataSource::Radio);
    // The cancel event is cleared again after the cancelled transfer, so it does not stop the next
    // one.
    EXPECT_FALSE(ctx->cancelEvent().isSet());
    EXPECT_EQ(ctx->radio().readCount(), 1);
}

TEST_F(RadioWorkflowTest, WriteCancelledAtTheFirstBlockStillRewritesStatusAndResets) {
    makeContext();
    // Marks the radio as read, so no not-read question is asked.
    ctx->radio().noteRadioRead();
    Bytes image = radioBytes();
    // A value the radio does not hold, so the final Status write can be told apart.
    image[kStatusAddress] = 0x5A;
    ctx->image().writeBlock(0, image.data(), 2048);
    ui.beforeStart = [](TransferSession& s) {
        s.cancel->set();
    };

    ASSERT_EQ(writeRadio(*ctx, ui), Outcome::Done);
    finish();

    EXPECT_EQ(ui.messages,
              (std::vector<Message>{{partialWriteText(0, 128), kPartialWriteCaption}}));
    // 128 blocks of 16 bytes make up the image.
    EXPECT_EQ(ctx->transferText(),
              "Write cancelled: 0 of 128 blocks \u2014 the radio holds a partial write");
    EXPECT_EQ(ui.result(), kTransferCancelled);
    EXPECT_EQ(countOf(kWrite16Code), 0);
    const auto requests = sim.requests();
    EXPECT_EQ(requests[requests.size() - 2], (Bytes{kWriteByteCode, 0x00, kStatusAddress, 0x5A}));
    EXPECT_EQ(requests.back(), Bytes{kResetCode});
    EXPECT_EQ(ctx->dataSource(), DataSource::Radio);
}

// Another radio's file written into this one: the radio keeps its own alignment (the
// default), gets the file's, or nothing is written; equal calibrations ask nothing.
struct CalibrationCase {
    const char* name;
    bool sameCalibration;
    // Outer value empty: no question is expected. Inner empty: the question is cancelled. Inner 0
    // keeps the radio's alignment, inner 1 writes the file's.
    std::optional<std::optional<std::size_t>> choice; // none: no question expected
    Outcome outcome;
    bool radioKeepsItsOwn;
};

class CalibrationChoice : public RadioWorkflowTest,
                          public ::testing::WithParamInterface<CalibrationCase> {};

TEST_P(CalibrationChoice, DecidesWhoseAlignmentTheRadioEndsWith) {
    const CalibrationCase& c = GetParam();
    makeContext();
    ctx->radio().noteRadioRead();
    const Bytes radioOwn = radioBytes();
    Bytes file = test::patternImage(0x2200, 9); // another radio's, calibration and all
    if (c.sameCalibration) {
        // The calibration area is copied from the radio, so the two are equal and no question
        // comes.
        std::copy_n(radioOwn.begin(), kCalibrationAreaBytes, file.begin());
    }
    ctx->image().writeBlock(0, file.data(), 2048);
    if (c.choice) {
        ui.choices = {*c.choice};
    }

    // The third argument runs before the transfer; it asks about the calibration and can stop the
    // write.
    EXPECT_EQ(writeRadio(*ctx, ui, [this] { return askAboutCalibration(*ctx, ui); }), c.outcome);
    finish();

    const Message question{kCalibrationQuestion, kCalibrationCaption, true};
    EXPECT_EQ(ui.messages, c.choice ? std::vector<Message>{question} : std::vector<Message>{});
    const Bytes now = radioBytes();
    const Bytes& expectedCalibration = c.radioKeepsItsOwn ? radioOwn : file;
    EXPECT_TRUE(
        std::equal(now.begin(), now.begin() + kCalibrationAreaBytes, expectedCalibration.begin()));
    if (c.outcome == Outcome::Done) {
        EXPECT_TRUE(std::equal(now.begin() + kCalibrationAreaBytes, now.end(),
                               file.begin() + kCalibrationAreaBytes))
            << "the rest is the file's";
    } else {
        EXPECT_EQ(now, radioOwn);
        // A cancelled choice ends before the radio enters programming mode.
        EXPECT_EQ(countOf(kProgModeCode), 0) << "cancelled before programming mode";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Write, CalibrationChoice,
    ::testing::Values(
        CalibrationCase{"KeepRadios", false, std::optional<std::size_t>(0), Outcome::Done, true},
        CalibrationCase{"WriteFiles", false, std::optional<std::size_t>(1), Outcome::Done, false},
        CalibrationCase{"Cancelled", false, std::optional<std::size_t>(), Outcome::Refused, true},
        CalibrationCase{"EqualAsksNothing", true, std::nullopt, Outcome::Done, true}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(RadioWorkflowTest, UnreadableCalibrationFailsTheWriteBeforeProgrammingMode) {
    makeContext();
    ctx->radio().noteRadioRead();
    imageLikeRadio();
    setFaults([](auto& f) { f.replyLimit = 2; }); // the two product-ID checks, then silence
    EXPECT_EQ(writeRadio(*ctx, ui, [this] { return askAboutCalibration(*ctx, ui); }),
              Outcome::Failed);
    EXPECT_EQ(ui.messages,
              (std::vector<Message>{{"Error reading radio calibration.", "Comms Error"}}));
    EXPECT_EQ(countOf(kProgModeCode), 0);
    EXPECT_EQ(countOf(kWrite16Code), 0);
}

// The read-back after a write: a radio that holds what was written is verified; one that
// does not is reported by variable name, and the image written stays the current one.
TEST_F(RadioWorkflowTest, WriteIsReadBackAndDifferencesAreNamed) {
    struct Case {
        int stuckAddress;
        bool verify;
        std::string panel;
    };
    // No fault, then a fault at byte 32 with verify on, then the same fault with verify off.
    const Case cases[] = {
        {-1, true, "Written to the radio and verified: it holds the image."},
        {32, true, "Written, but NOT verified: the radio differs from the image."},
        {32, false, "Written to the radio (not verified)."},
    };
    for (const Case& c : cases) {
        makeContext();
        ctx->radio().noteRadioRead();
        ctx->setVerifyAfterWrite(c.verify);
        setFaults([&c](auto& f) { f.stuckAddress = c.stuckAddress; });
        Bytes image = radioBytes();
        // Flips the two low bits so the image differs from the radio at "Sql Level"; with the
        // fault at 32 the read-back differs there.
        image[32] ^= 0x03; // "Sql Level"
        ctx->image().writeBlock(0, image.data(), 2048);
        ui.messages.clear();

        ASSERT_EQ(writeRadio(*ctx, ui), Outcome::Done);
        finish();

        EXPECT_EQ(ctx->transferText(), c.panel);
        EXPECT_EQ(imageBytes(ctx->image()), image) << "the image written stays";
        // The verify reads the radio back in 128 requests of 16 bytes.
        EXPECT_EQ(countOf(kRead16Code), c.verify ? 128 : 0);
        const bool differs = c.stuckAddress >= 0 && c.verify;
        ASSERT_EQ(ui.messages.size(), differs ? 1u : 0u);
        if (differs) {
            EXPECT_EQ(ui.messages[0].caption, "Verify after write");
            EXPECT_NE(ui.messages[0].text.find("Sql Level"), std::string::npos)
                << ui.messages[0].text;
        }
        EXPECT_EQ(requestCodes().back(), kResetCode);
        // Each case needs a new context and no faults, so the next one starts clean.
        ctx.reset();
        sim.setFaults({});
    }
}

// A write onto a radio no read of this session kept: what it held goes into the history first,
// and the image written is not replaced by that read. Switched off, no copy is kept.
TEST_F(RadioWorkflowTest, WriteOntoAnUnreadRadioKeepsItsFormerContentsFirst) {
    for (const bool backup : {true, false}) {
        makeContext();
        const fs::path history = dir / (backup ? "history-on" : "history-off");
        ctx->setHistoryFolder(history.string());
        ctx->setBackupBeforeWrite(backup);
        const Bytes former = radioBytes();
        Bytes image = former;
        image[40] ^= 0x11;
        ctx->image().writeBlock(0, image.data(), 2048);
        // Answers the not-read warning, since no read of this session kept the radio.
        ui.answers = {true}; // "Radio has not been read in this session."

        ASSERT_EQ(writeRadio(*ctx, ui), Outcome::Done);
        finish();

        EXPECT_EQ(ui.result(), kTransferDone);
        EXPECT_EQ(radioBytes(), image);
        EXPECT_EQ(imageBytes(ctx->image()), image);
        if (backup) {
            ASSERT_TRUE(fs::is_directory(history));
            // The history folder holds one file, the backup.
            const auto kept = fs::directory_iterator(history)->path();
            EEPROM copy;
            ASSERT_EQ(copy.loadFromFile(kept.string()), 2048);
            EXPECT_EQ(imageBytes(copy), former);
        } else {
            EXPECT_FALSE(fs::exists(history));
        }
        // The next pass starts from the radio's former contents.
        setRadioImage(former);
    }
}

// A backup that cannot be read stops the write before its first block.
TEST_F(RadioWorkflowTest, WriteWhoseBackupFailsWritesNothing) {
    makeContext();
    ctx->setHistoryFolder((dir / "history").string());
    Bytes image = radioBytes();
    image[40] ^= 0x11;
    ctx->image().writeBlock(0, image.data(), 2048);
    ui.answers = {true};
    // With replyLimit 16, the backup read stops after its tenth block, so the backup is never
    // complete and the write does not begin.
    const int beforeBlocks = 2 + 4 + 10; // ID checks, prog mode, then 10 backup blocks
    setFaults([beforeBlocks](auto& f) { f.replyLimit = beforeBlocks; });

    ASSERT_EQ(writeRadio(*ctx, ui), Outcome::Done);
    finish();

    EXPECT_EQ(ui.result(), kTransferNotBackedUp);
    EXPECT_EQ(countOf(kWrite16Code), 0);
    EXPECT_EQ(countOf(kWriteByteCode), 0) << "not even the Status byte";
    EXPECT_NE(radioBytes(), image);
    // The first message is the not-read warning; the second reports the backup.
    EXPECT_EQ(ui.messages[1].caption, "Back up before write");
    EXPECT_EQ(ctx->transferText(), "Write stopped before its first block: the radio could not "
                                   "be backed up; nothing was written.");
}

TEST_F(RadioWorkflowTest, Qm3100KeepsTheRadiosLcdContrastUnlessItCannotBeRead) {
    constexpr int kContrast = 62;
    for (const bool readable : {true, false}) {
        SCOPED_TRACE(readable ? "contrast readable" : "contrast read refused");
        Bytes radio = test::patternImage(0x3100, 2);
        radio[kContrast] = 0x07;
        setRadioImage(radio);
        // The second pass sets a refusal that, as the trace says, keeps the contrast from being
        // read.
        setFaults([&](auto& f) { f.nackCodes[0x01] = !readable; });
        makeContext({0x3100, 4, 0});
        ctx->radio().noteRadioRead();
        Bytes image = radio;
        image[kContrast] = 0x0C;
        ctx->image().writeBlock(0, image.data(), 2048);

        ASSERT_EQ(writeRadio(*ctx, ui), Outcome::Done);
        finish();

        // When the radio's contrast can be read, its 0x07 replaces the image's 0x0C in the image
        // and on the radio; otherwise the image's value is written.
        const int want = readable ? 0x07 : 0x0C;
        EXPECT_EQ(ctx->image().getByte(kContrast), want);
        EXPECT_EQ(radioBytes()[kContrast], want);
        // Exactly one single-byte read is made in either case.
        EXPECT_EQ(countOf(kReadByteCode), 1);
    }
}

TEST_F(RadioWorkflowTest, RadioFallingSilentAtBlock40KeepsBlocks0To39) {
    makeContext();
    ui.answers = {true};
    // Allows the four replies before the blocks and then 40 block replies, 44 in all, so block 40
    // gets none.
    setFaults([](auto& f) { f.replyLimit = kRepliesBeforeBlocks + 40; });

    ASSERT_EQ(readRadio(*ctx, ui), Outcome::Done);
    finish();

    EXPECT_EQ(ui.result(), kTransferTimeout);
    EXPECT_EQ(TransferSession::resultText(false, ui.result()), "Timeout reading from radio");
    const Bytes radio = radioBytes();
    const Bytes image = imageBytes(ctx->image());
    // Blocks 0 to 39 are 40 × 16 = 640 bytes; past them the image keeps its FF bytes from startUp.
    EXPECT_TRUE(std::equal(image.begin(), image.begin() + 40 * 16, radio.begin()));
    EXPECT_TRUE(
        std::all_of(image.begin() + 40 * 16, image.end(), [](auto b) { return b == 0xFF; }));
    // 40 progress notices plus the result make 41.
    EXPECT_EQ(ui.notices().size(), 41u);
    EXPECT_EQ(ui.messages.back(), (Message{"Radio Response Timeout. (t)", "Comms Error"}));
    EXPECT_EQ(ctx->dataSource(), DataSource::Radio);
    // The status bar never reads like a complete read.
    EXPECT_EQ(dataPanelText(ctx->dataSource(), "", ctx->transferText()),
              "Read failed: 40 of 128 blocks \u2014 the image holds a mix of the radio's and "
              "earlier data");
}

// A radio that sends 100 of the 128 bytes asked for: the rest of each block is asked for
// from the next address, so no stale byte is left in the image.
// What the radio held is kept after every completed read, and only then.
TEST_F(RadioWorkflowTest, CompletedReadsAreKeptInTheHistory) {
    makeContext();
    const fs::path history = dir / "history";
    ctx->setHistoryFolder(history.string());
    const auto kept = [&] {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(history)) {
            files.push_back(entry.path());
        }
        return files;
    };
    ui.answers = {true};
    ASSERT_EQ(readRadio(*ctx, ui), Outcome::Done);
    finish();
    ASSERT_EQ(kept().size(), 1u);
    // The kept file's name ends with the product ID.
    EXPECT_TRUE(kept()[0].filename().string().ends_with("_2200.mem")) << kept()[0];
    EEPROM copy;
    ASSERT_EQ(copy.loadFromFile(kept()[0].string()), 2048);
    EXPECT_EQ(imageBytes(copy), radioBytes());

    ui.answers = {true};
    const int sent = sim.repliesSent();
    // The limit counts every reply sent so far, so it is set past those already sent; the second
    // read again stops after 40 blocks.
    setFaults([sent](auto& f) { f.replyLimit = sent + kRepliesBeforeBlocks + 40; });
    ASSERT_EQ(readRadio(*ctx, ui), Outcome::Done);
    finish();
    EXPECT_EQ(ui.notices().back().lParam, kTransferTimeout);
    EXPECT_EQ(kept().size(), 1u) << "a read that stopped part-way is not kept";
}

TEST_F(RadioWorkflowTest, ShortArrayRepliesAreCompletedBeforeTheNextBlock) {
    makeContext(BuildConfig::engineering());
    ctx->setArrayReadWriteChecked(true);
    ui.answers = {true};
    setFaults([](auto& f) { f.blockReplyBytes = 100; });

    ASSERT_EQ(readRadio(*ctx, ui), Outcome::Done);
    finish();

    EXPECT_EQ(ui.result(), kTransferDone);
    // Each of the 16 blocks takes two requests, 100 bytes and then the 28 left: 32 requests.
    EXPECT_EQ(countOf(kReadBlockCode), 32); // 100 bytes, then the 28 left, per block
    EXPECT_EQ(imageBytes(ctx->image()), radioBytes());
    EXPECT_FALSE(ctx->imageFromIncompleteRead());
}

// A read that stopped part-way leaves old and new blocks mixed: writing that image asks first,
// and a declined question sends nothing past the checks. A complete read clears the mark.
TEST_F(RadioWorkflowTest, WriteAfterAnIncompleteReadAsksFirst) {
    makeContext();
    ui.answers = {true};
    setFaults([](auto& f) { f.replyLimit = kRepliesBeforeBlocks + 40; });
    ASSERT_EQ(readRadio(*ctx, ui), Outcome::Done);
    finish();
    ASSERT_EQ(ui.result(), kTransferTimeout);
    EXPECT_TRUE(ctx->imageFromIncompleteRead());

    // -1 lifts the reply limit for the write that follows.
    setFaults([](auto& f) { f.replyLimit = -1; });
    ctx->image().setWord(0, 0x2200);
    const Bytes radioBefore = radioBytes();
    ui.messages.clear();
    ui.answers = {false};
    sim.clearRecords();
    EXPECT_EQ(writeRadio(*ctx, ui), Outcome::Refused);
    // The declined question stops the write before any 16-byte write request.
    EXPECT_EQ(ui.messages, (std::vector<Message>{{kIncompleteReadQuestion, "Warning", true}}));
    EXPECT_EQ(countOf(kWrite16Code), 0);
    EXPECT_EQ(radioBytes(), radioBefore);

    ui.answers = {true};
    ASSERT_EQ(readRadio(*ctx, ui), Outcome::Done);
    finish();
    // A complete read clears the mark.
    EXPECT_FALSE(ctx->imageFromIncompleteRead());
}

// Each reply comes twice, the copy during the next exchange: every block still holds its own
// bytes (a copy echoes another address and is dropped).
TEST_F(RadioWorkflowTest, LateDuplicateRepliesNeverLandInTheWrongBlock) {
    makeContext();
    ui.answers = {true};
    // Each reply is sent again 3 ms later, during the next exchange.
    setFaults([](auto& f) { f.duplicateReplyAfterMs = 3; });
    ASSERT_EQ(readRadio(*ctx, ui), Outcome::Done);
    finish();
    EXPECT_EQ(ui.result(), kTransferDone);
    EXPECT_EQ(imageBytes(ctx->image()), radioBytes());
}

TEST_F(RadioWorkflowTest, OldFirmwareIsWarnedAboutAfterTheEndSteps) {
    // Major version 1 is old for the QM2200 build, as the table test below shows.
    sim.update([](CommandResponder& r) { r.state().firmwareMajor = 1; });
    makeContext();
    ui.answers = {true};
    ASSERT_EQ(readRadio(*ctx, ui), Outcome::Done);
    // Clears the events the read recorded, so only the end steps are checked: status and
    // capabilities first, then the warning.
    ui.events.clear();
    finish();

    EXPECT_EQ(ui.messages.back(),
              (Message{"Your QM2100/2200/2400 radio does not support the latest features "
                       "available on QM2100/2200/2400S radios, e.g. ScanWeave",
                       "Radio version check"}));
    EXPECT_EQ(ui.events, (std::vector<std::string>{"status", "capabilities", "warn"}));
}

TEST(RadioVersionWarning, FollowsTheBuildModelsTable) {
    struct Case {
        std::uint32_t build;
        int major;
        bool warned;
    };
    // Whether a warning is given depends on the build and the major version: it is given for
    // QM2200 and QM3100 at 1 and for QM1700 at 2, and not for 0x5100 at 0.
    for (const Case& c : {Case{0x2200, 1, true}, Case{0x2200, 2, false}, Case{0x3100, 1, true},
                          Case{0x3100, 2, false}, Case{0x1700, 2, true}, Case{0x1700, 3, false},
                          Case{0x5100, 0, false}}) {
        EXPECT_EQ(!radioVersionWarning(c.build, c.major).empty(), c.warned)
            << std::hex << c.build << " major " << c.major;
    }
}

TEST_F(RadioWorkflowTest, NothingStartsWhileAWorkerRuns) {
    makeContext();
    ui.answers = {true};
    // Slowed replies keep the worker running while the calls below are made.
    setFaults([](auto& f) { f.replyDelayMs = 30; }); // about four seconds for the whole read
    const fs::path file = dir / "saved.mem";

    ASSERT_EQ(readRadio(*ctx, ui), Outcome::Done); // the dialog "closed with its close box" at once
    ASSERT_TRUE(ctx->transferRunning());
    const auto messagesBefore = ui.messages.size();
    EXPECT_EQ(readRadio(*ctx, ui), Outcome::Busy);
    EXPECT_EQ(writeRadio(*ctx, ui), Outcome::Busy);
    // A new transfer over the whole image is refused while one runs.
    EXPECT_FALSE(startTransfer(*ctx, ui, 0, 2047, false, false));
    EXPECT_EQ(writeFile(*ctx, ui, file.string()), Outcome::Busy);
    EXPECT_EQ(readFile(*ctx, ui, file.string()), Outcome::Busy);
    EXPECT_EQ(readFile(*ctx, ui, std::nullopt), Outcome::Busy);
    EXPECT_EQ(setDefaultFilename(*ctx, ui, file.string()), Outcome::Busy);
    EXPECT_EQ(removeDefaultFilename(*ctx), Outcome::Busy);
    // Busy calls add no messages, open no second transfer and write no file.
    EXPECT_EQ(ui.messages.size(), messagesBefore);
    EXPECT_EQ(ui.transfers, 1);
    EXPECT_FALSE(fs::exists(file));

    // Cancels the slow read so the test ends soon.
    ctx->cancelEvent().set();
    finish();
    EXPECT_EQ(ui.result(), kTransferCancelled);
    EXPECT_EQ(ctx->dataSource(), DataSource::Radio); // the end steps ran without the dialog
}

TEST_F(RadioWorkflowTest, DestroyingTheContextWaitsForTheWorker) {
    makeContext();
    ui.answers = {true};
    setFaults([](auto& f) { f.replyDelayMs = 5; });
    ASSERT_EQ(readRadio(*ctx, ui), Outcome::Done);
    // Destroying the context waits for the worker, so the read has finished and sent its reset by
    // the time reset() returns.
    ctx.reset();
    EXPECT_EQ(ui.result(), kTransferDone);
    EXPECT_EQ(requestCodes().back(), kResetCode);
}

class StartUp : public RadioWorkflowTest {
protected:
    void start(const std::string& defaultFile) {
        // COM1 is this test's own virtual radio, never a port of the machine another test
        // may hold.
        ctx = std::make_unique<AppContext>(BuildConfig::delivered(), 0,
                                           PortEnvironment{dir.string()});
        // The default name is set before startUp, which loads that file.
        ctx->setDefaultFileName(defaultFile);
        startUp(*ctx, ui);
    }
};

TEST_F(StartUp, LoadsTheDefaultFile) {
    const Bytes file = test::patternImage(0x2200, 5);
    const fs::path path = dir / "default.mem";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), 2048);

    start(path.string());

    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(ctx->port().IsOpen());
    EXPECT_EQ(imageBytes(ctx->image()), file);
    EXPECT_EQ(ctx->dataSource(), DataSource::File);
    EXPECT_EQ(ctx->currentFileName(), path.string());
    EXPECT_EQ(ctx->models().currentRow().productId, 0x2200u);
    // startUp refreshes the status and capabilities once each.
    EXPECT_EQ(ui.statusChanges, 1);
    EXPECT_EQ(ui.capabilityChanges, 1);
}

// The built-in name stands in when nobody chose a file: a first start says nothing about it.
// A file the person chose and that has gone is reported. Either way no data is loaded.
TEST_F(StartUp, MissingDefaultFileIsReportedOnlyWhenChosen) {
    const std::string chosen = (dir / "gone.mem").string();
    const std::pair<std::string, std::vector<Message>> cases[] = {
        {"defqm2200.mem", {}},
        {chosen, {{"Unable to open file " + chosen, "File Open Error"}}},
    };
    for (const auto& [file, said] : cases) {
        SCOPED_TRACE(file);
        ui.messages.clear();
        start(file);
        EXPECT_EQ(ui.messages, said);
        EXPECT_EQ(ctx->dataSource(), DataSource::Nothing);
        EXPECT_EQ(dataPanelText(ctx->dataSource(), ctx->currentFileName()), "No data loaded.");
        // The image stays all FF when nothing is loaded.
        const Bytes image = imageBytes(ctx->image());
        EXPECT_TRUE(std::all_of(image.begin(), image.end(), [](auto b) { return b == 0xFF; }));
    }
}

TEST_F(StartUp, PortThatWillNotOpenIsReportedAndStartUpGoesOn) {
    // COM200 is the port number the refusals use for a port that cannot be opened; startUp reports
    // it and still refreshes the status.
    ctx = std::make_unique<AppContext>(BuildConfig::delivered(), 0);
    ctx->setComPort(200);
    startUp(*ctx, ui);
    EXPECT_EQ(ui.messages, (std::vector<Message>{{"Unable to open COM200.", "Error"}}));
    EXPECT_EQ(ui.statusChanges, 1);
}

} // namespace
} // namespace kav
