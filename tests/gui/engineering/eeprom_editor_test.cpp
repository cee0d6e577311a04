#include "core/link/KavIICommand.h"
#include "gui/common/Radio_rw.h"
#include "gui/engineering/EEpromEdit.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/SilentRadioWait.h"
#include "tests/support/Testsupport.h"
#include "tests/support/VirtualRadioFixture.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>
#include <stdexcept>

namespace kav {
namespace {

class EepromEditorTest : public test::OverVirtualRadio {
protected:
    void SetUp() override {
        OverVirtualRadio::SetUp();
        const auto pattern = test::patternImage(0x2200, 3);
        radio.update([&](CommandResponder& r) { r.eeprom().writeBlock(0, pattern.data(), 2048); });
        ctx.image().fill(0x11);
        ctx.image().setWord(0, 0x2200);
        editor.show();
        QApplication::processEvents();
    }
    void TearDown() override {
        editor.reject();
        OverVirtualRadio::TearDown();
    }
    QTableWidget& grid() { return test::control<QTableWidget>(editor, "sg_eeprom"); }
    QString memo() { return test::control<QPlainTextEdit>(editor, "memoEE").toPlainText(); }
    bool sameAsRadio(int first, int last) {
        const EEPROM r = state().eeprom();
        return std::equal(r.bytes() + first, r.bytes() + last + 1,
                          editor.workingCopy().bytes() + first);
    }
    // Closes the progress dialog once its transfer has ended (it stays open to show a failure).
    void closeProgressWhenEnded() {
        auto* timer = new QTimer(&editor);
        QObject::connect(timer, &QTimer::timeout, &editor, [this, timer] {
            TfrmReadWrite& progress = editor.progressDialog();
            if (progress.isVisible() && !progress.running()) {
                progress.close();
                timer->deleteLater();
            }
        });
        timer->start(20);
    }
    // The editor's Cancel, not its progress dialog's.
    QPushButton& ownCancel() {
        for (auto* button : editor.findChildren<QPushButton*>("btnCancel")) {
            if (button->window() == &editor) {
                return *button;
            }
        }
        throw std::runtime_error("the editor has no Cancel");
    }
    // Waits for the memo line to get its ending after a radio command.
    bool memoEnds(const QString& line, int ms = 5000) {
        return waitFor([&] { return memo() == line; }, ms);
    }
    // The command codes the radio received, in order.
    std::vector<int> commandsSent() const {
        std::vector<int> codes;
        for (const auto& request : radio.requests()) {
            codes.push_back(request.front() & kKavIICommandMask);
        }
        return codes;
    }
    void slowRadio() {
        VirtualRadioFaults slow;
        slow.lineRate = 9600;
        radio.setFaults(slow);
    }

