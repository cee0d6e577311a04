/*
 * Keeps the state of an alignment window: transmit and polling flags, the current channel and
 * status, and the modulation and balance levels. It also holds a reference pair used to move
 * balance along with modulation. Level changes return the register writes to send rather than
 * sending them, while radio commands go through the TRadio passed to each call. begin resets the
 * flags for a session, and closing builds the steps that close then sends to the radio.
 */
#include "core/service/AlignSession.h"

#include "core/link/Radio.h"
#include "core/model/Radioinfo.h"

#include <array>

namespace kav {

namespace {

constexpr std::array kToneOfItem{16, 17, AlignSession::kToneOff}; // 1 kHz, 50 Hz, off
constexpr int kHighPower = 0;
constexpr int kLowPower = 2;
constexpr int kPowerMode = 2;

} // namespace

void AlignSession::begin(bool offline) {
    offline_ = offline;
    transmitting_ = false;
    adPolling_ = false;
    freqErrorPolling_ = false;
    sMeterRunning_ = false;
    // An offline session starts from the first CB channel and a zero status. An online session
    // keeps its last values until the radio reports new ones.
    if (offline) {
        channel_ = kFirstCbChannel;
        status_ = 0;
    }
}

void AlignSession::pttAnswered(bool accepted) {
    // Offline there is no radio to answer, so every request toggles the transmit state.
    if (accepted || offline_) {
        transmitting_ = !transmitting_;
    }
}

void AlignSession::statusRead(std::optional<int> status) {
    if (status) {
        status_ = *status;
    }
}

std::optional<int> AlignSession::toggleSquelch(TRadio& radio, int kept) {
    std::optional<int> status;
    int read = 0;
    // A failed read leaves status empty, and kept then stands in for the squelch bit when choosing
    // which way to switch.
    if (radio.GetStatus(read)) {
        status = read;
    }
    // The status read after it shows whether the squelch changed.
    static_cast<void>(radio.SetSquelchOpen((status.value_or(kept) & kStatusSquelchBit) == 0));
    // Returns the second read when it succeeds, otherwise the first read, otherwise nullopt.
    if (radio.GetStatus(read)) {
        status = read;
    }
    return status;
}

int AlignSession::wrappedChannel(int channel, bool up) {
    if (up) {
        // Wraps at both ends, so stepping up from the last CB channel gives the first.
        return channel >= kLastCbChannel ? kFirstCbChannel : channel + 1;
    }
    return channel <= kFirstCbChannel ? kLastCbChannel : channel - 1;
}

std::optional<int> AlignSession::stepOnRadio(TRadio& radio, bool up) {
    int channel = 0;
    if (!radio.StepChannel(up ? 1 : -1, channel)) {
        return std::nullopt;
    }
    // The channel that StepChannel reports is not used. The result is whatever currentChannel()
    // gives after the step.
    return radio.currentChannel();
}

int AlignSession::toneOfItem(int item) {
    // Items outside the table send no tone.
    return item >= 0 && item < static_cast<int>(kToneOfItem.size())
               ? kToneOfItem[static_cast<std::size_t>(item)]
               : kToneOff;
}

std::optional<int> AlignSession::alignmentSteps(int item) {
    if (item < 0 || item >= static_cast<int>(kAlignmentFrequenciesMhz.size())) {
        return std::nullopt;
    }
    return pllStepsOfMhz(kAlignmentFrequenciesMhz[static_cast<std::size_t>(item)]);
}

void AlignSession::loadLevels(const CalibrationControl& mod, const CalibrationControl& bal) {
    mod_ = mod;
    bal_ = bal;
    modRef_ = mod.value;
    balRef_ = bal.value;
}

void AlignSession::setTracking(bool on) {
    tracking_ = on;
    if (on) {
        // Re-anchors the references to the current pair, so tracking starts from where the levels
        // are now.
        modRef_ = mod_.value;
        balRef_ = bal_.value;
    }
}

std::vector<AlignSession::LevelWrite> AlignSession::write(Level level) const {
    const CalibrationControl& c = level == Level::Mod ? mod_ : bal_;
    return {{level, c.value, c.address}};
}

std::vector<AlignSession::LevelWrite> AlignSession::stepLevel(Level level, bool up, bool tracks) {
    CalibrationControl& c = level == Level::Mod ? mod_ : bal_;
    // Only a Mod step moves Bal. The new balance comes from trackedBalance using the reference
    // pair, and its write follows the Mod write in the returned list.
    c.value = stepRegister(c.value, up);
    std::vector<LevelWrite> writes = write(level);
    if (tracks && tracking_ && level == Level::Mod) {
        bal_.value = trackedBalance(mod_.value, modRef_, balRef_);
        writes.push_back(write(Level::Bal).front());
    }
    return writes;
}

// A typed level sets only its own register. Balance is not tracked here, and the references keep
// their previous values.
std::vector<AlignSession::LevelWrite> AlignSession::enterLevel(Level level, double db) {
    (level == Level::Mod ? mod_ : bal_).value = registerOfLevel(db);
    return write(level);
}

bool AlignSession::selectPower(TRadio& radio, bool low, std::uint32_t buildProductId) {
    // This product ID switches power with SetLowPower. Every other ID uses SetRfPower with level 0
    // for high power or 2 for low power, always in mode 2.
    if (buildProductId == kQM1300ProductId) {
        return radio.SetLowPower(low);
    }
    return radio.SetRfPower(low ? kLowPower : kHighPower, kPowerMode);
}

AlignSession::Closing AlignSession::closing(bool closeButton, bool lowOutputSelected,
                                            bool afcLeftOff, std::uint32_t buildProductId) const {
    Closing c;
    // Only the high-power and receive steps are skipped when offline, and highPower also needs the
    // close button. toneOff keeps the Closing default.
    c.highPower = closeButton && !offline_;
    c.receive = !offline_;
    c.outputToHigh = lowOutputSelected;
    c.afcOn = afcLeftOff;
    c.reset = buildProductId == kQM1500ProductId;
    return c;
}

// Best effort: the window has closed, nobody is left to tell, and each step is worth sending
// whether or not the one before it was answered.
void AlignSession::close(TRadio& radio, const Closing& steps, std::uint32_t buildProductId) {
    // The steps run in a fixed order with the reset last. Both power steps call selectPower with
    // low set to false, which selects high power.
    if (steps.afcOn) {
        static_cast<void>(radio.SetAfc(true));
    }
    if (steps.highPower) {
        selectPower(radio, false, buildProductId);
    }
    if (steps.receive) {
        static_cast<void>(radio.SetPtt(kPttReceive));
    }
    if (steps.outputToHigh) {
        selectPower(radio, false, buildProductId);
    }
    if (steps.toneOff) {
        static_cast<void>(radio.SetSelcallTone(kToneOff));
    }
    if (steps.reset) {
        static_cast<void>(radio.ResetRadio());
    }
}

} // namespace kav
