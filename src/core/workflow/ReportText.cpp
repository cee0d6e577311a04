/*
 * Turns an EEPROM image and the model table into the plain-text lines of a radio report, then
 * joins, saves or pages them. buildReportLines drives a ReportWriter that appends sections to the
 * caller's vector in a fixed order: header, calibration when asked, receive-only channels when
 * asked and offered by the build, subtone, squelch, and selcall memories when asked and offered.
 * Each section ends with the separator and a blank line. reportInput gathers from the application
 * context what the writer reads.
 */
#include "core/workflow/ReportText.h"

#include "core/model/AtomicFile.h"
#include "core/model/Eeprom.h"
#include "core/model/Radioinfo.h"
#include "core/model/Tones.h"
#include "core/workflow/AppContext.h"
#include "core/workflow/Version.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <span>
#include <string_view>

namespace kav {

namespace {

constexpr std::string_view kSeparator = "________________________________________________";
constexpr std::string_view kIndent = "     ";
constexpr int kBankCount = 5;
constexpr int kRecordsPerBank = 20;
// Only the first 19 of each bank's 20 records are listed, as channels 81 to 99.
constexpr int kListedRecords = 19; // channels 81..99 of each bank
constexpr int kFirstRxChannel = 81;

// A label printed before the unsigned byte of one model variable.
struct ValueLine {
    std::string_view label;
    int variable;
};

constexpr std::array<ValueLine, 7> kCalibrationLines = {{
    {"Modulation = ", kVarMod},
    {"Balance = ", kVarBal},
    {"Centre Frequency = ", kVarPllFRef},
    {"S-Meter S1 = ", kVarS1Cal},
    {"S-Meter S9+ = ", kVarS10Cal},
    {"RF Power (5W) = ", kVarRfPowerHi},
    {"RF Power (1W) = ", kVarRfPowerLo},
}};

constexpr std::array<ValueLine, 3> kSquelchLines = {{
    {"Squelch level = ", kVarSqlLevel},
    {"Mute Open Debounce Time = ", kVarSqlOpenDebounce},
    {"Minimum Mute Open Time = ", kVarSqlMinOpen},
}};

constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Holds references only: the line vector belongs to the caller, and image_ and models_ come from
// dereferencing the input's pointers, so both must be non-null before one is built.
class ReportWriter {
public:
    ReportWriter(const ReportInput& input, std::vector<std::string>& lines)
        : in_(input), image_(*input.image), models_(*input.models), lines_(lines) {}

    void header(const std::string& date);
    void calibration();
    void rxChannels();
    void subtone();
    void squelch();
    void selcallMemory();

private:
    void add(std::string_view text) { lines_.emplace_back(text); }
    void endSection() {
        add(kSeparator);
        add("");
    }
    int variableByte(int variable) const {
        // Unsigned, as the radio stores it; a variable the model lacks reads as erased.
        return image_.getByte(models_.variableAddress(variable)) & 0xFF;
    }
    void valueLines(std::span<const ValueLine> values);
    bool channelLine(int record);

