/*
 * Turns a transfer's progress reports into the command line's wording. Follow takes the reports in
 * order and keeps the last block, the number of resends and whether the clock frame went out;
 * Position and HowFar put that state into words, and the closing lines are built around them. A
 * block's progress line needs no tally, as it is made from a single report.
 */
#include "transfer_report.h"
#include "cli_texts.h"

#include <csignal>

#include "link/frame.h"
#include "link/messages.h"

namespace tarvex {
namespace {

const char* TransferName(TransferMode mode) {
    switch (mode) {
        case Download:
            return "download";
        case ClockSet:
            return "clock set";
    }
    return "transfer";
}

// Program and block both count from 1, so only the program is lowered: with 10 blocks to a
// program, program 3, block 5 gives (3 - 1) * 10 + 5 = 25. Program 0 would wrap around, unsigned
// as it is, so callers must have a real block to name.
std::string BlockPlace(unsigned program, unsigned block) {
    return "block " + std::to_string((program - 1) * BLOCKS_PER_PROGRAM + block) + "/" +
           std::to_string(DOWNLOAD_BLOCKS) + " (program " + std::to_string(program) + ", block " +
           std::to_string(block) + ")";
}

std::string SignalName(int signalNumber) {
    switch (signalNumber) {
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
        default:
            break;
    }
    return "signal " + std::to_string(signalNumber);
}

}  // namespace

void CTransferTally::Follow(const TransferProgress& progress) {
    switch (progress.event) {
        case TransferEvent::Started:
            *this = CTransferTally{};
            // After the reset, which puts the mode back to Download.
            m_mode = progress.mode;
            break;
        case TransferEvent::BlockResent:
            // Counts the resend, then falls through to note the block's place as well.
            ++m_resends;
            [[fallthrough]];
        case TransferEvent::BlockSent:
            m_program = progress.program;
            m_block = progress.block;
            break;
        case TransferEvent::ControlResent:
            ++m_resends;
            break;
        case TransferEvent::ClockSent:
            m_clockSent = true;
            break;
        // The tally stays as it was, so the closing line can still tell how far the transfer got.
        case TransferEvent::Completed:
        case TransferEvent::EndedEarly:
        case TransferEvent::Failed:
        case TransferEvent::Cancelled:
            break;
    }
}

std::string CTransferTally::Position() const {
    switch (m_mode) {
        case ClockSet:
            return m_clockSent ? "after the clock frame went out"
                               : "before the clock frame went out";
        case Download:
            return m_block == 0 ? "before the first block went out"
                                : "at " + BlockPlace(m_program, m_block);
    }
    return "";
}

std::string CTransferTally::HowFar() const {
    std::string text = Position() + ", ";
    if (m_resends == 0) {
        return text + "no frame sent again";
    }
    return text + std::to_string(m_resends) + (m_resends == 1 ? " frame" : " frames") +
           " sent again";
}

std::string BlockProgressLine(const TransferProgress& progress) {
    std::string line = BlockPlace(progress.program, progress.block);
    // A resend is told first, even if the report also has wentBack set; with a count of 0 the line
    // ends at "sent again".
    if (progress.event == TransferEvent::BlockResent) {
        line += " sent again";
        if (progress.resends > 0) {
            line += " after no reply (" + std::to_string(progress.resends) + " of " +
                    std::to_string(MAX_RESENDS) + ")";
        }
    } else if (progress.wentBack) {
        // The window's words, so that an operator who knows the one recognises the other.
        line += ", going back: " + BackStepText(progress.program, progress.block, CliLanguage());
    }
    return line;
}

std::string EndedEarlyText(const CTransferTally& tally) {
    const char* consequence = "";
    switch (tally.Mode()) {
        case Download:
            consequence = ": it does not hold the schedule";
            break;
        case ClockSet:
            consequence = ": its clock was not set";
            break;
    }
    // Starts from a std::string, since two char pointers cannot be joined with +.
    return std::string("the unit ended the ") + TransferName(tally.Mode()) + " early, " +
           tally.Position() + consequence;
}

std::string TimedOutText(unsigned seconds, const CTransferTally& tally) {
    return "timed out after " + std::to_string(seconds) + " s, " + tally.HowFar() + ": the " +
           TransferName(tally.Mode()) + " was ended";
}

std::string StoppedText(int signalNumber, const CTransferTally& tally) {
    return "stopped by " + SignalName(signalNumber) + ", " + tally.HowFar() + ": the " +
           TransferName(tally.Mode()) + " was ended";
}

}  // namespace tarvex
