#pragma once

// Images the editor tests load and store: a typical QM2200 configuration, and a way to see
// which bytes an editor changed.

#include "core/model/BuildConfig.h"
#include "core/model/Eeprom.h"
#include "core/model/Radioinfo.h"
#include "core/sim/DemoImage.h"
#include "tests/support/Testsupport.h"

#include <functional>
#include <map>

namespace kav::test {

// A model table whose current model is `model`, as a build or a loaded radio makes it.
inline TradioInfo modelsFor(std::uint32_t model) {
    TradioInfo models;
    models.setModelByProductId(model);
    return models;
}

inline int qm2200(int variable) {
    return mapAddress(AddressMap::QM2200, variable);
}

// The demo radio's configuration with every editor field at a valid, non-default value:
// scan memory 2 in use, RX 82 as priority channel, group calls of 100 received and 10 sent,
// ident 12345 named "BASE1", two named selcall memories.
inline EEPROM typicalImage() {
    EEPROM image = demoImage();
    const std::pair<int, int> bytes[] = {
        {kVarStatus, 0x08},     {kVarOptions2, 0x21},     {kVarOptions3, 0x59},
        {kVarOptions4, 0xC6},   {kVarOptions6, 0x3A},     {kVarPriChkRate, 4},
        {kVarPriChannel, 82},   {kVarDuplex, 0x05},       {kVarDuplex80, 0x80},
        {kVarScanSkipTime, 12}, {kVarLeadToneLength, 30}, {kVarSelcallAlertTime, 10},
        {kVarToneLength, 40},   {kVarRxBank, 0},
    };
    for (const auto& [variable, value] : bytes) {
        image.setByte(qm2200(variable), value);
    }
    image.setHexString("00012345", qm2200(kVarSelcallIdent), 4);
    image.setPackedText(qm2200(kVarSelcallIdent) + 4, "BASE1");
    const int memories = qm2200(kVarSelcallMem);
    for (int i = 0; i < 10; ++i) {
        image.setHexString(i < 2 ? "00077" + std::to_string(100 + i) : "00000000", memories + 8 * i,
                           4);
        image.setPackedText(memories + 8 * i + 4, i == 0 ? "YARD" : i == 1 ? "TRUCK" : "");
    }
    return image;
}

// A recognisable pattern over every byte, the product ID at 0: values no editor expects.
inline EEPROM oddImage(std::uint16_t productId, int seed) {
    EEPROM image;
    const Bytes bytes = patternImage(productId, seed);
    image.writeBlock(0, bytes.data(), static_cast<int>(bytes.size()));
    return image;
}

inline EEPROM erasedImage() {
    return EEPROM();
}

// Address -> new value of every byte that differs.
inline std::map<int, int> changedBytes(const EEPROM& before, const EEPROM& after) {
    std::map<int, int> changed;
    for (int a = 0; a < before.size(); ++a) {
        if (before.getByte(a) != after.getByte(a)) {
            changed[a] = after.getByte(a);
        }
    }
    return changed;
}

// What an editor's settings are loaded for: the build, the model the image is for (0: the
// build's own) and the firmware the radio reported (-1: none read).
struct EditorSetup {
    BuildConfig config = BuildConfig::delivered();
    std::uint32_t model = 0;
    int firmwareMajor = -1;
};

template <typename Settings> struct Edited {
    Settings loaded;
    std::map<int, int> changed; // address -> new value
};

// What an editor's OK does to `image`: its settings loaded, changed by `edit` as a person
// would in the dialog, and stored back. The settings as loaded, and the bytes that changed.
template <typename Settings>
Edited<Settings> storeEdited(EEPROM& image, const EditorSetup& setup,
                             const std::function<void(Settings&)>& edit) {
    const EEPROM before = image;
    const TradioInfo models =
        modelsFor(setup.model != 0 ? setup.model : setup.config.buildProductId);
    const Settings loaded = [&] {
        if constexpr (requires { Settings::load(image, models, setup.config, 0); }) {
            return Settings::load(image, models, setup.config, setup.firmwareMajor);
        } else {
            return Settings::load(image, models, setup.config);
        }
    }();
    Settings edited = loaded;
    edit(edited);
    if constexpr (requires { store(edited, image, models, setup.config); }) {
        store(edited, image, models, setup.config);
    } else {
        store(edited, image, models);
    }
    return {loaded, changedBytes(before, image)};
}

// The same for a QM2200 image in the delivered build, no firmware read.
template <typename Settings>
Edited<Settings> storeEdited(EEPROM& image, const std::function<void(Settings&)>& edit) {
    return storeEdited<Settings>(image, EditorSetup{}, edit);
}

} // namespace kav::test
