#pragma once

#include "core/fleet/Fleet.h"
#include "gui/common/KavDialog.h"
#include "gui/common/QueuedSink.h"

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace kav {

class AppContext;

// File > Program many radios...: the configuration (a file or the current image) into a radio
// on each ticked port at once, each radio with its own calibration and its ident from the
// customer's list, logged as on the command line. The radios are talked to only by the
// fleet's runner threads; this window shows what they post.
class TfrmFleet : public KavDialog {
    Q_OBJECT

public:
    TfrmFleet(AppContext& context, QWidget* parent = nullptr);
    ~TfrmFleet() override;

    bool running() const { return run_ != nullptr; }

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void buildLayout();
    QWidget* buildSetup();
    QWidget* buildProgress();
    void browse(QLineEdit* edit, const QString& title, const QString& filter, const QString& suffix,
                bool save);
    void fillPorts();
    void startClick();
    void stopClick();
    // The run's setup from the controls; nullopt (having said why) when it cannot start.
    std::optional<FleetSetup> setupFromControls();
    bool loadConfiguration(FleetSetup& setup);
    bool loadList(FleetSetup& setup);
    void noticed(std::intptr_t port, std::intptr_t notice);
    void showPort(int index);
    void runEnded();
    void setRunning(bool running);

    AppContext& ctx_;
    QRadioButton* useImage_ = nullptr;
    QRadioButton* useFile_ = nullptr;
    QLineEdit* configEdit_ = nullptr;
    QPushButton* configBrowse_ = nullptr;
    QLineEdit* listEdit_ = nullptr;
    QLineEdit* logEdit_ = nullptr;
    QListWidget* ports_ = nullptr;
    QCheckBox* continuous_ = nullptr;
    QTableWidget* table_ = nullptr;
    QLabel* summary_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* stop_ = nullptr;
    QPushButton* close_ = nullptr;
    QWidget* setupArea_ = nullptr;

    QueuedSink sink_;
    std::unique_ptr<FleetRun> run_;
    bool reopenPort_ = false; // the main window's port was closed for the run
    bool closeWhenDone_ = false;
};

} // namespace kav
