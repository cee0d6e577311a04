/*
 * Shows the program's message boxes, questions, file dialogs and print dialog. While a Script is
 * in force, each popup is instead recorded in the script's shown list and answered from its
 * queues, with nothing shown. The active pointer makes scripts a stack: a Script's constructor
 * makes it active and keeps the one before, and its destructor restores that one, so scripts must
 * end in reverse order of creation. Each public call checks active first; otherwise it runs a
 * modal Qt dialog on the stack and maps the result to a bool, an index or a path.
 */
#include "gui/common/Popups.h"

#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <algorithm>

namespace kav::popups {

namespace {

Script* active = nullptr; // the test script in force, if any

// Only Warning and Question carry an icon; the file and print kinds exist for recording and fall
// through to none.
QMessageBox::Icon iconOf(Kind kind) {
    switch (kind) {
    case Kind::Warning:
        return QMessageBox::Warning;
    case Kind::Question:
        return QMessageBox::Question;
    case Kind::Plain:
    case Kind::OpenFile:
    case Kind::SaveFile:
    case Kind::Print:
        break;
    }
    return QMessageBox::NoIcon;
}

// Pops the oldest queued answer, or returns whenEmpty if the test queued none, so an unanswered
// popup reads as cancelled instead of blocking.
template <typename T> T takeFirst(std::deque<T>& queue, T whenEmpty) {
    if (queue.empty()) {
        return whenEmpty;
    }
    T first = std::move(queue.front());
    queue.pop_front();
    return first;
}

bool show(QWidget* parent, Kind kind, const QString& text, const QString& caption,
          bool withCancel) {
    if (active != nullptr) {
        active->shown.push_back({kind, text, caption});
        // A notice without Cancel takes no queued answer and gives true; an OK/Cancel question
        // takes one, false when none is left.
        return !withCancel || takeFirst(active->answers, false);
    }
    QMessageBox box(iconOf(kind), caption, text,
                    withCancel ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok, parent);
    return box.exec() == QMessageBox::Ok;
}

} // namespace

Script::Script() : previous_(active) {
    active = this;
}

Script::~Script() {
    active = previous_;
}

void warn(QWidget* parent, const QString& text, const QString& caption) {
    show(parent, Kind::Warning, text, caption, false);
}

void inform(QWidget* parent, const QString& text, const QString& caption) {
    show(parent, Kind::Plain, text, caption, false);
}

void warnRadioFailed(QWidget* parent, const QString& text, const QString& caption,
                     const QString& why) {
    if (why.isEmpty()) {
        warn(parent, text, caption);
        return;
    }
    QString cause = why;
    // Only the first letter is raised, so "the serial line is lost" reads "The serial line is
    // lost"; why is non-empty here, so cause[0] exists.
    cause[0] = cause[0].toUpper();
    warn(parent, text + "\n" + cause, caption);
}

bool ask(QWidget* parent, const QString& text, const QString& caption, Kind icon) {
    return show(parent, icon, text, caption, true);
}

bool askDefaultNo(QWidget* parent, const QString& text, const QString& caption) {
    if (active != nullptr) {
        active->shown.push_back({Kind::Question, text, caption});
        // Shares the answers queue with ask(), so a queued true stands for Yes.
        return takeFirst(active->answers, false);
    }
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                    parent);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

int choose(QWidget* parent, const QString& text, const QString& caption,
           const QStringList& answers) {
    if (active != nullptr) {
        active->shown.push_back({Kind::Question, text, caption});
        return takeFirst(active->choices, -1);
    }
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, parent);
    std::vector<QAbstractButton*> buttons;
    for (const QString& answer : answers) {
        // Every answer has AcceptRole, so which one was picked comes from matching the clicked
        // button against this vector, not from exec().
        buttons.push_back(box.addButton(answer, QMessageBox::AcceptRole));
    }
    QAbstractButton* cancel = box.addButton(QMessageBox::Cancel);
    if (!buttons.empty()) {
        box.setDefaultButton(qobject_cast<QPushButton*>(buttons.front()));
    }
    box.setEscapeButton(cancel);
    box.exec();
    const auto chosen = std::find(buttons.begin(), buttons.end(), box.clickedButton());
    // Cancel, Esc or the close box leave a button outside the vector, giving -1; with answers
    // {"A", "B"}, a click on B gives 1.
    return chosen == buttons.end() ? -1 : static_cast<int>(chosen - buttons.begin());
}

QString chooseFile(QWidget* parent, const FileDialog& dialog) {
    if (active != nullptr) {
        active->shown.push_back({dialog.save ? Kind::SaveFile : Kind::OpenFile, dialog.title,
                                 QString(), dialog.initial});
        return takeFirst(active->files, QString());
    }
    QFileDialog box(parent, dialog.title, dialog.initial, dialog.filter);
    if (dialog.save) {
        box.setAcceptMode(QFileDialog::AcceptSave);
        box.setDefaultSuffix(dialog.suffix);
        box.setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        box.setFileMode(QFileDialog::ExistingFile);
    }
    // Only the first selected path is returned; value(0) gives an empty string on an empty list.
    return box.exec() == QDialog::Accepted ? box.selectedFiles().value(0) : QString();
}

bool choosePrinter(QWidget* parent, QPrinter& printer, const QString& pdfFile) {
    if (active != nullptr) {
        active->shown.push_back({Kind::Print, "Print", QString()});
        const QString path = takeFirst(active->files, QString());
        if (path.isEmpty()) {
            return false;
        }
        // A scripted print goes to the queued path as a PDF file, so the test can read what would
        // have been printed.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        return true;
    }
    // Only with no printer installed does the dialog start on printing to pdfFile; otherwise the
    // printer's file name is left as it was.
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        printer.setOutputFileName(pdfFile);
    }
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace kav::popups
