#pragma once

#include "core/engineering/EepromCells.h"
#include "core/model/Eeprom.h"
#include "core/workflow/WorkflowUi.h"
#include "gui/common/KavDialog.h"
#include "gui/common/QueuedSink.h"
#include "gui/common/RadioCalls.h"

#include <cstdint>
#include <memory>

class QButtonGroup;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QWidget;

namespace kav {

// Asked on OK after a Read All that stopped part-way.
inline constexpr const char* kPartialReadQuestion =
    "The last Read All did not complete: only part of the data came from the radio.\n"
    "Put this data into the image anyway?";

class AppContext;
class TRadio;
class TfrmReadWrite;

// "EEPROM": the whole configuration memory as a table of raw values labelled with the
// variables at each address. It works on a working copy of its source that OK copies back;
// single locations and the whole memory can be read from and written to the radio at once.
class TfrmEEpromEdit : public KavDialog {
    Q_OBJECT

public:
    explicit TfrmEEpromEdit(AppContext& context, QWidget* parent = nullptr);
    ~TfrmEEpromEdit() override;

    // The image OK copies into (the shared image unless a caller says otherwise).
    void setDataSource(EEPROM* source) { source_ = source; }
    const EEPROM& workingCopy() const { return working_; }
    TfrmReadWrite& progressDialog() { return *progress_; }
    // A whole-memory transfer of this window is under way.
    bool transferRunning() const { return transferRunning_; }

protected:
    void FormShow() override;
    void done(int result) override;

private:
    class TransferUi;

    QWidget* createSidePanel();
    QWidget* createBottomPanel();
    void btnOKClick();
    void rgBaseClick(int id);
    void rgDataSizeClick(int id);
    void btnReadAddrClick();
    void btnWriteAddrClick();
    void btnEraseClick();
    void btnReadAllClick();
    void btnWriteAllClick();
    void btnResetClick();
    void btnProgrModeClick();

    // Stores every data cell in the working copy; stops at the first cell that is not a
    // number of the base (selecting it and saying why) and returns false.
    bool applyGrid();
    void showData();
    void layoutGrid();
    void writeLabels();
    int singleLocation(const QString& text, const QString& caption, const QString& line);
    // A radio command whose answer completes the memo line with " OK" or " fail".
    void lineCommand(const QString& line, std::function<bool(TRadio&)> command, bool warnOnFailure);
    void changeView(CellBase base, CellSize size);
    void startLine(const QString& line);
    void endLine(const QString& ending);

    // Programming mode first; the whole memory moves only when the radio entered it.
    void enterProgModeThen(bool write);
    void beginTransfer(bool write);
    void transferNotice(std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam);
    void transferEnded(bool write, TransferResult result, bool resetOk, int generation);
    void setBusy(bool busy);
    // Cancels a running whole-memory transfer and waits for its worker to end.
    void stopTransfer();

    AppContext& ctx_;
    EEPROM* source_ = nullptr;
    EEPROM working_;
    CellBase base_ = CellBase::Dec;
    CellSize size_ = CellSize::Byte;
    bool writing_ = false;
    bool transferRunning_ = false;
    bool partialRead_ = false; // the last Read All stopped part-way
    int generation_ = 0;       // steps of a transfer from an earlier showing are ignored

    QTableWidget* sg_eeprom_ = nullptr;
    QButtonGroup* rgDataSize_ = nullptr;
    QButtonGroup* rgBase_ = nullptr;
    QPlainTextEdit* memoEE_ = nullptr;
    QWidget* sidePanel_ = nullptr;
    QPushButton* btnOK_ = nullptr;
    TfrmReadWrite* progress_ = nullptr;
    QueuedSink sink_;
    std::unique_ptr<TransferUi> transferUi_;
    std::unique_ptr<RadioCalls> calls_; // last: cancelled and joined before the rest goes
};

} // namespace kav
