#pragma once

#include "core/workflow/DataSource.h"

#include <cstddef>
#include <string>

namespace kav {

inline constexpr std::size_t kFilePanelChars = 85;

std::string portPanelText(int comPort);
// "Open", "Not open", or "Lost" while an open port's reads fail (the lead was unplugged).
std::string openPanelText(bool isOpen, bool lineLost = false);
// "Radio: <type> <version>" when a version is known, else "". The demo's virtual radio says
// what it is: "Virtual radio: <type> <version>", else "Virtual radio (demo)".
std::string radioPanelText(bool versionKnown, const std::string& radioType,
                           const std::string& versionText, bool virtualRadio = false);
// Long paths keep their last characters, where the file name is. `transferText` (what the
// last transfer left, see transferEndText) stands for the radio's data when it is not "".
std::string dataPanelText(DataSource source, const std::string& currentFileName,
                          const std::string& transferText = "");

// How a write's read-back went.
enum class WriteCheck { NotAsked, Verified, Differs, ReadBackFailed, ReadBackCancelled };

// How a whole-radio transfer ended, as the status bar tells it.
struct TransferEnd {
    bool write = false;
    bool complete = false;
    bool cancelled = false;      // not complete: cancelled, else failed
    bool nothingWritten = false; // a write stopped before its first block (no backup)
    int blocksDone = 0;
    int blocksTotal = 0;
    WriteCheck check = WriteCheck::NotAsked;
};
// "" for a complete read (the data panel's own text stays); otherwise what happened, with
// the blocks done of all for a transfer that stopped part-way.
std::string transferEndText(const TransferEnd& end);

} // namespace kav
