#include "gui/engineering/MonitorLog.h"

#include <QAbstractItemDelegate>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStaticText>
#include <algorithm>

namespace kav {

namespace {

// Room left of each line, as a text edit's document margin leaves it.
constexpr int kMargin = 4;

QString lineText(const std::string& line) {
    return QString::fromStdString(line);
}

// Paints a line as plain text. Every row is as wide as the longest line held, so the view
// scrolls sideways to it and never elides, and as high as a text line. The laid-out text of
// the rows lately on screen is kept, so a repaint after new lines came lays out only those.
class LineDelegate : public QAbstractItemDelegate {
public:
    LineDelegate(const MonitorLines& lines, QObject* parent)
        : QAbstractItemDelegate(parent), lines_(lines) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        const QPalette::ColorGroup group =
            !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
            : (option.state & QStyle::State_Active) ? QPalette::Active
                                                    : QPalette::Inactive;
        if (selected) {
            painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
        }
        painter->setFont(option.font);
        painter->setPen(
            option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        const QFontMetrics metrics(option.font);
        const int top = option.rect.top() + (option.rect.height() - metrics.height()) / 2;
        painter->drawStaticText(option.rect.left() + kMargin, top,
                                laidOut(index.row(), option.font));
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        const QFontMetrics metrics(option.font);
        return {2 * kMargin + metrics.horizontalAdvance(lineText(lines_.widest())),
                metrics.lineSpacing()};
    }

private:
    // More than twice the rows a log shows at once, so the rows on screen never evict each
    // other; few enough that long lines' laid-out text stays a small part of the log's memory.
    static constexpr std::size_t kKept = 64;

    struct Kept {
        std::uint64_t serial = ~std::uint64_t{0};
        QStaticText text;
    };

    const QStaticText& laidOut(int row, const QFont& font) const {
        if (font != font_) {
            font_ = font;
            kept_.assign(kKept, Kept{});
        }
        const std::uint64_t serial = lines_.serial(row);
        Kept& kept = kept_[serial % kKept];
        if (kept.serial != serial) {
            kept.serial = serial;
            kept.text = QStaticText(lineText(lines_.line(row)));
            kept.text.setTextFormat(Qt::PlainText);
            kept.text.prepare(QTransform(), font);
        }
        return kept.text;
    }

    const MonitorLines& lines_;
    mutable QFont font_;
    mutable std::vector<Kept> kept_ = std::vector<Kept>(kKept);
};

} // namespace

MonitorLines::MonitorLines(std::size_t maxLines, QObject* parent)
    : QAbstractListModel(parent), maxLines_(maxLines) {}

int MonitorLines::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

QVariant MonitorLines::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || role != Qt::DisplayRole) {
        return {};
    }
    return lineText(line(index.row()));
}

int MonitorLines::append(std::vector<std::string> lines) {
    if (lines.empty()) {
        return 0;
    }
    // Of a batch longer than the log, only its newest lines could show.
    auto first = lines.begin();
    if (lines.size() > maxLines_) {
        first += static_cast<std::ptrdiff_t>(lines.size() - maxLines_);
    }
    const std::size_t incoming = static_cast<std::size_t>(lines.end() - first);
    const std::size_t dropped =
        lines_.size() + incoming > maxLines_ ? lines_.size() + incoming - maxLines_ : 0;
    if (dropped > 0) {
        beginRemoveRows({}, 0, static_cast<int>(dropped) - 1);
        lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(dropped));
        firstSerial_ += dropped;
        endRemoveRows();
    }
    if (widestRow_ < dropped) {
        widestRow_ = 0;
        for (std::size_t row = 1; row < lines_.size(); ++row) {
            if (lines_[row].size() > lines_[widestRow_].size()) {
                widestRow_ = row;
            }
        }
    } else {
        widestRow_ -= dropped;
    }
    const int start = rowCount();
    beginInsertRows({}, start, start + static_cast<int>(incoming) - 1);
    for (auto line = first; line != lines.end(); ++line) {
        if (lines_.empty() || line->size() > lines_[widestRow_].size()) {
            widestRow_ = lines_.size();
        }
        lines_.push_back(std::move(*line));
    }
    endInsertRows();
    return static_cast<int>(dropped);
}

void MonitorLines::clear() {
    beginResetModel();
    firstSerial_ += lines_.size();
    lines_.clear();
    widestRow_ = 0;
    endResetModel();
}

const std::string& MonitorLines::widest() const {
    static const std::string none;
    return lines_.empty() ? none : lines_[widestRow_];
}

MonitorLog::MonitorLog(std::size_t maxLines, QWidget* parent)
    : QListView(parent), lines_(new MonitorLines(maxLines, this)) {
    setModel(lines_);
    setItemDelegate(new LineDelegate(*lines_, this));
    setUniformItemSizes(true);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The scroll bar counts lines, so keeping the reader's place is a subtraction.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The first line sits as far from the top as the left margin, as in a text edit; the
    // strip above it is the log's own background.
    setViewportMargins(0, kMargin, 0, 0);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

void MonitorLog::append(std::vector<std::string> lines) {
    QScrollBar& bar = *verticalScrollBar();
    const bool following = bar.value() >= bar.maximum();
    const int top = bar.value();
    const int dropped = lines_->append(std::move(lines));
    if (following) {
        scrollToBottom();
    } else {
        // Lines that left the top take the reader's lines up with them unless the view
        // moves up as many.
        executeDelayedItemsLayout();
        bar.setValue(std::max(0, top - dropped));
    }
}

void MonitorLog::clear() {
    lines_->clear();
}

QString MonitorLog::plainText() const {
    QString text;
    for (int row = 0; row < lineCount(); ++row) {
        if (row > 0) {
            text += '\n';
        }
        text += lineText(lines_->line(row));
    }
    return text;
}

QString MonitorLog::selectedText() const {
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedIndexes()) {
        rows.push_back(index.row());
    }
    std::sort(rows.begin(), rows.end());
    QString text;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) {
            text += '\n';
        }
        text += lineText(lines_->line(rows[i]));
    }
    return text;
}

void MonitorLog::copy() const {
    if (selectionModel()->hasSelection()) {
        QGuiApplication::clipboard()->setText(selectedText());
    }
}

std::unique_ptr<QMenu> MonitorLog::makeContextMenu() {
    auto menu = std::make_unique<QMenu>();
    const auto withKeys = [](const QString& text, QKeySequence::StandardKey key) {
        return text + '\t' + QKeySequence(key).toString(QKeySequence::NativeText);
    };
    QAction* copyLines =
        menu->addAction(withKeys(tr("&Copy"), QKeySequence::Copy), this, [this] { copy(); });
    copyLines->setEnabled(selectionModel()->hasSelection());
    QAction* all = menu->addAction(withKeys(tr("Select All"), QKeySequence::SelectAll), this,
                                   [this] { selectAll(); });
    all->setEnabled(lineCount() > 0);
    return menu;
}

// The item view's own Ctrl+C copies only the current line.
void MonitorLog::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        copy();
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void MonitorLog::contextMenuEvent(QContextMenuEvent* event) {
    makeContextMenu()->exec(event->globalPos());
}

void MonitorLog::paintEvent(QPaintEvent* event) {
    QElapsedTimer timer;
    timer.start();
    QListView::paintEvent(event);
    paintTime_ += std::chrono::nanoseconds(timer.nsecsElapsed());
}

} // namespace kav
