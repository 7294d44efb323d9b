// The record from the command line: every transfer tarvex-cli makes writes its line, and
// `tarvex-cli record` lists the lines and gives back the table a unit last completed.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "schedule/program_table.h"
#include "site/record.h"

namespace tarvex {

// One finished transfer, as the record keeps it.
struct TransferNote {
    std::string address;
    std::string unit;  // "" when the unit has no name
    std::string file;  // the schedule file, "" for a clock set
    RecordKind kind = RecordKind::Download;
    const ProgramTable* table = nullptr;  // what a download sent
    int exitCode = 0;                     // the single-port exit code
    CTransferCount count;
};

RecordOutcome OutcomeOfExit(int exitCode);

// Writes the transfer's line (and a completed download's table) to the record in the default
// folder. A record that cannot be written is said on `err` and changes nothing else: the
// transfer has happened either way.
void RecordTransfer(const TransferNote& note, std::ostream& err);

// `tarvex-cli record ...`: `args` are the arguments after "record".
int RunRecordCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The help of `record`, for `tarvex-cli help record`.
std::string RecordHelpText();

}  // namespace tarvex
