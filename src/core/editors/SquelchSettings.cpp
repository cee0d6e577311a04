/*
 * Loads the Squelch editor's three values from the image through the model's variable map and
 * writes them back. Both directions clamp to the editor's ranges, and the minimum open time is
 * kept in milliseconds here but stored as a count of 10 ms steps.
 */
#include "core/editors/SquelchSettings.h"

#include "core/editors/VariableAccess.h"

#include <algorithm>

namespace kav {

SquelchSettings SquelchSettings::load(const EEPROM& image, const TradioInfo& models,
                                      const BuildConfig& config) {
    const VariableReader vars(image, models);
    SquelchSettings s;
    s.levelShown = !models.hidesSquelchLevel(config.buildProductId);
    // An absent variable reads as -1, which the clamp raises to level 1.
    s.level = std::clamp(vars.byte(kVarSqlLevel), kMinLevel, kMaxLevel);
    s.debounceMs = std::max(vars.byte(kVarSqlOpenDebounce), 0);
    // A stored count of 25 becomes 250 ms; an absent variable gives -1, floored to 0.
    s.minOpenMs = std::max(vars.byte(kVarSqlMinOpen), 0) * kMinOpenStepMs;
    return s;
}

void store(const SquelchSettings& settings, EEPROM& image, const TradioInfo& models) {
    VariableWriter vars(image, models);
    // A hidden level leaves whatever byte the image holds untouched.
    if (settings.levelShown) {
        vars.setByte(kVarSqlLevel, std::clamp(settings.level, SquelchSettings::kMinLevel,
                                              SquelchSettings::kMaxLevel));
    }
    vars.setByte(kVarSqlOpenDebounce,
                 std::clamp(settings.debounceMs, 0, SquelchSettings::kMaxDebounceMs));
    // Integer division drops the remainder: 255 ms is stored as 25 steps, and anything above 2550
    // ms is first clamped to it.
    vars.setByte(kVarSqlMinOpen, std::clamp(settings.minOpenMs, 0, SquelchSettings::kMaxMinOpenMs) /
                                     SquelchSettings::kMinOpenStepMs);
}

} // namespace kav
