/*
 * Converts the modulation and balance registers to and from dB levels, checks edit text, and turns
 * a channel number into the bank, frequency and name the alignment window shows, reading
 * receive-only slots from the EEPROM image. loadCalibration reads each control's byte from the
 * image at the model's address. writeCalibration and writeMicGain send single bytes to the radio
 * and report in the memo. The receive-offset and S-meter procedures sample the radio under a
 * CancelScope. The pre-read queries the radio on a worker, then shows its kept warnings and fills
 * the image on the UI thread.
 */
#include "core/service/Calibration.h"

#include "core/editors/RxChannelSettings.h"
#include "core/link/Radio.h"
#include "core/model/Eeprom.h"
#include "core/model/Radioinfo.h"
#include "core/workflow/AppContext.h"
#include "core/workflow/Outcome.h"
#include "core/workflow/RadioWorkflow.h"
#include "core/workflow/WorkflowUi.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace kav {

namespace {

// The register that means 0.0 dB. Each register step is 0.5 dB, so register 8 is +2.0 dB and
// register 16 is -2.0 dB.
constexpr int kLevelZeroRegister = 12;
// Channels from here on count from a base 12.5 kHz higher. Channel 40 is 476 400 000 + 40 x 25 000
// = 477 400 000 Hz, while channel 41 is 476 412 500 + 1 x 25 000 = 476 437 500 Hz.
constexpr int kCbFirstHigh = 41;
constexpr std::uint32_t kCbLowBaseHz = 476'400'000;
constexpr std::uint32_t kCbHighBaseHz = 476'412'500;
constexpr std::uint32_t kCbSpacingHz = 25'000;
constexpr int kBanksInNumbers = 101; // receive-only numbers from here on carry their bank

// Calibration variables the model table does not name elsewhere.
constexpr int kVarSqlK = 14;
constexpr int kVarXtlTempCo = 20;
constexpr int kVarXtlTempCo2 = 23;
constexpr int kVarRxAdcOffset = 26;

// Accepts only the characters '0' to '9', and serves as the predicate the parsers below pass to
// std::all_of and std::any_of.
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A whole number of digits with an optional leading minus; nullopt for anything else. Very
// long numbers saturate, so "99999999999" still reads as large.
std::optional<long long> wholeNumber(std::string_view text) {
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    if (text.empty() || !std::all_of(text.begin(), text.end(), isDigit)) {
        return std::nullopt;
    }
    long long value = 0;
    for (const char c : text) {
        // The cap is applied after every digit, so the running value never goes past 10 000 009
        // and cannot overflow. "-0" reads as 0, and a lone "-" fails because nothing is left after
        // the sign.
        value = std::min(value * 10 + (c - '0'), 1'000'000LL);
    }
    return negative ? -value : value;
}

// Pads to at least two digits: 7 gives "07", which makes the CB name "CB-07".
std::string twoDigits(int n) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d", n);
    return buffer;
}

} // namespace

std::string levelText(int reg) {
    char buffer[32];
    // Register 15 gives (12 - 15) x 0.5 = "-1.5", and register 0 gives "6.0".
    std::snprintf(buffer, sizeof buffer, "%2.1f", (kLevelZeroRegister - reg) * 0.5);
    return buffer;
}

