/*
 * Tests how firmware facts are read from a radio. readFirmwareFacts returns type, product id, PCB
 * revision and firmware text, and in a build whose model mask is 511 it also moves the model table
 * to the radio's product. askFirmwareFacts only reads, and takeFirmwareModel applies the model
 * change afterwards. One test checks that both routes read the revision from the same place. Each
 * test starts a VirtualRadio of a chosen product, with a revision word stored where that product's
 * model keeps variable 27. It then opens the port at 9600 and builds a TRadio that uses the
 * fixture's model table.
 */
#include "core/link/KavIICommand.h"
#include "core/link/Radio.h"
#include "core/link/SerialPort.h"
#include "core/model/Radioinfo.h"
#include "core/sim/VirtualRadio.h"
#include "core/workflow/FirmwareFacts.h"

#include <gtest/gtest.h>
#include <string>

namespace kav {
namespace {

// The model-table variable whose address holds the PCB revision word in these tests.
constexpr int kPcbRevVariable = 27;

// The radio, the port and the radio object over one pty; the model table the window uses.
class FirmwareInfoTest : public ::testing::Test {
protected:
    void start(std::uint16_t productId, int pcbRevision, const BuildConfig& config) {
        sim = std::make_unique<VirtualRadio>(productId);
        sim->update([&](CommandResponder& r) {
            // A separate table, so the revision goes where the simulated product's model puts it,
            // not where the build's model does.
            TradioInfo map;
            map.setModelByProductId(productId);
            r.eeprom().setWord(map.variableAddress(kPcbRevVariable), pcbRevision);
            r.state().radioType = "QM2200 TEST";
            r.state().firmwareMajor = 3;
            r.state().firmwareMinor = 2;
        });
        ASSERT_TRUE(sim->start());
        // Open reports success as 1.
        ASSERT_EQ(port.Open(sim->slavePath(), 9600), 1);
        radio = std::make_unique<TRadio>(port, image, config);
        radio->setModelTable(&models);
        // The fixture's table starts at the build's product, which may differ from the radio's.
        models.setModelByProductId(config.buildProductId);
    }

    void nack(std::uint8_t code) {
        VirtualRadioFaults faults = sim->faults();
        faults.nackCodes[code] = true;
        sim->setFaults(faults);
    }

