// `check`: the schedule checks the program page counts beside "下载", one finding a line. The
// download warns with the same findings before it starts, and sends the schedule all the same.
#pragma once

#include <ostream>
#include <vector>

#include "cli_options.h"
#include "schedule/checks.h"
#include "schedule/program_table.h"

namespace tarvex {

// The findings of program `program` (1..4), or of all four for 0.
std::vector<Finding> FindingsOf(const ProgramTable& table, unsigned program);

// Each finding's text on a line of its own after `lead`.
void PrintFindings(const std::vector<Finding>& findings, std::ostream& out, const char* lead);

// Reads options.file and prints the findings of options.program (0 all) to `out`: 0 none,
// EXIT_FINDINGS some, 3 a file error.
int RunCheck(const CliOptions& options, std::ostream& out, std::ostream& err);

// Before a download: every finding of the schedule on `err` as a warning, then how many there
// are. Nothing when there are none.
void WarnOfFindings(const ProgramTable& table, std::ostream& err);

}  // namespace tarvex
