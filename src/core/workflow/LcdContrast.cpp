/*
 * Converts the LCD contrast between the shown 1-9 scale and the stored byte, and writes it to the
 * radio after the product-ID check. It then resets the radio so the radio restarts with the new
 * value.
 */
#include "core/workflow/LcdContrast.h"

#include "core/workflow/AppContext.h"
#include "core/workflow/RadioWorkflow.h"

#include <algorithm>

namespace kav {

int lcdContrastAddress(const TradioInfo& models) {
    return models.variableAddress(kVarLcdContrast);
}

int contrastByte(int shown) {
    // Clamping first keeps the byte in 0-8: shown 3 gives 9 - 3 = 6, and shown 0 is taken as 1,
    // giving 8.
    return kMaxShownContrast - std::clamp(shown, 1, kMaxShownContrast);
}

int shownContrast(int byte) {
    // A negative byte, or one of 9 or more, shows as the default 4.
    return byte >= 0 && byte < kMaxShownContrast ? kMaxShownContrast - byte : kDefaultShownContrast;
}

Outcome writeLcdContrast(AppContext& ctx, WorkflowUi& ui, int shown) {
    int productId = 0;
    if (const Outcome checked = checkRadioProductId(ctx, ui, productId); checked != Outcome::Done) {
        return checked;
    }
    const int address = lcdContrastAddress(ctx.models());
    if (address < 0 || !ctx.radio().WriteByte(address, contrastByte(shown))) {
        return Outcome::Failed;
    }
    // The radio restarts with the new contrast; its answer is moot.
    static_cast<void>(ctx.radio().ResetRadio());
    return Outcome::Done;
}

} // namespace kav
