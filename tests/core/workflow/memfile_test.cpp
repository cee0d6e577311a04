/*
 * Tests the Mem-file workflows (writeFile, readFile, loadMemFile, setDefaultFilename,
 * removeDefaultFilename) against an AppContext set to the QM2200 product ID and a FakeUi. The
 * fixture writes files into a temporary folder. FakeUi answers each question from its `answers`
 * queue and counts status and capability refreshes. Each test checks the returned Outcome, the
 * image bytes, the file name, the data source and those counters, so the file's fields must keep
 * their declaration order: `dir` is taken from `scratch`.
 */
#include "core/workflow/AppContext.h"
#include "core/workflow/MemFile.h"
#include "tests/core/workflow/FakeUi.h"
#include "tests/support/Testsupport.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace kav {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Message = FakeUi::Message;

// Copies the whole image so two images can be compared with ==.
Bytes imageBytes(const EEbuffer& image) {
    return Bytes(image.bytes(), image.bytes() + image.size());
}

// True when every byte from `from` to the end is 0xFF, the value the image holds where a short
// file gave nothing.
bool allFF(const Bytes& bytes, std::size_t from = 0) {
    return std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(),
                       [](auto b) { return b == 0xFF; });
}

class MemFileWorkflowTest : public ::testing::Test {
protected:
    // Product ID 0x2200 is the model the files below carry in their first two bytes, so those
    // files pass the type check.
    void SetUp() override { ctx.models().setModelByProductId(0x2200); }

    // Writes bytes as they are, with no checks, so tests can make short, long or non-image files.
    std::string writeRaw(const std::string& name, const Bytes& bytes) {
        const fs::path path = dir / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }
    // Fills byte i with i*3 cut to 8 bits (i = 100 gives 300, stored as 44) so misplaced bytes
    // show. The first two bytes are then set to the product ID, high byte first; 0x22, 0x00 gives
    // 0x2200.
    static Bytes counting(std::size_t n, std::uint8_t hi, std::uint8_t lo) {
        Bytes bytes(n);
        for (std::size_t i = 0; i < n; ++i) {
            bytes[i] = static_cast<std::uint8_t>(i * 3);
        }
        bytes[0] = hi;
        bytes[1] = lo;
        return bytes;
    }

    test::TempDir scratch{"kav-memfile"};
    fs::path dir = scratch.path();
    FakeUi ui;
    AppContext ctx{BuildConfig::delivered(), 0};
};

TEST_F(MemFileWorkflowTest, SavedFileReadsBackAsTheSameImage) {
    const Bytes original = counting(2048, 0x22, 0x00);
    ctx.image().writeBlock(0, original.data(), 2048);
    const std::string path = (dir / "radio.mem").string();

    // A save records the path as the current file, marks the data as from a file and refreshes the
    // status once.
    ASSERT_EQ(writeFile(ctx, ui, path), Outcome::Done);
    EXPECT_EQ(fs::file_size(path), 2048u);
    EXPECT_EQ(ctx.currentFileName(), path);
    EXPECT_EQ(ctx.dataSource(), DataSource::File);
    EXPECT_EQ(ui.statusChanges, 1);

    // The image and source are wiped so that only the read can restore them.
    ctx.image().fill(0xFF);
    ctx.setDataSource(DataSource::Nothing);
    EXPECT_EQ(readFile(ctx, ui, path), Outcome::Done);
    EXPECT_EQ(imageBytes(ctx.image()), original);
    EXPECT_EQ(ctx.dataSource(), DataSource::File);
    EXPECT_EQ(ui.capabilityChanges, 1);
    EXPECT_TRUE(ui.messages.empty());
}

