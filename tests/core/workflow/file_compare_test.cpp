/*
 * Tests compareWithFile, which compares an EEPROM image against an image file under a product's
 * model table. It reports whether the file opened, one line for each differing field, and a
 * summary. The fixture fills the image with test::patternImage for product 0x2200 and saves copies
 * with saveToFile into a temporary folder.
 */
#include "core/workflow/FileCompare.h"
#include "tests/support/Testsupport.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>

namespace kav {
namespace {

class FileCompareTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto bytes = test::patternImage(0x2200, 4);
        image.writeBlock(0, bytes.data(), EEPROM::kImageSize);
    }
    std::string save(const EEPROM& file, const char* name) {
        const std::string path = (dir.path() / name).string();
        // saveToFile returns the number of bytes written, which must be the whole image.
        EXPECT_EQ(file.saveToFile(path), EEPROM::kImageSize);
        return path;
    }
    test::TempDir dir{"kav-compare"};
    EEPROM image;
};

// The differences come by variable name with both values, the image's first.
TEST_F(FileCompareTest, NamesEachDifferingFieldWithBothValues) {
    EEPROM file = image;
    const int before = image.getByte(100);
    // XOR with 0x0F flips the low four bits, so byte 100 always differs from the image.
    file.setByte(100, before ^ 0x0F);
    const FileComparison c = compareWithFile(image, save(file, "other.mem"), 0x2200);
    ASSERT_TRUE(c.opened);
    ASSERT_FALSE(c.lines.empty());
    std::string text;
    for (const std::string& line : c.lines) {
        text += line + "\n";
    }
    char values[24];
    // For example, if byte 100 holds 0x64, the expected text is "[100]: 64 -> 6B".
    std::snprintf(values, sizeof values, "[100]: %02X -> %02X", before, before ^ 0x0F);
    EXPECT_NE(text.find(values), std::string::npos) << text;
    // rfind at position 0 tests for a prefix, so the first line must not start with "Outside".
    EXPECT_NE(c.lines[0].rfind("Outside", 0), 0u) << "under a variable's name: " << text;
    EXPECT_EQ(c.summary, "1 field differs (image -> file).");

    const FileComparison same = compareWithFile(image, save(image, "same.mem"), 0x2200);
    EXPECT_TRUE(same.lines.empty());
    EXPECT_EQ(same.summary, "The image and the file hold the same.");
}

TEST_F(FileCompareTest, AShortFileAndAMissingOneAreSaid) {
    const std::string path = (dir.path() / "short.mem").string();
    // Only the first 1000 bytes of the image are written.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.bytes()), 1000);
    const FileComparison c = compareWithFile(image, path, 0x2200);
    ASSERT_TRUE(c.opened);
    EXPECT_FALSE(c.lines.empty()) << "the file reads FF past its end";
    // The summary states the real size against the 2048-byte image.
    EXPECT_NE(c.summary.find("The file holds 1000 bytes, not 2048."), std::string::npos);

    EXPECT_FALSE(compareWithFile(image, (dir.path() / "none.mem").string(), 0x2200).opened);
}

} // namespace
} // namespace kav
