#pragma once

#include "core/engineering/MonitorHistory.h"
#include "gui/common/KavDialog.h"

#include <QRect>
#include <chrono>
#include <string>

class QHBoxLayout;
class QPushButton;
class QTimer;

namespace kav {

class MonitorLog;

// Where the `index`-th monitor opened goes (its frame `size`, title bar included): beside
// `owner` where the screen has room, else below or above `keepClear` (the owner's buttons),
// each one a step down and across from the one before, and always on `screen`. When nothing
// keeps clear of the buttons, the place that covers least of them.
QPoint monitorPosition(const QRect& owner, const QRect& keepClear, const QSize& size, int index,
                       const QRect& screen);

// The object names a monitor window gives its log and its four buttons, and whether its
// "running" and "paused" lines carry the time.
struct MonitorControlNames {
    const char* memo;
    const char* start;
    const char* pause;
    const char* close;
    bool stampedModeLines;
};

// What the byte and packet monitors share: a modeless log window that registers with its
// source while shown, takes the notices that came meanwhile on a short timer, builds their
// lines and paints them together. The log keeps the newest lines only.
class MonitorForm : public KavDialog {
public:
    static constexpr int kMaxLines = 2000;
    static constexpr int kPaintMs = 100;
    static constexpr std::size_t kMaxNotices = 8192;

    bool paused() const { return paused_; }
    // Handles the waiting notices and puts their lines in the log now (the timer does it
    // otherwise); the log repaints on its next update.
    void flush();
    // Main-thread time spent building and painting lines since the window was made.
    std::chrono::nanoseconds paintTime() const;
    MonitorLog& log() { return *memo_; }
    // Puts the window where monitorPosition says, on `owner`'s screen; the place holds for
    // later showings.
    void placeBeside(const QWidget& owner, const QRect& keepClear, int index);

protected:
    MonitorForm(const QString& caption, const MonitorControlNames& names, QWidget* parent);

    // Registers with the source (also restarting its numbering) and unregisters; after
    // detach() returns nothing more is posted to the window.
    virtual void attach() = 0;
    virtual void detach() = 0;
    // Builds the lines of one notice, on the UI thread.
    virtual void handle(const MonitorNotice& notice) = 0;
    // Where the source posts.
    NoticeQueue& notices() { return notices_; }

    // Queues a line for the next paint.
    void addLine(std::string line);
    QHBoxLayout& buttonRow() { return *buttons_; }

    void FormShow() override;
    void FormHide() override;

private:
    void startClick();
    void pauseClick();
    void clearClick();
    void setPaused(bool paused);

    MonitorLog* memo_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* pause_ = nullptr;
    QHBoxLayout* buttons_ = nullptr;
    QTimer* paintTimer_ = nullptr;
    NoticeQueue notices_{kMaxNotices};
    LineBatch batch_{kMaxLines};
    bool paused_ = true;
    bool attached_ = false;
    bool stampedModeLines_;
    std::chrono::nanoseconds paintTime_{0};
};

} // namespace kav
