#pragma once

#include <QDialog>

class QBoxLayout;
class QPushButton;

namespace kav {

// The base of the program's dialogs: what a window shows is loaded each time the program shows
// it, and what it runs while shown stops when the program hides it.
//
// Order: FormShow() runs before QDialog's own show handling (and so before the first paint and
// before the dialog picks a focus), so the first paint shows loaded values and a focus the load
// sets holds. The window is already placed over its owner then, so a message box the load shows
// comes up over it. FormHide() runs when the window is hidden by OK, Cancel, Esc, the close box
// or its owner closing, before QDialog's own hide handling.
//
// The desktop hiding and showing a window on its own (minimised with its owner, then restored)
// calls neither: the window goes on as it was, and comes back as it was left.
//
// A window adopts it by deriving from KavDialog instead of QDialog and moving its load into
// FormShow() and what its hideEvent stopped into FormHide(); it overrides neither showEvent nor
// hideEvent.
class KavDialog : public QDialog {
    Q_OBJECT

public:
    using QDialog::QDialog;

protected:
    // Loads what the window shows; the default loads nothing.
    virtual void FormShow() {}
    // Stops what the window runs while shown (timers, polling); the default stops nothing.
    virtual void FormHide() {}

    void showEvent(QShowEvent* event) final;
    void hideEvent(QHideEvent* event) final;

private:
    void placeOverOwner();
    void startAfresh();
    void focusFirstField();
};

// How a window's OK and Cancel buttons are named and take Enter.
struct FootStyle {
    const char* okName = "OKBtn";
    const char* cancelName = "CancelBtn";
    // Vertical: a column, OK over Cancel, spare room below; horizontal: a row at the right.
    Qt::Orientation orientation = Qt::Vertical;
    bool stretch = true; // the spare room beside the buttons; false: none
    // OK is the default button: Enter anywhere in the window presses it.
    bool okIsDefault = true;
    // A button that has the focus takes Enter itself (Qt's auto-default).
    bool okTakesEnter = true;
    bool cancelTakesEnter = true;
};

struct FootButtons {
    QPushButton* ok;
    QPushButton* cancel;
};

// OK and Cancel, captioned so, laid out as `style` says and added to `layout`. Cancel rejects
// the dialog; the caller connects OK.
FootButtons addOkCancel(QDialog& dialog, QBoxLayout& layout, const FootStyle& style = {});

} // namespace kav
