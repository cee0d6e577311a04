/*
 * Builds the version strings for the main window caption, the About box's version label and the
 * --version line from VersionInfo's fixed fields and the build's engineering flag. An engineering
 * build adds "E" after the document code in the caption and versionLine, and " (Engineering)" to
 * the label.
 */
#include "core/workflow/Version.h"

namespace kav {

std::string applicationTitle() {
    return "KAV QM2200 Programmer";
}

std::string mainWindowCaption(const BuildConfig& config) {
    std::string caption =
        std::string("KAV ") + VersionInfo::familyText + " Programmer  " + VersionInfo::documentCode;
    if (config.engineeringBuild != 0) {
        caption += "E";
    }
    // The release letter is always appended here and in the label, so a blank ' ' leaves a
    // trailing space. versionLine below drops a blank letter instead.
    caption += std::string(".") + VersionInfo::major + "." + VersionInfo::minor;
    caption += VersionInfo::releaseLetter;
    return caption;
}

std::string versionLabelText(const BuildConfig& config) {
    std::string label = std::string("v") + VersionInfo::major + "." + VersionInfo::minor;
    label += VersionInfo::releaseLetter;
    if (config.engineeringBuild != 0) {
        label += " (Engineering)";
    }
    return label;
}

std::string versionLine(const std::string& program, const BuildConfig& config) {
    std::string release = std::string(VersionInfo::major) + "." + VersionInfo::minor;
    if (VersionInfo::releaseLetter != ' ') {
        release += VersionInfo::releaseLetter;
    }
    // The engineering flag only changes the separator after the document code, e.g. "RB0521E.2.01"
    // rather than "RB0521.2.01".
    return program + " " + release + " (" + applicationTitle() + ", " + VersionInfo::documentCode +
           (config.engineeringBuild != 0 ? "E." : ".") + release + ")";
}

} // namespace kav
