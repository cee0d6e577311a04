/*
 * Places two auto-repeating arrow buttons beside a line edit and keeps an integer position that
 * the edit shows. Clicks and the Up and Down keys in the edit both go through stepBy(). It first
 * reads back whatever was typed, then moves by the step and clamps to the range. An optional
 * validator refuses typing beyond the maximum.
 */
#include "gui/common/UpDown.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValidator>
#include <algorithm>

namespace kav {

namespace {

constexpr int kButtonWidth = 16;

QToolButton* arrowButton(QWidget* parent, Qt::ArrowType arrow) {
    auto* b = new QToolButton(parent);
    b->setArrowType(arrow);
    b->setAutoRepeat(true);
    // The arrows never take focus, so after a click typing goes on in the edit.
    b->setFocusPolicy(Qt::NoFocus);
    // The ignored vertical policy lets the column split the fixed height between the two arrows.
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    b->setFixedWidth(kButtonWidth);
    return b;
}

// Whole numbers up to the spin's maximum. A number below its minimum is still being typed (10
// begins with 1); one above the maximum cannot become valid by typing on, so it is refused.
class RangeValidator : public QValidator {
public:
    RangeValidator(const UpDown& spin, QObject* parent) : QValidator(parent), spin_(spin) {}
    State validate(QString& input, int&) const override {
        if (input.isEmpty()) {
            return Intermediate;
        }
        // QChar::isDigit also admits non-ASCII digits; text that then fails to parse is refused
        // below.
        if (!std::all_of(input.begin(), input.end(), [](QChar c) { return c.isDigit(); })) {
            return Invalid;
        }
        bool number = false;
        const qlonglong value = input.toLongLong(&number);
        if (!number || value > spin_.maximum()) {
            return Invalid;
        }
        // With a range of 10 to 50, "1" is Intermediate, "15" Acceptable and "60" Invalid.
        return value < spin_.minimum() ? Intermediate : Acceptable;
    }

private:
    const UpDown& spin_;
};

} // namespace

UpDown::UpDown(QLineEdit& buddy, QWidget* parent)
    : QWidget(parent), buddy_(buddy), up_(arrowButton(this, Qt::UpArrow)),
      down_(arrowButton(this, Qt::DownArrow)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(up_);
    column->addWidget(down_);
    // As tall as the edit, whatever room the layout offers.
    setFixedSize(kButtonWidth, buddy_.sizeHint().height());
    connect(up_, &QToolButton::clicked, this, [this] { stepBy(1); });
    connect(down_, &QToolButton::clicked, this, [this] { stepBy(-1); });
    buddy_.installEventFilter(this);
    setPosition(0);
}

void UpDown::setRange(int minimum, int maximum) {
    minimum_ = minimum;
    // A maximum below the minimum collapses the range to the minimum, and the current position is
    // clamped into the new range.
    maximum_ = std::max(minimum, maximum);
    setPosition(position_);
}

void UpDown::setSingleStep(int step) {
    // Steps below one become one, so an arrow never stalls or runs backwards.
    step_ = std::max(step, 1);
}

void UpDown::setPosition(int position) {
    position_ = std::clamp(position, minimum_, maximum_);
    buddy_.setText(QString::number(position_));
}

void UpDown::stepBy(int steps) {
    // Typed text is read first: after typing 25 in a range of 0 to 99, Up gives 26, not the old
    // position plus one.
    takeBuddyText();
    setPosition(position_ + steps * step_);
    emit stepped(steps);
}

void UpDown::takeBuddyText() {
    bool number = false;
    const qlonglong typed = buddy_.text().toLongLong(&number);
    if (number) {
        // Clamping as a long long before narrowing keeps a number typed beyond int's range from
        // wrapping; text that is not a number leaves the position as it was.
        position_ = static_cast<int>(std::clamp<qlonglong>(typed, minimum_, maximum_));
    }
}

void UpDown::refuseTypingOutsideRange() {
    buddy_.setValidator(new RangeValidator(*this, &buddy_));
}

bool UpDown::eventFilter(QObject* watched, QEvent* event) {
    // A disabled spin leaves the arrow keys to the edit.
    if (watched == &buddy_ && event->type() == QEvent::KeyPress && isEnabled()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            stepBy(key == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kav
