#include "gui/common/KavDialog.h"

#include <QBoxLayout>
#include <QHideEvent>
#include <QPushButton>
#include <QShowEvent>

namespace kav {

void KavDialog::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) {
        placeOverOwner();
        FormShow();
    }
    QDialog::showEvent(event);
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
