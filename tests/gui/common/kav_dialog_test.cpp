#include "gui/common/KavDialog.h"
#include "tests/support/GuiTestSupport.h"

#include <QLineEdit>
#include <QMainWindow>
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
