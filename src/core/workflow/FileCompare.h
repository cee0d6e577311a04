#pragma once

#include "core/model/Eeprom.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kav {

// The image set beside a ".mem" file, field by field, as the command line's diff shows it.
struct FileComparison {
    bool opened = false;            // false: the file could not be read; nothing else is set
    std::string summary;            // one sentence for the top of the list
    std::vector<std::string> lines; // formatDifferences lines, image value -> file value
};

// Names the fields by the variable map of the image's model, or of the file's when the image
// is for no model (erased), or of `fallbackProductId` when neither is known.
FileComparison compareWithFile(const EEPROM& image, const std::string& path,
                               std::uint32_t fallbackProductId);

} // namespace kav
