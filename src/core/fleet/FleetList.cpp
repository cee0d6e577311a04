/*
 * Turns a customer's CSV text into checked rows of selcall ident, name and optional radio ID, then
 * hands those rows out to radios one at a time. parseFleetList strips a byte-order mark, picks the
 * separator from the header line and maps header names to columns. It then checks each later line
 * with readRow, flags repeated idents and radio IDs, and sorts every problem by line.
 * loadFleetList reads a whole file and passes it to the parser. IdentAllocator keeps the rows and
 * a matching used flag under one mutex, so several threads can take rows at once.
 */
#include "core/fleet/FleetList.h"

#include "core/editors/RxChannelSettings.h"
#include "core/editors/SelcallSettings.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <map>
#include <sstream>

namespace kav {

namespace {

constexpr std::size_t kRadioIdDigits = 16;

struct Columns {
    int ident = -1;
    int name = -1;
    int radioId = -1;
};

// The carriage return is trimmed because the file is read in binary, so lines saved with CRLF
// reach getline with a trailing \r; an all-blank text gives "".
std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

// The fields of one line; a field may be quoted ("a,b"), a doubled quote stands for one.
std::vector<std::string> splitCsv(std::string_view line, char separator) {
    // Starts with one empty field so every character has a field to go into; each separator
    // outside quotes opens another, so "a,,b" gives three fields and `"x,y",z` gives x,y and z.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // Inside quotes a doubled quote adds one quote and skips the second; any other quote only
        // toggles quoting and is dropped, so an unclosed quote takes in the rest of the line,
        // separators included.
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
            fields.back() += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == separator && !quoted) {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    // Trimming runs after splitting, so spaces at the edges of a quoted field are removed as well.
    for (std::string& field : fields) {
        field = trimmed(field);
    }
    return fields;
}

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Names match case-insensitively after trimming; unknown columns are ignored, and a name given
// twice keeps its last position. radio_id may stay -1, which field() turns into "".
std::optional<Columns> headerColumns(const std::vector<std::string>& fields) {
    Columns c;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::string name = lowered(fields[i]);
        const int at = static_cast<int>(i);
        if (name == "ident") {
            c.ident = at;
        } else if (name == "name") {
            c.name = at;
        } else if (name == "radio_id") {
            c.radioId = at;
        }
    }
    if (c.ident < 0 || c.name < 0) {
        return std::nullopt;
    }
    return c;
}

// A negative column or a row shorter than the header gives "", so a short row is reported by
// readRow instead of being indexed out of range.
std::string field(const std::vector<std::string>& fields, int column) {
    return column >= 0 && static_cast<std::size_t>(column) < fields.size()
               ? fields[static_cast<std::size_t>(column)]
               : std::string();
}

bool allOf(const std::string& text, int (*test)(int)) {
    return std::all_of(text.begin(), text.end(), [test](unsigned char c) { return test(c) != 0; });
}

// The row of one line, or why it cannot be used.
std::optional<std::string> readRow(const std::vector<std::string>& fields, const Columns& c,
                                   FleetRow& row) {
    row.ident = field(fields, c.ident);
    if (row.ident.size() != static_cast<std::size_t>(SelcallSettings::kIdentLength) ||
        !allOf(row.ident, ::isdigit)) {
        return "the ident \"" + row.ident + "\" is not " +
               std::to_string(SelcallSettings::kIdentLength) + " digits";
    }
    const std::string name = field(fields, c.name);
    // The length limit is checked on the stored form storableAlphaTag returns, not on the raw
    // field; no stored form means the radio cannot hold the name.
    const auto stored = storableAlphaTag(name);
    if (!stored || stored->size() > static_cast<std::size_t>(SelcallSettings::kNameLength)) {
        return "the name \"" + name + "\" is not up to " +
               std::to_string(SelcallSettings::kNameLength) +
               " characters the radio can store (letters, digits, space and ! to _ without @)";
    }
    row.name = *stored;
    // Uppercasing first lets lower-case hex in the list match the capitals radioIdText produces;
    // an empty ID is accepted and marks a row any radio may take.
    std::string id = field(fields, c.radioId);
    std::transform(id.begin(), id.end(), id.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
    if (!id.empty() && (id.size() != kRadioIdDigits || !allOf(id, ::isxdigit))) {
        return "the radio ID \"" + id + "\" is not " + std::to_string(kRadioIdDigits) +
               " hex digits";
    }
    row.radioId = id;
    return std::nullopt;
}

// An ident or a radio ID listed twice makes both rows suspect; the later one is named.
void findRepeats(FleetList& list) {
    // Each map remembers the line where a value first appeared; a failed emplace means a repeat,
    // reported on the later line. Rows without a radio ID are skipped, since many may lack one.
    std::map<std::string, int> idents;
    std::map<std::string, int> ids;
    for (const FleetRow& row : list.rows) {
        if (const auto [at, fresh] = idents.emplace(row.ident, row.line); !fresh) {
            list.problems.push_back({row.line, "the ident " + row.ident +
                                                   " is already given on line " +
                                                   std::to_string(at->second)});
        }
        if (row.radioId.empty()) {
            continue;
        }
        if (const auto [at, fresh] = ids.emplace(row.radioId, row.line); !fresh) {
            list.problems.push_back({row.line, "the radio ID " + row.radioId +
                                                   " is already listed on line " +
                                                   std::to_string(at->second)});
        }
    }
}

} // namespace

FleetList parseFleetList(std::string_view text) {
    // Spreadsheets often save a byte-order mark in front of the header.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        text.remove_prefix(kByteOrderMark.size());
    }
    FleetList list;
    std::istringstream lines{std::string(text)};
    std::string line;
    std::optional<Columns> columns;
    // Only the header line chooses the separator: with no comma and at least one semicolon,
    // semicolons are used for every later line.
    char separator = ',';
    // Blank lines are skipped but still counted, so problem numbers match the file's own lines.
    for (int number = 1; std::getline(lines, line); ++number) {
        if (trimmed(line).empty()) {
            continue;
        }
        // Spreadsheets set to a decimal comma separate their columns with semicolons.
        if (!columns && line.find(',') == std::string::npos &&
            line.find(';') != std::string::npos) {
            separator = ';';
        }
        const auto fields = splitCsv(line, separator);
        // The first non-blank line is the header; when it lacks ident or name, parsing stops with
        // that single problem and no rows.
        if (!columns) {
            columns = headerColumns(fields);
            if (!columns) {
                list.problems.push_back({number, "the header must name the columns ident and "
                                                 "name (and optionally radio_id)"});
                return list;
            }
            continue;
        }
        FleetRow row;
        row.line = number;
        // A bad row is reported and left out of rows, and parsing carries on with the next line.
        if (const auto problem = readRow(fields, *columns, row)) {
            list.problems.push_back({number, *problem});
        } else {
            list.rows.push_back(row);
        }
    }
    if (!columns) {
        list.problems.push_back({0, "the list is empty"});
    }
    findRepeats(list);
    std::sort(list.problems.begin(), list.problems.end(),
              [](const FleetListProblem& a, const FleetListProblem& b) { return a.line < b.line; });
    return list;
}