    const ReportInput& in_;
    const EEPROM& image_;
    const TradioInfo& models_;
    std::vector<std::string>& lines_;
};

void ReportWriter::header(const std::string& date) {
    add(std::string("KAV ") + VersionInfo::familyText + " Report");
    endSection();
    add("Radio type: ");
    const RADIO_INFO_STRUCT& row = models_.currentRow();
    add(row.name);
    add(" (" + std::string(row.description) + ")");
    add("Date: " + date);
    // Any other data source prints neither a file line nor a radio line.
    if (in_.dataSource == DataSource::File) {
        add("File: " + in_.currentFileName);
    } else if (in_.dataSource == DataSource::Radio) {
        add("Radio: " + (in_.versionText.empty() ? std::string("n/a") : in_.versionText));
    }
    endSection();
}

void ReportWriter::valueLines(std::span<const ValueLine> values) {
    for (const ValueLine& value : values) {
        add(std::string(kIndent) + std::string(value.label) +
            std::to_string(variableByte(value.variable)));
    }
}

void ReportWriter::calibration() {
    add("Alignment calibration settings:");
    valueLines(kCalibrationLines);
    add("");
    endSection();
}

// Example: 146520049 Hz becomes (146520049 + 50) / 100 = 1465200 tenths of a kilohertz, printed as
// 146 and 5200, giving "146.5200MHz".
std::string megahertzText(std::uint32_t hz) {
    // "000.0000MHz": four decimals, rounded half up, in integers so no binary fraction creeps in.
    const std::uint32_t tenthKilohertz = (hz + 50) / 100;
    char text[32];
    std::snprintf(text, sizeof text, "%03u.%04uMHz", tenthKilohertz / 10000,
                  tenthKilohertz % 10000);
    return text;
}

// True only when a line was added; a record the image cannot supply, or one with frequency 0, adds
// nothing.
bool ReportWriter::channelLine(int record) {
    RX_CH_DATA_STRUCT channel;
    // A record outside the image counts as empty rather than repeating the last one read.
    if (image_.getRxChannel(models_.variableAddress(kVarRxOnlyChannels), record, channel) != 0 ||
        channel.frequencyHz == 0) {
        return false;
    }
    // The number restarts in each bank: record 23 is bank 1, slot 3, printed as CH84.
    const int number = kFirstRxChannel + record % kRecordsPerBank;
    add("CH" + std::to_string(number) + std::string(kIndent) + megahertzText(channel.frequencyHz) +
        std::string(kIndent) + channel.alphaTag);
    return true;
}

char bankLetter(int bank) {
    return static_cast<char>('A' + bank);
}

void ReportWriter::rxChannels() {
    add("Receive Only Channels:");
    // The active bank comes from the build's product ID, while whether banks are listed depends on
    // the product ID stored in the image, so the two are decided separately.
    int activeBank = 0;
    if (models_.hasRxBanks(in_.config.buildProductId)) {
        activeBank = variableByte(kVarRxBank);
        // A stored bank of 5 or more falls back to bank A.
        activeBank = activeBank < kBankCount ? activeBank : 0;
    }
    add(std::string("Active bank: RX-") + bankLetter(activeBank));
    add("");
    bool any = false;
    const auto imageProductId =
        static_cast<std::uint32_t>(image_.getWord(models_.variableAddress(kVarProductId)));
    if (models_.hasRxBanks(imageProductId)) {
        for (int bank = 0; bank < kBankCount; ++bank) {
            add(std::string("---- Bank RX-") + bankLetter(bank) + " ----");
            for (int k = 0; k < kListedRecords; ++k) {
                // channelLine is evaluated first so it runs for every record; with the operands
                // swapped, || would stop printing once any was true.
                any = channelLine(bank * kRecordsPerBank + k) || any;
            }
            add("");
        }
    } else {
        for (int k = 0; k < kListedRecords; ++k) {
            any = channelLine(k) || any;
        }
    }
    if (!any) {
        add(std::string(kIndent) + "No receive-only channels");
    }
    add("");
    endSection();
}

void ReportWriter::subtone() {
    // The scheme, chosen from the image, the build's product ID and the firmware major version,
    // decides how each tone byte is shown.
    const ToneScheme scheme =
        imageToneScheme(image_, models_, in_.config.buildProductId, in_.firmwareMajor);
    add("Subtone:");
    add(std::string(kIndent) + "Rx tone = " + toneText(variableByte(kVarRxCtcssTone), scheme));
    add(std::string(kIndent) + "Tx tone = " + toneText(variableByte(kVarTxCtcssTone), scheme));
    add("");
    endSection();
}

void ReportWriter::squelch() {
    add("Squelch:");
    add("");
    valueLines(kSquelchLines);
    add("");
    endSection();
}

// Only the heading and the section end are written; no memory entries are listed.
void ReportWriter::selcallMemory() {
    add("Selcall Memories:");
    add("");
    endSection();
}

} // namespace

// Stores the addresses of the context's image and model table, so the input reads them live and
// must not outlive the context.
ReportInput reportInput(AppContext& app) {
    ReportInput input;
    input.image = &app.image();
    input.models = &app.models();
    input.config = app.config();
    input.dataSource = app.dataSource();
    input.currentFileName = app.currentFileName();
    app.radio().GetVersionText(input.versionText);
    input.firmwareMajor = app.radio().firmwareMajorVersion();
    return input;
}

bool reportOffersRxChannels(const TradioInfo& models, const BuildConfig& config) {
    return models.hasRxOnlyChannels(config.buildProductId);
}

bool reportOffersSelcallMemory(const TradioInfo& models, const BuildConfig& config) {
    return models.hasSelcall(config.buildProductId);
}

std::string reportDate(const std::tm& date) {
    // A month outside 0-11 prints as Jan rather than indexing past kMonths; the result is a
    // two-digit day, three-letter month and four-digit year joined by '-'.
    const int month = date.tm_mon >= 0 && date.tm_mon < 12 ? date.tm_mon : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%02d-%s-%04d", date.tm_mday, kMonths[month],
                  date.tm_year + 1900);
    return text;
}

std::string reportDateToday() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return reportDate(local);
}

std::vector<std::string> buildReportLines(const ReportInput& input, const ReportOptions& options,
                                          const std::string& date) {
    std::vector<std::string> lines;
    // Without an image or a model table there is nothing to report, so the result is empty rather
    // than a lone header.
    if (input.image == nullptr || input.models == nullptr) {
        return lines;
    }
    ReportWriter writer(input, lines);
    writer.header(date);
    if (options.calibration) {
        writer.calibration();
    }
    if (options.rxChannels && reportOffersRxChannels(*input.models, input.config)) {
        writer.rxChannels();
    }
    writer.subtone();
    writer.squelch();
    if (options.selcallMemory && reportOffersSelcallMemory(*input.models, input.config)) {
        writer.selcallMemory();
    }
    return lines;
}

std::string joinReportLines(const std::vector<std::string>& lines, const char* lineEnd) {
    std::string text;
    // Every line, the last included, is followed by lineEnd.
    for (const std::string& line : lines) {
        text += line;
        text += lineEnd;
    }
    return text;
}

std::string buildReport(const ReportInput& input, const ReportOptions& options,
                        const std::string& date) {
    return joinReportLines(buildReportLines(input, options, date));
}

bool saveReport(const std::string& path, const std::vector<std::string>& lines) {
    // The file gets CRLF after every line, including the last.
    const std::string text = joinReportLines(lines, "\r\n");
    return writeFileAtomically(path, text.data(), text.size());
}

std::vector<ReportPage> reportPages(const std::vector<std::string>& lines, int rows, int columns) {
    // Rows and columns below 1 count as 1, so each step of the loop below advances.
    const auto width = static_cast<std::size_t>(std::max(columns, 1));
    const auto height = static_cast<std::size_t>(std::max(rows, 1));
    std::vector<ReportPage> pages;
    const auto put = [&](std::string row) {
        // A new page starts when there is none yet or the last one already holds height rows.
        if (pages.empty() || pages.back().size() == height) {
            pages.emplace_back();
        }
        pages.back().push_back(std::move(row));
    };
    for (const std::string& line : lines) {
        std::size_t at = 0;
        // The do-while puts one row even for an empty line, so blank lines keep their place; a
        // 25-character line at width 10 splits into rows of 10, 10 and 5.
        do {
            put(line.substr(at, width));
            at += width;
        } while (at < line.size());
    }
    return pages;
}

} // namespace kav
