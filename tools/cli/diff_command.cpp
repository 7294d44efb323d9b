/*
 * Loads both schedule files, prints their differences and turns the outcome into the exit code:
 * success only when the tables match.
 */
#include <string>
#include <vector>

#include "cli_texts.h"
#include "commands.h"
#include "file_commands.h"
#include "schedule/schedule_diff.h"

namespace tarvex {

int RunDiff(const CliOptions& options, std::ostream& out, std::ostream& err) {
    ProgramTable before;
    ProgramTable after;
    if (!LoadScheduleFile(options.file, before, err) ||
        !LoadScheduleFile(options.otherFile, after, err)) {
        return EXIT_FILE_ERROR;
    }
    const std::vector<EntryDiff> diffs = CompareTables(before, after);
    out << DiffText(diffs, CliLanguage());
    out.flush();
    // A failed write must not pass for a comparison result, so it is tested first.
    if (!out) {
        return EXIT_FILE_ERROR;
    }
    return diffs.empty() ? EXIT_SUCCESS_CODE : EXIT_DIFFERENT;
}

}  // namespace tarvex