FleetList loadFleetList(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        FleetList list;
        list.problems.push_back({0, "cannot read " + path});
        return list;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parseFleetList(text.str());
}

std::optional<std::string> listRefusedFor(const EEPROM& config, const TradioInfo& models,
                                          const BuildConfig& build) {
    // Whether a list can apply rests only on identPresent from loading the configuration's selcall
    // settings.
    if (SelcallSettings::load(config, models, build).identPresent) {
        return std::nullopt;
    }
    return "this model has no selcall ident of its own: a list cannot give it one";
}

// Each byte gives two capital digits, high nibble first: bytes 0x1A and 0x05 give "1A05", so eight
// bytes give the sixteen digits the list expects.
std::string radioIdText(const std::uint8_t* id, int bytes) {
    static constexpr std::array<char, 16> kDigits{'0', '1', '2', '3', '4', '5', '6', '7',
                                                  '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
    std::string text;
    for (int i = 0; i < bytes; ++i) {
        text += kDigits[id[i] >> 4];
        text += kDigits[id[i] & 0x0F];
    }
    return text;
}

// used_ can size itself from rows_ because rows_ is declared first and so is built first; the two
// stay index-aligned.
IdentAllocator::IdentAllocator(std::vector<FleetRow> rows)
    : rows_(std::move(rows)), used_(rows_.size(), false) {}

std::optional<FleetRow> IdentAllocator::take(const std::string& radioId) {
    std::lock_guard lock(mutex_);
    // Scans in file order and marks the first unused matching row used before returning a copy,
    // all under the lock, so two callers never get the same row.
    const auto pick = [this](auto matches) -> std::optional<FleetRow> {
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            if (!used_[i] && matches(rows_[i])) {
                used_[i] = true;
                return rows_[i];
            }
        }
        return std::nullopt;
    };
    // A row listing this radio's ID comes first, then the next row without an ID; rows listing
    // other radios are never given out here, and an empty radioId matches no own row.
    if (auto own =
            pick([&](const FleetRow& r) { return !radioId.empty() && r.radioId == radioId; })) {
        return own;
    }
    if (auto next = pick([](const FleetRow& r) { return r.radioId.empty(); })) {
        return next;
    }
    // Set once no row fits this radio and never cleared, even though rows kept for other radio IDs
    // may still be unused.
    exhausted_ = true;
    return std::nullopt;
}

bool IdentAllocator::exhausted() const {
    std::lock_guard lock(mutex_);
    return exhausted_;
}

int IdentAllocator::remaining() const {
    std::lock_guard lock(mutex_);
    // Counts every unused row, including those kept for radio IDs that have not yet asked.
    return static_cast<int>(std::count(used_.begin(), used_.end(), false));
}

} // namespace kav