// A file of another length loads only when the person agrees: a short one reads FF past its
// end, a long one gives its first 2048 bytes.
TEST_F(MemFileWorkflowTest, FileOfAnotherLengthLoadsOnlyWhenAgreed) {
    const Bytes file = counting(1000, 0x22, 0x00);
    const std::string path = writeRaw("short.mem", file);
    // The expected question: its text, its caption, and true for a yes/no question.
    const Message question{loadSizeQuestion(path, 1000), "Reading Mem-file", true};
    EXPECT_NE(question.text.find("holds 1000 bytes, not 2048"), std::string::npos);

    // Each question takes the next answer. Here the answer agrees to the odd length.
    ui.answers = {true};
    EXPECT_EQ(loadMemFile(ctx, ui, path), Outcome::Done);
    const Bytes image = imageBytes(ctx.image());
    EXPECT_TRUE(std::equal(file.begin(), file.end(), image.begin()));
    EXPECT_TRUE(allFF(image, 1000));
    // The real length of the file is kept, not the 2048 of the image.
    EXPECT_EQ(ctx.loadedFileBytes(), 1000u);
    EXPECT_EQ(ui.messages, (std::vector<Message>{question}));

    const Bytes longer = counting(3000, 0x22, 0x00);
    ui.answers = {true};
    EXPECT_EQ(loadMemFile(ctx, ui, writeRaw("long.mem", longer)), Outcome::Done);
    // A file longer than 2048 bytes gives only its first 2048.
    EXPECT_TRUE(std::equal(longer.begin(), longer.begin() + 2048, ctx.image().bytes()));
}

struct TypeCase {
    const char* name;
    Bytes head;
    const char* message; // "" when the ID passes and the length question is declined
};

Bytes text(const char* s) {
    return Bytes(s, s + std::strlen(s));
}

class MemFileRefusals : public MemFileWorkflowTest,
                        public ::testing::WithParamInterface<TypeCase> {};

// A refused file leaves the image, the file name, the data source and the loaded length as
// they were.
TEST_P(MemFileRefusals, RefusedFileChangesNothing) {
    // The image, file name, data source and loaded length are set to known values so that a
    // refusal can be shown to change none of them.
    const Bytes before = counting(2048, 0x22, 0x00);
    ctx.image().writeBlock(0, before.data(), 2048);
    ctx.setCurrentFileName("before.mem");
    ctx.setDataSource(DataSource::Radio);
    ctx.setLoadedFileBytes(std::nullopt);
    const std::string path = writeRaw("refused.mem", GetParam().head);

    ui.answers = {false};
    EXPECT_EQ(readFile(ctx, ui, path), Outcome::Refused);

    ASSERT_FALSE(ui.messages.empty());
    // A non-empty expected message means exactly that one message; an empty one means the file
    // passed the ID check, so the last message is the declined length question.
    if (*GetParam().message != '\0') {
        EXPECT_EQ(ui.messages, (std::vector<Message>{{GetParam().message, "Reading Mem-file"}}));
    } else {
        EXPECT_TRUE(ui.messages.back().question);
    }
    EXPECT_EQ(imageBytes(ctx.image()), before);
    EXPECT_EQ(ctx.dataSource(), DataSource::Radio);
    EXPECT_EQ(ctx.currentFileName(), "before.mem");
    EXPECT_EQ(ctx.loadedFileBytes(), std::nullopt);
    // Even a refused read refreshes the status and capabilities once.
    EXPECT_EQ(ui.statusChanges, 1);
    EXPECT_EQ(ui.capabilityChanges, 1);
}

