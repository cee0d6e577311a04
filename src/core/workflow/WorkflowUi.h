#pragma once

#include "core/link/Event.h"
#include "core/link/MessageSink.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kav {

// Progress of a whole-radio transfer, posted to WorkflowUi::progressSink().
inline constexpr std::uint32_t kMsgTransfer = 2026;   // WM_USER + 1002
inline constexpr std::intptr_t kTransferProgress = 0; // lParam: next image address
inline constexpr std::intptr_t kTransferFinished = 1; // lParam: a TransferResult
inline constexpr std::intptr_t kTransferPhase = 2;    // lParam: a TransferPhase; gauge restarts

// A write may first back the radio up and afterwards read it back.
enum TransferPhase : std::intptr_t {
    kPhaseBackup = 0,
    kPhaseWrite = 1,
    kPhaseVerify = 2,
};

enum TransferResult : std::intptr_t {
    kTransferDone = 0,
    kTransferTimeout = 1, // a radio operation failed
    kTransferCancelled = 2,
    kTransferNotBackedUp = 3, // a write stopped before its first block: no backup
};

// One started transfer as the person sees it: what the progress dialog shows and the event
// its Cancel button sets.
struct TransferSession {
    int first = 0;
    int last = 0; // gauge range first..last
    bool write = false;
    bool useArrays = false;
    Event* cancel = nullptr;
    // Starts the worker; the UI calls it once it is ready for progress. Done for the UI when
    // runTransfer returns without having called it.
    std::function<void()> start;

    // "Reading from Radio" / "Writing to Radio".
    std::string caption() const;
    // The dialog's caption while a phase runs: "Backing up the radio", "Writing to Radio",
    // "Verifying the write".
    static std::string phaseCaption(std::intptr_t phase);
    // The result line for a "finished" notice; "" when the dialog simply closes (done).
    static std::string resultText(bool write, std::intptr_t result);
};

// How the workflows speak to the person. The GUI implements it with message boxes and the
// progress dialog, the CLI on the terminal. Every member is called on the UI thread except
// progressSink() and onUiThread(), which the transfer worker calls.
class WorkflowUi {
public:
    enum class Icon { Warning, Question };

    virtual ~WorkflowUi() = default;

    // Exclamation icon, OK.
    virtual void warn(const std::string& text, const std::string& caption) = 0;
    // OK and Cancel; true for OK.
    virtual bool ask(const std::string& text, const std::string& caption, Icon icon) = 0;
    // One of `answers` or Cancel: the index chosen, nullopt for Cancel. The first answer is
    // the default, so a front end that can only ask OK/Cancel takes it on OK.
    virtual std::optional<std::size_t> choose(const std::string& text, const std::string& caption,
                                              const std::vector<std::string>& answers) {
        static_cast<void>(answers);
        return ask(text, caption, Icon::Question) ? std::optional<std::size_t>(0) : std::nullopt;
    }

    virtual void statusChanged() = 0;       // all four status panels, repainted at once
    virtual void portPanelsChanged() = 0;   // panels 0 and 1
    virtual void radioPanelCleared() = 0;   // panel 2 = ""
    virtual void capabilitiesChanged() = 0; // applyCapabilities(buildProductId)
    // Why a transfer or its end steps failed, beside the fixed message (the window's status
    // bar, a line on the terminal). Called on the UI thread.
    virtual void explainFailure(const std::string& why) { static_cast<void>(why); }
    // A radio operation failed: the fixed `message` and, when known, `why` it failed (a
    // LinkFailure's text). A front end with room for it shows both together.
    virtual void radioFailed(const std::string& message, const std::string& caption,
                             const std::string& why) {
        warn(message, caption);
        if (!why.empty()) {
            explainFailure(why);
        }
    }
    // A port that did not open: the fixed `message` ("Unable to open COMn.", caption "Error")
    // and, when known, `reason` saying why. A front end with room for it shows both together.
    virtual void portOpenFailed(const std::string& message, const std::string& reason) {
        warn(message, "Error");
        if (!reason.empty()) {
            explainFailure(reason);
        }
    }

    // Shows a transfer to the person and returns when its dialog closes (the worker may run
    // on: the end steps arrive through onUiThread). Must call session.start() once.
    virtual void runTransfer(TransferSession& session) = 0;
    // Receives kMsgTransfer from the worker; must queue and return at once.
    virtual MessageSink& progressSink() = 0;
    // Hands `step` to the UI thread; steps run in the order handed over.
    virtual void onUiThread(std::function<void()> step) = 0;
};

} // namespace kav
