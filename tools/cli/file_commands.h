// The commands on schedule files alone: `export` and `import` of the CSV form, and `diff`. Each
// returns the process's exit code and writes its verdicts in English to `err`.
#pragma once

#include <ostream>
#include <string>

#include "cli_options.h"

namespace tarvex {

// diff's verdict when the schedules differ, as diff(1) has it.
constexpr int EXIT_DIFFERENT = 1;

// The CSV form of options.file on `out`, or into options.output, replaced only when complete.
int RunExport(const CliOptions& options, std::ostream& out, std::ostream& err);
// Reads the CSV file options.file ("-" for standard input; a pipe or FIFO is read too) and writes
// the schedule file options.output as "保存" writes it; nothing is written when the CSV file is
// refused.
int RunImport(const CliOptions& options, std::ostream& err);
// Why writing `path` failed, to follow "保存文件失败": the system's reason (errno, which the
// caller cleared before the write) or, where the save refused without one, what the path is.
std::string WriteFailureReason(const std::string& path);
// What turns options.file into options.otherFile: 0 the same, 1 they differ, 3 a file error.
int RunDiff(const CliOptions& options, std::ostream& out, std::ostream& err);

}  // namespace tarvex
