/*
 * Serves the radio's half of the KAV II protocol from an in-memory EEPROM, a 64 KiB RAM and a
 * RadioState. respond() checks the direction bit, masks out the command code and looks it up in a
 * table of member-function pointers. It checks the minimum length, then lets the handler append
 * its reply bytes after the code byte. A handler that returns false turns the whole answer into a
 * one-byte NACK. The engineering command runs the same lookup again, in a second table keyed by
 * its sub-command byte. Every handler reads and writes the same three stores, so the order of
 * requests decides what later reads see.
 */
#include "core/sim/CommandResponder.h"

#include "core/link/KavIICommand.h"

#include <algorithm>

namespace kav {

// Named as a friend by CommandResponder, so its tables can point at the private handlers.
struct CommandTables {
    // One table row. The code is compared with the request byte after the direction bit is masked
    // off. Because minLength is checked before the handler runs, handlers can index fixed offsets
    // without their own bounds checks.
    struct Command {
        std::uint8_t code;
        int minLength; // request bytes the handler reads, the command byte included
        CommandResponder::Handler handler;
    };

    // Every KAV II command the radio serves.
    static constexpr Command commands[] = {
        {code(KavIICommand::Ping), 1, &CommandResponder::ping},
        {code(KavIICommand::ReadByte), 3, &CommandResponder::readByte},
        {code(KavIICommand::ReadWord), 3, &CommandResponder::readWord},
        {code(KavIICommand::Read16), 3, &CommandResponder::read16},
        {code(KavIICommand::GetChannel), 1, &CommandResponder::getChannel},
        {code(KavIICommand::GetStatus), 1, &CommandResponder::getStatus},
        {code(KavIICommand::ReadBlock), 4, &CommandResponder::readBlock},
        {code(KavIICommand::ReadRadioId), 1, &CommandResponder::readRadioId},
        {code(KavIICommand::WriteByte), 4, &CommandResponder::writeByte},
        {code(KavIICommand::WriteWord), 5, &CommandResponder::writeWord},
        {code(KavIICommand::Write16), 19, &CommandResponder::write16},
        {code(KavIICommand::SetChannel), 2,
         &CommandResponder::storeSetting<&RadioState::channel, 1, false>},
        {code(KavIICommand::SetRfPower), 3, &CommandResponder::setRfPower},
        {code(KavIICommand::SetPtt), 2,
         &CommandResponder::storeSetting<&RadioState::ptt, 1, false>},
        {code(KavIICommand::SetSquelchLevel), 2,
         &CommandResponder::storeSetting<&RadioState::squelchLevel, 1, false>},
        {code(KavIICommand::StepUp), 1, &CommandResponder::stepChannel},
        {code(KavIICommand::StepDown), 1, &CommandResponder::stepChannel},
        {code(KavIICommand::WriteBlock), 4, &CommandResponder::writeBlock},
        {code(KavIICommand::WriteRadioId), 9, &CommandResponder::writeRadioId},
        {code(KavIICommand::SetVolume), 2,
         &CommandResponder::storeSetting<&RadioState::volume, 1, false>},
        {code(KavIICommand::Engineering), 2, &CommandResponder::engineering},
        {code(KavIICommand::SetTestMode), 2,
         &CommandResponder::storeSetting<&RadioState::testMode, 1, false>},
        {code(KavIICommand::EnterProgMode), 1, &CommandResponder::enterProgMode},
        {code(KavIICommand::ReadRadioType), 1, &CommandResponder::readRadioType},
        {code(KavIICommand::SetBaudRate), 4, &CommandResponder::setBaudRate},
        {code(KavIICommand::Reset), 1, &CommandResponder::resetRadio},
    };

