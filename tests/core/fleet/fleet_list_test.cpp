/*
 * Tests parseFleetList, which reads ident, name and optional radio_id columns from CSV text into
 * rows, or into problems that each carry the line where they were found. It also tests
 * IdentAllocator, which hands those rows out to radios, and listRefusedFor, which decides whether
 * a model's image can take a list at all.
 */
#include "core/fleet/FleetList.h"
#include "core/workflow/AppContext.h"
#include "tests/support/Testsupport.h"

#include <gtest/gtest.h>

namespace kav {
namespace {

// One malformed list, together with the line and the fragment of text expected in its first
// problem.
struct BadList {
    const char* what;
    const char* text;
    int line; // of the first problem
    const char* says;
};

TEST(FleetListTest, BadRowsAreNamedByTheirLine) {
    const BadList cases[] = {
        {"four digits", "ident,name\n12345,A\n1234,B\n", 3, "not 5 digits"},
        {"letters in the ident", "ident,name\n12A45,A\n", 2, "not 5 digits"},
        {"a name too long", "ident,name\n12345,ABCDEF\n", 2, "up to 5 characters"},
        {"a character packed text lacks", "ident,name\n12345,A@B\n", 2, "can store"},
        {"an ident twice", "ident,name\n12345,A\n\n22222,B\n12345,C\n", 5,
         "already given on line 2"},
        {"a short radio ID", "ident,name,radio_id\n12345,A,00FF\n", 2, "16 hex digits"},
        {"a radio ID twice",
         "ident,name,radio_id\n12345,A,00000000000000AA\n22222,B,00000000000000aa\n", 3,
         "already listed on line 2"},
        {"no header", "12345,A\n", 1, "header"},
        {"nothing", "\n\n", 0, "empty"},
    };
    for (const BadList& c : cases) {
        SCOPED_TRACE(c.what);
        const FleetList list = parseFleetList(c.text);
        ASSERT_FALSE(list.problems.empty());
        EXPECT_EQ(list.problems.front().line, c.line);
        EXPECT_NE(list.problems.front().text.find(c.says), std::string::npos)
            << list.problems.front().text;
    }
}

TEST(FleetListTest, ReadsColumnsInAnyOrderWithQuotesAndCapitalisesNames) {
    const FleetList list = parseFleetList("\xEF\xBB\xBFradio_id,Name,IDENT\r\n"
                                          ",\"car 1\",00001\r\n"
                                          "0011223344556677,\"b,c\",00002\r\n"
                                          "  , van ,00003\r\n");
    ASSERT_TRUE(list.problems.empty()) << list.problems.front().text;
    ASSERT_EQ(list.rows.size(), 3u);
    EXPECT_EQ(list.rows[0].ident, "00001");
    EXPECT_EQ(list.rows[0].name, "CAR 1");
    EXPECT_EQ(list.rows[0].radioId, "");
    EXPECT_EQ(list.rows[1].name, "B,C");
    EXPECT_EQ(list.rows[1].radioId, "0011223344556677");
    EXPECT_EQ(list.rows[2].name, "VAN");
    EXPECT_EQ(list.rows[2].line, 4);

    // A header split by semicolons makes the semicolon the separator for the rows too.
    const FleetList semicolons = parseFleetList("ident;name\n00001;\"a;b\"\n");
    ASSERT_TRUE(semicolons.problems.empty()) << semicolons.problems.front().text;
    EXPECT_EQ(semicolons.rows.at(0).name, "A;B");
}

TEST(FleetListTest, ARowWithARadioIdWaitsForThatRadioAndNoRowIsGivenTwice) {
    const FleetList list = parseFleetList("ident,name,radio_id\n"
                                          "00001,A,\n"
                                          "00002,B,00000000000000AA\n"
                                          "00003,C,\n");
    // The unknown ID gets the first row, 00001. AA gets its own row, 00002, and a second AA falls
    // back to 00003. exhausted turns true only once a take finds no row left, not when the last
    // row is handed out.
    IdentAllocator idents(list.rows);
    EXPECT_EQ(idents.take("0000000000000001")->ident, "00001");
    EXPECT_EQ(idents.take("00000000000000AA")->ident, "00002");
    EXPECT_EQ(idents.take("00000000000000AA")->ident, "00003"); // its own row is used up
    EXPECT_FALSE(idents.exhausted());
    EXPECT_FALSE(idents.take("").has_value());
    EXPECT_TRUE(idents.exhausted());
    EXPECT_EQ(idents.remaining(), 0);
}

TEST(FleetListTest, AModelWithoutAnOwnIdentRefusesAList) {
    // Before each check, the model is set from the product ID, and the image is a full 2048-byte
    // pattern for that product. The QM1300 gets a reason for refusal, and the QM2200 gets none.
    AppContext ctx(BuildConfig{0x2200, 511, 1}, 0);
    ctx.models().setModelByProductId(0x1300);
    EEPROM qm1300;
    const auto bytes = test::patternImage(0x1300, 1);
    qm1300.writeBlock(0, bytes.data(), 2048);
    EXPECT_TRUE(listRefusedFor(qm1300, ctx.models(), ctx.config()).has_value());
    ctx.models().setModelByProductId(0x2200);
    EEPROM qm2200;
    const auto bytes2200 = test::patternImage(0x2200, 1);
    qm2200.writeBlock(0, bytes2200.data(), 2048);
    EXPECT_FALSE(listRefusedFor(qm2200, ctx.models(), ctx.config()).has_value());
}

} // namespace
} // namespace kav
