#pragma once

#include <QObject>
#include <csignal>

class QSocketNotifier;

namespace kav {

// SIGTERM, SIGHUP and SIGINT as a Qt signal on the UI thread, so the window program ends a
// transfer the way Cancel does (the radio still gets its reset) instead of dying with the
// radio in programming mode. The handler only writes the signal's number to a pipe, which is
// async-signal-safe; a socket notifier reads it. One instance at a time; the previous
// handlers come back when it goes.
class SignalWatch : public QObject {
    Q_OBJECT

public:
    explicit SignalWatch(QObject* parent = nullptr);
    ~SignalWatch() override;

    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

signals:
    void received(int signalNumber);

private:
    void readPipe();

    int fds_[2] = {-1, -1};
    QSocketNotifier* notifier_ = nullptr;
    struct sigaction oldTerm_ {};
    struct sigaction oldHup_ {};
    struct sigaction oldInt_ {};
};

} // namespace kav
