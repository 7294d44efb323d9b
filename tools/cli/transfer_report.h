// How far a transfer got, in the command line's words: the progress line of a block (which says
// when the download went back to a block already passed) and the lines for a transfer that did
// not complete: ended early by the unit, past its time limit, or stopped by a signal.
#pragma once

#include <string>

#include "link/transfer.h"

namespace tarvex {

// Follows one transfer's progress reports and remembers where it stands.
class CTransferTally {
  public:
    void Follow(const TransferProgress& progress);

    TransferMode Mode() const { return m_mode; }
    unsigned Resends() const { return m_resends; }
    // "at block 12/40 (program 2, block 2)", "before the first block went out", "after the clock
    // frame went out", ...
    std::string Position() const;
    // Position() and the resends: "at block 12/40 (program 2, block 2), 3 frames sent again".
    std::string HowFar() const;

  private:
    TransferMode m_mode = Download;
    unsigned m_program = 0;  // of the block last sent, 0 before the first
    unsigned m_block = 0;
    unsigned m_resends = 0;  // frames sent again, over the whole transfer
    bool m_clockSent = false;
};

// "block 11/40 (program 2, block 1)", then " sent again ..." for a resend, or ", going back:
// 重新从第2套程序 第1块" when the download went back to it. Without the tool's prefix.
std::string BlockProgressLine(const TransferProgress& progress);

// The one line (without the tool's prefix) for a transfer that did not complete.
std::string EndedEarlyText(const CTransferTally& tally);
std::string TimedOutText(unsigned seconds, const CTransferTally& tally);
std::string StoppedText(int signalNumber, const CTransferTally& tally);

}  // namespace tarvex
