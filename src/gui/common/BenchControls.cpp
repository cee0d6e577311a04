#include "gui/common/BenchControls.h"

#include "core/link/Radio.h"
#include "core/workflow/AppContext.h"
#include "gui/common/RadioCalls.h"

#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTimer>

namespace kav {

void showTxRx(QLabel& panel, bool transmitting, bool bold) {
    panel.setText(transmitting ? "TRANSMIT" : "RECEIVE");
    if (!bold) {
        panel.setStyleSheet(transmitting ? "background: red;" : "background: lime;");
        return;
    }
    panel.setStyleSheet(transmitting ? "background: red; color: white; font-weight: bold;"
                                     : "background: lime; color: black; font-weight: bold;");
}

HeldRepeat::HeldRepeat(QObject* parent, const char* timerName, HeldTiming timing,
                       std::function<void(bool first)> step)
    : QObject(parent), timer_(new QTimer(parent)), timing_(timing), step_(std::move(step)) {
    timer_->setObjectName(timerName);
    timer_->setTimerType(Qt::PreciseTimer); // a coarse timer may step a little early
    connect(timer_, &QTimer::timeout, this, &HeldRepeat::tick);
}

void HeldRepeat::press() {
    step_(true);
    timer_->start(timing_.firstMs);
}

void HeldRepeat::release() {
    timer_->stop();
}

void HeldRepeat::tick() {
    timer_->setInterval(timing_.repeatMs);
    step_(false);
}

AdPoll::AdPoll(QObject* parent, const char* timerName, int intervalMs, RadioCalls& calls,
               AppContext& context, QLineEdit& noise, QLineEdit& rssi,
               std::function<bool()> readsRadio)
    : QObject(parent), timer_(new QTimer(parent)), calls_(calls), ctx_(context), noise_(noise),
      rssi_(rssi), readsRadio_(std::move(readsRadio)) {
    timer_->setObjectName(timerName);
    timer_->setInterval(intervalMs);
    connect(timer_, &QTimer::timeout, this, &AdPoll::tick);
}

// Readings on show are of the radio as it was while polled: once polling stops they go, and a
// reading still on its way is not shown.
void AdPoll::setRunning(bool on) {
    if (on) {
        timer_->start();
    } else {
        timer_->stop();
        noise_.clear();
        rssi_.clear();
    }
}

void AdPoll::tick() {
    if (!readsRadio_()) {
        show(std::nullopt);
        return;
    }
    calls_.background([this](const Event&) -> std::function<void()> {
        const std::optional<AdReadings> readings = readNoiseAndRssi(ctx_.radio());
        return [this, readings] {
            if (timer_->isActive()) {
                show(readings);
            }
        };
    });
}

void AdPoll::show(const std::optional<AdReadings>& readings) {
    noise_.setText(readings ? QString::number(readings->noise) : QString(kAdFailedText));
    rssi_.setText(readings ? QString::number(readings->rssi) : QString(kAdFailedText));
}

VolumeControl::VolumeControl(QSlider& slider, QLineEdit& shown, RadioCalls& calls,
                             AppContext& context, MemoSink memo)
    : QObject(&slider), slider_(slider), shown_(shown), calls_(calls), ctx_(context),
      memo_(std::move(memo)) {
    slider_.setRange(0, kVolumeMax);
    connect(&slider_, &QSlider::valueChanged, this, &VolumeControl::changed);
}

// Placing the slider is not the person moving it: nothing goes to the radio, whose volume
// stays as it is until they choose one.
void VolumeControl::reset() {
    const QSignalBlocker quiet(slider_);
    slider_.setValue(kQuietPosition);
    shown_.setText("0");
}

void VolumeControl::changed(int position) {
    const int volume = volumeOfPosition(position);
    memo_.clear();
    memo_.add(kSetVolumeLine);
    shown_.setText(QString::number(volume));
    send(volume, true, true);
}

void VolumeControl::refresh() {
    memo_.clear();
    memo_.add(kRefreshVolumeLine);
    send(volumeOfPosition(slider_.value()), false, true);
}

// A slider's change is held: it stays in the person's hand while its values go out.
void VolumeControl::send(int volume, bool fromSlider, bool reported) {
    RadioCalls::Job job = [this, volume, reported](const Event&) -> std::function<void()> {
        const bool ok = ctx_.radio().SetVolume(volume);
        if (!reported) {
            return {};
        }
        return [this, ok] {
            memo_.add(ok ? "OK" : "failed");
        };
    };
    if (fromSlider) {
        calls_.held(std::move(job));
    } else {
        calls_.command(std::move(job));
    }
}

} // namespace kav
