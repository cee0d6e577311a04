/*
 * Places and runs a modeless monitor log window. monitorPosition tries four places around the
 * owner, each shifted by the window's cascade index and clamped onto the screen, and takes the
 * first that keeps clear of the owner's buttons. The window holds a queue of notices that its
 * source posts and a batch of lines built from them. The paint timer's flush hands each notice to
 * the subclass's handle, then appends the whole batch to the log in one call. Showing clears
 * everything, attaches and starts running; hiding detaches, stops the timer, flushes what remains
 * and leaves the window paused.
 */
#include "gui/engineering/MonitorForm.h"

#include "gui/common/EditorWidgets.h"
#include "gui/engineering/MonitorLog.h"

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace kav {

namespace {

constexpr int kLogWidth = 620;
constexpr int kLogHeight = 360;

} // namespace

namespace {

constexpr int kCascadeStep = 32;    // each monitor a step down and across from the last
constexpr int kGap = 8;             // between the owner and a monitor beside it
constexpr int kTitleAllowance = 32; // the frame's title bar, unknown before the first show

// Moves the corner so the whole size fits the screen. The max keeps the upper bound from falling
// below the screen's left or top edge, so a window larger than the screen pins to that edge rather
// than giving clamp an inverted range. Example: a screen spanning x 0..1919 and a width of 620 put
// x 1500 at 1920 - 620 = 1300.
QPoint clampedInto(QPoint at, const QSize& size, const QRect& screen) {
    at.setX(std::clamp(at.x(), screen.left(),
                       std::max(screen.left(), screen.right() + 1 - size.width())));
    at.setY(std::clamp(at.y(), screen.top(),
                       std::max(screen.top(), screen.bottom() + 1 - size.height())));
    return at;
}

// The overlap's area, or 0 when the rectangles do not meet.
int coveredArea(const QRect& a, const QRect& b) {
    const QRect both = a.intersected(b);
    return both.isEmpty() ? 0 : both.width() * both.height();
}

} // namespace

QPoint monitorPosition(const QRect& owner, const QRect& keepClear, const QSize& size, int index,
                       const QRect& screen) {
    // For index 2 the step is 64, so each candidate sits 64 pixels farther out and down (or up)
    // than the first window's.
    const int step = index * kCascadeStep;
    // Beside the owner first, then below and above its buttons, each shifted by the cascade.
    const QPoint candidates[] = {
        {owner.right() + 1 + kGap + step, owner.top() + step},
        {owner.left() - kGap - size.width() - step, owner.top() + step},
        {owner.left() + step, keepClear.bottom() + 1 + kGap + step},
        {owner.right() + 1 - size.width() - step, keepClear.top() - kGap - size.height() - step},
    };
    QPoint best;
    int bestCover = -1;
    for (const QPoint& wanted : candidates) {
        const QPoint at = clampedInto(wanted, size, screen);
        const int cover = coveredArea(QRect(at, size), keepClear);
        // The first candidate that covers none of the buttons wins, so candidates earlier in the
        // list take priority.
        if (cover == 0) {
            return at;
        }
        // bestCover below zero means no candidate has been kept yet; on a tie the earlier
        // candidate stays.
        if (bestCover < 0 || cover < bestCover) {
            best = at;
            bestCover = cover;
        }
    }
    return best;
}

void MonitorForm::placeBeside(const QWidget& owner, const QRect& keepClear, int index) {
    // Runs first so that the sizes read below reflect the finished layout.
    adjustSize();
    // Before the first show, the frame is no larger than the widget, so the title allowance is
    // added; expandedTo keeps whichever of the real frame and this estimate is larger.
    const QSize size =
        frameGeometry().size().expandedTo(QSize(width(), height() + kTitleAllowance));
    const QScreen* screen = owner.screen();
    // With no screen known, the owner's own frame bounds the placement.
    const QRect available = screen != nullptr ? screen->availableGeometry() : owner.frameGeometry();
    move(monitorPosition(owner.frameGeometry(), keepClear, size, index, available));
}

MonitorForm::MonitorForm(const QString& caption, const MonitorControlNames& names, QWidget* parent)
    : KavDialog(parent), stampedModeLines_(names.stampedModeLines) {
    setWindowTitle(caption);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setModal(false);

    memo_ = new MonitorLog(kMaxLines, this);
    memo_->setObjectName(names.memo);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font("Courier New", 9);
    font.setStyleHint(QFont::Monospace);
    memo_->setFont(font);
    memo_->setFixedSize(kLogWidth, kLogHeight);

    start_ = newButton(this, names.start, "start");
    pause_ = newButton(this, names.pause, "pause");
    auto* close = newButton(this, names.close, "close");
    auto* clear = newButton(this, "btnClear", "clear");
    connect(start_, &QPushButton::clicked, this, &MonitorForm::startClick);
    connect(pause_, &QPushButton::clicked, this, &MonitorForm::pauseClick);
    connect(clear, &QPushButton::clicked, this, &MonitorForm::clearClick);
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    buttons_ = new QHBoxLayout;
    buttons_->addWidget(start_);
    buttons_->addWidget(pause_);
    buttons_->addWidget(clear);
    buttons_->addStretch();
    buttons_->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memo_);
    layout->addLayout(buttons_);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    paintTimer_ = new QTimer(this);
    paintTimer_->setInterval(kPaintMs);
    connect(paintTimer_, &QTimer::timeout, this, &MonitorForm::flush);
    // Starts paused so that FormShow's startClick sees a change of mode and logs the running line.
    setPaused(true);
}

