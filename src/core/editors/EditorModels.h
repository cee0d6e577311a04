#pragma once

#include "core/model/BuildConfig.h"
#include "core/model/Eeprom.h"
#include "core/model/Radioinfo.h"

#include <span>

namespace kav {

// Every editor's settings model, as data: what an untouched OK of that editor does to an
// image (load, then store what was loaded). Tests and the fuzzer run the image through all of
// them; a model added to the editors is added here.
struct EditorModel {
    const char* name;
    // `firmwareMajor` as last read from the radio (-1 none).
    void (*untouchedOk)(EEPROM& image, const TradioInfo& models, const BuildConfig& config,
                        int firmwareMajor);
};

std::span<const EditorModel> editorModels();

} // namespace kav
