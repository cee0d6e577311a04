#include "core/workflow/FirmwareFacts.h"

#include "core/link/Radio.h"
#include "core/model/Radioinfo.h"

namespace kav {

namespace {

std::string wordText(int value) {
    return productIdText(static_cast<std::uint32_t>(value));
}

} // namespace

FirmwareFacts readFirmwareFacts(TRadio& radio, TradioInfo& models, const BuildConfig& config) {
    const FirmwareFacts facts = askFirmwareFacts(radio);
    takeFirmwareModel(facts, models, config);
    return facts;
}

// Only an ID actually read may change the current model: a failed read has no ID.
void takeFirmwareModel(const FirmwareFacts& facts, TradioInfo& models, const BuildConfig& config) {
    if (facts.productIdRead && config.acceptsAnyModel()) {
        models.setModelByProductId(*facts.productIdRead);
    }
}

FirmwareFacts askFirmwareFacts(TRadio& radio) {
    FirmwareFacts facts;
    std::string type;
    if (!radio.ReadRadioType(type)) {
        facts.typeReadFailed = true;
        return facts;
    }
    radio.GetRadioTypeText(facts.radioType);

    int productId = 0;
    if (radio.ReadProductId(productId)) {
        facts.productId = wordText(productId);
        facts.productIdRead = static_cast<std::uint32_t>(productId);
    }
    int revision = 0;
    if (radio.ReadPcbRevision(revision)) {
        facts.pcbRevision = wordText(revision);
    }
    if (!radio.GetVersion() || !radio.GetVersionText(facts.firmware)) {
        facts.firmware = kFirmwareUnknownText;
    }
    return facts;
}

} // namespace kav