std::optional<double> parseLevel(std::string_view text) {
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
        digits.remove_prefix(1);
    }
    // The shape is checked by hand before from_chars, so that ".5" and "5." pass (each needs only
    // one digit) while "1.2.3", "--1" and "" are rejected.
    const auto stops = std::count(digits.begin(), digits.end(), '.');
    const bool shape =
        !digits.empty() && stops <= 1 &&
        std::all_of(digits.begin(), digits.end(), [](char c) { return isDigit(c) || c == '.'; }) &&
        std::any_of(digits.begin(), digits.end(), isDigit);
    if (!shape) {
        return std::nullopt;
    }
    double value = 0;
    // from_chars does not take a leading plus, so it is skipped here, while a minus stays for
    // from_chars to read. The text cannot be empty here, because the shape check required a digit.
    const char* first = text.data() + (text.front() == '+' ? 1 : 0);
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
    // Text left over after the number, or a value outside the double range, gives nullopt rather
    // than a partial number.
    if (error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Example: 0.25 dB gives 12 - 0.5 = 11.5, which rounds to 12. A level of -9 dB is first limited to
// -6, giving register 24.
int registerOfLevel(double level) {
    const double limited = std::clamp(level, -kLevelMaxDb, kLevelMaxDb);
    // Never negative here, so rounding half up is rounding to nearest.
    return static_cast<int>(std::lround(kLevelZeroRegister - 2 * limited));
}

// Register 0 stepped up stays 0, and 24 stepped down stays 24, so repeated clicks at either end
// change nothing.
int stepRegister(int reg, bool up) {
    return std::clamp(reg + (up ? -1 : 1), 0, kRegisterMax);
}

// Negative values clamp to 0 as well, so a loaded register always lies within 0..24.
int loadedRegister(int byte) {
    return std::clamp(byte, 0, kRegisterMax);
}

// Returning balRef when modRef <= 0 avoids dividing by zero. Example: mod 10, modRef 12, balRef 15
// gives 10 x 1.25 = 12.5, which truncates to 12.
int trackedBalance(int mod, int modRef, int balRef) {
    if (modRef <= 0) {
        return std::clamp(balRef, 0, kRegisterMax);
    }
    const auto tracked = static_cast<int>(mod * (static_cast<double>(balRef) / modRef));
    return std::clamp(tracked, 0, kRegisterMax);
}

// Only the low eight bits count: 200 gives -56, 255 gives -1 and 256 gives 0.
int signedByte(int byte) {
    return static_cast<std::int8_t>(static_cast<std::uint8_t>(byte));
}

// An out-of-range value becomes 0 rather than the nearest bound: -90 checked against -80..80 gives
// 0.
int valueInRange(int value, int minimum, int maximum) {
    return value < minimum || value > maximum ? 0 : value;
}

std::optional<CommittedValue> commitValueText(std::string_view text) {
    if (text.empty()) {
        return CommittedValue{0, true};
    }
    // A leading minus is rejected here, before wholeNumber, so this edit never commits a negative
    // value.
    if (text.front() == '-') {
        return std::nullopt;
    }
    const std::optional<long long> number = wholeNumber(text);
    if (!number) {
        return std::nullopt;
    }
    // Saturated input also lands here: "99999999999" reads as 1 000 000 and commits as 255, with
    // `shown` set.
    if (*number > kByteMax) {
        return CommittedValue{kByteMax, true};
    }
    return CommittedValue{static_cast<int>(*number), false};
}

// Unlike commitValueText, empty text gives nullopt here. "-20" commits as -12 with `shown` set,
// and "15" commits as 15 without it.
std::optional<CommittedValue> commitMicGainText(std::string_view text) {
    const std::optional<long long> number = wholeNumber(text);
    if (!number) {
        return std::nullopt;
    }
    const auto gain = static_cast<int>(std::clamp<long long>(*number, kMicGainMin, kMicGainMax));
    return CommittedValue{gain, gain != *number};
}

// These filters judge single keystrokes only. The commit functions make the final check, so text
// built from accepted characters, such as "1.5" in a value edit, can still give nullopt on Enter.
bool valueEditAccepts(char c) {
    return isDigit(c) || c == '.' || c == '%' || c == '\'';
}

bool levelEditAccepts(char c) {
    return isDigit(c) || c == '.' || c == '-';
}

bool micGainEditAccepts(char c) {
    return isDigit(c) || c == '-';
}

ChannelView channelView(int n, const EEPROM& image, const TradioInfo& models,
                        const BuildConfig& config) {
    ChannelView view;
    if (n >= kFirstCbChannel && n <= kLastCbChannel) {
        view.bank = "CB";
        view.number = n;
        view.hz = n < kCbFirstHigh
                      ? kCbLowBaseHz + static_cast<std::uint32_t>(n) * kCbSpacingHz
                      : kCbHighBaseHz + static_cast<std::uint32_t>(n - 40) * kCbSpacingHz;
        view.name = "CB-" + twoDigits(n);
        return view;
    }
    const RxChannelLayout layout = rxChannelLayout(models, config, image.size());
    int bank = 0;
    int index = n - kFirstRxChannel; // position from channel 81
    // Numbers from here on encode their bank: the position divided by the slots per bank gives the
    // bank, and the remainder gives the slot within it.
    if (n >= kBanksInNumbers) {
        bank = index / kRxSlotsPerBank;
        index %= kRxSlotsPerBank;
    } else if (layout.bankMode && layout.bankAddress >= 0) {
        const int stored = image.getByte(layout.bankAddress);
        bank = stored >= 0 && stored < kRxBankCount ? stored : 0;
    }
    // Negative positions name no slot, so only a label is returned, with hz 0 and slot -1.
    if (index < 0) {
        view.bank = "RX-A";
        view.number = n;
        return view; // 0 and negative numbers name no slot
    }
    // The letter is capped at 'Z' by limiting the bank to 25.
    view.bank = std::string("RX-") + static_cast<char>('A' + std::min(bank, 25));
    view.number = kFirstRxChannel + index;
    const int slot = bank * kRxSlotsPerBank + index;
    RX_CH_DATA_STRUCT record;
    // A slot the layout does not store, or a failed read, leaves hz 0 and slot -1, while the label
    // is still filled in.
    if (!layout.stored(slot) || image.getRxChannel(layout.tableAddress, slot, record) != 0) {
        return view;
    }
    view.slot = slot;
    // A record with a zero frequency counts as empty: the slot is reported, but hz and name stay
    // unset.
    if (record.frequencyHz != 0) {
        view.hz = record.frequencyHz;
        view.name = record.alphaTag;
    }
    return view;
}

CalibrationValues loadCalibration(const EEPROM& image, const TradioInfo& models) {
    // Uses the model's address for the variable. A missing address (-1) or a negative byte from
    // the image gives 0; otherwise `read` converts the byte.
    const auto control = [&](int variable, auto read) {
        CalibrationControl c;
        c.address = models.variableAddress(variable);
        const int byte = c.address < 0 ? -1 : image.getByte(c.address);
        c.value = byte < 0 ? 0 : read(byte);
        return c;
    };
    const auto unsignedByte = [](int b) {
        return b;
    };
    const auto asSigned = [](int b) {
        return signedByte(b);
    };
    CalibrationValues v;
    // The tuning variables run 1..12 as 1 + 4f + t, so the second frequency's T3 (f 1, t 2) is
    // variable 7.
    for (int f = 0; f < 3; ++f) {
        for (int t = 0; t < 4; ++t) {
            v.tune[static_cast<std::size_t>(f)][static_cast<std::size_t>(t)] =
                control(1 + 4 * f + t, unsignedByte);
        }
    }
    v.mod = control(kVarMod, loadedRegister);
    v.bal = control(kVarBal, loadedRegister);
    v.sqlSens = control(
        kVarSqlK, [](int b) { return valueInRange(signedByte(b), kSqlSensMin, kSqlSensMax); });
    v.rfPowerHi = control(kVarRfPowerHi, unsignedByte);
    v.rfPowerLo = control(kVarRfPowerLo, unsignedByte);
    v.pllFRef = control(kVarPllFRef, unsignedByte);
    v.s1 = control(kVarS1Cal, unsignedByte);
    v.s10 = control(kVarS10Cal, unsignedByte);
    // No range check is needed here: every signed byte already lies within -128..127.
    v.rxOffset = control(kVarRxAdcOffset, asSigned);
    v.tempCo = control(kVarXtlTempCo, unsignedByte);
    v.tempCoB = control(kVarXtlTempCo2, unsignedByte);
    const auto micGain = [](int b) {
        return valueInRange(signedByte(b), kMicGainMin, kMicGainMax);
    };
    v.micGain1 = control(kVarMicGain, micGain);
    v.micGain2 = control(kVarMicGainRear, micGain);
    return v;
}

WriteResult writeCalibration(TRadio& radio, bool offline, int address, int value,
                             const MemoSink& memo) {
    // The memo is left untouched when nothing is sent.
    if (offline || !isCalibrationAddress(address)) {
        return WriteResult::NotSent;
    }
    memo.clear();
    memo.add("Write... ");
    // Masking sends a negative value as its byte: -3 goes out as 253.
    const bool accepted = radio.WriteByte(address, value & kByteMax);
    memo.add(accepted ? "OK" : "fail");
    return accepted ? WriteResult::Accepted : WriteResult::Refused;
}

// Unlike writeCalibration, the memo is not cleared, so "OK" or "fail" is appended to whatever it
// already holds. A gain of -5 goes out as 251.
WriteResult writeMicGain(TRadio& radio, bool offline, int address, int gain, const MemoSink& memo) {
    if (offline || address < 0) {
        return WriteResult::NotSent;
    }
    const int limited = std::clamp(gain, kMicGainMin, kMicGainMax);
    const bool accepted = radio.WriteByte(address, limited & kByteMax);
    memo.add(accepted ? "OK" : "fail");
    return accepted ? WriteResult::Accepted : WriteResult::Refused;
}

// Integer division truncates toward zero. Stored 10 with an average of 175 Hz gives 10 - 3 = 7,
// and an average of -120 Hz gives 10 + 2 = 12.
int adjustedRxOffset(int storedOffset, int averageHz) {
    return std::clamp(storedOffset - averageHz / kHzPerOffsetUnit, kRxOffsetMin, kRxOffsetMax);
}

namespace {

// Operations waiting for a reply fail as soon as `cancel` is set, while this lives; the
// caller's own cancel event (a window's) comes back afterwards.
class CancelScope {
public:
    // Saves the event the radio had before installing `cancel`, and the destructor puts it back.
    // Copying is deleted, so the restore happens exactly once.
    CancelScope(TRadio& radio, const Event& cancel) : radio_(radio), outer_(radio.cancelEvent()) {
        radio_.setCancelEvent(&cancel);
    }
    ~CancelScope() { radio_.setCancelEvent(outer_); }
    CancelScope(const CancelScope&) = delete;
    CancelScope& operator=(const CancelScope&) = delete;

private:
    TRadio& radio_;
    const Event* outer_;
};

struct Samples {
    int good = 0;
    int sum = 0;
    bool cancelled = false;
};

// The loop stops at the first failed read. If the wait after a read reports the event set, that
// value is dropped uncounted, so `good` counts only samples whose gap completed.
Samples sampleFrequencyError(TRadio& radio, const Event& cancel) {
    const CancelScope scope(radio, cancel);
    Samples s;
    for (int i = 0; i < kRxOffsetSamples; ++i) {
        int value = 0;
        if (!radio.ReadFrequencyError(value)) {
            break;
        }
        if (cancel.wait(kRxOffsetSampleGapMs)) {
            break;
        }
        s.sum += value;
        ++s.good;
    }
    s.cancelled = cancel.isSet();
    return s;
}

} // namespace

RxOffsetResult autoRxOffset(TRadio& radio, const EEPROM& image, bool offline, int offsetAddress,
                            const Event& cancel, const MemoSink& memo,
                            const std::function<void()>& afcOff) {
    RxOffsetResult result;
    int status = 0;
    // Without a status, or with the carrier bit clear, the result stays NoSignal and AFC is never
    // touched.
    if (!radio.GetStatus(status) || (status & kStatusCarrierBit) == 0) {
        return result;
    }
    // A refused AFC switch shows in the readings: the offset does not settle.
    static_cast<void>(radio.SetAfc(false));
    if (afcOff) {
        afcOff();
    }
    const Samples samples = sampleFrequencyError(radio, cancel);
    if (samples.good > 0) {
        // The average covers only the good samples and truncates: a sum of -130 over 8 gives -16.
        // It is kept even when the run was cancelled or fell short.
        result.average = samples.sum / samples.good;
    }
    // Cancellation is checked first, so a cancelled run reports Cancelled even with fewer than
    // eight samples.
    if (samples.cancelled) {
        result.status = RxOffsetResult::Status::Cancelled;
    } else if (samples.good < kRxOffsetSamples) {
        result.status = RxOffsetResult::Status::SamplesFailed;
    } else {
        result.status = RxOffsetResult::Status::Sampled;
        // A missing image byte counts as 0. Example: stored byte 250 is -6, and with an average of
        // 100 Hz the new offset is -6 - 2 = -8.
        const int stored = signedByte(std::max(image.getByte(offsetAddress), 0));
        result.offset = adjustedRxOffset(stored, *result.average);
        result.written = writeCalibration(radio, offline, offsetAddress, result.offset, memo);
    }
    // Back on whatever happened above; the result already says what was measured.
    static_cast<void>(radio.SetAfc(true));
    return result;
}

// Cancellation is checked before each read, so a cancel between readings stops the run before the
// next read.
std::optional<int> averageSMeterReadings(const std::function<bool(int&)>& read,
                                         const Event& cancel) {
    int sum = 0;
    for (int good = 0; good < kSMeterSamples; ++good) {
        int value = 0;
        if (cancel.isSet() || !read(value)) {
            return std::nullopt;
        }
        sum += value;
    }
    // Truncating average: readings summing to 1000 give 62.
    return sum / kSMeterSamples;
}

SMeterResult calibrateSMeter(TRadio& radio, int address, const Event& cancel) {
    SMeterResult result;
    {
        const CancelScope scope(radio, cancel);
        result.value = averageSMeterReadings(
            [&radio](int& value) { return radio.ReadAdc(kRssiChannel, value); }, cancel);
    }
    // The event is checked again after the readings. If it was set, even with all sixteen readings
    // in, the value is dropped.
    result.cancelled = cancel.isSet();
    if (result.cancelled || !result.value) {
        result.value.reset();
        return result;
    }
    // An address outside the calibration area leaves `complete` false, while the averaged value is
    // still returned.
    result.complete = isCalibrationAddress(address) && radio.WriteByte(address, *result.value);
    return result;
}

namespace {

// The product-ID check's side of the person, on a worker: its warnings are kept for later.
class KeptWarnings : public WorkflowUi {
public:
    explicit KeptWarnings(AlignPreReadRadio& read) : read_(read) {}
    void warn(const std::string& text, const std::string& caption) override {
        read_.warnings.emplace_back(text, caption);
    }
    // Every question from the product-ID check is answered no on the worker, and no other
    // interface call does anything.
    bool ask(const std::string&, const std::string&, Icon) override { return false; }
    void statusChanged() override {}
    void portPanelsChanged() override {}
    void radioPanelCleared() override {}
    void capabilitiesChanged() override {}
    void runTransfer(TransferSession&) override {}
    MessageSink& progressSink() override { return none_; }
    void onUiThread(std::function<void()>) override {}

private:
    AlignPreReadRadio& read_;
    NullSink none_;
};

} // namespace

AlignPreReadRadio alignPreReadRadio(AppContext& ctx) {
    AlignPreReadRadio read;
    KeptWarnings ui(read);
    int productId = 0;
    // GetVersion is asked only when the product-ID check returns Done.
    read.identified =
        checkRadioProductId(ctx, ui, productId) == Outcome::Done && ctx.radio().GetVersion();
    if (!read.identified) {
        return read;
    }
    read.calibrationRead = true;
    // Reads block by block and stops at the first failure. The buffer can then hold partial data,
    // with calibrationRead false.
    for (int at = 0; at < kCalibrationAreaBytes && read.calibrationRead;
         at += TRadio::kBlockBytes) {
        read.calibrationRead = ctx.radio().Read16(at, read.calibration.data() + at);
    }
    return read;
}

Outcome alignPreReadFinish(AppContext& ctx, WorkflowUi& ui, const AlignPreReadRadio& read,
                           bool& offline) {
    // Cleared first, so every path except the accepted question leaves offline false.
    offline = false;
    // The kept warnings are shown in their original order, before any question or failure message.
    for (const auto& [text, caption] : read.warnings) {
        ui.warn(text, caption);
    }
    if (!read.identified) {
        if (!ui.ask(kUnableToReadCalibration, kCommsErrorCaption, WorkflowUi::Icon::Warning)) {
            return Outcome::Refused;
        }
        // Going on offline leaves the image as it was.
        offline = true;
        return Outcome::Done;
    }
    if (!read.calibrationRead) {
        ui.warn(kErrorReadingCalibration, kCommsErrorCaption);
        return Outcome::Failed;
    }
    // The image is written only after every block was read, and always as the whole area from
    // address 0.
    ctx.image().writeBlock(0, read.calibration.data(), kCalibrationAreaBytes);
    return Outcome::Done;
}

Outcome alignPreRead(AppContext& ctx, WorkflowUi& ui, bool& offline) {
    // While a transfer runs, this returns Busy before the radio is touched. Otherwise both halves
    // run on the calling thread.
    if (ctx.transferRunning()) {
        return Outcome::Busy;
    }
    return alignPreReadFinish(ctx, ui, alignPreReadRadio(ctx), offline);
}

} // namespace kav