    std::unique_ptr<VirtualRadio> sim;
    SerialPort port;
    EEPROM image;
    TradioInfo models;
    std::unique_ptr<TRadio> radio;
};

TEST_F(FirmwareInfoTest, FourFactsOfAnAnsweringRadio) {
    start(0x2200, 0x0A3, BuildConfig::delivered());
    const FirmwareFacts facts = readFirmwareFacts(*radio, models, BuildConfig::delivered());
    EXPECT_FALSE(facts.typeReadFailed);
    EXPECT_EQ(facts.radioType, "QM2200 TEST");
    EXPECT_EQ(facts.productId, "2200");
    // Values are shown as hex with at least two digits: 0x0A3 gives "A3" and 0x10 gives "10".
    EXPECT_EQ(facts.pcbRevision, "A3");
    std::string version;
    ASSERT_TRUE(radio->GetVersionText(version)); // the radio object keeps the version read
    EXPECT_EQ(facts.firmware, version);
    EXPECT_NE(facts.firmware, kFirmwareUnknownText);
}

TEST_F(FirmwareInfoTest, NoVersionReplyGivesNotAvailable) {
    start(0x2200, 0x10, BuildConfig::delivered());
    // Refusing Ping fails only the version read, since GetVersion travels as Ping. The type, id
    // and revision still come through.
    nack(code(KavIICommand::Ping));
    const FirmwareFacts facts = readFirmwareFacts(*radio, models, BuildConfig::delivered());
    EXPECT_FALSE(facts.typeReadFailed);
    EXPECT_EQ(facts.radioType, "QM2200 TEST");
    EXPECT_EQ(facts.productId, "2200");
    EXPECT_EQ(facts.pcbRevision, "10");
    EXPECT_EQ(facts.firmware, "n/a");
}

TEST_F(FirmwareInfoTest, SilentRadioFailsTheTypeReadAndLeavesEveryFactEmpty) {
    start(0x2200, 0x10, BuildConfig::delivered());
    VirtualRadioFaults faults;
    faults.replyLimit = 0;
    sim->setFaults(faults);
    const FirmwareFacts facts = readFirmwareFacts(*radio, models, BuildConfig::delivered());
    EXPECT_TRUE(facts.typeReadFailed);
    // The concatenation is empty only when all four facts are empty.
    EXPECT_EQ(facts.radioType + facts.productId + facts.pcbRevision + facts.firmware, "");
}

TEST_F(FirmwareInfoTest, ShortProductIdsKeepTwoDigits) {
    for (const auto& [id, text] : {std::pair<int, const char*>{0x0105, "105"}, {0x0005, "05"}}) {
        start(0x2200, 0x10, BuildConfig::delivered());
        // Overwrites the product word at address 0. The explicit capture is needed because a
        // structured binding cannot be captured by name before C++20.
        sim->update([id = id](CommandResponder& r) { r.eeprom().setWord(0, id); });
        EXPECT_EQ(readFirmwareFacts(*radio, models, BuildConfig::delivered()).productId, text);
        // Torn down in this order so the next case starts with a fresh radio, port and radio
        // object.
        radio.reset();
        port.Close();
        sim.reset();
    }
}

TEST_F(FirmwareInfoTest, ModelFollowsTheRadioOnlyInAMask511Build) {
    const BuildConfig any{0x2200, 511, 0};
    start(0x3100, 0x10, any);
    // With mask 511, the table follows the radio to 0x3100.
    EXPECT_EQ(readFirmwareFacts(*radio, models, any).productId, "3100");
    EXPECT_EQ(models.currentRow().productId, 0x3100U);

    models.setModelByProductId(0x2200);
    // Under the delivered build, the radio's id is still reported, but the table keeps 0x2200.
    EXPECT_EQ(readFirmwareFacts(*radio, models, BuildConfig::delivered()).productId, "3100");
    EXPECT_EQ(models.currentRow().productId, 0x2200U);
}

// The current model (a QM5100, which keeps no revision) changes only after the reads, yet the
// revision is read where the radio's own model keeps it, as when the model changed first.
TEST_F(FirmwareInfoTest, AMask511BuildReadsTheRevisionWhereTheRadiosModelKeepsIt) {
    const BuildConfig any{0x5100, 511, 0};
    start(0x2200, 0xA3, any);
    // The build's model is a QM5100, yet the revision is still found at the QM2200's address.
    const FirmwareFacts asked = askFirmwareFacts(*radio, any);
    EXPECT_EQ(asked.pcbRevision, "A3");
    EXPECT_EQ(models.currentRow().productId, 0x5100U) << "asking changes no model";
    takeFirmwareModel(asked, models, any);
    EXPECT_EQ(models.currentRow().productId, 0x2200U);

    models.setModelByProductId(0x5100);
    EXPECT_EQ(readFirmwareFacts(*radio, models, any).pcbRevision, "A3");
}

TEST_F(FirmwareInfoTest, UnreadableProductIdLeavesTheModelAlone) {
    const BuildConfig any{0x2200, 511, 0};
    start(0x3100, 0x10, any);
    // Refusing ReadWord leaves the product id unreadable, so no revision is read and the model is
    // not changed.
    nack(code(KavIICommand::ReadWord));
    const FirmwareFacts facts = readFirmwareFacts(*radio, models, any);
    EXPECT_EQ(facts.productId, "");
    EXPECT_EQ(facts.pcbRevision, "");
    EXPECT_EQ(models.currentRow().productId, 0x2200U);
}

} // namespace
} // namespace kav
