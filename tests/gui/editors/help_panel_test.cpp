/*
 * Tests for HelpPanel::attach, which takes a window, a text box and a table of entries. Each entry
 * names a control and gives its help text (or none) and whether focus, hovering or both bring the
 * text up. The helpers deliver synthetic events straight to a widget, so the results do not depend
 * on where the real cursor is or which window is active. The tests cover the triggers, clearing
 * through entries that have no text, skipping rewrites when the same control comes up again,
 * aborting on a name that no control carries, and the tables of real editors.
 */
#include "gui/common/HelpPanel.h"
#include "gui/editors/Scan.h"
#include "gui/editors/Selcall.h"
#include "tests/gui/editors/EditorHarness.h"

#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace kav {
namespace {

// A button-less move at local (2, 2), with its global point mapped from the widget, sent straight
// to that widget.
void pointAt(QWidget& w) {
    QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), w.mapToGlobal(QPointF(2, 2)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &move);
}

// Only the FocusIn event is delivered; what the test checks is the panel's reaction to it.
void focus(QWidget& w) {
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(&w, &in);
}

// Two controls with texts, one without (it clears the box), and the window's own margin.
constexpr HelpText kTexts[] = {{"chkA", "Text of A", kOnBoth},
                               {"lblB", "Text of B", kOnHover},
                               {"chkPlain", nullptr, kOnBoth},
                               {"helpWindow", nullptr, kOnHover}};

