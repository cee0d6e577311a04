#pragma once

#include "core/service/AlignSession.h"
#include "core/service/Calibration.h"
#include "gui/common/HelpPanel.h"
#include "gui/common/KavDialog.h"
#include "gui/common/QueuedSink.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QTabWidget;
class QTimer;
class QToolButton;

namespace kav {

class AdPoll;
class AppContext;
class HeldRepeat;
class RadioCalls;
class UpDown;
class VolumeControl;

// "Alignment": the technician's bench window. It keys the transmitter, opens the squelch,
// steps and tunes the radio, switches test tones, polls the receiver's readings and writes
// each calibration byte to the running radio (and, once accepted, into the image). The bench
// rules live in AlignSession; this maps them to the controls. Every radio command runs on the
// worker through RadioCalls, so the window stays responsive; Close cancels what waits.
class TformAlign : public KavDialog {
    Q_OBJECT

public:
    explicit TformAlign(AppContext& context, QWidget* parent = nullptr);
    ~TformAlign() override;

    // The main window's entry: the calibration read (or the choice to go offline), then the
    // window, modally. Rejected without showing when the read failed or was declined.
    int exec() override;
    // Set by the opener before showing.
    void setOffline(bool offline) { offline_ = offline; }
    bool offline() const { return offline_; }
    // A command (a click, a measuring procedure) is queued or running on the worker.
    bool procedureRunning() const;
    // Anything (a poll, a held key's step, the closing steps included) is queued or running.
    bool radioBusy() const;

public slots:
    void done(int result) override;

protected:
    void FormShow() override;
    void FormHide() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One calibration value: its edit, its up-down and the byte address it writes.
    struct Value {
        QLineEdit* edit = nullptr;
        UpDown* ud = nullptr;
        int address = -1;
    };
    // The modulation or balance level's controls.
    struct Level {
        QLineEdit* edit = nullptr;
        UpDown* ud = nullptr;
        AlignSession::Level which = AlignSession::Level::Mod;
        const char* invalidText = "";
    };

    QWidget* createLeftPanel();
    QWidget* createFrequencyPage();
    QWidget* createTransmitPage();
    QWidget* createReceiverPage();
    QWidget* createSquelchPage();
    QWidget* createSMeterPage();
    QWidget* createLowerPanel();
    QWidget* createBottomPanel();
    // What the person's Enter and up-down clicks do with a value.
    enum class EditKind { UpDownOnly, Committed, MicGain };
    QWidget* valueRow(Value& value, const QString& editName, const QString& udName, int minimum,
                      int maximum, EditKind kind);
    QWidget* levelRow(Level& level, const QString& editName, const QString& udName,
                      const QString& unitName);
    void connectHelp();

    void FormClose();
    // Runs the event loop until every queued radio job (the closing steps) has ended.
    void waitForRadio();
    void loadValues();
    void showPages();
    void updateHelpTexts(bool volumeShown);
    void btnCloseClick();
    void rgTestToneClick(int item);
    void btnPTTClick();
    void showTxRx();
    void btnSquelchClick();
    void showStatus();
    void BitBtnUpMouseDown(int direction);
    void BitBtnUpMouseUp();
    void stepChannel(bool first);
    void showChannel();
    void editChannelClick();
    void rbAlignFreqClick(int item);
    void PageControl1Change(int index);
    void chkRxFreqErrorClick(bool checked);
    void TimerFreqErrorTimer();
    void chkAfcDisableClick(bool checked);
    void chk_rssipolling2Click(bool checked);
    void showAdPolling();
    void btnResetClick();
    void udAlignClick(const Value& value);
    void OnEditKeyPress(Value& value);
    void stepLevel(Level& level, bool up, bool tracks);
    void enterLevel(Level& level);
    void showLevel(const Level& level);
    void sendLevels(const std::vector<AlignSession::LevelWrite>& writes);
    void chkTrackModClick(bool checked);
    void rgRFPowerSelectOutput(int item);
    void micGainClick(Value& value);
    void micGainEnter(Value& value);
    void btnAutoRxOffsetClick();
    void btnSetSClick(int point);

    // Calibration writes (address, value) in order, as one command; nothing offline.
    void writeCalibrations(const std::vector<std::pair<int, int>>& writes);
    // A command whose answer the window does not show: the technician reads its effect on the
    // bench (the tone, the channel, the frequency, the AFC).
    void send(std::function<bool(TRadio&)> step);
    void memoClear();
    void memoAdd(const QString& line);
    // Programmatic selection that runs the group's handler only when the selection changes.
    void selectItem(QButtonGroup* group, int item, const std::function<void(int)>& handler);
    static void clearSelection(QButtonGroup* group);

