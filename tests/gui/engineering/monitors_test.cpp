#include "gui/app/Main.h"
#include "gui/engineering/ByteMonitor.h"
#include "gui/engineering/MonitorLog.h"
#include "gui/engineering/PacketMonitors.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/VirtualRadioFixture.h"

#include <QClipboard>
#include <QMenu>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace kav {
namespace {

class MonitorsTest : public test::OverVirtualRadio {
protected:
    // The monitor's log once the notices so far are painted, without time stamps.
    static QStringList lines(MonitorForm& form) {
        QTest::qWait(30);
        form.flush();
        QStringList out;
        for (QString line : form.log().plainText().split('\n')) {
            out << line.remove(QRegularExpression(R"(^\[\d\d:\d\d:\d\d\.\d{3}\] )"));
        }
        return out;
    }
};

TEST_F(MonitorsTest, ByteMonitorLogsSentThenReceivedBytes) {
    TbyteMonitorForm form(ctx.port());
    test::control<QAbstractButton>(form, "chkDecodeASCII").setChecked(true);
    form.show();
    ASSERT_TRUE(ctx.radio().GetVersion());
    QStringList log = lines(form);
    ASSERT_GE(log.size(), 3);
    EXPECT_EQ(log[0], "------ running ------");
    EXPECT_TRUE(log[1].startsWith("Tx[")) << log[1].toStdString();
    EXPECT_TRUE(log[1].contains("] 7E 02 ")) << log[1].toStdString();
    EXPECT_TRUE(log[1].endsWith("]")) << "decoded text";
    EXPECT_TRUE(log[2].startsWith("Rx[")) << log[2].toStdString();

    test::click(form, "byteMonPause");
    ASSERT_TRUE(ctx.radio().GetVersion());
    ctx.port().SetBaudRate(9600);
    log = lines(form);
    EXPECT_EQ(log.mid(log.size() - 2),
              (QStringList{"------ paused ------", "Baud-rate changed to 9600"}));

    // Closed, it is no longer told anything.
    form.close();
    EXPECT_TRUE(form.paused());
    ctx.port().SetBaudRate(9600);
    EXPECT_EQ(lines(form).size(), log.size());
}

TEST_F(MonitorsTest, ByteMonitorKeepsOnlyTheNewestLines) {
    TbyteMonitorForm form(ctx.port());
    form.show();
    for (int i = 0; i < MonitorForm::kMaxLines + 500; ++i) {
        ctx.port().SetBaudRate(i % 2 == 0 ? 19200 : 9600);
    }
    const QStringList log = lines(form);
    EXPECT_EQ(log.size(), MonitorForm::kMaxLines);
    EXPECT_EQ(log.back(), "Baud-rate changed to 9600");
}

TEST_F(MonitorsTest, KavIIMonitorLogsRequestsRepliesAndRefusals) {
    TkavIIPacketMonitorForm form(ctx.radio().kavII());
    form.show();
    ASSERT_TRUE(ctx.radio().GetVersion());
    VirtualRadioFaults nack;
    nack.nackCodes[0x00] = true;
    radio.setFaults(nack);
    EXPECT_FALSE(ctx.radio().GetVersion());
    const QStringList log = lines(form);
    ASSERT_EQ(log.size(), 7) << log.join('|').toStdString();
    EXPECT_EQ(log[0], "------ running ------");
    EXPECT_EQ(log[1], "Tx[1] 80 ");
    EXPECT_TRUE(log[2].startsWith("Rx[")) << log[2].toStdString();
    EXPECT_TRUE(log[2].contains("] 00 02 01 ")) << log[2].toStdString();
    EXPECT_EQ(log[3], "Tx[1] 80 ");
    EXPECT_EQ(log[4], "Rx[1] 40 "); // the refusal itself
    EXPECT_EQ(log[5], "* NACK *");
    EXPECT_EQ(log[6], "* timeout *");
}

TEST_F(MonitorsTest, KavIMonitorLogsTheFrameAndThePanelReply) {
    TkavIPacketMonitorForm form(ctx.radio().kavI());
    form.show();
    radio.sendKavIFrame(VirtualRadio::kavIFrame(0xAA, 0x09, {0, 0, 0, 0}));
    ASSERT_TRUE(radio.waitForPanelReplies(1, 2000));
    const QStringList log = lines(form);
    ASSERT_EQ(log.size(), 3) << log.join('|').toStdString();
    EXPECT_TRUE(log[1].startsWith("Rx[")) << log[1].toStdString();
    EXPECT_EQ(log[2], "Tx[7] 03 03 01 00 F8 49 CC ");
}

std::vector<std::string> numbered(int from, int to) {
    std::vector<std::string> lines;
    for (int i = from; i < to; ++i) {
        lines.push_back("line " + std::to_string(i));
    }
    return lines;
}

QStringList shownLines(const MonitorLog& log) {
    QStringList out;
    for (int row = 0; row < log.model()->rowCount(); ++row) {
        out << log.model()->index(row, 0).data().toString();
    }
    return out;
}

// A log shown at its monitor size, with `count` lines, scrolled to the end.
std::unique_ptr<MonitorLog> shownLog(std::size_t maxLines, int count) {
    auto log = std::make_unique<MonitorLog>(maxLines);
    log->setFixedSize(620, 360);
    log->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(log.get()));
    log->append(numbered(0, count));
    return log;
}