// Bytes missing from the file read as FF, so the empty file reports FFFF. The QM3100 head fails on
// its ID before its length is asked about. {0x00, 0x07} shows the ID printed without leading
// zeros. The text file's first two characters are read as the ID. The 3-byte QM2200 head passes
// the ID and is refused only because the length question is declined.
INSTANTIATE_TEST_SUITE_P(
    Loads, MemFileRefusals,
    ::testing::Values(TypeCase{"Empty", {}, "Incorrect radio type (FFFF)"},
                      TypeCase{"QM3100", {0x31, 0x00, 0x12}, "Incorrect radio type (3100)"},
                      TypeCase{"Unknown", {0x00, 0x07}, "Incorrect radio type (07)"},
                      TypeCase{"Text", text("KAV radio notes\n"), "Incorrect radio type (4B41)"},
                      TypeCase{"ShortDeclined", {0x22, 0x00, 0x01}, ""}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(MemFileWorkflowTest, FileThatCannotBeOpenedChangesNothing) {
    ctx.setCurrentFileName("before.mem");
    ctx.image().setByte(5, 0x42);
    const std::string path = (dir / "missing.mem").string();

    // A path that cannot be opened fails, reports the path and leaves the image byte and file name
    // as they were.
    EXPECT_EQ(readFile(ctx, ui, path), Outcome::Failed);

    EXPECT_EQ(ui.messages,
              (std::vector<Message>{{"Unable to open file " + path, "File Open Error"}}));
    EXPECT_EQ(ctx.image().getByte(5), 0x42);
    EXPECT_EQ(ctx.currentFileName(), "before.mem");
    EXPECT_EQ(ctx.dataSource(), DataSource::Nothing);
    EXPECT_EQ(ui.capabilityChanges, 1);
}

TEST_F(MemFileWorkflowTest, CancelledReadFileStillRefreshesCapabilities) {
    // With no path, readFile refuses at once: it refreshes the capabilities, sends no message and
    // leaves the status alone.
    EXPECT_EQ(readFile(ctx, ui, std::nullopt), Outcome::Refused);
    EXPECT_EQ(ui.capabilityChanges, 1);
    EXPECT_EQ(ui.statusChanges, 0);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(MemFileWorkflowTest, FailedSaveIsReportedAndChangesNothing) {
    ctx.setCurrentFileName("before.mem");
    // The parent folder does not exist, so opening the file for writing fails.
    const std::string path = (dir / "no-such-dir" / "radio.mem").string();

    EXPECT_EQ(writeFile(ctx, ui, path), Outcome::Failed);

    EXPECT_EQ(ui.messages,
              (std::vector<Message>{{"Unable to save file " + path, "File Save Error"}}));
    EXPECT_EQ(ctx.currentFileName(), "before.mem");
    EXPECT_EQ(ctx.dataSource(), DataSource::Nothing);
    EXPECT_EQ(ui.statusChanges, 0);
}

TEST_F(MemFileWorkflowTest, ExistingFileIsOverwrittenOnlyWhenTheAnswerIsOk) {
    const std::string path = writeRaw("old.mem", {1, 2, 3});
    const Message question{"File already exists. Overwrite?", "Saving Program File...", true};

    // Declined, the three-byte file and the empty current name are kept; accepted, the file is
    // replaced by the full 2048-byte image. Both calls ask the same question.
    ui.answers = {false};
    EXPECT_EQ(writeFile(ctx, ui, path), Outcome::Refused);
    EXPECT_EQ(fs::file_size(path), 3u);
    EXPECT_TRUE(ctx.currentFileName().empty());

    ui.answers = {true};
    EXPECT_EQ(writeFile(ctx, ui, path), Outcome::Done);
    EXPECT_EQ(fs::file_size(path), 2048u);
    EXPECT_EQ(ui.messages, (std::vector<Message>{question, question}));
}

TEST_F(MemFileWorkflowTest, DefaultFileNameIsKeptWhetherOrNotItLoads) {
    const std::string path = writeRaw("default.mem", counting(2048, 0x22, 0x00));
    const Message question{"Load file '" + path + "' ?\nAll current data will be lost.",
                           "Load Default File.", true};

    // The default name is stored before the question, so a declined load still keeps it while the
    // data source stays Nothing.
    ui.answers = {false};
    EXPECT_EQ(setDefaultFilename(ctx, ui, path), Outcome::Refused);
    EXPECT_EQ(ctx.defaultFileName(), path);
    EXPECT_EQ(ctx.dataSource(), DataSource::Nothing);
    EXPECT_EQ(ui.statusChanges, 0);

    ui.answers = {true};
    EXPECT_EQ(setDefaultFilename(ctx, ui, path), Outcome::Done);
    EXPECT_EQ(ctx.dataSource(), DataSource::File);
    EXPECT_EQ(ui.capabilityChanges, 1);
    EXPECT_EQ(ui.statusChanges, 1);
    EXPECT_EQ(ui.messages, (std::vector<Message>{question, question}));

    // Removing the default empties the stored name.
    EXPECT_EQ(removeDefaultFilename(ctx), Outcome::Done);
    EXPECT_TRUE(ctx.defaultFileName().empty());
}

TEST_F(MemFileWorkflowTest, DefaultFileThatFailsToLoadStillRefreshesTheStatus) {
    const std::string path = (dir / "gone.mem").string();
    ui.answers = {true};
    // A default file that cannot be opened still stores its name and refreshes the status once,
    // but it does not refresh the capabilities.
    EXPECT_EQ(setDefaultFilename(ctx, ui, path), Outcome::Failed);
    EXPECT_EQ(ctx.defaultFileName(), path);
    EXPECT_EQ(ui.messages.back(), (Message{"Unable to open file " + path, "File Open Error"}));
    EXPECT_EQ(ui.statusChanges, 1);
    EXPECT_EQ(ui.capabilityChanges, 0);
}

} // namespace
} // namespace kav
