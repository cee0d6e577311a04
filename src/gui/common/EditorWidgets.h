#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QBoxLayout;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDialog;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace kav {

// Controls of the editors, each named with the object name the tests and help tables use.
QCheckBox* newCheckBox(QWidget* parent, const QString& name, const QString& caption);
QRadioButton* newRadioButton(QWidget* parent, const QString& name, const QString& caption);
QLabel* newLabel(QWidget* parent, const QString& name, const QString& caption);

// What Enter does while a button has the focus: press the window's default button, as Enter in
// an edit does, or press the focused button itself (Qt's auto-default).
enum class EnterKey { PressesDefault, PressesFocused };
QPushButton* newButton(QWidget* parent, const QString& name, const QString& caption,
                       EnterKey enter = EnterKey::PressesDefault);
QGroupBox* newGroupBox(QWidget* parent, const QString& name, const QString& caption);

// A group box of radio buttons, one under another, captioned `items` and named name_0, name_1,
// ...; `group` gets them with their index as id.
QGroupBox* newRadioGroup(QWidget* parent, const QString& name, const QString& caption,
                         const QStringList& items, QButtonGroup*& group);
QLineEdit* newEdit(QWidget* parent, const QString& name);
// A drop-down list: items to choose from, no typing; dropped down it shows at most this many
// rows, whatever the style.
inline constexpr int kDropDownRows = 10;
QComboBox* newDropDownList(QWidget* parent, const QString& name);

// The foot of an editor: the help box `memoHelpText`, then `OKBtn` and `CancelBtn`. Cancel
// (and Escape) closes the dialog; OK is the default button and the caller connects it.
struct EditorFoot {
    QPlainTextEdit* memo;
    QPushButton* ok;
    QPushButton* cancel;
};
EditorFoot addEditorFoot(QDialog& dialog, QBoxLayout& layout);

// Check boxes for channels 1-80 captioned with their numbers, in 8 columns of 10 (channels
// 1-10 in the first), named name(channel); in channel order.
std::vector<QCheckBox*> addChannelBoxes(QWidget* parent, QGridLayout& grid,
                                        const std::function<QString(int channel)>& name);

// Every box ticked or cleared.
void setAll(const std::vector<QCheckBox*>& boxes, bool checked);

} // namespace kav
