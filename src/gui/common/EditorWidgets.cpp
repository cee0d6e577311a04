/*
 * Builds the editors' controls, each given its object name on creation and owned by the Qt parent
 * passed in. addEditorFoot puts the help memo and addOkCancel's OK and Cancel in one row under the
 * editor's layout, addChannelBoxes fills a grid with channel boxes column by column, and setAll
 * ticks or clears a set of them.
 */
#include "gui/common/EditorWidgets.h"

#include "gui/common/KavDialog.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace kav {

namespace {

// Ten rows for eighty channels give eight columns.
constexpr int kChannelRows = 10;
constexpr int kChannelCount = 80;
constexpr int kHelpLines = 3;

template <typename T> T* named(T* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
}

} // namespace

QCheckBox* newCheckBox(QWidget* parent, const QString& name, const QString& caption) {
    return named(new QCheckBox(caption, parent), name);
}

QRadioButton* newRadioButton(QWidget* parent, const QString& name, const QString& caption) {
    return named(new QRadioButton(caption, parent), name);
}

QLabel* newLabel(QWidget* parent, const QString& name, const QString& caption) {
    return named(new QLabel(caption, parent), name);
}

QPushButton* newButton(QWidget* parent, const QString& name, const QString& caption,
                       EnterKey enter) {
    auto* b = named(new QPushButton(caption, parent), name);
    // Auto-default only for PressesFocused; otherwise Enter on the focused button presses the
    // dialog's default button.
    b->setAutoDefault(enter == EnterKey::PressesFocused);
    return b;
}

QGroupBox* newGroupBox(QWidget* parent, const QString& name, const QString& caption) {
    return named(new QGroupBox(caption, parent), name);
}

QGroupBox* newRadioGroup(QWidget* parent, const QString& name, const QString& caption,
                         const QStringList& items, QButtonGroup*& group) {
    QGroupBox* box = newGroupBox(parent, name, caption);
    // The group is a child of the box and goes with it; ids equal the item indices, so checkedId()
    // gives the chosen item's index, or -1 with none chosen.
    group = new QButtonGroup(box);
    auto* column = new QVBoxLayout(box);
    for (int i = 0; i < items.size(); ++i) {
        // For name "grp" the third item is named "grp_2".
        QRadioButton* item = newRadioButton(box, QString("%1_%2").arg(name).arg(i), items[i]);
        group->addButton(item, i);
        column->addWidget(item);
    }
    return box;
}

QLineEdit* newEdit(QWidget* parent, const QString& name) {
    return named(new QLineEdit(parent), name);
}

QComboBox* newDropDownList(QWidget* parent, const QString& name) {
    auto* list = named(new QComboBox(parent), name);
    list->setEditable(false);
    // Dropped down it shows ten rows and scrolls. Styles that pop a list up as a menu (Fusion)
    // ignore the row count and open at the screen's full height, so the list popup is asked for.
    list->setMaxVisibleItems(kDropDownRows);
    list->setStyleSheet("QComboBox { combobox-popup: 0; }");
    return list;
}

EditorFoot addEditorFoot(QDialog& dialog, QBoxLayout& layout) {
    auto* row = new QHBoxLayout;
    auto* memo = named(new QPlainTextEdit(&dialog), "memoHelpText");
    memo->setReadOnly(true);
    memo->setFocusPolicy(Qt::NoFocus);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Three lines of text plus frame and document margin at top and bottom: with line spacing 16,
    // frame 1 and margin 4 that is 48 + 2 * 5 = 58 pixels.
    memo->setFixedHeight(
        memo->fontMetrics().lineSpacing() * kHelpLines +
        2 * (memo->frameWidth() + static_cast<int>(memo->document()->documentMargin())));
    // Stretch 1 gives the memo all the width the buttons leave.
    row->addWidget(memo, 1);
    // Enter on a focused Cancel still means OK, as in an edit.
    const FootButtons buttons = addOkCancel(dialog, *row, {.cancelTakesEnter = false});
    layout.addLayout(row);
    return {memo, buttons.ok, buttons.cancel};
}

std::vector<QCheckBox*> addChannelBoxes(QWidget* parent, QGridLayout& grid,
                                        const std::function<QString(int channel)>& name) {
    std::vector<QCheckBox*> boxes;
    grid.setVerticalSpacing(0); // ten rows of boxes read as a table
    for (int channel = 1; channel <= kChannelCount; ++channel) {
        auto* box = new QCheckBox(QString::number(channel), parent);
        box->setObjectName(name(channel));
        // Column-major placement: channel 1 goes to row 0, column 0; channel 11 to row 0, column
        // 1; channel 80 to row 9, column 7.
        grid.addWidget(box, (channel - 1) % kChannelRows, (channel - 1) / kChannelRows);
        boxes.push_back(box);
    }
    return boxes;
}

void setAll(const std::vector<QCheckBox*>& boxes, bool checked) {
    for (QCheckBox* box : boxes) {
        // setChecked emits toggled only for boxes whose state changes.
        box->setChecked(checked);
    }
}

} // namespace kav
