/*
 * Renders a schedule file as CSV in memory, then sends it to `out` or replaces the output file
 * with it.
 */
#include <cerrno>
#include <string>

#include "cli_texts.h"
#include "commands.h"
#include "file_commands.h"
#include "schedule/schedule_csv.h"
#include "schedule/schedule_file.h"

namespace tarvex {

int RunExport(const CliOptions& options, std::ostream& out, std::ostream& err) {
    ProgramTable table;
    if (!LoadScheduleFile(options.file, table, err)) {
        return EXIT_FILE_ERROR;
    }
    const std::string csv = ExportCsv(table);
    if (options.output.empty()) {
        out << csv;
        // The flush brings out a failed write, such as a full disk, before the stream's state
        // picks the exit code.
        out.flush();
        return out ? EXIT_SUCCESS_CODE : EXIT_FILE_ERROR;
    }
    // Cleared so that WriteFailureReason cannot report an older error.
    errno = 0;
    if (WriteFileReplacing(options.output, csv.data(), csv.size()) != FileStatus::Ok) {
        err << SaveFileFailedText(CliLanguage()) << '\n'
            << "tarvex-cli: " << options.output << ": " << WriteFailureReason(options.output)
            << '\n';
        return EXIT_FILE_ERROR;
    }
    return EXIT_SUCCESS_CODE;
}

}  // namespace tarvex
