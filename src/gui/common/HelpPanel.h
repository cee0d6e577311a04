#pragma once

#include <QObject>
#include <map>
#include <span>
#include <vector>

class QPlainTextEdit;
class QWidget;

namespace kav {

// What brings up a control's help text: its taking the keyboard focus, the mouse pointing at
// it, or both.
enum HelpOn : unsigned { kOnFocus = 1, kOnHover = 2, kOnBoth = kOnFocus | kOnHover };

// One line of a window's help table: a control's object name, the text shown for it (nullptr:
// the control clears the box, as group boxes and the OK button do) and what brings it up.
struct HelpText {
    const char* control;
    const char* text;
    unsigned on = kOnBoth;
};

// The read-only help box at the foot of an editor. It shows the help text of the control last
// entered (keyboard focus) or pointed at (mouse), looked up by object name in the editor's
// table; a control the table does not name clears the box. Serving the control served last
// does nothing, so moving the mouse over a control does not redraw its text.
class HelpPanel : public QObject {
    Q_OBJECT

public:
    // A panel in `memo` serving every control of `window` that `table` names (the window
    // itself by its own object name), as each line says. A name no control of the window
    // carries stops the program, naming the control and the window: a renamed control must not
    // lose its help unnoticed. `table` must outlive the panel (windows pass static tables).
    static HelpPanel* attach(QWidget& window, QPlainTextEdit& memo,
                             std::span<const HelpText> table);

    // Other texts from now on (an editor whose texts depend on what it shows); which controls
    // are served stays as it was.
    void setTexts(std::span<const HelpText> texts) {
        texts_ = texts;
        served_ = nullptr;
    }

    // Shows the text for `control` unless it was served last.
    void serve(const QObject* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    HelpPanel(QPlainTextEdit& memo, std::span<const HelpText> texts);
    void watch(QWidget* control, unsigned on);

    QPlainTextEdit& memo_;
    std::span<const HelpText> texts_;
    std::map<const QObject*, unsigned> triggers_;
    const QObject* served_ = nullptr;
};

} // namespace kav
