#include "gui/common/HelpPanel.h"
#include "gui/common/KavDialog.h"
#include "tests/support/GuiTestSupport.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace kav {
namespace {

// A window whose load fills an edit and puts the focus on the second of two edits, and which
// notes where it stood during the load and when it hid.
class ProbeDialog : public KavDialog {
public:
    explicit ProbeDialog(QWidget* owner) : KavDialog(owner) {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(first);
        layout->addWidget(second);
        foot = addOkCancel(*this, *layout,
                           {.okName = "btnOK",
                            .cancelName = "btnCancel",
                            .orientation = Qt::Horizontal,
                            .cancelTakesEnter = false});
        connect(foot.ok, &QPushButton::clicked, this, &QDialog::accept);
    }

    QLineEdit* first = new QLineEdit(this);
    QLineEdit* second = new QLineEdit(this);
    FootButtons foot{};
    int loads = 0;
    int hides = 0;
    QPoint placedAtLoad;

private:
    void FormShow() override {
        ++loads;
        placedAtLoad = pos();
        second->setText(QString("load %1").arg(loads));
        second->setFocus();
    }
    void FormHide() override { ++hides; }
};

TEST(KavDialogTest, LoadsOnEveryShowPlacedOverItsOwnerAndKeepsTheFocusTheLoadSet) {
    QMainWindow owner;
    owner.setGeometry(300, 200, 640, 480);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    ProbeDialog dialog(&owner);

    for (int showing = 1; showing <= 2; ++showing) {
        SCOPED_TRACE(showing);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_EQ(dialog.loads, showing);
        EXPECT_EQ(dialog.second->text(), QString("load %1").arg(showing));
        EXPECT_EQ(dialog.focusWidget(), dialog.second) << "the dialog's own pick of focus won";
        EXPECT_EQ(dialog.placedAtLoad, dialog.pos()) << "a message the load shows comes up "
                                                        "over the window, not where it stood";
        EXPECT_NE(dialog.pos(), QPoint(0, 0));
        test::click(dialog, "btnCancel");
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.hides, showing);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
}

// A window whose load picks no focus and whose help box shows the text of the field entered.
class HelpedDialog : public KavDialog {
public:
    HelpedDialog() {
        setObjectName("helpedDialog");
        auto* layout = new QVBoxLayout(this);
        hidden->setVisible(false);
        for (QWidget* w : std::initializer_list<QWidget*>{hidden, first, second, memo}) {
            layout->addWidget(w);
        }
        hidden->setObjectName("edtHidden");
        first->setObjectName("edtFirst");
        second->setObjectName("edtSecond");
        HelpPanel::attach(*this, *memo, kTexts);
    }
    static constexpr HelpText kTexts[] = {{"edtSecond", "Text of the second", kOnFocus}};
    QLineEdit* hidden = new QLineEdit(this);
    QLineEdit* first = new QLineEdit(this);
    QLineEdit* second = new QLineEdit(this);
    QPlainTextEdit* memo = new QPlainTextEdit(this);
};

// A reopened window puts the focus on its first field, not the one used last (a digit typed at
// once went into another field and on to the radio), and shows no help left from before.
TEST(KavDialogTest, EveryShowingFocusesTheFirstFieldAndClearsTheHelp) {
    HelpedDialog dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QApplication::setActiveWindow(&dialog);
    EXPECT_EQ(dialog.focusWidget(), dialog.first);
    dialog.second->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(dialog.memo->toPlainText(), "Text of the second");
    dialog.hide();

    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QApplication::setActiveWindow(&dialog);
    EXPECT_EQ(dialog.focusWidget(), dialog.first);
    EXPECT_EQ(dialog.memo->toPlainText(), "");
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_7);
    EXPECT_EQ(dialog.first->text(), "7");
    EXPECT_EQ(dialog.second->text(), "");
}

TEST(KavDialogTest, FootCarriesTheWindowsNamesAndEnterHandling) {
    ProbeDialog dialog(nullptr);
    EXPECT_EQ(dialog.foot.ok->objectName(), "btnOK");
    EXPECT_EQ(dialog.foot.ok->text(), "OK");
    EXPECT_TRUE(dialog.foot.ok->isDefault());
    EXPECT_TRUE(dialog.foot.ok->autoDefault());
    EXPECT_EQ(dialog.foot.cancel->objectName(), "btnCancel");
    EXPECT_EQ(dialog.foot.cancel->text(), "Cancel");
    EXPECT_FALSE(dialog.foot.cancel->autoDefault());
    // A row: OK left of Cancel, both at the right.
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_LT(dialog.foot.ok->x(), dialog.foot.cancel->x());
    EXPECT_EQ(dialog.foot.ok->y(), dialog.foot.cancel->y());
    // Enter in an edit presses OK, the default button.
    QTest::keyClick(dialog.second, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
}

} // namespace
} // namespace kav
