#pragma once

#include "core/workflow/Outcome.h"

namespace kav {

class AppContext;
class TradioInfo;
class WorkflowUi;

// The LCD contrast, wherever it is read, shown or written: one byte at the model's
// "LCD Contrast" variable, 0 (darkest) to 8, shown to a person as 9 - the byte, so 1 is the
// lightest and 9 the darkest.
inline constexpr int kMaxShownContrast = 9;
inline constexpr int kDefaultShownContrast = 4; // for a byte out of range

// The byte's address in the current model; -1 for a model without one.
int lcdContrastAddress(const TradioInfo& models);
// The byte for a shown value (limited to 1-9), and the shown value of a byte.
int contrastByte(int shown);
int shownContrast(int byte);

// "Write contrast": after the radio's product-ID check, writes the byte of `shownContrast` to
// the radio and resets it so it restarts with it. The image byte changes only when the radio
// took it. Failed when the write went unanswered; the check's messages go to `ui`. Radio
// commands only: a window calls it on the worker with a DeferredUi.
Outcome writeLcdContrast(AppContext& ctx, WorkflowUi& ui, int shownContrast);

} // namespace kav
