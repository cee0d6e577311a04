#pragma once

#include "core/workflow/AppContext.h"
#include "core/workflow/Outcome.h"
#include "core/workflow/WorkflowUi.h"

#include <optional>
#include <string>

namespace kav {

// Loads a ".mem" file (the raw image, no header) and checks the model it is for: Failed when
// it cannot be opened, Refused when it is for a model this build does not accept or it is not
// 2048 bytes long and the person declined it. Only Done changes the image, the file name or
// the data source. Its messages go to `ui`.
Outcome loadMemFile(AppContext& ctx, WorkflowUi& ui, const std::string& path);

// The file commands; the GUI's file dialogs supply the path the person chose. Every one is
// Busy, doing nothing, while a transfer worker runs.
// The question before a file of another length than 2048 bytes is loaded.
std::string loadSizeQuestion(const std::string& path, std::uintmax_t bytes);

Outcome writeFile(AppContext& ctx, WorkflowUi& ui, const std::string& path);
// nullopt: the dialog was cancelled (Refused; the capability refresh still happens).
Outcome readFile(AppContext& ctx, WorkflowUi& ui, const std::optional<std::string>& path);
Outcome setDefaultFilename(AppContext& ctx, WorkflowUi& ui, const std::string& path);
Outcome removeDefaultFilename(AppContext& ctx);

} // namespace kav
