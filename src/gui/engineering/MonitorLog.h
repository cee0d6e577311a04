#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class QMenu;

namespace kav {

// The newest lines of a monitor, oldest first, one row each. Lines over the bound leave from
// the top. Held as the monitor built them; only the rows on screen become QStrings.
class MonitorLines : public QAbstractListModel {
public:
    explicit MonitorLines(std::size_t maxLines, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Adds the lines at the end; returns how many rows left the top to make room.
    int append(std::vector<std::string> lines);
    void clear();
    const std::string& line(int row) const { return lines_[static_cast<std::size_t>(row)]; }
    // A number that stays with a line while it is held and is never given to another line,
    // so what was drawn for it can be kept while rows move up.
    std::uint64_t serial(int row) const { return firstSerial_ + static_cast<std::uint64_t>(row); }
    // The longest line held.
    const std::string& widest() const;

private:
    std::size_t maxLines_;
    std::deque<std::string> lines_;
    std::uint64_t firstSerial_ = 0;
    // Row of the longest line, kept so the view's width is known without a pass per paint.
    std::size_t widestRow_ = 0;
};

// A monitor's log: a read-only list of lines in a fixed-pitch font, unwrapped, with
// multi-line selection, Ctrl+C and a context menu to copy the selected lines and to select
// them all. Scrolled to the bottom it follows new lines; scrolled up, it keeps showing the
// lines being read while newer ones arrive and older ones leave the top.
class MonitorLog : public QListView {
    Q_OBJECT
    // The lines joined by line breaks, for tools that read the log by its object name.
    Q_PROPERTY(QString plainText READ plainText)

public:
    explicit MonitorLog(std::size_t maxLines, QWidget* parent = nullptr);

    void append(std::vector<std::string> lines);
    void clear();
    int lineCount() const { return lines_->rowCount(); }
    QString plainText() const;
    // The selected lines in log order, joined by line breaks.
    QString selectedText() const;
    void copy() const;
    // The menu the log shows on a right click; the caller owns it.
    std::unique_ptr<QMenu> makeContextMenu();
    // Time spent painting the log since it was made.
    std::chrono::nanoseconds paintTime() const { return paintTime_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    MonitorLines* lines_;
    std::chrono::nanoseconds paintTime_{0};
};

} // namespace kav