    AppContext& ctx_;
    bool offline_ = false;
    bool closeButton_ = false; // the window closes by "Close"
    AlignSession session_;
    int firmwareMajor_ = -1;
    // An automatic offset switched AFC off and has not switched it on again (set on the
    // worker); closing puts AFC back on.
    std::atomic<bool> afcLeftOff_{false};
    QueuedSink sink_;
    MemoSink workerMemo_;
    std::vector<HelpText> helpTexts_;
    std::vector<std::string> tuneHelpNames_; // names the help table points into
    HelpPanel* help_ = nullptr;

    QWidget* content_ = nullptr;
    QLabel* panelTxRx_ = nullptr;
    QPushButton* btnPTT_ = nullptr;
    QPushButton* btnSquelch_ = nullptr;
    QLabel* lblSQL_ = nullptr;
    QLineEdit* editChannel_ = nullptr;
    QToolButton* BitBtnUp_ = nullptr;
    QToolButton* BitBtnDown_ = nullptr;
    QLabel* lblBank_ = nullptr;
    QLabel* lblRxFreq_ = nullptr;
    QLabel* lblChannelAlpha_ = nullptr;
    QGroupBox* rgAlignmentFreq_ = nullptr;
    QButtonGroup* alignFreqGroup_ = nullptr;
    QLabel* lblOffline_ = nullptr;
    QGroupBox* rgPTTMic_ = nullptr;
    QButtonGroup* pttMicGroup_ = nullptr;

    QTabWidget* PageControl1_ = nullptr;
    QWidget* TabSheetFrequency_ = nullptr;
    QWidget* TabSheetTransmit_ = nullptr;
    QWidget* TabSheetReceiver_ = nullptr;
    QWidget* TabSheetSquelch_ = nullptr;
    QWidget* TabSheetSMeter_ = nullptr;
    QWidget* TabSheetBattery_ = nullptr;

    Value pllFreq_, rxOffset_, tempCo_, tempCoB_;
    std::vector<QWidget*> tempCoControls_;
    QPushButton* btnAutoRxOffset_ = nullptr;
    QLineEdit* editFreqError_ = nullptr;
    QCheckBox* chkRxFreqError_ = nullptr;
    QCheckBox* chkAfcDisable_ = nullptr;

    Level mod_, bal_;
    QCheckBox* chkTrackMod_ = nullptr;
    QGroupBox* rgTestTone_ = nullptr;
    QButtonGroup* testToneGroup_ = nullptr;
    Value rfPowerHi_, rfPowerLo_;
    std::vector<QWidget*> lowPowerControls_;
    QGroupBox* grpSelectPowerOutput_ = nullptr;
    QButtonGroup* powerGroup_ = nullptr;
    QGroupBox* gbMicGains_ = nullptr;
    Value micGain1_, micGain2_;
    QLabel* lblMicGain1_ = nullptr;
    QLabel* lblMicGain2_ = nullptr;
    std::vector<QWidget*> micGain2Controls_;
    QPushButton* btnReset_ = nullptr;

    std::array<std::array<Value, 4>, 3> tune_{};
    std::array<QLabel*, 3> lblFreq_{};
    QLabel* lblNotch_ = nullptr;

    Value sqlSens_;
    Value s1_, s10_;
    QPushButton* btnSetS1_ = nullptr;
    QPushButton* btnSetS10_ = nullptr;

    QGroupBox* gbSetVolume_ = nullptr;
    QSlider* tbVolume_ = nullptr;
    QLineEdit* edtVolume_ = nullptr;
    QLineEdit* editRSSI_ = nullptr;
    QLineEdit* editNoisevolts_ = nullptr;
    QCheckBox* chk_rssipolling2_ = nullptr;

    QPlainTextEdit* MemoAlignHelp_ = nullptr;
    QPushButton* btnClose_ = nullptr;

    QTimer* TimerFreqError_ = nullptr;
    HeldRepeat* keys_ = nullptr; // KeyTimer
    AdPoll* adPoll_ = nullptr;   // TimerRSSI
    VolumeControl* volume_ = nullptr;
    // Last, so it is cancelled and joined before anything its jobs use goes.
    std::unique_ptr<RadioCalls> calls_;
};

} // namespace kav
