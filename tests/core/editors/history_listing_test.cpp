/*
 * Checks the history's file names and its listing. parseHistoryName splits a name of the form
 * date_time_id[-sequence].mem into its parts. The listing test writes reads into a temporary
 * folder with keepInHistory and reads them back with listHistory, which sorts them and takes each
 * read's ident and name from its image. Each image is made by loading SelcallSettings from a
 * pattern, changing ident and name, and storing them, so the listing sees what that editor wrote.
 */
#include "core/editors/HistoryListing.h"
#include "core/editors/SelcallSettings.h"
#include "core/workflow/ReadHistory.h"
#include "tests/support/Testsupport.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace kav {
namespace {

namespace fs = std::filesystem;

// A name without a sequence parses as sequence 1, while an explicit "-1" is refused. A two-digit
// id, a letter in the sequence or in the date, and any extension other than .mem are refused too.
TEST(HistoryListing, NamesTheHistoryWroteAreParsedOthersAreNot) {
    struct Case {
        const char* name;
        bool parsed;
        const char* date;
        const char* time;
        std::uint32_t id;
        int sequence;
    };
    const Case cases[] = {
        {"2026-12-10_21-45-01_2200.mem", true, "2026-12-10", "21:45:01", 0x2200, 1},
        {"2026-12-10_21-45-01_31A0-3.mem", true, "2026-12-10", "21:45:01", 0x31A0, 3},
        {"2026-12-10_21-45-01_2200.txt", false, "", "", 0, 0},
        {"2026-12-10_21-45-01_22.mem", false, "", "", 0, 0},
        {"2026-12-10_21-45-01_2200-1.mem", false, "", "", 0, 0},
        {"2026-12-10_21-45-01_2200-x.mem", false, "", "", 0, 0},
        {"2026-12-1x_21-45-01_2200.mem", false, "", "", 0, 0},
        {"dealer.mem", false, "", "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parsed = parseHistoryName(c.name);
        // ASSERT stops this case on a mismatch, so the field checks below run only when the
        // expected and actual parse results agree.
        ASSERT_EQ(parsed.has_value(), c.parsed);
        if (parsed) {
            EXPECT_EQ(parsed->date, c.date);
            EXPECT_EQ(parsed->time, c.time);
            EXPECT_EQ(parsed->productId, c.id);
            EXPECT_EQ(parsed->sequence, c.sequence);
        }
    }
}

// Reads kept by the history come back newest first, each with its model and the radio's own
// ident and name; other files in the folder are left out.
TEST(HistoryListing, ListsKeptReadsNewestFirstWithIdentAndName) {
    test::TempDir dir("kav-history-list");
    const std::string folder = dir.path().string();
    TradioInfo models;
    models.setModelByProductId(0x2200);
    // Each kept read differs in pattern seed, ident, name and time. An ASSERT failing inside the
    // lambda returns from the lambda and marks the test failed.
    const auto keep = [&](int seed, const char* ident, const char* name, std::time_t when) {
        const auto bytes = test::patternImage(0x2200, seed);
        EEPROM image;
        image.writeBlock(0, bytes.data(), EEPROM::kImageSize);
        SelcallSettings s = SelcallSettings::load(image, models, BuildConfig::delivered());
        s.ident = ident;
        s.name = name;
        store(s, image, models);
        ASSERT_TRUE(keepInHistory(image, 0x2200, folder, when));
    };
    // The names are in local time, so the test compares only order, sequence and the fields read
    // back, never the date strings.
    const std::time_t noon = 1797076800; // a fixed moment; the names are local time
    keep(1, "11111", "OLD", noon);
    keep(2, "22222", "NEW", noon + 3600);
    // This is the second keep in the same second, so it gets sequence 2 and lists first, ahead of
    // NEW.
    keep(3, "33333", "SAME", noon + 3600); // the same second: "-2"
    std::ofstream(fs::path(folder) / "notes.txt") << "not a read";

    const auto entries = listHistory(folder, BuildConfig::delivered());
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "SAME");
    EXPECT_EQ(entries[0].when.sequence, 2);
    EXPECT_EQ(entries[1].name, "NEW");
    EXPECT_EQ(entries[2].name, "OLD");
    EXPECT_EQ(entries[2].ident, "11111");
    for (const HistoryEntry& e : entries) {
        EXPECT_EQ(e.model, "QM2200");
        EXPECT_TRUE(e.readable);
        EXPECT_EQ(fs::path(e.path).parent_path(), fs::path(folder));
    }
    EXPECT_EQ(models.currentRow().productId, 0x2200u);

    // An erased ident and name read as none.
    EEPROM erased;
    erased.setWord(0, 0x2200);
    ASSERT_TRUE(keepInHistory(erased, 0x2200, folder, noon + 7200));
    const HistoryEntry newest = listHistory(folder, BuildConfig::delivered()).front();
    EXPECT_EQ(newest.ident, "");
    EXPECT_EQ(newest.name, "");
    EXPECT_TRUE(listHistory((dir.path() / "none").string(), BuildConfig::delivered()).empty());
}

} // namespace
} // namespace kav
