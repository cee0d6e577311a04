/*
 * Drives the report window over the demo image and checks it against the core report builder. It
 * covers the memo text, which section check boxes each build shows, saving with CR LF line ends,
 * printing to PDF, and opening the window from the main window. ReportWindow sets up an AppContext
 * holding the demo image as if loaded from a file. Tests tick check boxes, press btnCreate and
 * compare the memo with buildReport run over the same context. File and print dialogs are answered
 * by a popups::Script, which must exist before the click and records every popup in order. Printed
 * PDFs are read back through the external pdftotext tool.
 */
#include "core/sim/DemoImage.h"
#include "core/workflow/AppContext.h"
#include "gui/app/Main.h"
#include "gui/common/Popups.h"
#include "gui/report/Report.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/ModalDialog.h"
#include "tests/support/QtPrinters.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace kav {
namespace {

// The build most tests run on; its buildProductId is also the model the context is set to.
constexpr BuildConfig kQM2200 = {0x2200, 2, 0};

// The report window over the demo configuration, loaded from a file.
struct ReportWindow {
    // Members are initialized in declaration order (dir, ctx, window), so the window is built
    // before this body sets the model, image, source and file name. The tests rely on the window
    // reading the context again when it is shown.
    explicit ReportWindow(const BuildConfig& config = kQM2200) : ctx(config, 0) {
        ctx.models().setModelByProductId(config.buildProductId);
        ctx.image() = demoImage();
        ctx.setDataSource(DataSource::File);
        ctx.setCurrentFileName("/home/dealer/base.mem");
    }

    QCheckBox& check(const char* name) { return *window.findChild<QCheckBox*>(name); }
    QString memo() { return window.findChild<QPlainTextEdit*>("memo_report")->toPlainText(); }
    // What the core makes of the same image and options today.
    QString expected(const ReportOptions& options) {
        // Uses the same context and today's date, so the expected text carries the same date stamp
        // as the window's report on whatever day the test runs.
        std::string text = buildReport(reportInput(ctx), options, reportDateToday());
        // Relies on buildReport ending its text with a single line-end character, since pop_back
        // removes exactly one.
        text.pop_back(); // the memo has no line end after its last line
        return QString::fromStdString(text);
    }
    // Every receive-only channel in use: the report runs over several pages.
    void fillAllChannels() {
        // The table address depends on the model, so setModelByProductId must already have run;
        // the constructor does it.
        const int table = ctx.models().variableAddress(kVarRxOnlyChannels);
        // Fills 100 slots of 6 bytes each, with a word at offset 0 and packed text at offset 2.
        // For example, slot 3 gets 38163 at table + 18 and "N3" at table + 20.
        for (int slot = 0; slot < 100; ++slot) {
            ctx.image().setWord(table + 6 * slot, 38160 + slot);
            ctx.image().setPackedText(table + 6 * slot + 2, "N" + std::to_string(slot));
        }
    }

    // Holds the saved and printed files; QTemporaryDir removes it, with its contents, when the
    // fixture is destroyed.
    QTemporaryDir dir;
    // Declared before window so the context exists when the window is built from it, and is
    // destroyed after it.
    AppContext ctx;
    TfrmReport window{ctx};
};

// Yields empty bytes when the file cannot be opened, so a missing file compares unequal to any
// non-empty report.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The bytes expected on disk: every line followed by CR LF.
QByteArray crlfText(const std::vector<std::string>& lines) {
    return QByteArray::fromStdString(joinReportLines(lines, "\r\n"));
}

// The text of each page of a PDF file, as pdftotext lays it out.
QStringList pdfPages(const QString& path) {
    QProcess pdftotext;
    pdftotext.start("pdftotext", {"-layout", path, "-"});
    // Waits at most 30 s. A missing tool, a timeout or a non-zero exit records a non-fatal failure
    // and returns no pages; the caller's ASSERT_FALSE on an empty list then stops the case.
    if (!pdftotext.waitForFinished(30000) || pdftotext.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext (poppler-utils) did not read " << path.toStdString();
        return {};
    }
    // Pages are separated by form feeds, and the output ends with one, so the split leaves a blank
    // last entry that is dropped here.
    QStringList pages = QString::fromUtf8(pdftotext.readAllStandardOutput()).split('\f');
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty()) {
        pages.removeLast();
    }
    return pages;
}

// pdftotext guesses the width of runs of spaces from the glyph positions, so lines are
// compared word by word.
QString words(const QString& line) {
    // simplified() trims both ends and turns every run of whitespace into one space, so "CH82
    // 477.4000MHz" and "CH82 477.4000MHz" compare equal.
    return line.simplified();
}

