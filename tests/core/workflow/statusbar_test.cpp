/*
 * Checks the text builders behind the main window's status-bar panels and the command-line
 * helpers. The panel functions turn the port number, the open or lost state, the radio's model and
 * version, the data source and a transfer's outcome into strings. The command-line helpers find /a
 * only as the first parameter, remove --simulate wherever it stands, and look for help and version
 * requests anywhere after the program's own name.
 */
#include "core/workflow/CommandLine.h"
#include "core/workflow/StatusBar.h"
#include "core/workflow/Version.h"

#include <gtest/gtest.h>

namespace kav {
namespace {

TEST(StatusbarTest, PanelTexts) {
    EXPECT_EQ(portPanelText(1), "COM1");
    EXPECT_EQ(portPanelText(256), "COM256");
    EXPECT_EQ(openPanelText(true), "Open");
    EXPECT_EQ(openPanelText(false), "Not open");
    EXPECT_EQ(radioPanelText(true, "QM2200", "v2.01"), "Radio: QM2200 v2.01");
    // With no radio connected the radio panel is empty, unless the demo flag is set.
    EXPECT_EQ(radioPanelText(false, "QM2200", ""), "");
    // The demo's radio never reads as a real one.
    EXPECT_EQ(radioPanelText(true, "QM2200", "v2.01", true), "Virtual radio: QM2200 v2.01");
    EXPECT_EQ(radioPanelText(false, "", "", true), "Virtual radio (demo)");
    // With nothing loaded, the file name passed in is ignored.
    EXPECT_EQ(dataPanelText(DataSource::Nothing, "a.mem"), "No data loaded.");
    EXPECT_EQ(dataPanelText(DataSource::Radio, ""), "Current (or modified) radio data loaded.");
}

// A transfer that stopped never reads like a complete one, and a write says whether it was
// verified.
TEST(StatusbarTest, TransferEndSaysWhatHappened) {
    struct Case {
        TransferEnd end;
        std::string text;
    };
    // From the expected texts, the flags pick write over read, mark a finished transfer, a cancel
    // and a stop during the backup, in that order. The block counts done and total follow, and a
    // finished write adds its WriteCheck. A finished read gives an empty text.
    const Case cases[] = {
        {{false, true, false, false, 128, 128}, ""},
        {{false, false, true, false, 40, 128},
         "Read cancelled: 40 of 128 blocks \u2014 the image holds a mix of the radio's and "
         "earlier data"},
        {{false, false, false, false, 3, 16},
         "Read failed: 3 of 16 blocks \u2014 the image holds a mix of the radio's and earlier "
         "data"},
        {{true, false, true, false, 72, 128},
         "Write cancelled: 72 of 128 blocks \u2014 the radio holds a partial write"},
        {{true, false, false, false, 0, 128},
         "Write failed: 0 of 128 blocks \u2014 the radio holds a partial write"},
        {{true, false, false, true, 0, 128},
         "Write stopped before its first block: the radio could not be backed up; nothing was "
         "written."},
        {{true, false, true, true, 3, 128},
         "Write cancelled during the backup: nothing was written."},
        {{true, true, false, false, 128, 128, WriteCheck::Verified},
         "Written to the radio and verified: it holds the image."},
        {{true, true, false, false, 128, 128, WriteCheck::Differs},
         "Written, but NOT verified: the radio differs from the image."},
        {{true, true, false, false, 128, 128, WriteCheck::ReadBackCancelled},
         "Written, but NOT verified: the read-back was cancelled."},
        {{true, true, false, false, 128, 128, WriteCheck::NotAsked},
         "Written to the radio (not verified)."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(transferEndText(c.end), c.text);
    }
    // A non-empty transfer text replaces the radio data line. A File source keeps "File: name" and
    // ignores that text.
    EXPECT_EQ(dataPanelText(DataSource::Radio, "", "Read failed: 3 of 16 blocks"),
              "Read failed: 3 of 16 blocks");
    EXPECT_EQ(dataPanelText(DataSource::File, "a.mem", "Read failed"), "File: a.mem");
}

TEST(StatusbarTest, FilePanelKeepsTheLast85Characters) {
    // "/home/" is 6 characters, plus 75, plus ".mem" at 4, which makes 85 characters: the longest
    // path shown whole.
    const std::string path85 = "/home/" + std::string(75, 'd') + ".mem";
    ASSERT_EQ(path85.size(), 85u);
    EXPECT_EQ(dataPanelText(DataSource::File, path85), "File: " + path85);
    const std::string path86 = "q" + path85;
    // An 86-character path shows "..." followed by its last 85 characters, so the leading "q" is
    // dropped.
    EXPECT_EQ(dataPanelText(DataSource::File, path86), "File: ..." + path85);
    EXPECT_EQ(dataPanelText(DataSource::File, ""), "File: ");
}

TEST(StatusbarTest, OpenPanelSaysWhenTheLineIsLost) {
    EXPECT_EQ(openPanelText(false), "Not open");
    EXPECT_EQ(openPanelText(true), "Open");
    // "Lost" appears only while the port counts as open; "Not open" takes precedence.
    EXPECT_EQ(openPanelText(true, true), "Lost");
    EXPECT_EQ(openPanelText(false, true), "Not open");
}

TEST(CommandLineTest, AdvancedModeOnlyFromTheFirstParameter) {
    using Args = std::vector<std::string>;
    // /a is matched in either case, only as the element right after the program name, and only
    // exactly, so "/ab" does not count.
    EXPECT_TRUE(advancedModeRequested(Args{"kavprog", "/a"}));
    EXPECT_TRUE(advancedModeRequested(Args{"kavprog", "/A", "x"}));
    EXPECT_FALSE(advancedModeRequested(Args{"kavprog", "x", "/a"}));
    EXPECT_FALSE(advancedModeRequested(Args{"kavprog"}));
    EXPECT_FALSE(advancedModeRequested(Args{"kavprog", "/ab"}));
}

TEST(CommandLineTest, SimulateSwitchIsTakenFromAnywhereSoSlashAStaysFirst) {
    std::vector<std::string> args{"kavprog", "--simulate", "/a"};
    // The switch is removed from the vector, which brings /a back to the first parameter. A second
    // call returns false because it is gone.
    EXPECT_TRUE(takeSimulateSwitch(args));
    EXPECT_EQ(args, (std::vector<std::string>{"kavprog", "/a"}));
    EXPECT_TRUE(advancedModeRequested(args));
    EXPECT_FALSE(takeSimulateSwitch(args));
}

TEST(CommandLineTest, HelpAndVersionAreAskedForAnywhere) {
    using Args = std::vector<std::string>;
    EXPECT_EQ(printRequested(Args{"kavprog", "--help"}), PrintRequest::Help);
    EXPECT_EQ(printRequested(Args{"kavprog", "/a", "-h"}), PrintRequest::Help);
    EXPECT_EQ(printRequested(Args{"kavprog", "--simulate", "--version"}), PrintRequest::Version);
    EXPECT_EQ(printRequested(Args{"kavprog", "/a", "--simulate"}), PrintRequest::None);
    // Element 0 is the program's name and is never scanned.
    EXPECT_EQ(printRequested(Args{"--help"}), PrintRequest::None) << "the program's own name";
    // The version line is the given program name, then the version and the build identity of the
    // BuildConfig.
    EXPECT_EQ(versionLine("kavprog", BuildConfig::delivered()),
              "kavprog 2.01 (KAV QM2200 Programmer, RB0521.2.01)");
    EXPECT_EQ(versionLine("kavprog-eng", BuildConfig::engineering()),
              "kavprog-eng 2.01 (KAV QM2200 Programmer, RB0521E.2.01)");
}

} // namespace
} // namespace kav
