/*
 * Shows help text for the control in use: attach finds each control a table names, registers its
 * trigger bits with watch and makes the panel its event filter; eventFilter turns focus-in and
 * pointer events into serve calls, and serve looks the text up by object name. triggers_ maps each
 * watched control to its bits, and served_ is the control shown last, so repeats are skipped.
 */
#include "gui/common/HelpPanel.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QWidget>
#include <algorithm>
#include <optional>

namespace kav {

HelpPanel::HelpPanel(QPlainTextEdit& memo, std::span<const HelpText> texts)
    : QObject(&memo), memo_(memo), texts_(texts) {}

HelpPanel* HelpPanel::attach(QWidget& window, QPlainTextEdit& memo,
                             std::span<const HelpText> table) {
    auto* panel = new HelpPanel(memo, table);
    for (const HelpText& line : table) {
        // The window is matched by its own name because findChild searches only its children.
        QWidget* control = window.objectName() == line.control
                               ? &window
                               : window.findChild<QWidget*>(line.control);
        if (control == nullptr) {
            qFatal("Help text for %s, but %s has no control of that name", line.control,
                   qPrintable(window.objectName()));
        }
        if ((line.on & kOnHover) != 0) {
            // Mouse tracking makes MouseMove arrive with no button pressed, which hovering needs.
            control->setMouseTracking(true);
        }
        panel->watch(control, line.on);
    }
    return panel;
}

void HelpPanel::watch(QWidget* control, unsigned on) {
    // operator[] inserts 0 for a new control, so the filter and the destroyed hook go in once per
    // control even when the table names it twice; each later line only ORs in its bits.
    auto& triggers = triggers_[control];
    if (triggers == 0) {
        control->installEventFilter(this);
        connect(control, &QObject::destroyed, this, [this](QObject* gone) {
            // A destroyed control's entry goes and served_ is cleared, so a new object at the same
            // address is not taken as already served.
            triggers_.erase(gone);
            if (served_ == gone) {
                served_ = nullptr;
            }
        });
    }
    triggers |= on;
}

void HelpPanel::serve(const QObject* control) {
    if (control == served_) {
        return;
    }
    served_ = control;
    const QString name = control != nullptr ? control->objectName() : QString();
    // The first table line with the name wins; a found line with a nullptr text clears the box
    // like an unnamed control.
    const auto found = std::find_if(texts_.begin(), texts_.end(),
                                    [&](const HelpText& h) { return name == h.control; });
    if (found != texts_.end() && found->text != nullptr) {
        memo_.setPlainText(found->text);
    } else {
        memo_.clear();
    }
}

namespace {

// Where the pointer is over a control, when the event says so.
std::optional<QPoint> pointerAt(const QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseMove:
        return static_cast<const QMouseEvent*>(event)->position().toPoint();
    case QEvent::Enter:
        return static_cast<const QEnterEvent*>(event)->position().toPoint();
    default:
        return std::nullopt;
    }
}

} // namespace

bool HelpPanel::eventFilter(QObject* watched, QEvent* event) {
    const auto it = triggers_.find(watched);
    if (it == triggers_.end()) {
        return QObject::eventFilter(watched, event);
    }
    // Focus-in serves only with kOnFocus set; pointer events serve only with kOnHover set.
    if (event->type() == QEvent::FocusIn && (it->second & kOnFocus) != 0) {
        serve(watched);
    } else if (const auto at = pointerAt(event); at && (it->second & kOnHover) != 0) {
        // A move the control under the pointer ignored travels on to its parents: only the
        // control under the pointer is served, as if the parents never saw it.
        if (static_cast<QWidget*>(watched)->childAt(*at) == nullptr) {
            serve(watched);
        }
    }
    // Every event is passed on: the panel only watches and never consumes one.
    return QObject::eventFilter(watched, event);
}

} // namespace kav
