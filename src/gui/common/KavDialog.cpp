#include "gui/common/KavDialog.h"

#include "gui/common/HelpPanel.h"

#include <QBoxLayout>
#include <QHideEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>

namespace kav {

void KavDialog::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) {
        placeOverOwner();
        startAfresh();
        QWidget* first = focusWidget();
        FormShow();
        if (focusWidget() == first) {
            focusFirstField(); // again: the load may have shown or enabled an earlier one
        }
    }
    QDialog::showEvent(event);
}

// A showing starts where a new window would: the focus on the first field, not on the one used
// last time (a digit typed at once must not land in some other field), and no help text left
// from before.
void KavDialog::startAfresh() {
    for (HelpPanel* help : findChildren<HelpPanel*>()) {
        help->serve(nullptr);
        if (auto* memo = qobject_cast<QPlainTextEdit*>(help->parent())) {
            memo->clear();
        }
    }
    focusFirstField();
}

void KavDialog::focusFirstField() {
    for (QWidget* w = nextInFocusChain(); w != nullptr && w != this; w = w->nextInFocusChain()) {
        if (isAncestorOf(w) && w->isVisibleTo(this) && w->isEnabledTo(this) &&
            (w->focusPolicy() & Qt::TabFocus) != 0) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

// Where QDialog's own show handling puts the window, done before the load too: a message the load
// shows comes up over the window, not over where it stood before.
void KavDialog::placeOverOwner() {
    if (testAttribute(Qt::WA_Moved)) {
        return;
    }
    const Qt::WindowStates state = windowState();
    adjustPosition(parentWidget());
    setAttribute(Qt::WA_Moved, false); // not a place the person chose: the next show places it
    if (state != windowState()) {
        setWindowState(state);
    }
}

void KavDialog::hideEvent(QHideEvent* event) {
    if (!event->spontaneous()) {
        FormHide();
    }
    QDialog::hideEvent(event);
}

FootButtons addOkCancel(QDialog& dialog, QBoxLayout& layout, const FootStyle& style) {
    auto* ok = new QPushButton("OK", &dialog);
    ok->setObjectName(style.okName);
    ok->setAutoDefault(style.okTakesEnter);
    ok->setDefault(style.okIsDefault);
    auto* cancel = new QPushButton("Cancel", &dialog);
    cancel->setObjectName(style.cancelName);
    cancel->setAutoDefault(style.cancelTakesEnter);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);

    const bool row = style.orientation == Qt::Horizontal;
    auto* buttons = row ? static_cast<QBoxLayout*>(new QHBoxLayout) : new QVBoxLayout;
    if (row && style.stretch) {
        buttons->addStretch();
    }
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    if (!row && style.stretch) {
        buttons->addStretch();
    }
    layout.addLayout(buttons);
    return {ok, cancel};
}

} // namespace kav
