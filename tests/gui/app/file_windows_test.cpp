#include "core/editors/SelcallSettings.h"
#include "core/sim/DemoImage.h"
#include "core/sim/VirtualRadio.h"
#include "core/workflow/ReadHistory.h"
#include "gui/app/CompareWindow.h"
#include "gui/app/HistoryWindow.h"
#include "gui/app/Main.h"
#include "gui/common/Popups.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/ModalDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace kav {
namespace {

// A main window of the delivered build over a virtual QM2200 on COM1, keeping its reads in a
// history folder of its own.
class FileWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        radio.update([](CommandResponder& r) { r.eeprom() = demoImage(); });
        ASSERT_TRUE(radio.start());
        ASSERT_TRUE(QFile::link(QString::fromStdString(radio.slavePath()), dir.filePath("COM1")));
        ctx.setHistoryFolder(dir.filePath("history").toStdString());
        window = std::make_unique<TfrmMain>(
            ctx, SettingsStore(dir.filePath("user.conf"), dir.filePath("kavprog.ini")));
        window->startUp();
        script.shown.clear();
    }
    void TearDown() override { window.reset(); }

    void readRadio() {
        script.answer(true); // "All current edit data will be lost."
        KAV_CLICK(*window, "btnReadRadio");
        ctx.waitForTransfer();
        QApplication::processEvents();
    }
    // The radio's own ident and name, as the Selcall editor stores them.
    void nameTheRadio(const char* name) {
        radio.update([name](CommandResponder& r) {
            TradioInfo models;
            models.setModelByProductId(0x2200);
            SelcallSettings s = SelcallSettings::load(r.eeprom(), models, BuildConfig::delivered());
            s.ident = "12345";
            s.name = name;
            store(s, r.eeprom(), models);
        });
    }

    popups::Script script;
    QTemporaryDir dir;
    VirtualRadio radio{0x2200};
    AppContext ctx{BuildConfig::delivered(), 0, PortEnvironment{dir.path().toStdString()}};
    std::unique_ptr<TfrmMain> window;
};

// After two reads the history lists both, newest first, with the radio's name; Load puts the
// older one back into the image through Read file's path (the status bar names the file).
TEST_F(FileWindowsTest, HistoryListsTheReadsAndLoadsOne) {
    nameTheRadio("FIRST");
    readRadio();
    const EEPROM first = ctx.image();
    QTest::qWait(1100); // a second read in another second keeps its own stamp
    nameTheRadio("AFTER");
    readRadio();

    auto watch = test::whenModal<TfrmHistory>([&](TfrmHistory& h) {
        auto& table = test::control<QTableWidget>(h, "tblHistory");
        ASSERT_EQ(table.rowCount(), 2);
        EXPECT_EQ(table.item(0, 4)->text(), "AFTER");
        EXPECT_EQ(table.item(1, 4)->text(), "FIRST");
        EXPECT_EQ(table.item(1, 2)->text(), "QM2200");
        EXPECT_EQ(table.item(1, 3)->text(), "12345");
        EXPECT_TRUE(test::control<QLabel>(h, "lblFolder").text().contains(dir.filePath("history")));
        table.selectRow(1);
        test::click(h, "btnLoad");
        EXPECT_FALSE(h.isVisible()) << "a file that loaded closes the window";
    });
    KAV_CLICK(*window, "mnuRadioHistory");
    ASSERT_NE(watch->finish(), nullptr);
    EXPECT_TRUE(std::equal(first.bytes(), first.bytes() + 2048, ctx.image().bytes()));
    EXPECT_TRUE(window->statusPanel(3).contains(dir.filePath("history"))) << "File: ...";
}

// The differences between the image and a file come by variable name with both values, and
// copy: Ctrl+C the selected lines, Copy the whole list.
TEST_F(FileWindowsTest, CompareListsTheDifferencesAndCopiesThem) {
    readRadio();
    EEPROM file = ctx.image();
    file.setByte(100, ctx.image().getByte(100) ^ 0xFF);
    const QString path = dir.filePath("other.mem");
    ASSERT_EQ(file.saveToFile(path.toStdString()), 2048);
    const EEPROM before = ctx.image();

    script.nextFile(path);
    auto watch = test::whenModal<TfrmCompare>([&](TfrmCompare& c) {
        auto& list = test::control<QListWidget>(c, "lstDifferences");
        ASSERT_GE(list.count(), 1);
        QString text;
        for (int i = 0; i < list.count(); ++i) {
            text += list.item(i)->text() + "\n";
        }
        EXPECT_TRUE(text.contains("[100]: ")) << text.toStdString();
        EXPECT_TRUE(test::control<QLabel>(c, "lblSummary").text().startsWith("1 field differs"));

        // Ctrl+C belongs to the list while it has the keyboard: wait for the window to take it.
        c.activateWindow();
        list.setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&list] { return list.hasFocus(); }));
        list.selectAll();
        QApplication::clipboard()->clear();
        QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text(), text);
        test::click(c, "btnCopy");
        EXPECT_EQ(QApplication::clipboard()->text(), c.allText());
        EXPECT_TRUE(c.allText().startsWith("1 field differs"));
    });
    KAV_CLICK(*window, "mnuCompareFile");
    ASSERT_NE(watch->finish(), nullptr);
    EXPECT_TRUE(std::equal(before.bytes(), before.bytes() + 2048, ctx.image().bytes()))
        << "comparing changes nothing";
}

// Enter and Return press the focused button; the focus shows as a frame of its own.
TEST_F(FileWindowsTest, EnterPressesTheFocusedButtonWhichShowsAFrame) {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto& readFile = test::control<QPushButton>(*window, "btnReadFile");
    auto& writeFile = test::control<QPushButton>(*window, "btnWriteFile");
    writeFile.setFocus();
    const QImage unfocused = readFile.grab().toImage();
    readFile.setFocus();
    ASSERT_TRUE(readFile.hasFocus());
    EXPECT_NE(readFile.grab().toImage(), unfocused) << "the focused button looks different";

    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        script.shown.clear();
        QTest::keyClick(&readFile, key);
        ASSERT_EQ(script.shown.size(), 1u) << "the Read file dialog (cancelled)";
        EXPECT_EQ(script.shown[0].kind, popups::Kind::OpenFile);
    }
}

} // namespace
} // namespace kav
