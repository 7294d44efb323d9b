/*
 * Gathers schedule findings and prints them for two callers. RunCheck loads a file and turns the
 * result into an exit code, while WarnOfFindings takes a table already in memory and only reports.
 * Both share PrintFindings.
 */
#include <string>
#include <vector>

#include "check_command.h"
#include "cli_texts.h"
#include "commands.h"
#include "schedule/checks.h"

namespace tarvex {

std::vector<Finding> FindingsOf(const ProgramTable& table, unsigned program) {
    // Programs count from 1 here but from 0 in CheckProgram, so 3 becomes index 2. Zero must be
    // caught first, because 0 - 1 would wrap to a huge unsigned index.
    return program == 0 ? CheckSchedule(table) : CheckProgram(table, program - 1);
}

void PrintFindings(const std::vector<Finding>& findings, std::ostream& out, const char* lead) {
    for (const Finding& finding : findings) {
        out << lead << FindingText(finding, CliLanguage()) << '\n';
    }
}

int RunCheck(const CliOptions& options, std::ostream& out, std::ostream& err) {
    ProgramTable table;
    if (!LoadScheduleFile(options.file, table, err)) {
        return EXIT_FILE_ERROR;
    }
    const std::vector<Finding> findings = FindingsOf(table, options.program);
    PrintFindings(findings, out, "");
    out.flush();
    // Buffered output may fail only at the flush, so the stream is tested after it.
    if (!out) {
        return EXIT_FILE_ERROR;
    }
    return findings.empty() ? EXIT_SUCCESS_CODE : EXIT_FINDINGS;
}

void WarnOfFindings(const ProgramTable& table, std::ostream& err) {
    const std::vector<Finding> findings = CheckSchedule(table);
    if (findings.empty()) {
        return;
    }
    PrintFindings(findings, err, "tarvex-cli: warning: ");
    // The unit takes whatever it is sent, so the checks never stop a download.
    err << "tarvex-cli: warning: " << findings.size()
        << (findings.size() == 1 ? " finding" : " findings")
        << " (tarvex-cli check); downloading the schedule as it stands\n";
}

}  // namespace tarvex