    TfrmEEpromEdit editor{ctx};
};

TEST_F(EepromEditorTest, LabelsAndDataOfTheCurrentModel) {
    EXPECT_EQ(grid().item(0, 1)->text(), "Product ID");
    EXPECT_EQ(grid().item(15, 1)->text(), "Status");
    EXPECT_EQ(grid().item(0, 3)->text(), "34"); // 0x22
    EXPECT_EQ(grid().item(8, 4)->text(), "17"); // address 17
    editor.reject();
    ctx.models().setModelByProductId(0x1701);
    editor.show();
    EXPECT_EQ(grid().item(0, 1)->text(), "Product ID");
    EXPECT_EQ(grid().item(0, 2)->text(), "");
}

// Every base and size shows its values whole, binary's eight and sixteen digits too.
TEST_F(EepromEditorTest, DataColumnsFitTheBaseShown) {
    ctx.image().setWord(16, 0x2525);
    editor.reject();
    editor.show();
    for (const char* size : {"rgDataSize_0", "rgDataSize_1"}) {
        for (const char* base : {"rgBase_0", "rgBase_1", "rgBase_2"}) {
            test::click(editor, size);
            test::click(editor, base);
            QApplication::processEvents();
            for (int c = 3; c < grid().columnCount(); ++c) {
                const QString text = grid().item(8, c)->text();
                EXPECT_GE(grid().columnWidth(c), grid().fontMetrics().horizontalAdvance(text) + 8)
                    << size << " " << base << " " << text.toStdString();
            }
        }
    }
    test::click(editor, "rgBase_0");
    EXPECT_EQ(grid().item(8, 3)->text(), "0010010100100101");
}

TEST_F(EepromEditorTest, ACellThatIsNotANumberIsRefusedAndKeepsItsValue) {
    grid().item(8, 4)->setText("300"); // address 17, 8-bit decimal
    test::click(editor, "rgBase_2");   // Hex
    ASSERT_EQ(script.shown.size(), 1U);
    EXPECT_TRUE(script.shown[0].text.contains("Address 17"));
    EXPECT_TRUE(test::control<QRadioButton>(editor, "rgBase_1").isChecked());
    EXPECT_EQ(editor.workingCopy().getByte(17), 0x11);
    EXPECT_EQ(grid().item(8, 4)->text(), "300");

    grid().item(8, 4)->setText("44");
    test::click(editor, "rgBase_2");
    EXPECT_EQ(grid().item(8, 4)->text(), "2C");
    test::click(editor, "rgDataSize_1");
    EXPECT_EQ(grid().item(8, 3)->text(), "112C");
    test::click(editor, "btnOK");
    EXPECT_EQ(ctx.image().getByte(17), 0x2C);
}

TEST_F(EepromEditorTest, SingleLocationReadAndWrite) {
    grid().setCurrentCell(8, 4);
    test::click(editor, "btnReadAddr");
    EXPECT_EQ(memo(), "Reading EEPROM ...");
    EXPECT_FALSE(test::tryClick(editor, "btnWriteAddr")) << "the controls wait for the answer";
    ASSERT_TRUE(memoEnds("Reading EEPROM ... OK"));
    EXPECT_EQ(editor.workingCopy().getByte(17), state().eeprom().getByte(17));
    grid().item(8, 4)->setText("99");
    test::click(editor, "btnWriteAddr");
    ASSERT_TRUE(memoEnds("Writing EEPROM ... OK"));
    EXPECT_EQ(state().eeprom().getByte(17), 99);
    EXPECT_EQ(ctx.image().getByte(17), 99); // even if the editor is left with Cancel

    grid().setCurrentCell(8, 1);
    script.shown.clear();
    test::click(editor, "btnReadAddr");
    ASSERT_EQ(script.shown.size(), 1U);
    EXPECT_EQ(script.shown[0].text, "Please select data location to read");
}

TEST_F(EepromEditorTest, ReadAllAndWriteAll) {
    test::click(editor, "btnReadAll");
    ASSERT_TRUE(memoEnds("Reading radio EEPROM...OK"));
    EXPECT_TRUE(sameAsRadio(0, 2047));
    EXPECT_EQ(ctx.image().getByte(64), 0x11) << "the shared image waits for OK";
    EXPECT_EQ(grid().item(8, 4)->text(), QString::number(state().eeprom().getByte(17)));

    test::click(editor, "btnErase");
    radio.clearRecords();
    test::click(editor, "btnWriteAll");
    ASSERT_TRUE(memoEnds("Writing radio EEPROM...OK"));
    const EEPROM written = state().eeprom();
    EXPECT_TRUE(std::all_of(written.bytes(), written.bytes() + 2048,
                            [](std::uint8_t b) { return b == 0xFF; }));
    EXPECT_GE(state().state().resets, 2);

    // Programming mode, then each block after its test-mode request, then the reset.
    std::vector<int> expected{code(KavIICommand::EnterProgMode)};
    for (int block = 0; block < 128; ++block) {
        expected.push_back(code(KavIICommand::SetTestMode));
        expected.push_back(code(KavIICommand::Write16));
    }
    expected.push_back(code(KavIICommand::Reset));
    EXPECT_EQ(commandsSent(), expected);
}

// The fifth block goes unanswered: four blocks stay read, the rest as it was, and the reset
// after it goes unanswered too.
TEST_F(EepromEditorTest, AReadThatFailsKeepsWhatItReadAndSaysSo) {
    VirtualRadioFaults faults;
    faults.replyLimit = 5; // programming mode and four blocks
    radio.setFaults(faults);
    closeProgressWhenEnded();
    test::click(editor, "btnReadAll");
    ASSERT_TRUE(memoEnds("Reading radio EEPROM...Fail"));
    EXPECT_TRUE(sameAsRadio(0, 63));
    EXPECT_EQ(editor.workingCopy().getByte(64), 0x11);
    ASSERT_FALSE(script.shown.empty());
    EXPECT_EQ(script.shown.back().text, "Radio Response Timeout.");
}

// OK after a failed Read All asks before the part-read copy replaces the image; No (the
// default) keeps the image as it was, Yes takes the copy.
TEST_F(EepromEditorTest, OkAfterAFailedReadAllAsksFirst) {
    VirtualRadioFaults faults;
    faults.replyLimit = 5;
    radio.setFaults(faults);
    closeProgressWhenEnded();
    test::click(editor, "btnReadAll");
    ASSERT_TRUE(memoEnds("Reading radio EEPROM...Fail"));
    const EEPROM before = ctx.image();
    script.shown.clear();
    test::click(editor, "btnOK"); // no answer scripted: the default, No
    ASSERT_EQ(script.shown.size(), 1U);
    EXPECT_EQ(script.shown[0].text, kPartialReadQuestion);
    EXPECT_EQ(script.shown[0].kind, popups::Kind::Question);
    EXPECT_TRUE(editor.isVisible());
    EXPECT_TRUE(std::equal(before.bytes(), before.bytes() + 2048, ctx.image().bytes()));

    script.answer(true);
    test::click(editor, "btnOK");
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(ctx.image().getByte(63), state().eeprom().getByte(63));

    // A new showing has read nothing yet: OK asks nothing.
    editor.show();
    script.shown.clear();
    test::click(editor, "btnOK");
    EXPECT_TRUE(script.shown.empty());
}

TEST_F(EepromEditorTest, CancelStopsTheTransferWithoutOk) {
    slowRadio();
    QTimer::singleShot(300, &editor, [this] { test::click(editor.progressDialog(), "btnCancel"); });
    test::click(editor, "btnReadAll");
    ASSERT_TRUE(memoEnds("Reading radio EEPROM...Cancelled"));
    EXPECT_FALSE(editor.transferRunning());
    EXPECT_FALSE(ctx.transferRunning());
}

// The progress dialog closed with its close box leaves the transfer running: the editor
// refuses a second one, and closing the editor cancels it and waits for the worker.
TEST_F(EepromEditorTest, OneTransferAtATimeAndClosingWaitsForTheWorker) {
    slowRadio();
    QTimer::singleShot(300, &editor, [this] { editor.progressDialog().close(); });
    test::click(editor, "btnReadAll");
    ASSERT_TRUE(
        waitFor([&] { return editor.transferRunning() && !editor.progressDialog().isVisible(); }));
    EXPECT_FALSE(test::tryClick(editor, "btnReadAll"));
    EXPECT_FALSE(test::tryClick(editor, "btnOK"));
    EXPECT_FALSE(ctx.startWorker([] {}));
    editor.reject();
    EXPECT_FALSE(ctx.transferRunning());
    EXPECT_FALSE(editor.transferRunning());
    QTest::qWait(50); // steps the worker queued before it ended are ignored
    EXPECT_EQ(state().state().resets, 1);
}

// A location read, programming mode and a reset each wait for a silent radio off the UI
// thread, and Cancel closes the editor at once.
TEST_F(EepromEditorTest, ASilentRadioLeavesTheWindowFree) {
    struct Case {
        const char* button;
        const char* line;
    };
    for (const Case& c :
         {Case{"btnReadAddr", "Reading EEPROM ..."}, Case{"btnProgrMode", "Prog mode..."},
          Case{"btnReset", "RESET radio..."}}) {
        SCOPED_TRACE(c.button);
        editor.show();
        grid().setCurrentCell(8, 4);
        test::expectAliveWhileTheRadioIsSilent(
            radio, editor, [&] { test::click(editor, c.button); }, [&] { ownCancel().click(); });
        EXPECT_EQ(memo(), c.line) << "a cancelled command reports nothing";
        EXPECT_FALSE(ctx.transferRunning());
    }
}

// A command the radio leaves unanswered says why under the fixed text, as the main window's
// boxes do.
TEST_F(EepromEditorTest, AFailedCommandSaysWhy) {
    VirtualRadioFaults silent;
    silent.replyLimit = 0;
    radio.setFaults(silent);
    test::click(editor, "btnProgrMode");
    ASSERT_TRUE(memoEnds("Prog mode... fail"));
    ASSERT_FALSE(script.shown.empty());
    EXPECT_EQ(script.shown.back().text, "Radio Response Timeout.\nThe radio did not answer");
}

} // namespace
} // namespace kav
