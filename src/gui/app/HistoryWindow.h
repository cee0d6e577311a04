#pragma once

#include "core/editors/HistoryListing.h"
#include "gui/common/KavDialog.h"

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;

namespace kav {

// File > "Radio history...": the reads kept in the history folder, newest first, with the
// radio's model, ident and name. Load hands the chosen file to `load` (the Read file path,
// with its checks and questions); a file that loads closes the window.
class TfrmHistory : public KavDialog {
    Q_OBJECT

public:
    // `load` returns true when the file went into the image.
    TfrmHistory(std::string folder, BuildConfig config,
                std::function<bool(const std::string&)> load, QWidget* parent = nullptr);

    const std::vector<HistoryEntry>& entries() const { return entries_; }

protected:
    void FormShow() override;

private:
    void fill();
    void loadSelected();

    const std::string folder_;
    const BuildConfig config_;
    std::function<bool(const std::string&)> load_;
    std::vector<HistoryEntry> entries_;
    QLabel* lblFolder_ = nullptr;
    QTableWidget* tblHistory_ = nullptr;
    QPushButton* btnLoad_ = nullptr;
};

} // namespace kav