TEST(TfrmReportTest, MemoShowsTheCoreReportForTheChosenSections) {
    ReportWindow r;
    r.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&r.window));
    EXPECT_EQ(r.window.windowTitle(), "Report");
    EXPECT_FALSE(r.check("chkCalibration").isChecked());
    // Default ReportOptions {} has every section off, matching the boxes the window starts with.
    EXPECT_EQ(r.memo(), r.expected({}));

    // Each triple is calibration, rxChannels, selcallMemory, the order in which the loop sets the
    // three boxes before clicking btnCreate.
    const ReportOptions choices[] = {
        {true, false, false}, {false, true, false}, {true, true, true}};
    for (const ReportOptions& o : choices) {
        r.check("chkCalibration").setChecked(o.calibration);
        r.check("chkRxChannels").setChecked(o.rxChannels);
        r.check("chkSelcallMem").setChecked(o.selcallMemory);
        test::click(r.window, "btnCreate");
        EXPECT_EQ(r.memo(), r.expected(o));
    }
    // A fixed line checks the content itself, not only that the window and buildReport agree with
    // each other.
    EXPECT_TRUE(r.memo().contains("CH82     477.4000MHz     MARIN"));

    // The choices stay for the next showing, which reads the image again.
    r.window.hide();
    // Changed while the window is hidden, so the memo can show 9 only if showing builds the report
    // again from the context.
    r.ctx.image().setByte(r.ctx.models().variableAddress(kVarSqlLevel), 9);
    r.window.show();
    EXPECT_TRUE(r.check("chkCalibration").isChecked());
    EXPECT_TRUE(r.memo().contains("Squelch level = 9"));
    // The boxes still hold the last loop choice, all three sections on.
    EXPECT_EQ(r.memo(), r.expected({true, true, true}));
}

TEST(TfrmReportTest, SectionChoicesFollowTheBuild) {
    struct Case {
        const char* what;
        BuildConfig config;
        bool rxChannels, selcall;
    };
    // Each build gets its own window built from its own config; calibration is expected in all
    // three, while receive channels and selcall memory are expected only in some.
    const Case cases[] = {
        {"QM2200", kQM2200, true, true},
        {"QM1700", {0x1700, 1, 0}, true, false},
        {"QM1300", {0x1300, 32, 0}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReportWindow r(c.config);
        r.window.show();
        EXPECT_TRUE(r.check("chkCalibration").isVisible());
        EXPECT_EQ(r.check("chkRxChannels").isVisible(), c.rxChannels);
        EXPECT_EQ(r.check("chkSelcallMem").isVisible(), c.selcall);
        // Every visible direct child must lie inside the window's rect, so hiding boxes for a
        // build cannot leave other controls placed outside it.
        for (QWidget* child : r.window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child->isVisible()) {
                EXPECT_TRUE(r.window.rect().contains(child->geometry()))
                    << child->objectName().toStdString();
            }
        }
    }
}