// A window with two controls that have texts and one that has none.
struct HelpWindow {
    HelpWindow() {
        auto* layout = new QVBoxLayout(&window);
        for (QWidget* w : std::initializer_list<QWidget*>{a, b, plain, memo}) {
            layout->addWidget(w);
        }
        // Names are set before attach, because attach looks controls up by these names and stops
        // on any name it cannot find.
        a->setObjectName("chkA");
        b->setObjectName("lblB");
        plain->setObjectName("chkPlain");
        window.setObjectName("helpWindow");
        HelpPanel::attach(window, *memo, kTexts);
        window.show(); // laid out: the window's own margin has no control under it
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    QWidget window;
    QCheckBox* a = new QCheckBox("A", &window);
    QLabel* b = new QLabel("B", &window);
    QCheckBox* plain = new QCheckBox("plain", &window);
    QPlainTextEdit* memo = new QPlainTextEdit(&window);
};

TEST(HelpPanelTest, ShowsTheTextOfTheControlEnteredOrPointedAt) {
    HelpWindow h;
    focus(*h.a);
    EXPECT_EQ(h.memo->toPlainText(), "Text of A");
    // lblB is a hover-only entry, so this changes the text, and the focus two lines later leaves
    // it as it is.
    pointAt(*h.b);
    EXPECT_EQ(h.memo->toPlainText(), "Text of B");
    focus(*h.b); // not served on focus
    EXPECT_EQ(h.memo->toPlainText(), "Text of B");
    pointAt(*h.plain);
    EXPECT_EQ(h.memo->toPlainText(), "");
    pointAt(*h.a);
    EXPECT_EQ(h.memo->toPlainText(), "Text of A");
    // The window's own entry has no text, so pointing at its margin clears the box.
    pointAt(h.window);
    EXPECT_EQ(h.memo->toPlainText(), "");
    // A move over a label that the label ignores reaches its parent too: the label keeps it.
    pointAt(*h.b);
    // The point is b's centre in window coordinates, as when the label passes a move on to its
    // parent; the panel must resolve it to the label under the point rather than treat it as the
    // window's margin.
    QMouseEvent passedOn(QEvent::MouseMove, QPointF(h.b->geometry().center()),
                         h.window.mapToGlobal(QPointF(h.b->geometry().center())), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&h.window, &passedOn);
    EXPECT_EQ(h.memo->toPlainText(), "Text of B");
    // Without mouse tracking, moves with no button held never reach the control, so hover help
    // would not appear.
    EXPECT_TRUE(h.a->hasMouseTracking()) << "plain mouse moves must reach the control";
}

TEST(HelpPanelTest, TheSameControlAgainDoesNotRedraw) {
    HelpWindow h;
    pointAt(*h.a);
    // Counts every rewrite of the box from here on.
    QSignalSpy redrawn(h.memo, &QPlainTextEdit::textChanged);
    // The same control again, by hover or by focus, causes no rewrite; b and then a give exactly
    // 2.
    pointAt(*h.a);
    focus(*h.a);
    EXPECT_EQ(redrawn.count(), 0);
    pointAt(*h.b);
    pointAt(*h.a);
    EXPECT_EQ(redrawn.count(), 2);
}

// A table names each control and what brings up its text; the window is named by its own name.
TEST(HelpPanelTest, AttachServesTheControlsOfItsTableAsEachLineSays) {
    QWidget window;
    window.setObjectName("TfrmHelp");
    auto* layout = new QVBoxLayout(&window);
    auto* a = new QCheckBox("A", &window);
    a->setObjectName("chkA");
    auto* b = new QLabel("B", &window);
    b->setObjectName("lblB");
    auto* plain = new QCheckBox("plain", &window);
    plain->setObjectName("chkPlain");
    auto* memo = new QPlainTextEdit(&window);
    for (QWidget* w : std::initializer_list<QWidget*>{a, b, plain, memo}) {
        layout->addWidget(w);
    }
    // Each trigger is used once, so every check below shows that an event of the wrong kind has no
    // effect.
    static constexpr HelpText kTable[] = {{"chkA", "Text of A", kOnFocus},
                                          {"lblB", "Text of B", kOnHover},
                                          {"chkPlain", nullptr, kOnBoth},
                                          {"TfrmHelp", nullptr, kOnHover}};
    HelpPanel::attach(window, *memo, kTable);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    focus(*a);
    EXPECT_EQ(memo->toPlainText(), "Text of A");
    focus(*plain);
    EXPECT_EQ(memo->toPlainText(), "") << "a line without text clears the box";
    // chkA is served on focus only, so hovering leaves the box as the text-less chkPlain left it.
    pointAt(*a); // served on focus only
    EXPECT_EQ(memo->toPlainText(), "");
    pointAt(*b);
    EXPECT_EQ(memo->toPlainText(), "Text of B");
    pointAt(window);
    EXPECT_EQ(memo->toPlainText(), "");
    // lblB is served on hover only, so focus leaves the box empty from the window's entry.
    focus(*b); // served when pointed at only
    EXPECT_EQ(memo->toPlainText(), "");
    EXPECT_TRUE(b->hasMouseTracking());
}

// A renamed control must not crash later or lose its help unnoticed: the window does not open.
TEST(HelpPanelDeathTest, AttachStopsOnANameNoControlCarries) {
    // The threadsafe style re-runs the test binary in the child, which avoids forking a process
    // that may already have other threads running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    static constexpr HelpText kTable[] = {{"chkRenamed", "Text", kOnFocus}};
    // The expected message names the missing control first and then the window's name.
    EXPECT_DEATH(
        {
            QWidget window;
            window.setObjectName("TfrmHelp");
            auto* memo = new QPlainTextEdit(&window);
            HelpPanel::attach(window, *memo, kTable);
        },
        "chkRenamed.*TfrmHelp");
}

// Real editors: the scan and selcall windows pass their own tables to the panel.
TEST(HelpPanelTest, EditorsHandTheirTablesToThePanel) {
    test::EditorHarness<TfrmScan> scan;
    scan.open();
    auto& memo = scan.find<QPlainTextEdit>("memoHelpText");
    EXPECT_TRUE(memo.isReadOnly());
    focus(scan.find<QComboBox>("cmbPriChkRate"));
    EXPECT_EQ(memo.toPlainText(),
              "Number of channels scanned before the priority channel is checked");
    pointAt(scan.find<QGroupBox>("gbDuplex"));
    EXPECT_EQ(memo.toPlainText(), "Select from channels 1 - 8 for duplex operation");
    // The scan window's OK has no text and clears the box, while the selcall window gives its OK a
    // text of its own.
    pointAt(scan.find<QPushButton>("OKBtn"));
    EXPECT_EQ(memo.toPlainText(), "");
    pointAt(scan.find<QLabel>("lblRecallM1"));
    EXPECT_EQ(memo.toPlainText(),
              "Set the priority channel. Used in group scan and also with the priority button");

    test::EditorHarness<TfrmSelcall> selcall;
    selcall.open();
    auto& selcallMemo = selcall.find<QPlainTextEdit>("memoHelpText");
    pointAt(selcall.find<QPushButton>("OKBtn"));
    EXPECT_EQ(selcallMemo.toPlainText(), "Save and exit.");
    pointAt(selcall.find<QCheckBox>("chkAppendAni"));
    EXPECT_EQ(selcallMemo.toPlainText(),
              "Append radio's own ident to transmitted selcalls.  The last N-digits of own ident "
              "are appended, where N is  the Appended ANI Length value.");
    focus(selcall.find<QLineEdit>("editLeadInDelay"));
    EXPECT_EQ(selcallMemo.toPlainText(), "Set the lead-in tone length.");
    // A foot panel of the selcall window clears the box, as the window margin does in the tests
    // above.
    pointAt(selcall.find<QWidget>("Panel2"));
    EXPECT_EQ(selcallMemo.toPlainText(), "");
}

} // namespace
} // namespace kav
