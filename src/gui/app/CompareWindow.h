#pragma once

#include "core/workflow/FileCompare.h"
#include "gui/common/KavDialog.h"

class QLabel;
class QListWidget;

namespace kav {

// File > "Compare with file...": the fields in which the image and a chosen file differ, by
// variable name with both values. The list copies: Ctrl+C the selected lines, Copy all of it.
class TfrmCompare : public KavDialog {
    Q_OBJECT

public:
    explicit TfrmCompare(QWidget* parent = nullptr);

    void setComparison(const QString& path, const FileComparison& comparison);
    // What Copy puts on the clipboard: the summary line, then every listed line.
    QString allText() const;

private:
    void copySelected() const;

    QLabel* lblSummary_ = nullptr;
    QListWidget* lstDifferences_ = nullptr;
};

} // namespace kav
