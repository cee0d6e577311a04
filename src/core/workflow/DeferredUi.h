#pragma once

#include "core/workflow/WorkflowUi.h"

#include <functional>
#include <vector>

namespace kav {

// Stands in for the person while a workflow step runs on a worker thread: everything it is
// told is kept, in order, to be told to the real UI on the UI thread afterwards (replay).
// Nobody is there to answer a question, so questions are declined; a transfer is not started.
class DeferredUi : public WorkflowUi {
public:
    void warn(const std::string& text, const std::string& caption) override;
    bool ask(const std::string& text, const std::string& caption, Icon icon) override;
    void statusChanged() override;
    void portPanelsChanged() override;
    void radioPanelCleared() override;
    void capabilitiesChanged() override;
    void explainFailure(const std::string& why) override;
    void portOpenFailed(const std::string& message, const std::string& reason) override;
    void runTransfer(TransferSession& session) override;
    MessageSink& progressSink() override { return sink_; }
    void onUiThread(std::function<void()> step) override;

    // Tells `ui` what was kept, in the order it came, and forgets it. UI thread only.
    void replay(WorkflowUi& ui);

private:
    using Told = std::function<void(WorkflowUi&)>;

    std::vector<Told> told_;
    NullSink sink_;
};

} // namespace kav
