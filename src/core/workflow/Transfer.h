#pragma once

#include "core/workflow/AppContext.h"
#include "core/workflow/WorkflowUi.h"

#include <functional>

namespace kav {

inline constexpr int kImageFirst = 0;
inline constexpr int kImageLast = 2047;

// Starts the worker moving the image to or from the radio in 16- or 128-byte blocks and
// shows it through ui.runTransfer. Returns once the UI's dialog has closed; the worker may
// still run. Refused (false) while an earlier worker runs.
bool startTransfer(AppContext& ctx, WorkflowUi& ui, int first, int last, bool write,
                   bool useArrays);

// The radio's whole memory to or from a window's own image (the EEPROM editor's working copy),
// with the blocks, progress and results of a radio read or write: 16-byte blocks, each
// written one after SetTestMode(1). Only a reset of the radio follows; `ended` then runs on the
// UI thread with the blocks' result and whether the reset was answered. Returns once the UI's
// dialog has closed; refused (false) while an earlier worker runs.
using ImageTransferEnded = std::function<void(TransferResult result, bool resetAnswered)>;
bool startImageTransfer(AppContext& ctx, WorkflowUi& ui, EEPROM& image, bool write,
                        ImageTransferEnded ended);

// Said (caption kPartialWriteCaption) when a write was cancelled or failed part-way.
inline constexpr const char* kPartialWriteCaption = "Partial write";
std::string partialWriteText(int blocksDone, int blocksTotal);

// The "Radio version check" warning after a read with this firmware major version; "" when
// the build model has no such rule or the firmware is new enough.
std::string radioVersionWarning(std::uint32_t buildProductId, int firmwareMajor);

} // namespace kav
