#pragma once

#include "core/model/BuildConfig.h"
#include "gui/common/KavDialog.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace kav {

class TAboutBox : public KavDialog {
    Q_OBJECT

public:
    TAboutBox(const BuildConfig& config, int advancedMode, QWidget* parent = nullptr);

    // Clears the models memo and adds the build's supported-models line.
    void prepareModelsInfo();

private:
    void FormShow() override;

    QPlainTextEdit* mmoHeading_ = nullptr;
    QPlainTextEdit* mmoModelsInfo_ = nullptr;
    QLabel* lblVersion_ = nullptr;
    QLabel* lblBuildDate_ = nullptr;
    QPushButton* btnClose_ = nullptr;
};

} // namespace kav
