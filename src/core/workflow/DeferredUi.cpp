/*
 * Records each UI notification as a closure holding copies of its strings, so the texts outlive
 * the call that made them. replay later runs the closures in order against a real UI.
 */
#include "core/workflow/DeferredUi.h"

namespace kav {

void DeferredUi::warn(const std::string& text, const std::string& caption) {
    told_.emplace_back([text, caption](WorkflowUi& ui) { ui.warn(text, caption); });
}

// Every question is answered false, since nobody can reply here.
bool DeferredUi::ask(const std::string&, const std::string&, Icon) {
    return false;
}

void DeferredUi::statusChanged() {
    told_.emplace_back([](WorkflowUi& ui) { ui.statusChanged(); });
}

void DeferredUi::portPanelsChanged() {
    told_.emplace_back([](WorkflowUi& ui) { ui.portPanelsChanged(); });
}

void DeferredUi::radioPanelCleared() {
    told_.emplace_back([](WorkflowUi& ui) { ui.radioPanelCleared(); });
}

void DeferredUi::capabilitiesChanged() {
    told_.emplace_back([](WorkflowUi& ui) { ui.capabilitiesChanged(); });
}

void DeferredUi::explainFailure(const std::string& why) {
    told_.emplace_back([why](WorkflowUi& ui) { ui.explainFailure(why); });
}

void DeferredUi::portOpenFailed(const std::string& message, const std::string& reason) {
    told_.emplace_back([message, reason](WorkflowUi& ui) { ui.portOpenFailed(message, reason); });
}

// A transfer request is dropped, not queued.
void DeferredUi::runTransfer(TransferSession&) {}

void DeferredUi::onUiThread(std::function<void()> step) {
    told_.emplace_back([step = std::move(step)](WorkflowUi&) { step(); });
}

void DeferredUi::replay(WorkflowUi& ui) {
    std::vector<Told> told;
    // Swapping first empties told_ before any replayed step runs, so anything queued during replay
    // waits for the next replay instead of changing the vector being walked.
    told.swap(told_);
    for (const Told& one : told) {
        one(ui);
    }
}

} // namespace kav