// The line at the top of the view and whether the newest line is in full view.
std::string topLine(const MonitorLog& log) {
    return log.indexAt(QPoint(1, 1)).data().toString().toStdString();
}
bool newestInView(const MonitorLog& log) {
    const QRect last = log.visualRect(log.model()->index(log.model()->rowCount() - 1, 0));
    return last.isValid() && log.viewport()->rect().contains(last.topLeft()) &&
           last.bottom() <= log.viewport()->rect().bottom();
}

// However the lines come, the log holds exactly the newest kMaxLines, oldest first.
TEST(MonitorLogTest, ShowsExactlyTheNewestLinesInOrder) {
    constexpr int kMax = MonitorForm::kMaxLines;
    for (const int batch : {1, 7, kMax, kMax + 499, 3 * kMax}) {
        MonitorLog log(kMax);
        int next = 0;
        while (next < 3 * kMax) {
            const int end = std::min(next + batch, 3 * kMax);
            log.append(numbered(next, end));
            next = end;
        }
        QStringList expected;
        for (int i = 2 * kMax; i < 3 * kMax; ++i) {
            expected << QString("line %1").arg(i);
        }
        EXPECT_EQ(shownLines(log), expected) << "batches of " << batch;
        EXPECT_EQ(log.lineCount(), kMax);
        EXPECT_EQ(log.property("plainText").toString(), expected.join('\n'));
    }
}

// Scrolled up, the lines being read stay where they are while lines come and, as far as they
// can, while old ones go; at the bottom the view follows the new lines.
TEST(MonitorLogTest, KeepsTheReadersPlaceAndFollowsAtTheBottom) {
    auto log = shownLog(100, 50);
    EXPECT_TRUE(newestInView(*log));
    log->append(numbered(50, 60));
    EXPECT_TRUE(newestInView(*log)) << "follows while at the bottom";

    log->verticalScrollBar()->setValue(30);
    ASSERT_EQ(topLine(*log), "line 30");
    log->append(numbered(60, 90));
    EXPECT_EQ(topLine(*log), "line 30") << "new lines leave the reader's place alone";
    log->append(numbered(90, 120)); // lines 0..19 leave the top
    EXPECT_EQ(topLine(*log), "line 30") << "old lines leaving do not move it";
    EXPECT_FALSE(newestInView(*log));
    log->append(numbered(120, 140)); // line 30 itself leaves: the oldest line left is on top
    EXPECT_EQ(topLine(*log), "line 40");

    log->scrollToBottom();
    log->append(numbered(140, 200));
    EXPECT_TRUE(newestInView(*log)) << "back at the bottom it follows again";
    EXPECT_EQ(log->model()->index(log->model()->rowCount() - 1, 0).data().toString(), "line 199");
}