void MonitorForm::flush() {
    QElapsedTimer timer;
    timer.start();
    // take empties the queue, so each notice is handled once.
    for (const MonitorNotice& notice : notices_.take()) {
        handle(notice);
    }
    if (!batch_.empty()) {
        memo_->append(batch_.takeLines());
    }
    paintTime_ += std::chrono::nanoseconds(timer.nsecsElapsed());
}

std::chrono::nanoseconds MonitorForm::paintTime() const {
    return paintTime_ + memo_->paintTime();
}

void MonitorForm::addLine(std::string line) {
    batch_.add(std::move(line));
}

// Restored from the task bar, a monitor runs on as it was: the base calls this only for a
// showing by the program.
void MonitorForm::FormShow() {
    if (attached_) {
        return;
    }
    // Lines and notices from an earlier showing are dropped before attach restarts the source's
    // numbering.
    memo_->clear();
    batch_.clear();
    notices_.clear();
    attach();
    attached_ = true;
    paintTimer_->start();
    startClick();
}

// Closing by any means (button, close box, Esc) unregisters; minimising does not.
void MonitorForm::FormHide() {
    if (attached_) {
        detach();
        attached_ = false;
        paintTimer_->stop();
        flush(); // what came before the close
        // Leaves the window paused so that the next showing writes its running line again.
        setPaused(true);
    }
}

// Notices that came before the click are logged as they would have been then.
void MonitorForm::startClick() {
    flush();
    // Only a change of mode adds a line, so repeated clicks add nothing.
    if (paused_) {
        setPaused(false);
        const std::string line = "------ running ------";
        addLine(stampedModeLines_ ? clockStamp() + line : line);
    }
}

void MonitorForm::pauseClick() {
    flush();
    if (!paused_) {
        setPaused(true);
        const std::string line = "------ paused ------";
        addLine(stampedModeLines_ ? clockStamp() + line : line);
    }
}

void MonitorForm::clearClick() {
    // Built lines not yet painted are dropped along with the log, but notices still queued stay
    // and appear at the next flush.
    batch_.clear();
    memo_->clear();
}

void MonitorForm::setPaused(bool paused) {
    paused_ = paused;
    start_->setEnabled(paused);
    pause_->setEnabled(!paused);
}

} // namespace kav
