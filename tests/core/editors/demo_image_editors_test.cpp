#include "core/editors/EditorModels.h"
#include "core/sim/DemoImage.h"

#include <gtest/gtest.h>
#include <string>

namespace kav {
namespace {

// The demo radio's image is one the editors show as it is: an untouched OK of any editor
// changes none of its bytes (it used to hold values the loads correct, 208 bytes of them).
TEST(DemoImageEditorsTest, AnUntouchedOkOfEveryEditorChangesNoByte) {
    TradioInfo models;
    models.setModelByProductId(0x2200);
    for (const BuildConfig& config : {BuildConfig::delivered(), BuildConfig::engineering()}) {
        for (const int firmware : {-1, 2}) {
            for (const EditorModel& editor : editorModels()) {
                const EEPROM before = demoImage();
                EEPROM after = before;
                editor.untouchedOk(after, models, config, firmware);
                std::string changed;
                for (int a = 0; a < before.size(); ++a) {
                    if (before.getByte(a) != after.getByte(a)) {
                        changed += " " + std::to_string(a) + ":" +
                                   std::to_string(before.getByte(a)) + "->" +
                                   std::to_string(after.getByte(a));
                    }
                }
                EXPECT_TRUE(changed.empty())
                    << editor.name << " firmware " << firmware << " engineering "
                    << config.engineeringBuild << " changed" << changed;
            }
        }
    }
}

} // namespace
} // namespace kav
