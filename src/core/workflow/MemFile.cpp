/*
 * Loads and saves raw image files and keeps the shared context's file name, data source and
 * default file name in step with them. loadMemFile checks a file in a scratch image before
 * anything shared changes. readFile and setDefaultFilename wrap it with model selection and UI
 * refreshes, and writeFile saves the current image. Every command here except loadMemFile returns
 * Busy at once while a transfer runs.
 */
#include "core/workflow/MemFile.h"

#include "core/workflow/RadioWorkflow.h"

#include <filesystem>
#include <system_error>

namespace kav {

namespace {

bool fileExists(const std::string& path) {
    // The error_code overload turns an unreadable path into false instead of throwing.
    std::error_code error;
    return std::filesystem::exists(path, error);
}

} // namespace

std::string loadSizeQuestion(const std::string& path, std::uintmax_t bytes) {
    return "The file " + path + " holds " + std::to_string(bytes) + " bytes, not 2048: " +
           (bytes < EEPROM::kImageSize ? "the image would read FF past its end"
                                       : "only its first 2048 bytes would be used") +
           ". Load it anyway?";
}

// The file goes into a scratch image first; the shared image, the file name and the data
// source change only once every check passed, so a refused file leaves what the person was
// working on as it was.
Outcome loadMemFile(AppContext& ctx, WorkflowUi& ui, const std::string& path) {
    EEPROM scratch(ctx.image().size());
    if (scratch.loadFromFile(path) < 0) {
        ui.warn("Unable to open file " + path, "File Open Error");
        return Outcome::Failed;
    }
    const auto id =
        static_cast<std::uint32_t>(scratch.getWord(ctx.models().variableAddress(kVarProductId)));
    if (!ctx.models().acceptsProductId(id, ctx.config().buildModelMask)) {
        ui.warn(incorrectRadioTypeText(id), "Reading Mem-file");
        return Outcome::Refused;
    }
    std::error_code error;
    // When the size cannot be read, error is set, the length question is skipped, and the loaded
    // byte count is later stored as unknown.
    const std::uintmax_t bytes = std::filesystem::file_size(path, error);
    if (!error && bytes != EEPROM::kImageSize &&
        !ui.ask(loadSizeQuestion(path, bytes), "Reading Mem-file", WorkflowUi::Icon::Warning)) {
        return Outcome::Refused;
    }
    // Shared state changes only from here on; the incomplete-read flag is cleared because the
    // image now comes entirely from the file.
    ctx.image() = scratch;
    ctx.setDataSource(DataSource::File);
    ctx.setCurrentFileName(path);
    ctx.setImageFromIncompleteRead(false);
    ctx.setLoadedFileBytes(error ? std::nullopt : std::optional<std::uintmax_t>(bytes));
    return Outcome::Done;
}

Outcome writeFile(AppContext& ctx, WorkflowUi& ui, const std::string& path) {
    if (ctx.transferRunning()) {
        return Outcome::Busy;
    }
    if (fileExists(path) && !ui.ask("File already exists. Overwrite?", "Saving Program File...",
                                    WorkflowUi::Icon::Warning)) {
        return Outcome::Refused;
    }
    // A failed save is reported and leaves the previous file, name and status as they were.
    if (ctx.image().saveToFile(path) < 0) {
        ui.warn("Unable to save file " + path, "File Save Error");
        return Outcome::Failed;
    }
    ctx.setCurrentFileName(path);
    ctx.setDataSource(DataSource::File);
    // The recorded length is kImageSize as a constant, not measured from the saved file.
    ctx.setLoadedFileBytes(EEPROM::kImageSize);
    ui.statusChanged();
    return Outcome::Done;
}

Outcome readFile(AppContext& ctx, WorkflowUi& ui, const std::optional<std::string>& path) {
    if (ctx.transferRunning()) {
        return Outcome::Busy;
    }
    Outcome loaded = Outcome::Refused;
    if (path) {
        loaded = loadMemFile(ctx, ui, *path);
        if (loaded == Outcome::Done) {
            // After a successful load, the model is set from the build's product ID, not from the
            // ID the file carried.
            ctx.models().setModelByProductId(ctx.config().buildProductId);
        }
        ui.statusChanged();
    }
    ui.capabilitiesChanged();
    return loaded;
}

Outcome setDefaultFilename(AppContext& ctx, WorkflowUi& ui, const std::string& path) {
    if (ctx.transferRunning()) {
        return Outcome::Busy;
    }
    // The default name is stored before the question, so it stays set even when the person
    // declines to load it.
    ctx.setDefaultFileName(path);
    if (!ui.ask("Load file '" + path + "' ?\nAll current data will be lost.", "Load Default File.",
                WorkflowUi::Icon::Question)) {
        return Outcome::Refused;
    }
    const Outcome loaded = loadMemFile(ctx, ui, ctx.defaultFileName());
    if (loaded == Outcome::Done) {
        // Only a build that accepts any model switches the model here, whereas readFile switches
        // it after every successful load. The capabilities refresh only on Done.
        if (ctx.config().acceptsAnyModel()) {
            ctx.models().setModelByProductId(ctx.config().buildProductId);
        }
        ui.capabilitiesChanged();
    }
    ui.statusChanged();
    return loaded;
}

Outcome removeDefaultFilename(AppContext& ctx) {
    if (ctx.transferRunning()) {
        return Outcome::Busy;
    }
    ctx.setDefaultFileName({});
    return Outcome::Done;
}

} // namespace kav
