#pragma once

#include "gui/common/KavDialog.h"
#include "gui/common/RadioCalls.h"

#include <memory>

class QLabel;

namespace kav {

class AppContext;
struct FirmwareFacts;

// "Firmware Version": who the connected radio is. It asks at every showing and again every time
// it becomes the active window, so the facts are always fresh.
class TfrmFirmware : public KavDialog {
    Q_OBJECT

public:
    explicit TfrmFirmware(AppContext& context, QWidget* parent = nullptr);

    // How many answers of the radio (or failures) the window has shown since it was made.
    int readCount() const { return readCount_; }

protected:
    bool event(QEvent* event) override;
    void FormShow() override;
    void FormHide() override;

private:
    void FormActivate();
    void showFacts(const FirmwareFacts& facts);

    AppContext& ctx_;
    std::unique_ptr<RadioCalls> calls_;
    QLabel* lblRadioTypeInfo_ = nullptr;
    QLabel* lblProductIDInfo_ = nullptr;
    QLabel* lblPCBRevInfo_ = nullptr;
    QLabel* lblFirmwareInfo_ = nullptr;
    bool reading_ = false;           // a read, or its message box, is under way
    bool leftForOwnMessage_ = false; // the window lost the focus to its own message box
    bool showingRead_ = false;       // the showing has read; its activation need not
    int readCount_ = 0;
};

} // namespace kav