// Ctrl+C and the context menu's Copy both copy the lines selected with the mouse, in log
// order, as text; Select All (keys or menu) selects every line. A selection stays with its
// lines while older ones leave the top.
TEST(MonitorLogTest, CopiesTheSelectedLinesAsText) {
    auto log = shownLog(100, 10);
    const auto clickLine = [&](int row, Qt::KeyboardModifiers keys) {
        const QRect rect = log->visualRect(log->model()->index(row, 0));
        QTest::mouseClick(log->viewport(), Qt::LeftButton, keys, rect.center());
    };
    const auto byKeys = [&] {
        QTest::keyClick(log.get(), Qt::Key_C, Qt::ControlModifier);
    };
    const auto byMenu = [&] {
        const std::unique_ptr<QMenu> menu = log->makeContextMenu();
        ASSERT_TRUE(menu->actions().at(0)->isEnabled());
        menu->actions().at(0)->trigger();
    };
    const auto selectAllByKeys = [&] {
        QTest::keyClick(log.get(), Qt::Key_A, Qt::ControlModifier);
    };
    const auto selectAllByMenu = [&] {
        log->makeContextMenu()->actions().at(1)->trigger();
    };
    const std::pair<std::function<void()>, std::function<void()>> ways[] = {
        {byKeys, selectAllByKeys}, {byMenu, selectAllByMenu}};
    for (const auto& [copy, selectAll] : ways) {
        log->clearSelection();
        EXPECT_FALSE(log->makeContextMenu()->actions().at(0)->isEnabled()) << "nothing to copy";
        clickLine(7, Qt::NoModifier);
        clickLine(2, Qt::ControlModifier);
        clickLine(4, Qt::ControlModifier | Qt::ShiftModifier);
        QGuiApplication::clipboard()->clear();
        copy();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), "line 2\nline 3\nline 4\nline 7");

        selectAll();
        copy();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), log->plainText());
        EXPECT_EQ(QGuiApplication::clipboard()->text().count('\n'), log->lineCount() - 1);
    }

    clickLine(log->lineCount() - 3, Qt::NoModifier);
    clickLine(log->lineCount() - 1, Qt::ShiftModifier);
    const QString selected = log->selectedText();
    log->append(numbered(1000, 1095)); // five lines leave the top
    byKeys();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), selected);
    EXPECT_EQ(selected, "line 7\nline 8\nline 9");
}

// The Setup menu of the engineering build opens each monitor modeless, once, and keeps it.
TEST_F(MonitorsTest, SetupMenuOpensTheMonitors) {
    TfrmMain window(ctx, SettingsStore(dir.filePath("user.conf"), dir.filePath("k.ini")));
    for (const char* item : {"mnuByteMonitor", "mnuKAVIPacketMonitor", "mnuKAVIIPacketMonitor"}) {
        KAV_CLICK(window, item);
        KAV_CLICK(window, item);
    }
    QStringList shown;
    for (QDialog* dialog : window.findChildren<QDialog*>()) {
        if (dynamic_cast<MonitorForm*>(dialog) != nullptr && dialog->isVisible()) {
            EXPECT_FALSE(dialog->isModal());
            shown << dialog->windowTitle();
        }
    }
    shown.sort();
    EXPECT_EQ(shown,
              (QStringList{"Byte Monitor", "KAV I Packet Monitor", "KAV II Packet Monitor"}));

    // Each one a step on from the last, all on the screen.
    std::vector<QPoint> places;
    for (QDialog* dialog : window.findChildren<QDialog*>()) {
        if (dynamic_cast<MonitorForm*>(dialog) != nullptr) {
            EXPECT_TRUE(window.screen()->availableGeometry().contains(dialog->pos()));
            for (const QPoint& other : places) {
                EXPECT_NE(other, dialog->pos()) << dialog->windowTitle().toStdString();
            }
            places.push_back(dialog->pos());
        }
    }
    EXPECT_EQ(places.size(), 3u);
}

// Monitors go beside the main window where there is room, else off its buttons; one after
// another they step on; they never leave the screen.
TEST(MonitorPlacement, BesideTheOwnerOffItsButtonsAndOnTheScreen) {
    const QSize size(640, 440);
    struct Case {
        const char* what;
        QRect screen;
        QRect owner;
    };
    const Case cases[] = {
        {"room on the right", {0, 0, 1920, 1080}, {100, 100, 800, 680}},
        {"room on the left", {0, 0, 1920, 1080}, {1000, 100, 800, 680}},
        {"no room beside", {0, 0, 1280, 1024}, {240, 170, 800, 680}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The buttons sit in the owner's lower half.
        const QRect buttons(c.owner.left() + 48, c.owner.top() + 360, 700, 170);
        std::vector<QRect> placed;
        for (int index = 0; index < 3; ++index) {
            const QRect at(monitorPosition(c.owner, buttons, size, index, c.screen), size);
            EXPECT_TRUE(c.screen.contains(at)) << index;
            EXPECT_FALSE(at.intersects(buttons)) << index;
            for (const QRect& before : placed) {
                EXPECT_NE(before.topLeft(), at.topLeft()) << index;
            }
            placed.push_back(at);
        }
    }
    // A screen too small to keep the buttons clear: on the screen, covering as little as it can.
    const QRect small(0, 0, 800, 600);
    const QRect owner(0, 0, 800, 680);
    const QRect buttons(48, 360, 700, 170);
    const QRect at(monitorPosition(owner, buttons, size, 0, small), size);
    EXPECT_TRUE(small.contains(at));
}

} // namespace
} // namespace kav
