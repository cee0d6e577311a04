#pragma once

namespace kav {

class AppContext;
class WorkflowUi;

// Start-up after the settings were loaded into ctx: open the port, empty the image, make the
// build model current, load the default file when one is set, refresh status and buttons.
// The built-in default name, set when the person never chose a file, is loaded only when it
// is there, without a word when it is not.
void startUp(AppContext& ctx, WorkflowUi& ui);

} // namespace kav
