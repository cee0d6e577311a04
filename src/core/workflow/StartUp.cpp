#include "core/workflow/StartUp.h"

#include "core/workflow/AppContext.h"
#include "core/workflow/MemFile.h"
#include "core/workflow/PortOpening.h"

#include <filesystem>
#include <system_error>

namespace kav {

namespace {

// The bare default name stands in when nobody chose a file: its absence is nothing to report.
// A file the person chose is always a path and is reported when it has gone.
bool nothingToLoad(const std::string& defaultFile) {
    std::error_code error;
    return defaultFile.empty() ||
           (defaultFile == kDefaultMemFile && !std::filesystem::exists(defaultFile, error));
}

} // namespace

void startUp(AppContext& ctx, WorkflowUi& ui) {
    openComPort(ctx, ui); // a failure only shows its message
    ctx.setDataSource(DataSource::Nothing);
    ctx.image().fill(0xFF);
    ctx.models().setModelByProductId(ctx.config().buildProductId);
    if (!nothingToLoad(ctx.defaultFileName())) {
        ctx.setCurrentFileName(ctx.defaultFileName());
        if (loadMemFile(ctx, ui, ctx.currentFileName()) == Outcome::Done &&
            ctx.config().buildProductId == kNoProductId) {
            ctx.models().setModelByProductId(static_cast<std::uint32_t>(
                ctx.image().getWord(ctx.models().variableAddress(kVarProductId))));
        }
    }
    ui.statusChanged();
    ui.capabilitiesChanged();
}

} // namespace kav