    // The sub-commands of 0x34; lengths count 34 and the sub-command byte.
    static constexpr Command engineering[] = {
        {code(KavIIEngineering::MemRead), 4, &CommandResponder::memRead},
        {code(KavIIEngineering::GetArray), 3, &CommandResponder::getArray},
        {code(KavIIEngineering::ReadAdc), 3, &CommandResponder::readAdc},
        {code(KavIIEngineering::MemWrite), 6, &CommandResponder::memWrite},
        {code(KavIIEngineering::SelcallTone), 3,
         &CommandResponder::storeSetting<&RadioState::selcallTone, 2, true>},
        {code(KavIIEngineering::CtcssTone), 3,
         &CommandResponder::storeSetting<&RadioState::ctcssTone, 2, true>},
        {code(KavIIEngineering::WriteLcd), 12, &CommandResponder::writeLcd},
        {code(KavIIEngineering::SquelchOpen), 3,
         &CommandResponder::storeSetting<&RadioState::squelchOpen, 2, true>},
        {code(KavIIEngineering::SetPll), 4, &CommandResponder::setPll},
        {code(KavIIEngineering::AutoAlign), 6, &CommandResponder::autoAlign},
        {code(KavIIEngineering::Beep), 4, &CommandResponder::beep},
        {code(KavIIEngineering::AudioSamples), 3, &CommandResponder::readAudioSamples},
        {code(KavIIEngineering::FrequencyError), 2, &CommandResponder::readFrequencyError},
        {code(KavIIEngineering::Mode), 3, &CommandResponder::setMode},
    };
};

using Command = CommandTables::Command;

namespace {

// Engineering replies open with one of these. A failed status still counts as a served request, so
// the client gets a status byte rather than a NACK.
constexpr std::uint8_t kStatusOk = 0x00;
constexpr std::uint8_t kStatusFailed = 0x01;
constexpr int kBlockBytes = 16;
constexpr int kMaxPayload = 255;
// readBlock caps a block at kMaxPayload minus this header, 255 - 4 = 251 bytes, so the reply fits
// within kMaxPayload.
constexpr int kBlockReplyHeader = 4;  // 0B, address, count
constexpr int kMaxAudioSamples = 126; // 1 + 2 * 126 bytes still fit one frame
// A getArray index of 0xFF asks for every array entry at once instead of a single one.
constexpr std::uint8_t kAllArrayValues = 0xFF;

// setBaudRate accepts only an exact match with one of these values. Any other rate is NACKed and
// the current rate stays.
constexpr std::uint32_t kBaudRates[] = {9600, 19200, 38400, 57600};

// Linear search in which the first match wins. It returns nullptr when the code is absent, and
// both respond() and engineering() turn that into a NACK.
const Command* findCommand(std::span<const Command> table, std::uint8_t code) {
    const auto it = std::find_if(table.begin(), table.end(),
                                 [code](const Command& c) { return c.code == code; });
    return it == table.end() ? nullptr : &*it;
}

// Big-endian pair: bytes 0x01, 0x20 give 0x0120 = 288. The caller's minLength must cover at + 1.
int word(std::span<const std::uint8_t> bytes, std::size_t at) {
    return bytes[at] << 8 | bytes[at + 1];
}

// For a negative sample such as -2, the arithmetic shift yields 0xFF, and lowByte yields 0xFE.
std::uint8_t highByte(int value) {
    return static_cast<std::uint8_t>(value >> 8);
}
std::uint8_t lowByte(int value) {
    return static_cast<std::uint8_t>(value);
}

} // namespace

// RAM starts zero-filled. The product ID is written with setWord at EEPROM address 0.
CommandResponder::CommandResponder(std::uint16_t productId) : ram_(kRamSize, 0) {
    eeprom_.setWord(0, productId);
}

// Keeps the command bits and sets the NACK bit, always as a single-byte reply.
std::vector<std::uint8_t> CommandResponder::nackFor(std::uint8_t commandByte) {
    return {static_cast<std::uint8_t>((commandByte & kKavIICommandMask) | kKavIINackBit)};
}

std::vector<std::uint8_t> CommandResponder::respond(std::span<const std::uint8_t> request) {
    // Bytes with the direction bit clear get no answer at all, not even a NACK, so the radio stays
    // silent for anything that is not a request.
    if (request.empty() || (request[0] & kKavIIRequestBit) == 0) {
        return {};
    }
    // Table codes carry no direction bit, so the lookup uses the masked code. The reply also
    // starts with this masked code.
    const std::uint8_t code = request[0] & kKavIICommandMask;
    const Command* command = findCommand(CommandTables::commands, code);
    Reply reply{code};
    // The short-circuit order matters: the length test runs before the handler, so no handler sees
    // a request shorter than its row allows. When a handler fails, whatever it already appended is
    // discarded in favour of the NACK.
    if (command == nullptr || static_cast<int>(request.size()) < command->minLength ||
        !(this->*command->handler)(request, reply)) {
        return nackFor(code);
    }
    // Replies to these carry the direction bit on radios without a reliable error flag.
    const bool quirk = std::find(kKavIIBit7IgnoredCommands.begin(), kKavIIBit7IgnoredCommands.end(),
                                 KavIICommand{code}) != kKavIIBit7IgnoredCommands.end();
    // Applied only after a successful handler, so NACK replies never get the direction bit.
    if (quirk && state_.directionBitOnStatusReplies) {
        reply[0] |= kKavIIRequestBit;
    }
    return reply;
}

// The reply is major then minor, e.g. [code, 2, 1]. The letter byte is added only when it is
// non-zero.
bool CommandResponder::ping(Request, Reply& reply) {
    reply.push_back(static_cast<std::uint8_t>(state_.firmwareMajor));
    reply.push_back(static_cast<std::uint8_t>(state_.firmwareMinor));
    if (state_.firmwareLetter != 0) {
        reply.push_back(state_.firmwareLetter);
    }
    return true;
}

// The type is cut to 16 characters, and a 0 terminator follows only when it is shorter. "QM2200"
// gives six characters plus 0, while a 16-character type has no terminator.
bool CommandResponder::readRadioType(Request, Reply& reply) {
    constexpr std::size_t kMaxText = 16;
    const std::string text = state_.radioType.substr(0, kMaxText);
    reply.insert(reply.end(), text.begin(), text.end());
    if (text.size() < kMaxText) {
        reply.push_back(0);
    }
    return true;
}

// Programming mode is what writeAllowed() checks when writesNeedProgMode is set.
bool CommandResponder::enterProgMode(Request, Reply&) {
    state_.progMode = true;
    return true;
}

// Leaves programming mode and counts the reset. No EEPROM or RAM content is touched.
bool CommandResponder::resetRadio(Request, Reply&) {
    state_.progMode = false;
    ++state_.resets;
    return true;
}

// The rate is 24-bit big-endian, e.g. 0x00 0x4B 0x00 = 19200. On success the three rate bytes are
// echoed back.
bool CommandResponder::setBaudRate(Request request, Reply& reply) {
    const std::uint32_t rate = static_cast<std::uint32_t>(request[1]) << 16 |
                               static_cast<std::uint32_t>(request[2]) << 8 | request[3];
    if (std::find(std::begin(kBaudRates), std::end(kBaudRates), rate) == std::end(kBaudRates)) {
        return false;
    }
    state_.baudRate = rate;
    reply.insert(reply.end(), request.begin() + 1, request.begin() + 4);
    return true;
}

// A negative result from getByte means the address is unusable, and that becomes a NACK. The reply
// echoes both address bytes before the value.
bool CommandResponder::readByte(Request request, Reply& reply) {
    const int value = eeprom_.getByte(word(request, 1));
    if (value < 0) {
        return false;
    }
    reply.insert(reply.end(), {request[1], request[2], static_cast<std::uint8_t>(value)});
    return true;
}

// Same as readByte, but the value goes out high byte first.
bool CommandResponder::readWord(Request request, Reply& reply) {
    const int value = eeprom_.getWord(word(request, 1));
    if (value < 0) {
        return false;
    }
    reply.insert(reply.end(), {request[1], request[2], highByte(value), lowByte(value)});
    return true;
}

// All 16 bytes must lie inside the EEPROM. There is no partial read, so a block that crosses the
// end is NACKed.
bool CommandResponder::read16(Request request, Reply& reply) {
    const int address = word(request, 1);
    if (address + kBlockBytes > eeprom_.size()) {
        return false;
    }
    reply.insert(reply.end(), {request[1], request[2]});
    reply.insert(reply.end(), eeprom_.bytes() + address, eeprom_.bytes() + address + kBlockBytes);
    return true;
}

// The count is the smallest of the requested count, the bytes left before the end and 251. For
// example, 32 requested at size - 10 returns a count byte of 10 followed by 10 bytes. A requested
// count of 0 gives a header with no data.
bool CommandResponder::readBlock(Request request, Reply& reply) {
    const int address = word(request, 1);
    if (address >= eeprom_.size()) {
        return false;
    }
    const int count = std::min(
        {static_cast<int>(request[3]), eeprom_.size() - address, kMaxPayload - kBlockReplyHeader});
    reply.insert(reply.end(), {request[1], request[2], static_cast<std::uint8_t>(count)});
    reply.insert(reply.end(), eeprom_.bytes() + address, eeprom_.bytes() + address + count);
    return true;
}

// All or nothing: the whole range must fit and writes must be allowed. The write counts only if
// writeBlock reports every byte written.
bool CommandResponder::storeBytes(int address, Request bytes) {
    const int count = static_cast<int>(bytes.size());
    if (!writeAllowed() || address + count > eeprom_.size()) {
        return false;
    }
    return eeprom_.writeBlock(address, bytes.data(), count) == count;
}

// minLength 4 guarantees the one data byte at index 3. Success replies with the code alone.
bool CommandResponder::writeByte(Request request, Reply&) {
    return storeBytes(word(request, 1), request.subspan(3, 1));
}

// minLength 5 covers the two data bytes at indices 3 and 4.
bool CommandResponder::writeWord(Request request, Reply&) {
    return storeBytes(word(request, 1), request.subspan(3, 2));
}

// minLength 19 covers the command byte, two address bytes and 16 data bytes.
bool CommandResponder::write16(Request request, Reply&) {
    return storeBytes(word(request, 1), request.subspan(3, kBlockBytes));
}

bool CommandResponder::writeBlock(Request request, Reply&) {
    // The count byte asks for more bytes than minLength guarantees. With a count of 8, the request
    // must be at least 12 bytes long, or it is NACKed.
    const std::size_t count = request[3];
    if (request.size() < 4 + count) {
        return false;
    }
    return storeBytes(word(request, 1), request.subspan(4, count));
}

bool CommandResponder::getChannel(Request, Reply& reply) {
    reply.push_back(state_.channel);
    return true;
}

// StepUp and StepDown share this handler, and the direction comes from the request byte. Only the
// low seven bits are stepped and bit 7 is kept. Stepping wraps from 80 to 1 going up and from 1 to
// 80 going down, and a stored 0 steps up to 1 or down to 80.
bool CommandResponder::stepChannel(Request request, Reply& reply) {
    constexpr int kChannels = 80;
    const bool up = (request[0] & kKavIICommandMask) == code(KavIICommand::StepUp);
    const int number = state_.channel & 0x7F;
    const int stepped =
        up ? (number >= kChannels ? 1 : number + 1) : (number <= 1 ? kChannels : number - 1);
    state_.channel = static_cast<std::uint8_t>((state_.channel & 0x80) | stepped);
    reply.push_back(state_.channel);
    return true;
}

// At is the request index of the stored byte. Engineering rows use 2 because index 1 holds the
// sub-command, and they also add a status byte.
template <std::uint8_t RadioState::*Field, std::size_t At, bool WithStatus>
bool CommandResponder::storeSetting(Request request, Reply& reply) {
    state_.*Field = request[At];
    if (WithStatus) {
        reply.push_back(kStatusOk);
    }
    return true;
}

// Bit 0 is forced on while squelchOpen is non-zero, and the other bits come from status.
bool CommandResponder::getStatus(Request, Reply& reply) {
    // A squelch the program opened reads as busy.
    reply.push_back(static_cast<std::uint8_t>(state_.status | (state_.squelchOpen != 0 ? 1 : 0)));
    return true;
}

// The level and mode bytes are stored, and the reply is just the code.
bool CommandResponder::setRfPower(Request request, Reply&) {
    state_.rfLevel = request[1];
    state_.rfMode = request[2];
    return true;
}

// Always eight bytes, the size of radioId.
bool CommandResponder::readRadioId(Request, Reply& reply) {
    reply.insert(reply.end(), state_.radioId.begin(), state_.radioId.end());
    return true;
}

// minLength 9 guarantees the eight ID bytes after the command byte.
bool CommandResponder::writeRadioId(Request request, Reply&) {
    std::copy_n(request.begin() + 1, state_.radioId.size(), state_.radioId.begin());
    return true;
}

// The sub-command's minLength counts the whole request. An unknown sub-command or a short request
// gives the NACK of the outer command, and the reply still starts with the outer code.
bool CommandResponder::engineering(Request request, Reply& reply) {
    const Command* command = findCommand(CommandTables::engineering, request[1]);
    if (command == nullptr || static_cast<int>(request.size()) < command->minLength) {
        return false;
    }
    return (this->*command->handler)(request, reply);
}

// The address is masked by ramByte, so any 16-bit value is valid. The reply is status, address
// echo, byte.
bool CommandResponder::memRead(Request request, Reply& reply) {
    const int address = word(request, 2);
    reply.insert(reply.end(), {kStatusOk, request[2], request[3], ramByte(address)});
    return true;
}

// Indices outside the array get a failed status but still return true, so there is no NACK.
bool CommandResponder::getArray(Request request, Reply& reply) {
    const std::uint8_t index = request[2];
    if (index == kAllArrayValues) {
        reply.insert(reply.end(), {kStatusOk, index});
        for (const std::int8_t value : state_.arrayValues) {
            reply.push_back(static_cast<std::uint8_t>(value));
        }
    } else if (index < state_.arrayValues.size()) {
        reply.insert(reply.end(),
                     {kStatusOk, index, static_cast<std::uint8_t>(state_.arrayValues[index])});
    } else {
        reply.insert(reply.end(), {kStatusFailed, index});
    }
    return true;
}

// Any channel from adc.size() upward answers with a failed status and the echoed channel, not a
// NACK.
bool CommandResponder::readAdc(Request request, Reply& reply) {
    const std::uint8_t channel = request[2];
    if (channel >= state_.adc.size()) {
        reply.insert(reply.end(), {kStatusFailed, channel});
        return true;
    }
    reply.insert(reply.end(), {kStatusOk, channel, state_.adc[channel]});
    return true;
}

// Only bits set in the mask take the new data. With old 0xF0, data 0x0F and mask 0x3C, the result
// is 0xC0 | 0x0C = 0xCC.
bool CommandResponder::memWrite(Request request, Reply& reply) {
    const int address = word(request, 2);
    const std::uint8_t data = request[4];
    const std::uint8_t mask = request[5];
    setRamByte(address, static_cast<std::uint8_t>((ramByte(address) & ~mask) | (data & mask)));
    reply.push_back(kStatusOk);
    return true;
}

// minLength 12 covers the ten LCD bytes starting at index 2.
bool CommandResponder::writeLcd(Request request, Reply& reply) {
    std::copy_n(request.begin() + 2, state_.lcd.size(), state_.lcd.begin());
    reply.push_back(kStatusOk);
    return true;
}

// Steps are big-endian at indices 2 and 3.
bool CommandResponder::setPll(Request request, Reply& reply) {
    state_.pllSteps = static_cast<std::uint16_t>(word(request, 2));
    reply.push_back(kStatusOk);
    return true;
}

// Four bytes copied from index 2, covered by minLength 6.
bool CommandResponder::autoAlign(Request request, Reply& reply) {
    std::copy_n(request.begin() + 2, state_.autoAlign.size(), state_.autoAlign.begin());
    reply.push_back(kStatusOk);
    return true;
}

bool CommandResponder::beep(Request request, Reply& reply) {
    state_.beepHz = static_cast<std::uint16_t>(word(request, 2));
    reply.push_back(kStatusOk);
    return true;
}

// At most 126 samples. The samples cycle and each goes out high byte first. With samples {100, -2}
// and a count of 3, the reply is 00 64, FF FE, 00 64. An empty list gives zeros.
bool CommandResponder::readAudioSamples(Request request, Reply& reply) {
    const int count = std::min(static_cast<int>(request[2]), kMaxAudioSamples);
    const auto& samples = state_.audioSamples;
    for (int i = 0; i < count; ++i) {
        const int sample =
            samples.empty() ? 0 : samples[static_cast<std::size_t>(i) % samples.size()];
        reply.insert(reply.end(), {highByte(sample), lowByte(sample)});
    }
    return true;
}

// Unlike every other word here, the error goes out low byte first. The offset byte is read as
// signed, so 0xFE adds -2 * 50 = -100 Hz. A negative address, or a failed read, leaves the base
// error alone.
bool CommandResponder::readFrequencyError(Request, Reply& reply) {
    constexpr int kHzPerOffsetUnit = 50;
    int value = state_.frequencyError;
    if (const int at = state_.frequencyErrorOffsetAddress; at >= 0 && eeprom_.getByte(at) >= 0) {
        value += kHzPerOffsetUnit * static_cast<std::int8_t>(eeprom_.getByte(at));
    }
    reply.insert(reply.end(), {kStatusOk, lowByte(value), highByte(value)});
    return true;
}

// Stores the whole byte as given, so bits outside the three named in RadioState are kept too.
bool CommandResponder::setMode(Request request, Reply& reply) {
    state_.modeBits = request[2];
    reply.push_back(kStatusOk);
    return true;
}

} // namespace kav
