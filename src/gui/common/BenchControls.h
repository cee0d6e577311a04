#pragma once

#include "core/service/Bench.h"
#include "core/service/Calibration.h"

#include <QObject>
#include <functional>

class QLabel;
class QLineEdit;
class QSlider;
class QTimer;

namespace kav {

class AppContext;
class RadioCalls;

// "RECEIVE" on green or "TRANSMIT" on red; `bold` for the alignment window's panel.
void showTxRx(QLabel& panel, bool transmitting, bool bold);

// A held button: a step at once, the next after the first interval, then one every repeat
// interval until release(). `step(first)`: the first step is the press (a command), the
// others are repeats (background jobs, dropped while the radio is busy).
class HeldRepeat : public QObject {
    Q_OBJECT

public:
    HeldRepeat(QObject* parent, const char* timerName, HeldTiming timing,
               std::function<void(bool first)> step);
    void press();
    void release();
    QTimer& timer() { return *timer_; }

private:
    void tick();

    QTimer* timer_ = nullptr;
    HeldTiming timing_;
    std::function<void(bool)> step_;
};

// The A/D poll: each tick reads noise then RSSI in the background and shows both, or a dash
// in both. `readsRadio` false: the dashes without asking the radio (offline).
class AdPoll : public QObject {
    Q_OBJECT

public:
    AdPoll(
        QObject* parent, const char* timerName, int intervalMs, RadioCalls& calls,
        AppContext& context, QLineEdit& noise, QLineEdit& rssi,
        std::function<bool()> readsRadio = [] { return true; });
    void setRunning(bool on);
    QTimer& timer() { return *timer_; }

private:
    void tick();
    void show(const std::optional<AdReadings>& readings);

    QTimer* timer_ = nullptr;
    RadioCalls& calls_;
    AppContext& ctx_;
    QLineEdit& noise_;
    QLineEdit& rssi_;
    std::function<bool()> readsRadio_;
};

// The volume slider and its "Refresh": each sends SetVolume as a command and reports in the
// window's memo ("Set volume..." or "Refresh volume...", then "OK" or "failed").
class VolumeControl : public QObject {
    Q_OBJECT

public:
    VolumeControl(QSlider& slider, QLineEdit& shown, RadioCalls& calls, AppContext& context,
                  MemoSink memo);
    // Every showing: "0" shown and the slider at volume 0, sending nothing: only the person
    // moving the slider (or Refresh) sets the radio's volume.
    void reset();
    void refresh();

private:
    void changed(int position);
    void send(int volume, bool fromSlider, bool reported);

    QSlider& slider_;
    QLineEdit& shown_;
    RadioCalls& calls_;
    AppContext& ctx_;
    MemoSink memo_;
};

} // namespace kav
