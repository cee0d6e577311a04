#pragma once

#include "core/service/Bench.h"
#include "core/service/Calibration.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace kav {

class TRadio;

// The alignment bench without its window: the transmit and squelch state, the channel and
// its keys, which polls run, the modulation and balance registers with their tracking, and
// what goes to the radio on closing. Offline is fixed for one showing.
//
// The window asks the session what to send, sends it on the worker (the static steps below
// take the radio and nothing of the session) and hands the answer back.
class AlignSession {
public:
    // A new showing: receive, no polling, the status byte cleared offline.
    void begin(bool offline);
    bool offline() const { return offline_; }

    // --- transmit -------------------------------------------------------------------------
    bool transmitting() const { return transmitting_; }
    // The SetPtt mode that toggles the transmitter.
    int pttRequest(bool externalMic) const { return pttMode(!transmitting_, externalMic); }
    // The panel follows the radio: a refused key leaves it showing what the radio does.
    void pttAnswered(bool accepted);
    // Offline there is nothing to ask.
    bool pttSends() const { return !offline_; }
    void receive() { transmitting_ = false; }

    // --- squelch and status ---------------------------------------------------------------
    int status() const { return status_; }
    bool busy() const { return (status_ & kStatusSquelchBit) != 0; }
    // A status read that failed leaves the kept byte as it was.
    void statusRead(std::optional<int> status);
    // Offline the squelch key flips the kept BUSY bit and sends nothing.
    void toggleSquelchOffline() { status_ ^= kStatusSquelchBit; }
    // On the worker: the status, the squelch flipped from it (from `kept` when that read
    // fails), the status again. The status to keep, nullopt when neither read came.
    static std::optional<int> toggleSquelch(TRadio& radio, int kept);

    // --- channel --------------------------------------------------------------------------
    int channel() const { return channel_; }
    void setChannel(int channel) { channel_ = channel; }
    // A channel key pressed: 1 up, 0 down (the buttons' Tag).
    void pressKey(int direction) { keyDirection_ = direction; }
    bool keyUp() const { return keyDirection_ == 1; }
    // One step offline: within the CB channels, 80 wraps to 1 and 1 to 80.
    void stepOffline() { channel_ = wrappedChannel(channel_, keyUp()); }
    static int wrappedChannel(int channel, bool up);
    // Stepping and selecting a channel go to the radio only online.
    bool channelSends() const { return !offline_; }
    // On the worker: the radio steps and says where it went (nullopt when it did not answer).
    static std::optional<int> stepOnRadio(TRadio& radio, bool up);

    // --- polls ----------------------------------------------------------------------------
    void setAdPolling(bool on) { adPolling_ = on; }
    bool adPolling() const { return adPolling_; }
    // The A/D poll pauses while an S-meter point takes its own readings.
    bool adTimerRuns() const { return adPolling_ && !sMeterRunning_; }
    // Offline the poll shows dashes without asking the radio.
    bool adPollReadsRadio() const { return !offline_; }
    void sMeterStarted() { sMeterRunning_ = true; }
    void sMeterEnded() { sMeterRunning_ = false; }
    bool sMeterRunning() const { return sMeterRunning_; }
    // An S-meter point needs the radio.
    bool sMeterSends() const { return !offline_; }
    void setFreqErrorPolling(bool on) { freqErrorPolling_ = on; }
    bool freqErrorPolling() const { return freqErrorPolling_; }
    // Any page change stops the frequency-error poll.
    void pageChanged() { freqErrorPolling_ = false; }

    // --- test tone and alignment frequencies ----------------------------------------------
    enum ToneItem { kTone1kHzItem = 0, kTone50HzItem = 1, kToneOffItem = 2 };
    // SetSelcallTone's tone for an item of "Test Tone" (no selection is off).
    static int toneOfItem(int item);
    static constexpr int kToneOff = 15;
    // SetPll's steps for an item of "Alignment Frequency", nullopt for no item.
    static std::optional<int> alignmentSteps(int item);

    // --- modulation and balance -----------------------------------------------------------
    enum class Level { Mod, Bal };
    struct LevelWrite {
        Level level;
        int reg = 0;
        int address = -1;
        bool operator==(const LevelWrite&) const = default;
    };
    // The loaded registers; the tracking references follow them.
    void loadLevels(const CalibrationControl& mod, const CalibrationControl& bal);
    int reg(Level level) const { return level == Level::Mod ? mod_.value : bal_.value; }
    // "BAL tracks MOD": switching it on takes both registers as references.
    void setTracking(bool on);
    bool tracking() const { return tracking_; }
    // An up-down click (`tracks`: modulation moves the balance too) or an arrow key (no
    // tracking). The registers change and the writes to send come back, in order.
    std::vector<LevelWrite> stepLevel(Level level, bool up, bool tracks);
    // A typed level in dB.
    std::vector<LevelWrite> enterLevel(Level level, double db);

    // A calibration write goes out only online and inside the calibration area.
    bool writes(int address) const { return !offline_ && isCalibrationAddress(address); }
    // A microphone gain lies outside that area: online, wherever the model keeps it.
    bool writesMicGain(int address) const { return !offline_ && address >= 0; }

    // --- power and closing ----------------------------------------------------------------
    // "Select Output": high or low power as this build's radio takes it.
    static bool selectPower(TRadio& radio, bool low, std::uint32_t buildProductId);
    // What the radio is left with when the window closes, in this order.
    struct Closing {
        bool highPower = false;    // Close, online: high power
        bool receive = false;      // online: PTT off
        bool outputToHigh = false; // "Select Output" was on low: back to high
        bool toneOff = true;       // always, offline too
        bool afcOn = false;        // an automatic offset was cut short with AFC off
        bool reset = false;        // a QM1500 build resets the radio
    };
    Closing closing(bool closeButton, bool lowOutputSelected, bool afcLeftOff,
                    std::uint32_t buildProductId) const;
    static void close(TRadio& radio, const Closing& steps, std::uint32_t buildProductId);

private:
    std::vector<LevelWrite> write(Level level) const;

    bool offline_ = false;
    bool transmitting_ = false;
    int status_ = 0;
    int channel_ = 1;
    int keyDirection_ = 0;
    bool adPolling_ = false;
    bool freqErrorPolling_ = false;
    bool sMeterRunning_ = false;
    CalibrationControl mod_, bal_;
    int modRef_ = 0;
    int balRef_ = 0;
    bool tracking_ = true;
};

} // namespace kav
