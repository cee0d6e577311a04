/*
 * Declares the Radio Options dialog. Six builder methods each return one group box, and FormShow
 * overrides the dialog's show hook. Handlers answer OK, the contrast button, the
 * zero-minimum-volume box and mic-gain changes. Alongside the single-control pointers, rows and
 * sets of related widgets are held as a fixed array and as vectors of QWidget pointers, so they
 * can be reached as a group.
 */
#pragma once

#include "core/editors/OptionsSettings.h"
#include "gui/common/KavDialog.h"
#include "gui/common/RadioCalls.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QWidget;

namespace kav {

class AppContext;
class HelpPanel;
class UpDown;

// "Radio Options": display, audio, microphone, key and channel options. Every showing loads
// them from the image; OK stores them; "Write contrast" writes the LCD contrast to the radio
// at once, whatever OK or Cancel do later.
class TfrmOptions : public KavDialog {
    Q_OBJECT

public:
    explicit TfrmOptions(AppContext& context, QWidget* parent = nullptr);

    static constexpr int kClientWidth = 582;
    static constexpr int kClientHeight = 547;

private:
    QGroupBox* createGeneralOptions();
    QGroupBox* createMicGain();
    QGroupBox* createWirelessRemote();
    QGroupBox* createDisplayOptions();
    QGroupBox* createTimeout();
    QGroupBox* createOtherOptions();
    void FormShow() override;
    // Takes the settings as a parameter rather than reading loaded_, so it shows whichever
    // OptionsSettings value it is handed.
    void showMicGain(const OptionsSettings& s);
    void OKBtnClick();
    void btnUpdateContrastClick();
    // Receives the box's new checked state from the toggle signal's argument rather than reading
    // the box again.
    void chkAllowZeroMinVolumeClick(bool checked);
    void showTotalMicGain();

    AppContext& ctx_;
    // Held by unique_ptr, so the dialog owns this object and it is destroyed with the dialog.
    std::unique_ptr<RadioCalls> calls_; // "Write contrast"
    OptionsSettings loaded_;
    HelpPanel* help_ = nullptr;

    // Every widget pointer below starts null, so any code that runs before the builders, or any
    // control a builder does not make, sees nullptr rather than an indeterminate pointer.
    QCheckBox* chkPTT22_23_ = nullptr;
    UpDown* udBeepVol_ = nullptr;
    // Three widgets of the minimum-volume row; the empty braces value-initialise all three to
    // null.
    QWidget* minVolumeRow_[3] = {};
    UpDown* udMinVolume_ = nullptr;
    QCheckBox* chkAllowRxAudioMute_ = nullptr;
    QCheckBox* chkAllowZeroMinVol_ = nullptr;
    QCheckBox* chkEnaIntSpkr_ = nullptr;

    QLabel* lblMicGain_ = nullptr;
    UpDown* udMicGain_ = nullptr;
    std::vector<QWidget*> userGainControls_;
    UpDown* udUserMicGain_ = nullptr;
    QLineEdit* editNetMicGain_ = nullptr;
    std::vector<QWidget*> rearControls_;
    QLabel* lblMicGainRear_ = nullptr;
    UpDown* udMicGainRear_ = nullptr;

    QGroupBox* gbWirelessRemote_ = nullptr;
    QComboBox* cbWPTTMicSel_ = nullptr;
    UpDown* udMicGainWireless_ = nullptr;
    QComboBox* cbWPTTKeyFunctions_ = nullptr;

    QComboBox* cbCBDisplay_ = nullptr;
    QGroupBox* rgDisplayMode_ = nullptr;
    QRadioButton* rbNumeric_ = nullptr;
    QRadioButton* rbAlpha_ = nullptr;
    std::vector<QWidget*> rxOnlyDisplayControls_;
    QComboBox* cbRxonlyDisplay_ = nullptr;
    std::vector<QWidget*> contrastControls_;
    UpDown* udLCDContrast_ = nullptr;

    UpDown* udTxTimeOut_ = nullptr;

    QCheckBox* cbDVC_ = nullptr;
    QCheckBox* cbNarrowbandCB1_40_ = nullptr;
    QCheckBox* cbBusyLockout_ = nullptr;
    QCheckBox* cbScrambler_ = nullptr;
    QCheckBox* chkEnableSqlTailMute_ = nullptr;
};

} // namespace kav
