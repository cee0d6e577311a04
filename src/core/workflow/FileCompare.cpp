/*
 * Compares an in-memory EEPROM image with a file loaded into an EEPROM of the same size. Differing
 * bytes are named by a chosen model's variable map, and the summary gives the count of differing
 * fields and any size mismatch.
 */
#include "core/workflow/FileCompare.h"

#include "core/workflow/ImageDiff.h"

#include <filesystem>
#include <system_error>

namespace kav {

namespace {

// The image's word 0 is tried first, then the file's; the first one naming a known model wins,
// otherwise the fallback product ID decides.
AddressMap mapFor(const EEPROM& image, const EEPROM& file, std::uint32_t fallback) {
    for (const EEPROM* source : {&image, &file}) {
        const AddressMap map = addressMapOf(static_cast<std::uint32_t>(source->getWord(0)));
        if (map != AddressMap::NoModel) {
            return map;
        }
    }
    return addressMapOf(fallback);
}

// countText(1, "field") gives "1 field"; countText(3, "field") gives "3 fields".
std::string countText(std::size_t n, const char* what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

} // namespace

FileComparison compareWithFile(const EEPROM& image, const std::string& path,
                               std::uint32_t fallbackProductId) {
    FileComparison out;
    EEPROM file(image.size());
    std::error_code error;
    const auto bytes = std::filesystem::file_size(path, error);
    // A failed size query or load leaves opened false, with the summary and lines empty.
    if (error || file.loadFromFile(path) < 0) {
        return out;
    }
    out.opened = true;
    const auto groups = diffImages(image, file, mapFor(image, file, fallbackProductId));
    out.lines = formatDifferences(groups);
    out.summary = groups.empty()
                      ? "The image and the file hold the same."
                      : countText(groups.size(), "field") +
                            (groups.size() == 1 ? " differs" : " differ") + " (image -> file).";
    // The file is loaded into an image-sized buffer, so a size mismatch is noted: a 100-byte file
    // against a 128-byte image adds "The file holds 100 bytes, not 128."
    if (bytes != static_cast<std::uintmax_t>(image.size())) {
        out.summary += " The file holds " + std::to_string(bytes) + " bytes, not " +
                       std::to_string(image.size()) + ".";
    }
    return out;
}

} // namespace kav
