// The commands on schedule files alone: `export` and `import` of the CSV form, and `diff`. Each
// returns the process's exit code and writes its verdicts in English to `err`.
#pragma once

#include <ostream>

#include "cli_options.h"

namespace tarvex {

// diff's verdict when the schedules differ, as diff(1) has it.
constexpr int EXIT_DIFFERENT = 1;

// The CSV form of options.file on `out`, or into options.output, replaced only when complete.
int RunExport(const CliOptions& options, std::ostream& out, std::ostream& err);
// Reads the CSV file options.file and writes the schedule file options.output as "保存" writes
// it; nothing is written when the CSV file is refused.
int RunImport(const CliOptions& options, std::ostream& err);
// What turns options.file into options.otherFile: 0 the same, 1 they differ, 3 a file error.
int RunDiff(const CliOptions& options, std::ostream& out, std::ostream& err);

}  // namespace tarvex
