/*
 * Installs an event filter on one line edit and runs each key press that types one printable
 * character through a rule. The rule either passes the key unchanged, swallows it, or swaps in
 * another character, which is sent to the edit as a new key press. The resending_ flag keeps that
 * new press from being filtered again. The keys namespace holds the rules: they test plain ASCII
 * ranges, and most fold the character to upper case first.
 */
#include "gui/common/KeyFilter.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace kav {

// Parenting the filter to the edit makes the edit own it, so the filter is deleted with the edit.
KeyFilter::KeyFilter(QLineEdit& edit, Rule rule) : QObject(&edit), rule_(std::move(rule)) {}

KeyFilter* KeyFilter::install(QLineEdit& edit, Rule rule) {
    auto* filter = new KeyFilter(edit, std::move(rule));
    edit.installEventFilter(filter);
    edit.setContextMenuPolicy(Qt::NoContextMenu); // no Paste from the menu
    edit.setAcceptDrops(false);
    return filter;
}

bool KeyFilter::eventFilter(QObject* watched, QEvent* event) {
    // The changed key sent further down comes back through here while resending_ is set and must
    // pass untouched, or the rule would be asked about its own output.
    if (event->type() != QEvent::KeyPress || resending_) {
        return QObject::eventFilter(watched, event);
    }
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->matches(QKeySequence::Paste)) {
        return true;
    }
    const QString text = key->text();
    // Keys with no text or with more than one character reach the edit as they are.
    if (text.size() != 1 || !text.at(0).isPrint()) {
        return QObject::eventFilter(watched, event);
    }
    const std::optional<QChar> typed = rule_(text.at(0));
    if (!typed) {
        return true;
    }
    // When the rule returns the same character, the original event goes on, so no copy is sent.
    if (*typed == text.at(0)) {
        return QObject::eventFilter(watched, event);
    }
    // The edit handles the changed key as if it had been typed, mask and cursor included.
    QKeyEvent changed(QEvent::KeyPress, key->key(), key->modifiers(), QString(*typed));
    resending_ = true;
    QCoreApplication::sendEvent(watched, &changed);
    resending_ = false;
    return true;
}

namespace keys {

namespace {

// Checks the folded character, so 'a' becomes 'A' wherever 'A' is allowed; the capture-free
// lambdas passed in convert to this plain function pointer.
std::optional<QChar> upperIf(QChar typed, bool (*allowed)(QChar)) {
    const QChar upper = typed.toUpper();
    return allowed(upper) ? std::optional<QChar>(upper) : std::nullopt;
}

// Only '0' to '9'; the ranges here are deliberately ASCII, not Unicode categories.
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool isLetter(QChar c) {
    return c >= u'A' && c <= u'Z';
}

} // namespace

std::optional<QChar> digit(QChar typed) {
    return isDigit(typed) ? std::optional<QChar>(typed) : std::nullopt;
}

std::optional<QChar> digitOrBlank(QChar typed) {
    return isDigit(typed) || typed == u' ' ? std::optional<QChar>(typed) : std::nullopt;
}

std::optional<QChar> radioName(QChar typed) {
    return upperIf(typed,
                   [](QChar c) { return isDigit(c) || isLetter(c) || c == u'-' || c == u' '; });
}

std::optional<QChar> selcallCode(QChar typed) {
    return upperIf(typed,
                   [](QChar c) { return isDigit(c) || c == u'A' || c == u'F' || c == u' '; });
}

std::optional<QChar> selcallName(QChar typed) {
    return upperIf(typed, [](QChar c) {
        return isDigit(c) || isLetter(c) || c == u'-' || c == u'*' || c == u'_' || c == u' ';
    });
}

} // namespace keys

} // namespace kav
