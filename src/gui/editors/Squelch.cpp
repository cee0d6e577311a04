/*
 * Builds and runs the squelch dialog: a level group and a timing group, each value held by an
 * UpDown whose buddy is a narrow line edit. FormShow reloads SquelchSettings from the image on
 * every showing and sets the three spins. OK folds any typed text into the spins, copies the
 * loaded settings, overwrites the three edited values and stores the result. The loaded copy
 * carries whatever else SquelchSettings holds, so a store changes only what the dialog edits.
 */
#include "gui/editors/Squelch.h"

#include "core/workflow/AppContext.h"
#include "gui/common/EditorWidgets.h"
#include "gui/common/UpDown.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kav {

namespace {

// Width in pixels of every numeric edit; its spin buttons sit right against it because addSpinEdit
// sets the row's spacing to zero.
constexpr int kEditWidth = 40;

// An edit for whole numbers within its range, with its spin buttons beside it.
UpDown* addSpinEdit(QWidget* parent, QHBoxLayout& row, QLineEdit*& edit, const char* editName,
                    const char* spinName, int minimum, int maximum, int step) {
    edit = newEdit(parent, editName);
    edit->setFixedWidth(kEditWidth);
    auto* spin = new UpDown(*edit, parent);
    spin->setObjectName(spinName);
    spin->setRange(minimum, maximum);
    spin->refuseTypingOutsideRange();
    spin->setSingleStep(step);
    // Zero spacing joins the edit and its buttons into one control; callers add their own gaps, as
    // the timing rows do with a 4-pixel space before the unit.
    row.setSpacing(0);
    row.addWidget(edit);
    row.addWidget(spin);
    return spin;
}

} // namespace

TfrmSquelch::TfrmSquelch(AppContext& context, QWidget* parent) : KavDialog(parent), ctx_(context) {
    setObjectName("TfrmSquelch");
    setWindowTitle("Squelch");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    auto* groups = new QHBoxLayout;
    groups->setSpacing(6);
    groups->addWidget(createLevelGroup());
    // The timing group takes all spare width (stretch 1), while the level group keeps its natural
    // width.
    groups->addWidget(createTimingGroup(), 1);
    layout->addLayout(groups, 1);

    const FootButtons foot = addOkCancel(*this, *layout,
                                         {.okName = "btnOK",
                                          .cancelName = "btnCancel",
                                          .orientation = Qt::Horizontal,
                                          .okTakesEnter = false,
                                          .cancelTakesEnter = false});
    connect(foot.ok, &QPushButton::clicked, this, &TfrmSquelch::btnOKClick);

    // The dialog is fixed at 422 by 170 unless the layout needs more: expandedTo keeps the larger
    // value in each dimension, so the controls are never squeezed below their minimum size.
    setFixedSize(QSize(kClientWidth, kClientHeight).expandedTo(minimumSizeHint()));
}

QGroupBox* TfrmSquelch::createLevelGroup() {
    gbSquelchLevel_ = newGroupBox(this, "gbSquelchLevel", "Squelch Level");
    auto* row = new QHBoxLayout(gbSquelchLevel_);
    row->addWidget(newLabel(gbSquelchLevel_, "lblSql", "SQL"));
    auto* spinRow = new QHBoxLayout;
    udSqlLevel_ =
        addSpinEdit(gbSquelchLevel_, *spinRow, editSqlLevel_, "editSqlLevel", "udSqlLevel",
                    SquelchSettings::kMinLevel, SquelchSettings::kMaxLevel, 1);
    row->addLayout(spinRow);
    row->addStretch();
    // Placeholder position only; FormShow replaces it with the loaded level before the dialog is
    // seen.
    udSqlLevel_->setPosition(1);
    return gbSquelchLevel_;
}

QGroupBox* TfrmSquelch::createTimingGroup() {
    QGroupBox* group = newGroupBox(this, "GroupBox1", "Squelch Timing");
    auto* grid = new QGridLayout(group);
    grid->setHorizontalSpacing(4);
    // Each timing row puts its caption in column 0 and the edit, spin and "(ms)" unit in column 1.
    // Label names derive from the edit name, e.g. editMuteDebounceLabel and editMuteDebounceUnit.
    // Both timing ranges start at 0.
    const auto addRow = [&](int row, const char* caption, QLineEdit*& edit, const char* editName,
                            const char* spinName, int maximum, int step) {
        grid->addWidget(newLabel(group, QString(editName) + "Label", caption), row, 0);
        auto* cell = new QHBoxLayout;
        UpDown* spin = addSpinEdit(group, *cell, edit, editName, spinName, 0, maximum, step);
        cell->addSpacing(4);
        cell->addWidget(newLabel(group, QString(editName) + "Unit", "(ms)"));
        cell->addStretch();
        grid->addLayout(cell, row, 1);
        return spin;
    };
    udMuteDebounce_ = addRow(0, "Mute Open Debounce Time:", editMuteDebounce_, "editMuteDebounce",
                             "udMuteDebounce", SquelchSettings::kMaxDebounceMs, 1);
    // The minimum open time moves by SquelchSettings::kMinOpenStepMs per click, not by 1 like the
    // debounce time.
    udMuteOpen_ = addRow(1, "Minimum Mute Open Time:", editMuteOpen_, "editMuteOpen", "udMuteOpen",
                         SquelchSettings::kMaxMinOpenMs, SquelchSettings::kMinOpenStepMs);
    return group;
}

void TfrmSquelch::FormShow() {
    loaded_ = SquelchSettings::load(ctx_.image(), ctx_.models(), ctx_.config());
    // A hidden level group still gets the loaded level in its spin, so OK writes that level back
    // unchanged.
    gbSquelchLevel_->setVisible(loaded_.levelShown);
    udSqlLevel_->setPosition(loaded_.level);
    udMuteDebounce_->setPosition(loaded_.debounceMs);
    udMuteOpen_->setPosition(loaded_.minOpenMs);
}

void TfrmSquelch::btnOKClick() {
    // Numbers typed into the edits count as if the spin buttons had set them.
    for (UpDown* spin : {udSqlLevel_, udMuteDebounce_, udMuteOpen_}) {
        spin->takeBuddyText();
    }
    // Starting from loaded_ keeps every field without a control here as it was loaded; only the
    // three edited values are replaced before storing.
    SquelchSettings s = loaded_;
    s.level = udSqlLevel_->position();
    s.debounceMs = udMuteDebounce_->position();
    s.minOpenMs = udMuteOpen_->position();
    store(s, ctx_.image(), ctx_.models());
    accept();
}

} // namespace kav
