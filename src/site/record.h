// The record of transfers: every download and clock set, from the window and from tarvex-cli,
// appended as one JSON line to a journal, and every table a unit completed kept once under its
// SHA-256. Units cannot be read back, so this is the only way to tell what a unit holds. It is
// history: nothing in it steers how anything starts.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "link/transfer.h"
#include "schedule/program_table.h"

namespace tarvex {

enum class RecordKind { Download, ClockSet };
enum class RecordOutcome { Completed, Failed, NotOpened, Stopped, Cancelled };

struct RecordEntry {
    std::string time;     // local time with its offset, "2026-12-31T04:30:00+01:00"
    std::string host;     // this computer's name
    std::string address;  // "COM3", "/dev/ttyUSB0", "tcp://gw:4001", as the unit was reached
    std::string unit;     // the site file's name of the unit, "" when none
    std::string file;     // the schedule file a download sent, "" for a clock set
    std::string sha256;   // of the 9504 bytes a download sent, lower-case hex; "" for a clock set
    RecordKind kind = RecordKind::Download;
    RecordOutcome outcome = RecordOutcome::Failed;
    unsigned blocks = 0;   // the furthest block sent, 1..40; 0 before the first and for a clock set
    unsigned resends = 0;  // frames sent again over the whole transfer
};

// Follows one transfer's progress and keeps what the record needs of it.
class CTransferCount {
  public:
    void Follow(const TransferProgress& progress);
    unsigned Blocks() const { return m_blocks; }
    unsigned Resends() const { return m_resends; }
    TransferMode Mode() const { return m_mode; }

  private:
    TransferMode m_mode = Download;
    unsigned m_blocks = 0;
    unsigned m_resends = 0;
};

// Lower-case hex SHA-256 of the table's 9504 bytes.
std::string TableSha256(const ProgramTable& table);

// "2026-12-31T04:30:00+01:00" for now, in local time.
std::string RecordTimeNow();
// This computer's name, for the record's lines.
std::string RecordHostName();

const char* RecordKindName(RecordKind kind);           // "download", "clock-set"
const char* RecordOutcomeName(RecordOutcome outcome);  // "completed", "failed", ...

// One journal line (without its newline) and back. A line that is not a whole entry gives
// nullopt and says why in `why`.
std::string RecordLine(const RecordEntry& entry);
std::optional<RecordEntry> ParseRecordLine(const std::string& line, std::string& why);

// Where the record lives: $XDG_STATE_HOME/tarvex when that is an absolute path, else
// $HOME/.local/state/tarvex. "" when neither is known.
std::string DefaultRecordDirectory();

class CRecord {
  public:
    // `directory` holds journal.jsonl and tables/; it is made when the first line is written.
    explicit CRecord(std::string directory);

    // Appends `entry` as one line in a single write under the journal's lock, flushed to the
    // disk, so that lines never mix; a line a killed writer left unfinished at the end is cut
    // off first, so that the journal holds whole lines only. For a completed download `table` (the
    // bytes sent) is kept under its hash first, so that a line never names a table that is not
    // there. False with `error` when the record could not be written.
    bool Append(const RecordEntry& entry, const ProgramTable* table, std::string& error) const;

    // Every whole line, oldest first; each damaged line, and an unfinished last one, is left out
    // with a warning naming its line number. A missing journal is an empty record.
    std::vector<RecordEntry> Read(std::vector<std::string>& warnings) const;

    // The last completed entry of `kind` for the unit (as LastCompleted matches it), read line
    // by line without keeping the others: what a caller asking often about one unit needs.
    std::optional<RecordEntry> FindLastCompleted(const std::string& unit,
                                                 const std::string& address, RecordKind kind,
                                                 std::vector<std::string>& warnings) const;

    // The table kept under `sha256`; false when it is not there or not 9504 bytes matching it.
    bool ReadTable(const std::string& sha256, ProgramTable& table) const;

    const std::string& Directory() const { return m_directory; }
    std::string JournalPath() const;
    std::string TablePath(const std::string& sha256) const;

  private:
    void EachEntry(std::vector<std::string>& warnings,
                   const std::function<void(RecordEntry&&)>& take) const;

    std::string m_directory;
};

// The last entry of `kind` that completed for the unit named `unit` (when not empty) or else
// reached at `address`; nullptr when there is none.
const RecordEntry* LastCompleted(const std::vector<RecordEntry>& entries, const std::string& unit,
                                 const std::string& address, RecordKind kind);

}  // namespace tarvex
