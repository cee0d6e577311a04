#include "core/workflow/FirmwareFacts.h"

#include "core/link/Radio.h"
#include "core/model/Radioinfo.h"

namespace kav {

namespace {

std::string wordText(int value) {
    return productIdText(static_cast<std::uint32_t>(value));
}

// In a build that takes any model the radio's own model, just named by its ID, says where its
// revision is; the current model changes only afterwards, on the caller's thread.
bool readPcbRevision(TRadio& radio, const FirmwareFacts& facts, const BuildConfig& config,
                     int& revision) {
    if (!facts.productIdRead || !config.acceptsAnyModel()) {
        return radio.ReadPcbRevision(revision);
    }
    TradioInfo named;
    named.setModelByProductId(*facts.productIdRead);
    const int address = named.variableAddress(kVarPcbRev);
    return address >= 0 && radio.ReadWord(address, revision);
}

} // namespace

FirmwareFacts readFirmwareFacts(TRadio& radio, TradioInfo& models, const BuildConfig& config) {
    FirmwareFacts facts = askFirmwareFacts(radio, config);
    takeFirmwareModel(facts, models, config);
    return facts;
}

// Only an ID actually read may change the current model: a failed read has no ID.
void takeFirmwareModel(const FirmwareFacts& facts, TradioInfo& models, const BuildConfig& config) {
    if (facts.productIdRead && config.acceptsAnyModel()) {
        models.setModelByProductId(*facts.productIdRead);
    }
}

FirmwareFacts askFirmwareFacts(TRadio& radio, const BuildConfig& config) {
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
    if (readPcbRevision(radio, facts, config, revision)) {
        facts.pcbRevision = wordText(revision);
    }
    if (!radio.GetVersion() || !radio.GetVersionText(facts.firmware)) {
        facts.firmware = kFirmwareUnknownText;
    }
    return facts;
}

} // namespace kav
