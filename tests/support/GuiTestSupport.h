#pragma once

#include "tests/support/ModalDialog.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace kav::test {

// Clicks the button (push button, check box, radio button), or triggers the menu item, named
// `name` the way a person could: it must exist, be shown and be enabled, otherwise the test
// fails naming the control.
inline ::testing::AssertionResult tryClick(QWidget& window, const char* name) {
    if (auto* button = window.findChild<QAbstractButton*>(name)) {
        if (!button->isVisibleTo(&window)) {
            return ::testing::AssertionFailure() << name << " is hidden";
        }
        if (!button->isEnabled()) {
            return ::testing::AssertionFailure() << name << " is disabled";
        }
        button->click();
        return ::testing::AssertionSuccess();
    }
    if (auto* action = window.findChild<QAction*>(name)) {
        if (!action->isVisible()) {
            return ::testing::AssertionFailure() << name << " is hidden";
        }
        if (!action->isEnabled()) {
            return ::testing::AssertionFailure() << name << " is disabled";
        }
        action->trigger();
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "no control named " << name;
}

#define KAV_CLICK(window, name) ASSERT_TRUE(::kav::test::tryClick((window), (name)))

inline void click(QWidget& window, const char* name) {
    EXPECT_TRUE(tryClick(window, name));
}

// The control named `name`; a missing one fails the test, naming it.
template <typename T> T& control(QWidget& window, const char* name) {
    T* found = window.findChild<T*>(name);
    if (found == nullptr) {
        ADD_FAILURE() << "no control named " << name;
        throw std::runtime_error(std::string("no control named ") + name);
    }
    return *found;
}

// Clicks `name` in `window` and runs `act` on the modal dialog the click opens; the dialog is
// closed with Cancel afterwards if `act` left it open. Returns the dialog, or nullptr when the
// click opened none.
inline QDialog* onModalOpenedBy(QWidget& window, const char* name,
                                const std::function<void(QDialog&)>& act) {
    const auto watch = whenModal<QDialog>(act, Modal::MayNotOpen);
    EXPECT_TRUE(tryClick(window, name));
    return watch->finish(); // a modal dialog has come and gone inside the click, or never came
}

// A control's object name and the caption it shows.
struct Caption {
    const char* control;
    const char* caption;
};

// Every control the table names exists in `window` and shows its caption: a button's or a
// label's text, a group box's title.
inline void expectCaptions(QWidget& window, std::initializer_list<Caption> table) {
    for (const Caption& line : table) {
        auto* w = window.findChild<QWidget*>(line.control);
        if (w == nullptr) {
            ADD_FAILURE() << "no control named " << line.control;
            continue;
        }
        QString shown;
        if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            shown = button->text();
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            shown = label->text();
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            shown = group->title();
        } else {
            ADD_FAILURE() << line.control << " shows no caption";
            continue;
        }
        EXPECT_EQ(shown.toStdString(), line.caption) << line.control;
    }
}

// Every visible named control lies inside its parent, at least at its minimum size (so no caption
// is cut), and overlaps none of its visible siblings.
inline void expectLaidOutCleanly(QWidget& window) {
    const auto isControl = [](const QWidget* w) {
        return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLabel*>(w) ||
               qobject_cast<const QComboBox*>(w) || qobject_cast<const QLineEdit*>(w) ||
               qobject_cast<const QGroupBox*>(w) || qobject_cast<const QTabWidget*>(w);
    };
    for (QWidget* w : window.findChildren<QWidget*>()) {
        // Unnamed widgets are parts of a control (the arrows of spin buttons, say).
        if (!isControl(w) || !w->isVisibleTo(&window) || w->parentWidget() == nullptr ||
            w->objectName().isEmpty() || w->objectName().startsWith("qt_")) {
            continue;
        }
        const std::string name = w->objectName().toStdString();
        EXPECT_TRUE(w->parentWidget()->rect().contains(w->geometry()))
            << name << " leaves its parent";
        const QSize minimum = w->minimumSizeHint();
        EXPECT_GE(w->width(), minimum.width()) << name << " is cut";
        EXPECT_GE(w->height(), minimum.height()) << name << " is cut";
        for (QWidget* other :
             w->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (other != w && isControl(other) && other->isVisibleTo(&window) &&
                !other->objectName().isEmpty() && !other->objectName().startsWith("qt_")) {
                EXPECT_FALSE(other->geometry().intersects(w->geometry()))
                    << name << " overlaps " << other->objectName().toStdString();
            }
        }
    }
}

} // namespace kav::test
