/*
 * Builds a fixed-size transfer progress dialog in code, driven by the transfer code. setRange()
 * and setProgress() move the gauge. setRunning() and setEnded() flip running_ and switch the
 * button's caption between Cancel and Close, and showResult() puts the outcome in the label. The
 * event passed to setCancelEvent() is signalled by the button, by Esc and by done() while running_
 * is set, and done() then forgets it.
 */
#include "gui/common/Radio_rw.h"

#include "core/link/Event.h"

#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace kav {

TfrmReadWrite::TfrmReadWrite(QWidget* parent) : QDialog(parent) {
    setObjectName("frmReadWrite");
    setFixedSize(320, 148);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setStyleSheet("QDialog { background: #000080; } QLabel { color: white; }");

    lblAction_ = new QLabel(this);
    lblAction_->setObjectName("lblAction");
    lblAction_->setAlignment(Qt::AlignCenter);
    lblAction_->setWordWrap(true);
    lblAction_->setFont(QFont("Arial", 10, QFont::Bold));
    // Children are placed at fixed positions inside the fixed 320x148 size; no layout manages
    // them.
    lblAction_->setGeometry(16, 12, 288, 40);

    gaugeProgress_ = new QProgressBar(this);
    gaugeProgress_->setObjectName("gaugeProgress");
    gaugeProgress_->setTextVisible(false);
    gaugeProgress_->setGeometry(16, 60, 288, 22);

    btnCancel_ = new QPushButton("Cancel", this);
    btnCancel_->setObjectName("btnCancel");
    btnCancel_->setGeometry(120, 100, 80, 28);
    connect(btnCancel_, &QPushButton::clicked, this, &TfrmReadWrite::btnCancelClick);
}

void TfrmReadWrite::setRange(int min, int max) {
    gaugeProgress_->setRange(min, max);
}

void TfrmReadWrite::setProgress(int position) {
    gaugeProgress_->setValue(position);
}

void TfrmReadWrite::restartGauge() {
    gaugeProgress_->setValue(gaugeProgress_->minimum());
}

void TfrmReadWrite::setRunning() {
    running_ = true;
    btnCancel_->setText("Cancel");
}

void TfrmReadWrite::setEnded() {
    running_ = false;
    btnCancel_->setText("Close");
}

void TfrmReadWrite::showResult(const QString& text) {
    lblAction_->setText(text);
}

void TfrmReadWrite::showEvent(QShowEvent* event) {
    // A reused dialog shows no text from the last result and an empty gauge each time it appears.
    lblAction_->clear();
    gaugeProgress_->setValue(gaugeProgress_->minimum());
    QDialog::showEvent(event);
}

void TfrmReadWrite::btnCancelClick() {
    if (cancelEvent_ != nullptr) {
        cancelEvent_->set();
    }
    // close() on a visible dialog rejects it, so this path also ends in done(), where the event
    // pointer is dropped.
    close();
}

// Esc means Cancel while the transfer runs.
void TfrmReadWrite::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && running_) {
        btnCancelClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Every way of closing the dialog while the transfer runs (the close box too) cancels it; its
// end steps still run.
void TfrmReadWrite::done(int result) {
    if (running_ && cancelEvent_ != nullptr) {
        cancelEvent_->set();
    }
    // The pointer is cleared on every close, so a later click cannot signal an event whose
    // transfer is over; it must be set again before the next run.
    cancelEvent_ = nullptr;
    QDialog::done(result);
}

} // namespace kav
