// Runs arbitrary 2048-byte images through every editor model (an untouched OK: load, then
// store), the configuration report and the field-level image difference. Nothing may read or
// write outside its buffers, and the load corrections must settle in one pass: a second
// untouched OK after the first changes nothing. A byte after the image picks the build, the
// model (when the image names none) and the firmware version.
#include "core/editors/EditorModels.h"
#include "core/model/BuildConfig.h"
#include "core/model/Eeprom.h"
#include "core/model/Radioinfo.h"
#include "core/workflow/ImageDiff.h"
#include "core/workflow/ReportText.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

using namespace kav;

constexpr std::size_t kImage = 2048;

bool same(const EEPROM& a, const EEPROM& b) {
    return std::equal(a.bytes(), a.bytes() + kImage, b.bytes());
}

struct Setting {
    TradioInfo models;
    BuildConfig config;
    int firmwareMajor = -1;
};

void choose(const EEPROM& image, std::uint8_t knobs, Setting& s) {
    std::uint32_t id = static_cast<std::uint32_t>(image.getWord(0));
    if (findModelRow(id) == nullptr || id == kNoProductId) {
        id = radioModels()[1 + knobs % (kModelRowCount - 1)].productId;
    }
    s.models.setModelByProductId(id);
    switch ((knobs >> 4) & 3) {
    case 0:
        s.config = BuildConfig::delivered();
        break;
    case 1:
        s.config = BuildConfig::engineering();
        break;
    case 2:
        s.config = {id, kAnyModelMask, 0};
        break;
    default:
        s.config = {id, kAnyModelMask, 1};
        break;
    }
    constexpr int kFirmware[] = {-1, 2, 3, 4};
    s.firmwareMajor = kFirmware[(knobs >> 6) & 3];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kImage) {
        return 0;
    }
    EEPROM image;
    image.writeBlock(0, data, static_cast<int>(kImage));
    Setting s;
    choose(image, size > kImage ? data[kImage] : 0, s);

    EEPROM all = image; // every editor's OK in turn, as a person might press them
    for (const EditorModel& editor : editorModels()) {
        EEPROM once = image;
        editor.untouchedOk(once, s.models, s.config, s.firmwareMajor);
        EEPROM twice = once;
        editor.untouchedOk(twice, s.models, s.config, s.firmwareMajor);
        if (!same(once, twice)) {
            std::abort(); // the load corrections did not settle in one pass
        }
        editor.untouchedOk(all, s.models, s.config, s.firmwareMajor);
    }
    EEPROM again = all;
    for (const EditorModel& editor : editorModels()) {
        editor.untouchedOk(again, s.models, s.config, s.firmwareMajor);
    }
    if (!same(all, again)) {
        std::abort(); // one editor's store undid another's correction
    }

    ReportInput input;
    input.image = &image;
    input.models = &s.models;
    input.config = s.config;
    input.dataSource = DataSource::File;
    input.currentFileName = "fuzz.mem";
    input.firmwareMajor = s.firmwareMajor;
    const ReportOptions everything{true, true, true};
    const std::string report = buildReport(input, everything, "01-Jan-2024");
    if (report.empty()) {
        std::abort();
    }

    const auto groups = diffImages(image, all, s.models.currentRow().addressMap);
    const auto lines = formatDifferences(groups);
    if (same(image, all) != groups.empty() || lines.size() < groups.size()) {
        std::abort();
    }
    return 0;
}
