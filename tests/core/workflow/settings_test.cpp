/*
 * Checks the pure functions that bound persisted settings before use. applySettingLimits replaces
 * an out-of-range or absent COM port and baud rate with 1 and 9600, fills an empty default file
 * name according to its second argument, and turns absent verify and backup flags on.
 * trimRecentFiles shortens long recent-file entries.
 */
#include "core/workflow/Settings.h"

#include <gtest/gtest.h>

namespace kav {
namespace {

TEST(SettingsTest, OutOfRangeValuesTakeTheirDefaults) {
    struct Case {
        std::optional<long long> comPort;
        int expectedPort;
        std::optional<long long> rate;
        int expectedRate;
    };
    // Ports 1 to 256 are kept, while 0, 257, 300 and -5 become 1. Of the rates, 9600, 19200, 38400
    // and 57600 are kept, while 300, 4800, 115200 and -9600 become 9600.
    const Case cases[] = {
        {0, 1, 0, 9600},        {300, 1, 300, 9600},
        {1, 1, 9600, 9600},     {256, 256, 57600, 57600},
        {257, 1, 115200, 9600}, {-5, 1, 4800, 9600},
        {12, 12, 38400, 38400}, {std::nullopt, 1, std::nullopt, 9600},
        {33, 33, -9600, 9600},  {7, 7, 19200, 19200},
    };
    for (const Case& c : cases) {
        const PersistedSettings s = applySettingLimits({c.comPort, c.rate, "x.mem", {}, {}}, 2);
        // The message prints the stored value, or -1 when it is absent, so a failing case can be
        // told apart.
        EXPECT_EQ(s.comPort, c.expectedPort) << c.comPort.value_or(-1);
        EXPECT_EQ(s.maxBaudRate, c.expectedRate) << c.rate.value_or(-1);
        EXPECT_EQ(s.defaultFileName, "x.mem");
    }
}

TEST(SettingsTest, EmptyDefaultFileBecomesTheFamilyFileUnlessEveryModelIsAccepted) {
    // With 2 as the second argument, an empty or absent name becomes "defqm2200.mem". With 511, an
    // empty name stays empty and a given path is kept as it is.
    EXPECT_EQ(applySettingLimits({1, 9600, "", {}, {}}, 2).defaultFileName, "defqm2200.mem");
    EXPECT_EQ(applySettingLimits({1, 9600, std::nullopt, {}, {}}, 2).defaultFileName,
              "defqm2200.mem");
    EXPECT_EQ(applySettingLimits({1, 9600, "", {}, {}}, 511).defaultFileName, "");
    EXPECT_EQ(applySettingLimits({1, 9600, "/a/b.mem", {}, {}}, 511).defaultFileName, "/a/b.mem");
}

// The write's safety steps are on unless the store says off.
TEST(SettingsTest, VerifyAndBackupAreOnUnlessStoredOff) {
    // The two trailing {} leave verify and backup absent, and absent reads as on.
    const PersistedSettings fresh = applySettingLimits({1, 9600, "", {}, {}}, 2);
    EXPECT_TRUE(fresh.verifyAfterWrite);
    EXPECT_TRUE(fresh.backupBeforeWrite);
    const PersistedSettings off = applySettingLimits({1, 9600, "", false, false}, 2);
    EXPECT_FALSE(off.verifyAfterWrite);
    EXPECT_FALSE(off.backupBeforeWrite);
}

TEST(SettingsTest, RecentEntriesAreCutTo199Characters) {
    // The 250-character entry is cut to its first 199 characters. The short, empty and exactly-199
    // entries pass through unchanged.
    const RecentFiles trimmed =
        trimRecentFiles({std::string(250, 'a'), "b.mem", "", std::string(199, 'c')});
    EXPECT_EQ(trimmed[0], std::string(199, 'a'));
    EXPECT_EQ(trimmed[1], "b.mem");
    EXPECT_EQ(trimmed[2], "");
    EXPECT_EQ(trimmed[3].size(), 199u);
}

} // namespace
} // namespace kav
