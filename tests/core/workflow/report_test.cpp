/*
 * Tests report text built from an EEPROM image and its product's model data, using golden files
 * and single lines. The fixture prepares a 0x2200 image with matching models and the delivered
 * build config. Its helpers write single-byte variables and receive-only channel records at the
 * addresses the models give. Further tests cover the date format, CRLF joining, save behaviour on
 * replace and on failure, and the splitting of lines into pages.
 */
#include "core/model/Eeprom.h"
#include "core/model/Radioinfo.h"
#include "core/workflow/ReportText.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/Testsupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace kav {
namespace {

constexpr const char* kDate = "05-Mar-2024";

// Reads in binary mode so line endings are compared byte for byte with the built report.
std::string golden(const char* name) {
    std::ifstream in(std::string(KAV_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class ReportTest : public ::testing::Test {
protected:
    // The model is chosen first so that variableAddress resolves, and the same product id is
    // written into the image so that image and models agree.
    ReportTest() {
        models.setModelByProductId(0x2200);
        image.setWord(address(kVarProductId), 0x2200);
        // The input keeps pointers to the fixture's own members, which live as long as each test.
        input.image = &image;
        input.models = &models;
        input.config = BuildConfig::delivered();
    }

    int address(int variable) const { return models.variableAddress(variable); }
    // Writes one byte only, so values above 255 cannot be set through this helper.
    void setVariable(int variable, int value) { image.setByte(address(variable), value); }

    void setRxChannel(int record, std::uint32_t hz, const char* tag) {
        // Record n starts n record sizes past the table. Its first word holds the frequency in
        // channel steps and the packed tag starts two bytes in.
        const int at = address(kVarRxOnlyChannels) + record * EEPROM::kRxChannelBytes;
        image.setWord(at, static_cast<int>(hz / EEPROM::kRxChannelStepHz));
        image.setPackedText(at + 2, tag);
    }

    std::vector<std::string> lines(const ReportOptions& options) const {
        return buildReportLines(input, options, kDate);
    }

    EEPROM image;
    TradioInfo models;
    ReportInput input;
};

TEST_F(ReportTest, FullReportOfAFileMatchesGolden) {
    setVariable(13, 10);  // Mod
    setVariable(15, 20);  // Bal
    setVariable(19, 130); // PLL FRef
    setVariable(21, 40);  // S1 Cal
    setVariable(22, 200); // S10 Cal
    setVariable(17, 250); // RF Power Hi
    setVariable(18, 60);  // RF Power Lo
    setVariable(kVarRxBank, 2);
    setVariable(36, 0x00); // Options-5: extended numbering
    setVariable(53, 39);   // Rx tone: 69.4 Hz in the extended order
    setVariable(52, 154);  // Tx tone: the last DCS code
    setVariable(kVarSqlLevel, 5);
    setVariable(44, 3);
    setVariable(45, 12);
    setRxChannel(2, 476425000, "BASE");
    setRxChannel(19, 476500000, "HIDE"); // the 20th record of a bank is never listed
    setRxChannel(40, 476012500, "");
    setRxChannel(58, 477000000, "RPT");
    input.dataSource = DataSource::File;
    input.currentFileName = "/tmp/radios/base.mem";

    // A file source with all three report options on must match the golden text exactly.
    EXPECT_EQ(buildReport(input, {true, true, true}, kDate), golden("report_full.txt"));
}

TEST_F(ReportTest, ReadRadioWithoutChannelsMatchesGolden) {
    setVariable(kVarRxBank, 7); // out of range: bank A
    setVariable(53, 0);
    setVariable(52, 200);
    input.dataSource = DataSource::Radio;
    input.versionText = "2.01";
    input.firmwareMajor = 2;

    EXPECT_EQ(buildReport(input, {false, true, false}, kDate), golden("report_no_rx_channels.txt"));
}

TEST_F(ReportTest, SourceLineFollowsTheDataSource) {
    // rfind with start 0 matches only at the beginning, so this is a prefix test.
    const auto hasLineStarting = [](const std::vector<std::string>& all, const std::string& head) {
        return std::any_of(all.begin(), all.end(),
                           [&](const std::string& l) { return l.rfind(head, 0) == 0; });
    };
    // With no data source, neither a File nor a Radio line appears, even though a version and file
    // name are set.
    input.dataSource = DataSource::Nothing;
    input.versionText = "2.01";
    input.currentFileName = "x.mem";
    const auto nothing = lines({});
    EXPECT_FALSE(hasLineStarting(nothing, "File:"));
    EXPECT_FALSE(hasLineStarting(nothing, "Radio:"));

    input.dataSource = DataSource::Radio;
    // A radio source with an empty version shows "n/a".
    input.versionText.clear();
    const auto noVersion = lines({});
    EXPECT_NE(std::find(noVersion.begin(), noVersion.end(), "Radio: n/a"), noVersion.end());
}

TEST_F(ReportTest, UnbankedImageListsOneTableAndSectionsTheBuildLacksAreLeftOut) {
    // A QM1700 image on a QM1700 build: no banks, no selcall.
    TradioInfo qm1700;
    qm1700.setModelByProductId(0x1700);
    image.setWord(qm1700.variableAddress(kVarProductId), 0x1700);
    input.models = &qm1700;
    // Swapping in both the models and a build config for 0x1700 makes the build and the image
    // agree on an unbanked product.
    input.config = {0x1700, 1, 0};
    const int table = qm1700.variableAddress(kVarRxOnlyChannels);
    // Record 18 of the single table is listed as CH99, with 477412500 Hz shown as 477.4125MHz.
    image.setWord(table + 18 * EEPROM::kRxChannelBytes,
                  static_cast<int>(477412500 / EEPROM::kRxChannelStepHz));
    image.setPackedText(table + 18 * EEPROM::kRxChannelBytes + 2, "LAST");

    const auto all = lines({false, true, true});
    const auto at = std::find(all.begin(), all.end(), "Receive Only Channels:");
    ASSERT_NE(at, all.end());
    // At least five lines from the heading onward, so at[1] to at[4] are valid to read.
    ASSERT_GE(all.end() - at, 5);
    EXPECT_EQ(at[1], "Active bank: RX-A");
    EXPECT_EQ(at[2], "");
    EXPECT_EQ(at[3], "CH99     477.4125MHz     LAST");
    EXPECT_EQ(at[4], "");
    // No bank header lines appear when the model has no banks.
    EXPECT_EQ(std::count_if(all.begin(), all.end(),
                            [](const std::string& l) { return l.rfind("---- Bank", 0) == 0; }),
              0);
    EXPECT_EQ(std::find(all.begin(), all.end(), "Selcall Memories:"), all.end());
}

TEST(ReportDate, DayMonthNameYear) {
    std::tm date{};
    date.tm_mday = 7;
    // tm_mon is zero-based, so 11 is December; tm_year counts years from 1900.
    date.tm_mon = 11;
    date.tm_year = 2025 - 1900;
    EXPECT_EQ(reportDate(date), "07-Dec-2025");
}

TEST(ReportText, SavedLinesEndInCrLf) {
    // Every line gets the terminator, the last one included, so the empty middle line becomes a
    // blank line.
    EXPECT_EQ(joinReportLines({"a", "", "b"}, "\r\n"), "a\r\n\r\nb\r\n");
}

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ReportText, SaveReplacesTheFileAndAFailedSaveKeepsIt) {
    const test::TempDir dir("kavreport");
    const std::string path = (dir / "report.txt").string();
    ASSERT_TRUE(saveReport(path, {"first", "", "report"}));
    ASSERT_TRUE(saveReport(path, {"second"}));
    // The second save replaces the whole file rather than appending to it.
    EXPECT_EQ(fileText(path), "second\r\n");

    {
        // The limit lasts only for this scope, so the file can be read back afterwards.
        const test::FileSizeLimit fullDisk(4);
        EXPECT_FALSE(saveReport(path, {"a report longer than the disk has room for"}));
    }
    EXPECT_EQ(fileText(path), "second\r\n");
    // Exactly one entry in the folder means the failed save left nothing beside the report.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1)
        << "no temporary file left behind";
    // A parent folder that does not exist makes the save fail.
    EXPECT_FALSE(saveReport((dir / "no/such/folder.txt").string(), {"x"}));
}

TEST(ReportText, PagesHoldEveryLineAndContinueLongOnes) {
    using Pages = std::vector<ReportPage>;
    // Three lines to a page and four characters to a line: "abcdefghij" becomes abcd, efgh, ij and
    // fills page one. The empty line still counts as a line on page two.
    EXPECT_EQ(reportPages({"abcdefghij", "", "xy", "1234", "z"}, 3, 4),
              (Pages{{"abcd", "efgh", "ij"}, {"", "xy", "1234"}, {"z"}}));
    EXPECT_EQ(reportPages({"ab", "cd"}, 2, 80), (Pages{{"ab", "cd"}}));
    // Empty input gives no pages at all, not one empty page.
    EXPECT_EQ(reportPages({}, 60, 80), Pages{});
}

} // namespace
} // namespace kav
