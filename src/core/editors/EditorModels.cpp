/*
 * Lists, as a fixed table, each editor's untouched-OK step: every entry loads one settings model
 * from the image and stores that same model straight back. editorModels hands out a view of the
 * table, and callers run each entry's function in turn over one image with the same model table,
 * build config and firmware major.
 */
#include "core/editors/EditorModels.h"

#include "core/editors/CtcssSettings.h"
#include "core/editors/EngOptionsSettings.h"
#include "core/editors/OptionsSettings.h"
#include "core/editors/RxChannelSettings.h"
#include "core/editors/ScanSettings.h"
#include "core/editors/SelcallMemories.h"
#include "core/editors/SelcallSettings.h"
#include "core/editors/SquelchSettings.h"

#include <array>

namespace kav {

namespace {

using Image = EEPROM;
using Models = TradioInfo;
using Config = BuildConfig;

// Only the Ctcss, Options and EngOptions loads take firmwareMajor, so the other entries ignore
// their last argument; SelcallMemories ignores the config as well.
constexpr std::array<EditorModel, 8> kModels{{
    {"Scan",
     [](Image& image, const Models& models, const Config& config, int) {
         store(ScanSettings::load(image, models, config), image, models);
     }},
    {"Selcall",
     [](Image& image, const Models& models, const Config& config, int) {
         store(SelcallSettings::load(image, models, config), image, models);
     }},
    {"SelcallMemories",
     [](Image& image, const Models& models, const Config&, int) {
         store(SelcallMemories::load(image, models), image, models);
     }},
    {"RxChannels",
     [](Image& image, const Models& models, const Config& config, int) {
         // The RX channel settings carry the layout they were loaded with, so their store needs
         // only the image.
         storeRxChannels(loadRxChannels(image, models, config), image);
     }},
    {"Ctcss",
     [](Image& image, const Models& models, const Config& config, int firmwareMajor) {
         store(CtcssSettings::load(image, models, config, firmwareMajor), image, models);
     }},
    {"Squelch",
     [](Image& image, const Models& models, const Config& config, int) {
         store(SquelchSettings::load(image, models, config), image, models);
     }},
    {"Options",
     [](Image& image, const Models& models, const Config& config, int firmwareMajor) {
         // Options is the only store that also takes the config, because the sense of the DVC bit
         // depends on the build.
         store(OptionsSettings::load(image, models, config, firmwareMajor), image, models, config);
     }},
    {"EngOptions",
     [](Image& image, const Models& models, const Config& config, int firmwareMajor) {
         storeEngOptions(loadEngOptions(image, models, config, firmwareMajor), image, models);
     }},
}};

} // namespace

// The table is a namespace-scope constexpr array, so the span stays valid for the whole run.
std::span<const EditorModel> editorModels() {
    return kModels;
}

} // namespace kav
