#pragma once

#include "core/link/KavIICommand.h"
#include "core/link/Kaviiprotocol.h"
#include "core/link/Kaviprotocol.h"
#include "core/model/BuildConfig.h"
#include "core/model/Eeprom.h"
#include "core/model/Radioinfo.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace kav {

class SerialPort;

// The radio object: one typed operation per radio command, each one KAV II request and its
// reply, blocking its caller until the reply or the timeout. One operation at a time.
class TRadio : public FirmwareVersionSource {
public:
    static constexpr int kAdcChannels = 8;
    static constexpr int kMaxAudioSamples = 126;
    static constexpr int kRadioIdBytes = 8;
    static constexpr int kBlockBytes = 16;

    TRadio(SerialPort& port, EEPROM& image, const BuildConfig& config);
    ~TRadio() override;

    TRadio(const TRadio&) = delete;
    TRadio& operator=(const TRadio&) = delete;

    // The table whose current model gives the addresses of "Product ID" and "PCB Rev";
    // without one the build model's addresses are used.
    void setModelTable(const TradioInfo* table) { modelTable_ = table; }

    kavI_Protocol& kavI() { return *kavI_; }
    kavII_Protocol& kavII() { return *kavII_; }

    int firmwareMajorVersion() const override { return firmwareMajor_; }

    // False at once, sending nothing, while the port is closed.
    [[nodiscard]] bool Transact(KAV_PACKET_STRUCT_TAG& request, KAV_PACKET_STRUCT_TAG* reply,
                                int timeoutMs, const kavII_Protocol::ReplyFilter& accepts = {});

    // While set, an operation waiting for its reply fails as soon as `cancel` is set, so a
    // cancelled transfer reaches its end steps at once. nullptr: operations run to their reply.
    void setCancelEvent(const Event* cancel) { cancel_ = cancel; }
    const Event* cancelEvent() const { return cancel_; }

    // Why the last operation failed (its value after a success means nothing).
    LinkFailure lastFailure() const { return lastFailure_; }

    // Identity and mode.
    [[nodiscard]] bool Ping();
    [[nodiscard]] bool GetVersion();
    bool GetVersionText(std::string& text) const;
    void GetVersionNumbers(int& major, int& minor, int& letter) const;
    [[nodiscard]] bool ReadRadioType(std::string& text);
    void GetRadioTypeText(std::string& text) const { text = radioType_.data(); }
    [[nodiscard]] bool EnterProgMode();
    [[nodiscard]] bool ResetRadio();
    [[nodiscard]] bool SetRadioBaudRate(std::uint32_t rate);
    [[nodiscard]] bool ReadProductId(int& id);
    [[nodiscard]] bool ReadPcbRevision(int& rev);
    [[nodiscard]] bool SendCommand(const std::uint8_t* bytes, int n);

    // EEPROM access.
    [[nodiscard]] bool ReadByte(int addr, int& value);
    [[nodiscard]] bool ReadWord(int addr, int& value);
    [[nodiscard]] bool Read16(int addr, std::uint8_t* bytes);
    // Bytes copied to `bytes` (never more than count), 0 on failure.
    [[nodiscard]] int ReadBlock(int count, int addr, std::uint8_t* bytes);
    [[nodiscard]] bool WriteByte(int addr, int value);
    [[nodiscard]] bool WriteWord(int addr, int value);
    [[nodiscard]] bool Write16(int addr, const std::uint8_t* bytes);
    [[nodiscard]] bool WriteBlock(int count, int addr, const std::uint8_t* bytes);

    // Radio control.
    [[nodiscard]] int GetChannel();
    [[nodiscard]] bool StepChannel(int direction, int& channel);
    [[nodiscard]] bool SetChannel(int channel);
    [[nodiscard]] bool GetStatus(int& flags);
    [[nodiscard]] bool SetRfPower(int level, int mode);
    [[nodiscard]] bool SetPtt(int mode);
    [[nodiscard]] bool SetSquelchLevel(int level);
    [[nodiscard]] bool SetVolume(int level);
    [[nodiscard]] bool SetTestMode(int mode);
    [[nodiscard]] bool ReadRadioId(std::uint8_t* id);
    [[nodiscard]] bool WriteRadioId(const std::uint8_t* id);

