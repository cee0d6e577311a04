/*
 * Carries the workflows' requests to the main window and the modal progress dialog. Questions and
 * warnings become message boxes over the main window, and state changes refresh its status bar and
 * controls. A transfer is set up on the progress dialog and started, and then the dialog's modal
 * loop runs. Meanwhile the worker reports through the queued sink, whose messages reach
 * transferNotice on the UI thread. Steps handed over with onUiThread travel through the same sink
 * and are run in order by runSteps, which never nests, so a step that opens a box ends before the
 * next one starts.
 */
#include "gui/app/GuiWorkflowUi.h"

#include "gui/app/Main.h"
#include "gui/common/Popups.h"
#include "gui/common/Radio_rw.h"

namespace kav {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

// The sink is bound to the progress dialog and forwards each message it delivers to
// transferNotice. sink_ is declared last in the class, so main_ and progress_ are already set when
// it is built.
GuiWorkflowUi::GuiWorkflowUi(TfrmMain& main, TfrmReadWrite& progress)
    : main_(main), progress_(progress),
      sink_(&progress, [this](std::uint32_t m, std::intptr_t w, std::intptr_t l) {
          transferNotice(m, w, l);
      }) {}

void GuiWorkflowUi::warn(const std::string& text, const std::string& caption) {
    popups::warn(&main_, q(text), q(caption));
}

bool GuiWorkflowUi::ask(const std::string& text, const std::string& caption, Icon icon) {
    // Any icon other than Question shows as a warning box.
    return popups::ask(&main_, q(text), q(caption),
                       icon == Icon::Question ? popups::Kind::Question : popups::Kind::Warning);
}

std::optional<std::size_t> GuiWorkflowUi::choose(const std::string& text,
                                                 const std::string& caption,
                                                 const std::vector<std::string>& answers) {
    QStringList labels;
    for (const std::string& answer : answers) {
        labels.push_back(q(answer));
    }
    const int chosen = popups::choose(&main_, q(text), q(caption), labels);
    // A negative result from popups::choose becomes nullopt; any other value is the index into
    // answers, for example 1 for the second label.
    return chosen < 0 ? std::nullopt : std::optional<std::size_t>(static_cast<std::size_t>(chosen));
}

void GuiWorkflowUi::statusChanged() {
    main_.updateStatusBar();
    main_.repaint();
}

void GuiWorkflowUi::portPanelsChanged() {
    main_.updatePortPanels();
}

void GuiWorkflowUi::radioPanelCleared() {
    main_.clearRadioPanel();
}

void GuiWorkflowUi::capabilitiesChanged() {
    // Capabilities are applied for the build's product id from the configuration.
    main_.applyCapabilities(main_.context().config().buildProductId);
}

void GuiWorkflowUi::explainFailure(const std::string& why) {
    main_.showCause(q(why));
}

// The box says why under the fixed text, as the command line does; the status bar keeps it.
void GuiWorkflowUi::radioFailed(const std::string& message, const std::string& caption,
                                const std::string& why) {
    popups::warnRadioFailed(&main_, q(message), q(caption), q(why));
    // Only a non-empty reason goes to the status bar as a cause; an empty one leaves the bar
    // untouched.
    if (!why.empty()) {
        explainFailure(why);
    }
}

// The box has room for the reason: a second line under the fixed text.
void GuiWorkflowUi::portOpenFailed(const std::string& message, const std::string& reason) {
    // With the reason "busy", the box reads the message, a newline, then busy. An empty reason
    // shows the message alone.
    warn(reason.empty() ? message : message + "\n" + reason, "Error");
}

void GuiWorkflowUi::runTransfer(TransferSession& session) {
    // Kept for the finished notice, which picks its result text by the direction of the transfer.
    writing_ = session.write;
    progress_.setWindowTitle(q(session.caption()));
    // The gauge spans session.first to session.last; progress notices then set its position.
    progress_.setRange(session.first, session.last);
    progress_.setRunning();
    // The dialog gets the session's cancel event, so it can reach it.
    progress_.setCancelEvent(session.cancel);
    session.start();
    if (main_.endingNow() && session.cancel != nullptr) {
        // A signal ended the program during the checks: the transfer stops at once, with
        // its end steps, instead of running unseen to its end.
        session.cancel->set();
        return;
    }
    // Blocks in the dialog's own event loop until it closes; the queued progress, phase and finish
    // notices are delivered from here.
    progress_.exec();
}

void GuiWorkflowUi::onUiThread(std::function<void()> step) {
    // The step is carried through the sink's queue, so it is appended and the queue drained on the
    // UI thread.
    sink_.queue([this, step = std::move(step)]() mutable {
        steps_.push_back(std::move(step));
        runSteps();
    });
}

void GuiWorkflowUi::runSteps() {
    if (runningSteps_) {
        return; // the step under way (in a message box) runs the rest when it is done
    }
    // The flag stays set while a step shows a box. A step queued meanwhile is only appended by the
    // nested call, and this loop picks it up afterwards.
    runningSteps_ = true;
    while (!steps_.empty()) {
        auto step = std::move(steps_.front());
        steps_.pop_front();
        step();
    }
    runningSteps_ = false;
}

void GuiWorkflowUi::transferNotice(std::uint32_t message, std::intptr_t wParam,
                                   std::intptr_t lParam) {
    // Only the transfer message is handled; any other message the sink delivers is ignored.
    if (message != kMsgTransfer) {
        return;
    }
    if (wParam == kTransferProgress) {
        // lParam is the gauge position within the range set in runTransfer.
        progress_.setProgress(static_cast<int>(lParam));
        return;
    }
    if (wParam == kTransferPhase) {
        // A new phase retitles the dialog and starts the gauge over.
        progress_.setWindowTitle(q(TransferSession::phaseCaption(lParam)));
        progress_.restartGauge();
        return;
    }
    // Unknown wParam values are dropped.
    if (wParam != kTransferFinished) {
        return;
    }
    progress_.setEnded();
    const std::string result = TransferSession::resultText(writing_, lParam);
    // An empty result text closes the dialog at once; otherwise the dialog stays open showing the
    // text.
    if (result.empty()) {
        progress_.close();
    } else {
        progress_.showResult(q(result));
    }
}

} // namespace kav