TEST(TfrmReportTest, SaveWritesCrLfLinesAndAFailedSaveKeepsTheFile) {
    // Declared first so it is in place before any dialog opens; each nextFile answers one file
    // dialog with that path.
    popups::Script script;
    ReportWindow r;
    r.window.show();
    const QString path = r.dir.filePath("report.txt");
    script.nextFile(path);
    test::click(r.window, "mnuSave");
    // Only the save dialog itself has been shown, with no error after it.
    ASSERT_EQ(script.shown.size(), 1u);
    EXPECT_EQ(script.shown[0].kind, popups::Kind::SaveFile);
    EXPECT_EQ(fileBytes(path), crlfText(r.window.lines()));
    // One CR LF per line, so unlike the memo the file's last line also ends with a line end.
    EXPECT_EQ(fileBytes(path).count("\r\n"), static_cast<int>(r.window.lines().size()));

    // Saving again replaces the file with what the memo now shows.
    r.check("chkCalibration").setChecked(true);
    test::click(r.window, "btnCreate");
    script.nextFile(path);
    // Save As also goes through a file dialog; it is the second popup.
    test::click(r.window, "mnuSaveAs");
    // The calibration report now on disk; the failed save below must leave exactly these bytes.
    const QByteArray saved = crlfText(r.window.lines());
    EXPECT_EQ(fileBytes(path), saved);

    // A disk that fills up half way: reported as Write file does, the old file untouched.
    r.check("chkRxChannels").setChecked(true);
    test::click(r.window, "btnCreate");
    script.nextFile(path);
    {
        // While fullDisk lives, writing stops short of the longer report, as on a full disk. The
        // block closes before the checks, so reading the file back is not limited.
        const test::FileSizeLimit fullDisk(64);
        test::click(r.window, "mnuSave");
    }
    // Popups so far: the save dialog, the Save As dialog, this save's dialog and then its warning.
    ASSERT_EQ(script.shown.size(), 4u);
    EXPECT_EQ(script.shown[3].kind, popups::Kind::Warning);
    EXPECT_EQ(script.shown[3].text, "Unable to save file " + path);
    EXPECT_EQ(script.shown[3].caption, "File Save Error");
    EXPECT_EQ(fileBytes(path), saved);
    // Hidden files are counted too, so a temporary file of any name left in the directory would
    // fail this.
    EXPECT_EQ(QDir(r.dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1)
        << "no temporary file left behind";

    // A cancelled dialog writes nothing.
    test::click(r.window, "mnuSave");
    EXPECT_EQ(script.shown.size(), 5u);
    EXPECT_EQ(fileBytes(path), saved);
}

TEST(TfrmReportTest, PrintsEveryLineToPdfOnNumberedPages) {
    struct Case {
        const char* what;
        bool allChannels;
        ReportOptions options;
        bool severalPages;
    };
    // The short report is expected to fit on one page; 100 channels with every section must need
    // more than one.
    const Case cases[] = {
        {"short", false, {}, false},
        {"every channel and section", true, {true, true, true}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        popups::Script script;
        ReportWindow r;
        // The channels and boxes are set before show, and showing builds the report from them.
        if (c.allChannels) {
            r.fillAllChannels();
        }
        r.check("chkCalibration").setChecked(c.options.calibration);
        r.check("chkRxChannels").setChecked(c.options.rxChannels);
        r.check("chkSelcallMem").setChecked(c.options.selcallMemory);
        r.window.show();
        const QString pdf = r.dir.filePath("report.pdf");
        // The print dialog is answered with this path, so the output lands in a PDF the test can
        // read.
        script.nextFile(pdf);
        test::click(r.window, "btnPrint");
        ASSERT_EQ(script.shown.size(), 1u) << "the print dialog and no error";
        EXPECT_EQ(script.shown[0].kind, popups::Kind::Print);

        const QStringList pages = pdfPages(pdf);
        ASSERT_FALSE(pages.isEmpty());
        EXPECT_EQ(pages.size() > 1, c.severalPages) << pages.size() << " pages";
        QStringList printed;
        for (int p = 0; p < pages.size(); ++p) {
            QStringList lines = pages[p].split('\n');
            while (!lines.isEmpty() && lines.back().trimmed().isEmpty()) {
                lines.removeLast();
            }
            ASSERT_FALSE(lines.isEmpty());
            // The last non-blank line of each page is its footer, for example "Page 2 of 3" on the
            // second of three pages. It is taken off so only report lines are compared.
            EXPECT_EQ(lines.takeLast().trimmed(),
                      QString("Page %1 of %2").arg(p + 1).arg(pages.size()));
            for (const QString& line : lines) {
                printed << words(line);
            }
        }
        // Every report line, in order; blank lines may merge where a page ends.
        QStringList expected;
        for (const std::string& line : r.window.lines()) {
            expected << words(QString::fromStdString(line));
        }
        // Blank lines are dropped on both sides, since a page break can swallow or merge them.
        printed.removeAll(QString());
        expected.removeAll(QString());
        EXPECT_EQ(printed, expected);
    }
}

TEST(TfrmReportTest, CancelledPrintDialogPrintsNothing) {
    popups::Script script;
    ReportWindow r;
    r.window.show();
    // No nextFile is queued, so the script cancels the print dialog; the empty directory shows
    // that no PDF or other file was written.
    test::click(r.window, "btnPrint");
    ASSERT_EQ(script.shown.size(), 1u);
    EXPECT_TRUE(QDir(r.dir.path()).isEmpty());
}

TEST(TfrmReportTest, FilePrintOpensTheReportModallyAndKeepsIt) {
    popups::Script script; // start-up messages
    QTemporaryDir dir;
    AppContext ctx(kQM2200, 0);
    TfrmMain main(ctx, SettingsStore(dir.filePath("user.conf"), dir.filePath("kavprog.ini")));
    main.startUp();
    TfrmReport* first = nullptr;
    // Handles the next modal TfrmReport from inside the modal loop the following click starts, and
    // closes it so the click returns.
    test::whenModal<TfrmReport>([&](TfrmReport& report) {
        first = &report;
        EXPECT_TRUE(report.isModal());
        EXPECT_FALSE(report.findChild<QPlainTextEdit*>("memo_report")->toPlainText().isEmpty());
        test::click(report, "btnClose");
    });
    KAV_CLICK(main, "mnuPrint");
    ASSERT_NE(first, nullptr);
    test::whenModal<TfrmReport>([&](TfrmReport& report) {
        // The second opening must bring up the same window object, so the main window keeps it
        // between openings.
        EXPECT_EQ(&report, first);
        // The menu's exit item ends the modal showing as btnClose did the first time.
        test::click(report, "mnuExit");
    });
    KAV_CLICK(main, "mnuPrint");
}

} // namespace
} // namespace kav