    // Engineering group (command 0x34).
    [[nodiscard]] bool MemRead(int addr, int& value);
    [[nodiscard]] bool GetArray(int index);
    [[nodiscard]] bool ReadAdc(int channel, int& value);
    [[nodiscard]] bool MemWrite(int addr, int data, int mask);
    [[nodiscard]] bool SetSelcallTone(int n);
    [[nodiscard]] bool SetCtcssTone(int n);
    [[nodiscard]] bool WriteLcd(const std::uint8_t* digits, const std::uint8_t* text, int extra,
                                int icons);
    [[nodiscard]] bool SetSquelchOpen(bool on);
    [[nodiscard]] bool SetPll(int steps);
    [[nodiscard]] bool AutoAlign(int flags, int a, int b, int c);
    [[nodiscard]] bool Beep(int hz);
    [[nodiscard]] bool ReadAudioSamples(int count, std::int16_t* samples);
    [[nodiscard]] bool ReadFrequencyError(int& value);
    [[nodiscard]] bool SetAfc(bool on);
    [[nodiscard]] bool SetWideband();
    [[nodiscard]] bool SetLowPower(bool on);

    int arrayValue(int index) const { return arrayValues_.at(static_cast<std::size_t>(index)); }
    int adcValue(int channel) const { return adcValues_.at(static_cast<std::size_t>(channel)); }
    int frequencyError() const { return frequencyError_; }

    // Whole-radio reads started since start-up; a write asks first while there was none.
    int readCount() const { return readCount_; }
    void noteRadioRead() { ++readCount_; }
    // The channel, normalised; the alignment window also sets it.
    int currentChannel() const { return currentChannel_; }
    void setCurrentChannel(int channel) { currentChannel_ = channel; }
    // The channel byte as the radio last reported it.
    int channelCode() const { return channelCode_; }

private:
    bool longEnough(int minReply);
    bool compose(std::initializer_list<int> head, std::initializer_list<int> args,
                 const std::uint8_t* tail, int tailCount);
    // Transacts the request and checks the reply has at least `minReply` bytes (a shorter
    // one carries none of the fields the caller reads).
    bool request(KavIICommand command, std::initializer_list<int> args, int timeoutMs,
                 int minReply = 1);
    bool readAt(KavIICommand command, int addr, std::initializer_list<int> args, int timeoutMs,
                int minReply);
    bool requestBytes(KavIICommand command, std::initializer_list<int> args,
                      const std::uint8_t* tail, int tailCount, int timeoutMs);
    bool engineering(KavIIEngineering command, std::initializer_list<int> args, int timeoutMs,
                     int minReply = 1);
    bool exactReply(KavIICommand command, int timeoutMs);
    bool engineeringStatus(KavIIEngineering command, std::initializer_list<int> args, int minReply);
    int modelAddress(int variable) const;
    int normaliseForGet(int code) const;
    int normaliseForStep(int code) const;
    std::uint8_t replyByte(int i) const { return reply_.data[i]; }

    SerialPort& port_;
    EEPROM& image_;
    const BuildConfig config_;
    const TradioInfo* modelTable_ = nullptr;
    const Event* cancel_ = nullptr;
    LinkFailure lastFailure_ = LinkFailure::None;

    std::array<int, 8> arrayValues_{};
    std::array<int, kAdcChannels> adcValues_{};
    int frequencyError_ = 0;
    int readCount_ = 0;
    int currentChannel_ = 0;
    int channelCode_ = 0;
    std::unique_ptr<kavI_Protocol> kavI_;
    std::unique_ptr<kavII_Protocol> kavII_;
    int firmwareMajor_ = -1;
    int firmwareMinor_ = 0;
    int firmwareLetter_ = 0;
    KAV_PACKET_STRUCT_TAG request_;
    KAV_PACKET_STRUCT_TAG reply_;
    std::array<char, 20> radioType_{};
};

// The A/D channels ReadAdc takes.
inline constexpr int kTemperatureChannel = 2;
inline constexpr int kRssiChannel = 4;
inline constexpr int kNoiseChannel = 5;

// SetVolume takes 0..kVolumeMax.
inline constexpr int kVolumeMax = 31;

// The calibration: the first bytes of the radio's memory, read as two blocks (0..31). A
// calibration write may also reach the byte just past them (address 32).
inline constexpr int kCalibrationAreaBytes = 2 * TRadio::kBlockBytes;
inline constexpr bool isCalibrationAddress(int address) {
    return address >= 0 && address <= kCalibrationAreaBytes;
}

} // namespace kav
