#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "commands.h"
#include "file_commands.h"
#include "schedule/schedule_csv.h"
#include "schedule/schedule_file.h"

namespace tarvex {

int RunImport(const CliOptions& options, std::ostream& err) {
    const std::string& in = options.file;
    std::string text;
    errno = 0;
    switch (ReadTextFile(in, CSV_MAX_SIZE, text)) {
        case FileStatus::Ok:
            break;
        case FileStatus::WrongLength: {
            CsvError tooLarge;
            tooLarge.problem = CsvProblem::TooLarge;
            err << "tarvex-cli: " << in << ": " << CsvErrorTextEnglish(tooLarge) << '\n';
            return EXIT_FILE_ERROR;
        }
        default:
            err << "打开文件失败\n"
                << "tarvex-cli: " << in << ": "
                << (errno != 0 ? std::strerror(errno) : "it could not be read") << '\n';
            return EXIT_FILE_ERROR;
    }
    ProgramTable table;
    InitProgramTable(table);
    if (const std::optional<CsvError> error = ImportCsv(text, table)) {
        err << "tarvex-cli: " << in << ": " << CsvErrorTextEnglish(*error) << '\n'
            << "tarvex-cli: nothing written\n";
        return EXIT_FILE_ERROR;
    }
    errno = 0;
    if (WriteScheduleFile(options.output, table) != FileStatus::Ok) {
        err << "保存文件失败\n"
            << "tarvex-cli: " << options.output << ": "
            << (errno != 0 ? std::strerror(errno) : "it could not be written") << '\n';
        return EXIT_FILE_ERROR;
    }
    return EXIT_SUCCESS_CODE;
}

}  // namespace tarvex
