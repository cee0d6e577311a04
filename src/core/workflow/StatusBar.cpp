/*
 * Builds the status bar's panel texts from plain values: port number, open state, radio version,
 * data source, and how the last whole-radio transfer ended. What transferEndText returns is handed
 * to dataPanelText as its transferText, where a non-empty text takes the place of the radio-data
 * line.
 */
#include "core/workflow/StatusBar.h"

namespace kav {

std::string portPanelText(int comPort) {
    return "COM" + std::to_string(comPort);
}

std::string openPanelText(bool isOpen, bool lineLost) {
    if (!isOpen) {
        return "Not open";
    }
    return lineLost ? "Lost" : "Open";
}

std::string radioPanelText(bool versionKnown, const std::string& radioType,
                           const std::string& versionText, bool virtualRadio) {
    if (!versionKnown) {
        return virtualRadio ? "Virtual radio (demo)" : "";
    }
    return (virtualRadio ? "Virtual radio: " : "Radio: ") + radioType + " " + versionText;
}

std::string dataPanelText(DataSource source, const std::string& currentFileName,
                          const std::string& transferText) {
    switch (source) {
    case DataSource::File:
        // E.g. a 100-character path shows as "File: ..." and its last 85 characters.
        if (currentFileName.size() > kFilePanelChars) {
            return "File: ..." + currentFileName.substr(currentFileName.size() - kFilePanelChars);
        }
        return "File: " + currentFileName;
    case DataSource::Radio:
        // transferText is empty when no transfer text was kept, e.g. after a complete read.
        return transferText.empty() ? "Current (or modified) radio data loaded." : transferText;
    case DataSource::Nothing:
        break;
    }
    return "No data loaded.";
}

namespace {

// NotAsked, and any value outside the enum, says the write was not verified.
std::string writeDoneText(WriteCheck check) {
    switch (check) {
    case WriteCheck::Verified:
        return "Written to the radio and verified: it holds the image.";
    case WriteCheck::Differs:
        return "Written, but NOT verified: the radio differs from the image.";
    case WriteCheck::ReadBackFailed:
        return "Written, but NOT verified: the radio could not be read back.";
    case WriteCheck::ReadBackCancelled:
        return "Written, but NOT verified: the read-back was cancelled.";
    case WriteCheck::NotAsked:
        break;
    }
    return "Written to the radio (not verified).";
}

} // namespace

std::string transferEndText(const TransferEnd& end) {
    if (end.complete) {
        return end.write ? writeDoneText(end.check) : "";
    }
    // nothingWritten marks a write stopped during its backup; cancelled then tells a cancel from a
    // failed backup read.
    if (end.nothingWritten) {
        return end.cancelled ? "Write cancelled during the backup: nothing was written."
                             : "Write stopped before its first block: the radio could not be "
                               "backed up; nothing was written.";
    }
    // E.g. a read cancelled after 40 of 128 blocks gives "Read cancelled: 40 of 128 blocks — the
    // image holds a mix of the radio's and earlier data".
    const std::string what =
        std::string(end.write ? "Write" : "Read") + (end.cancelled ? " cancelled: " : " failed: ");
    const std::string blocks =
        std::to_string(end.blocksDone) + " of " + std::to_string(end.blocksTotal) + " blocks";
    return what + blocks +
           (end.write ? " \u2014 the radio holds a partial write"
                      : " \u2014 the image holds a mix of the radio's and earlier data");
}

} // namespace kav
