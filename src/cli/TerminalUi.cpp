/*
 * Serves the workflows on a terminal. Messages and causes go to standard error as "caption: text".
 * Questions are settled by a fixed answer for their caption, by --yes, or by a y/N prompt.
 * Transfers draw a bar redrawn in place on a terminal, or else print a line per 10 %.
 * transferStarting installs an InterruptScope on interrupted_, which interruptEvent hands to the
 * workflow, and runHandedSteps removes it, so Ctrl-C cancels rather than ends the program in
 * between. lastTenth_ is shared by the start, phase and progress calls.
 */
#include "cli/TerminalUi.h"

#include "cli/InterruptScope.h"

#include <array>
#include <cstring>
#include <unistd.h>

namespace kav {

namespace {

constexpr int kBarWidth = 40;
constexpr int kTenths = 10;

} // namespace

namespace {

// Only the exact lines "y", "Y" and "yes" with their newline count. "YES", " y" or a last line
// without a newline are no.
bool isYes(const char* line) {
    return std::strcmp(line, "y\n") == 0 || std::strcmp(line, "Y\n") == 0 ||
           std::strcmp(line, "yes\n") == 0;
}

} // namespace

TerminalUi::TerminalUi(const TerminalIo& io) : io_(io) {}

TerminalUi::~TerminalUi() = default;

void TerminalUi::answerAlways(const std::string& caption, bool answer) {
    fixedAnswers_[caption] = answer;
}

void TerminalUi::warn(const std::string& text, const std::string& caption) {
    std::fprintf(io_.err, "%s: %s\n", caption.c_str(), text.c_str());
}

void TerminalUi::portOpenFailed(const std::string& message, const std::string& reason) {
    warn(message, "Error");
    if (!reason.empty()) {
        std::fprintf(io_.err, "Error: %s.\n", reason.c_str());
    }
}

void TerminalUi::explainFailure(const std::string& why) {
    std::fprintf(io_.err, "Cause: %s\n", why.c_str());
}

// A fixed answer for the caption wins even over --yes. Without a terminal on standard input the
// question is refused (false), never prompted.
bool TerminalUi::ask(const std::string& text, const std::string& caption, Icon) {
    if (const auto fixed = fixedAnswers_.find(caption); fixed != fixedAnswers_.end()) {
        return fixed->second;
    }
    if (io_.assumeYes) {
        std::fprintf(io_.err, "%s: %s yes (--yes)\n", caption.c_str(), text.c_str());
        return true;
    }
    if (!io_.inIsTerminal) {
        std::fprintf(io_.err,
                     "%s: %s\nRefused: standard input is not a terminal; give --yes "
                     "to answer yes.\n",
                     caption.c_str(), text.c_str());
        return false;
    }
    return promptYesNo(text, caption);
}

bool TerminalUi::promptYesNo(const std::string& text, const std::string& caption) {
    std::fprintf(io_.err, "%s: %s [y/N] ", caption.c_str(), text.c_str());
    std::fflush(io_.err);
    // Input longer than 63 characters is read only in part. That part has no newline, so the
    // answer is no, and the rest stays in the stream.
    std::array<char, 64> line{};
    return std::fgets(line.data(), static_cast<int>(line.size()), io_.in) != nullptr &&
           isYes(line.data());
}

void TerminalUi::runHandedSteps() {
    // Dropping the scope restores the previous handlers before the handed steps run.
    interrupts_.reset(); // the end steps are done: Ctrl-C may end the program again
    HandOverUi::runHandedSteps();
}

void TerminalUi::transferProgress(const TransferSession& session, std::intptr_t address) {
    // The span is at least 1, so first == last cannot divide by zero. With first 0, last 8192 and
    // address 4096, percent is 50 and the 40-wide bar fills 20.
    const auto span = std::max<std::intptr_t>(session.last - session.first, 1);
    const auto percent =
        static_cast<int>(std::clamp<std::intptr_t>((address - session.first) * 100 / span, 0, 100));
    if (io_.errIsTerminal) {
        const int filled = percent * kBarWidth / 100;
        std::fprintf(io_.err, "\r%s [%s%s] %3d%%", session.caption().c_str(),
                     std::string(static_cast<std::size_t>(filled), '#').c_str(),
                     std::string(static_cast<std::size_t>(kBarWidth - filled), ' ').c_str(),
                     percent);
        std::fflush(io_.err);
        return;
    }
    // Prints each tenth crossed since the last call once. Jumping from 0 to 35 % prints 10 %, 20 %
    // and 30 % and leaves lastTenth_ at 3.
    for (; lastTenth_ < percent / kTenths; ++lastTenth_) {
        std::fprintf(io_.err, "%s: %d%%\n", session.caption().c_str(), (lastTenth_ + 1) * kTenths);
    }
}

void TerminalUi::transferStarting(const TransferSession& session) {
    // interrupted_ is reset before the scope is installed, so a press from an earlier transfer
    // cannot cancel this one.
    lastTenth_ = 0;
    interrupted_.reset();
    interrupts_ = std::make_unique<InterruptScope>(interrupted_);
    if (io_.errIsTerminal) {
        transferProgress(session, session.first);
    }
}

void TerminalUi::transferPhase(const TransferSession& session, std::intptr_t phase) {
    static_cast<void>(session);
    // The backup read and the write each run their gauge from the start.
    std::fprintf(io_.err, "%s%s\n", io_.errIsTerminal ? "\n" : "",
                 TransferSession::phaseCaption(phase).c_str());
    // The next phase's lines start again from 10 %.
    lastTenth_ = 0;
}

void TerminalUi::transferFinished(const TransferSession& session, std::intptr_t result) {
    if (io_.errIsTerminal) {
        // Ends the bar's line so the following text starts on a new row.
        std::fputc('\n', io_.err);
    }
    const std::string text = TransferSession::resultText(session.write, result);
    if (!text.empty()) {
        std::fprintf(io_.err, "%s: %s\n", session.caption().c_str(), text.c_str());
    }
}

} // namespace kav
