#pragma once

#include "core/link/Event.h"
#include "core/workflow/HandOverUi.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace kav {

class InterruptScope;

// Where the terminal front end talks to the person, and what it may assume.
struct TerminalIo {
    std::FILE* in = stdin;
    std::FILE* err = stderr;
    bool inIsTerminal = false;
    bool errIsTerminal = false;
    bool assumeYes = false; // --yes: every question is answered OK
};

// The workflows' person on a terminal: messages as "caption: text" on standard error,
// questions as a y/N prompt, transfers as a progress bar (or a line per 10 %).
class TerminalUi : public HandOverUi {
public:
    explicit TerminalUi(const TerminalIo& io);
    ~TerminalUi() override;

    TerminalUi(const TerminalUi&) = delete;
    TerminalUi& operator=(const TerminalUi&) = delete;

    // Questions with this caption get `answer` without asking: the terminal has nothing for
    // them to protect (a fresh process holds no edits to lose).
    void answerAlways(const std::string& caption, bool answer);

    void warn(const std::string& text, const std::string& caption) override;
    bool ask(const std::string& text, const std::string& caption, Icon icon) override;
    void statusChanged() override {}
    void portPanelsChanged() override {}
    void radioPanelCleared() override {}
    void capabilitiesChanged() override {}
    void explainFailure(const std::string& why) override;
    void portOpenFailed(const std::string& message, const std::string& reason) override;

    // Runs the steps the worker handed over, in order. Call after the worker was joined; until
    // then Ctrl-C keeps cancelling the transfer instead of ending the program.
    void runHandedSteps();

private:
    const Event* interruptEvent() override { return &interrupted_; }
    void transferStarting(const TransferSession& session) override;
    void transferProgress(const TransferSession& session, std::intptr_t address) override;
    void transferPhase(const TransferSession& session, std::intptr_t phase) override;
    void transferFinished(const TransferSession& session, std::intptr_t result) override;
    bool promptYesNo(const std::string& text, const std::string& caption);

    TerminalIo io_;
    std::map<std::string, bool> fixedAnswers_;
    int lastTenth_ = 0;

    Event interrupted_; // Ctrl-C during a transfer
    std::unique_ptr<InterruptScope> interrupts_;
};

} // namespace kav
