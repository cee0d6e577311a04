/*
 * Tests where the read history is kept and how its files are named, shared and pruned. Files are
 * named by time and product id so that they sort in time order, and a second read in the same
 * second gets a numbered name instead of replacing the first. Threads saving at the same moment
 * must each end up with their own file and their own contents. Only the newest kHistoryKept
 * history files remain, and files the history did not write are left alone.
 */
#include "core/workflow/ReadHistory.h"
#include "tests/support/Testsupport.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <thread>
#include <vector>

namespace kav {
namespace {

namespace fs = std::filesystem;

TEST(ReadHistoryTest, FolderFollowsTheDataHome) {
    // An absolute data home gets Kav/history appended. A null or relative one falls back to
    // .local/share under the home folder, and with neither folder given the result is empty.
    EXPECT_EQ(historyFolder("/data", "/home/u"), "/data/Kav/history");
    EXPECT_EQ(historyFolder(nullptr, "/home/u"), "/home/u/.local/share/Kav/history");
    EXPECT_EQ(historyFolder("relative", "/home/u"), "/home/u/.local/share/Kav/history");
    EXPECT_EQ(historyFolder(nullptr, nullptr), "");
}

TEST(ReadHistoryTest, NamesSortByTimeAndAReadInTheSameSecondGetsItsOwnFile) {
    test::TempDir scratch("kav-history");
    const std::string folder = (scratch.path() / "history").string();
    EEPROM image;
    image.setWord(0, 0x2200);
    const std::time_t when = 1'800'000'000;
    const auto first = keepInHistory(image, 0x2200, folder, when);
    const auto second = keepInHistory(image, 0x2200, folder, when);
    ASSERT_TRUE(first && second);
    const std::string name = historyFileName(when, 0x2200);
    EXPECT_EQ(fs::path(*first).filename(), name);
    // The second name drops the four characters of ".mem" and adds "-2" before the extension.
    EXPECT_EQ(fs::path(*second).filename(), name.substr(0, name.size() - 4) + "-2.mem");
    // Only the length is compared, so the name has a fixed width whatever the time.
    EXPECT_EQ(name.size(), std::string("2027-01-15_08-00-00_2200.mem").size());
    // The time comes before the product id in the name, so a later second sorts after an earlier
    // one even with the lower id 0x1700.
    EXPECT_LT(historyFileName(when, 0x2200), historyFileName(when + 1, 0x1700));
}

// Several programs finishing a read in the same second: each keeps its own file, none is
// written over.
TEST(ReadHistoryTest, ReadsKeptAtOnceInTheSameSecondEachGetAFile) {
    test::TempDir scratch("kav-history");
    const std::string folder = scratch.path().string();
    constexpr int kKeepers = 8;
    const std::time_t when = 1'800'000'000;
    std::vector<std::optional<std::string>> paths(kKeepers);
    std::vector<std::thread> keepers;
    for (int i = 0; i < kKeepers; ++i) {
        keepers.emplace_back([&, i] {
            EEPROM image;
            // Each thread fills its image with its own index, so a file's contents show which
            // thread wrote it.
            image.fill(static_cast<std::uint8_t>(i));
            paths[static_cast<std::size_t>(i)] = keepInHistory(image, 0x2200, folder, when);
        });
    }
    for (std::thread& t : keepers) {
        t.join();
    }
    std::set<std::string> names;
    for (int i = 0; i < kKeepers; ++i) {
        const auto& path = paths[static_cast<std::size_t>(i)];
        ASSERT_TRUE(path);
        names.insert(*path);
        EEPROM back;
        // A full load returns 2048 bytes, and byte 100 must hold this thread's index.
        ASSERT_EQ(back.loadFromFile(*path), 2048);
        EXPECT_EQ(back.getByte(100), i) << *path << " holds another read";
    }
    // Distinct paths for all eight threads mean no two threads were given the same file.
    EXPECT_EQ(names.size(), static_cast<std::size_t>(kKeepers));
}

// The newest 200 stay; whatever else lives in the folder is never touched.
TEST(ReadHistoryTest, KeepsTheNewest200AndNothingElseIsRemoved) {
    test::TempDir scratch("kav-history");
    const fs::path folder = scratch.path();
    // A text file and a .mem file without the history name pattern must both survive pruning.
    std::ofstream(folder / "notes.txt") << "mine";
    std::ofstream(folder / "fleet.mem") << "mine";
    EEPROM image;
    const std::time_t start = 1'800'000'000;
    // 205 reads a minute apart leave 200 kept, so i = 0..4 are pruned: the file for i = 4 is gone
    // and the one for i = 5 remains.
    for (int i = 0; i < 205; ++i) {
        ASSERT_TRUE(keepInHistory(image, 0x2200, folder.string(), start + i * 60));
    }
    int kept = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        kept += entry.path().filename().string().ends_with("_2200.mem") ? 1 : 0;
    }
    EXPECT_EQ(kept, kHistoryKept);
    EXPECT_FALSE(fs::exists(folder / historyFileName(start + 4 * 60, 0x2200)));
    EXPECT_TRUE(fs::exists(folder / historyFileName(start + 5 * 60, 0x2200)));
    EXPECT_TRUE(fs::exists(folder / "notes.txt"));
    EXPECT_TRUE(fs::exists(folder / "fleet.mem"));
}

TEST(ReadHistoryTest, AFolderThatCannotBeMadeFails) {
    test::TempDir scratch("kav-history");
    std::ofstream(scratch.path() / "file") << "x";
    // A plain file stands where a folder must be made, so the folder cannot be created and an
    // empty optional is returned.
    EXPECT_FALSE(keepInHistory(EEPROM(), 0x2200, (scratch.path() / "file" / "h").string(), 0));
}

} // namespace
} // namespace kav
