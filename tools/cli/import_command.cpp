#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "cli_texts.h"
#include "commands.h"
#include "file_commands.h"
#include "schedule/schedule_csv.h"
#include "schedule/schedule_file.h"

namespace tarvex {
namespace {

enum class InputStatus { Ok, TooLarge, Unreadable };

// Reads a pipe, FIFO or socket to its end, or until it has given more than `limit` bytes: such
// input has no length to test beforehand. Leaves errno set on a read error.
InputStatus ReadStream(int fd, std::size_t limit, std::string& text) {
    std::string scratch;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return InputStatus::Unreadable;
        }
        if (n == 0) {
            break;
        }
        scratch.append(buffer, static_cast<std::size_t>(n));
        if (scratch.size() > limit) {
            return InputStatus::TooLarge;
        }
    }
    text = std::move(scratch);
    return InputStatus::Ok;
}

// The CSV input: "-" is standard input; a regular file is read as the window reads it; a pipe or
// FIFO (`… | tarvex-cli import /dev/stdin`, `<(…)`) is read as a stream. On Unreadable, `reason`
// says why.
InputStatus ReadCsvInput(const std::string& path, std::string& text, std::string& reason) {
    if (path == "-") {
        const InputStatus status = ReadStream(STDIN_FILENO, CSV_MAX_SIZE, text);
        reason = std::strerror(errno);
        return status;
    }
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        reason = std::strerror(errno);
        return InputStatus::Unreadable;
    }
    if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            reason = std::strerror(errno);
            return InputStatus::Unreadable;
        }
        const InputStatus status = ReadStream(fd, CSV_MAX_SIZE, text);
        reason = std::strerror(errno);
        ::close(fd);
        return status;
    }
    if (S_ISDIR(st.st_mode)) {
        reason = std::strerror(EISDIR);
        return InputStatus::Unreadable;
    }
    if (!S_ISREG(st.st_mode)) {
        reason = "not a regular file or a pipe";
        return InputStatus::Unreadable;
    }
    errno = 0;
    switch (ReadTextFile(path, CSV_MAX_SIZE, text)) {
        case FileStatus::Ok:
            return InputStatus::Ok;
        case FileStatus::WrongLength:
            return InputStatus::TooLarge;
        default:
            reason = errno != 0 ? std::strerror(errno) : "it could not be read";
            return InputStatus::Unreadable;
    }
}

}  // namespace

std::string WriteFailureReason(const std::string& path) {
    if (errno != 0) {
        return std::strerror(errno);
    }
    // The save refuses, without a system call failing, to replace what is not a regular file.
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            return std::strerror(EISDIR);
        }
        if (!S_ISREG(st.st_mode)) {
            return "not a regular file; only a regular file is written";
        }
    }
    return "it could not be written";
}

int RunImport(const CliOptions& options, std::ostream& err) {
    const std::string& in = options.file;
    const std::string name = in == "-" ? "standard input" : in;
    std::string text;
    std::string reason;
    errno = 0;
    switch (ReadCsvInput(in, text, reason)) {
        case InputStatus::Ok:
            break;
        case InputStatus::TooLarge: {
            CsvError tooLarge;
            tooLarge.problem = CsvProblem::TooLarge;
            err << "tarvex-cli: " << name << ": " << CsvErrorTextEnglish(tooLarge) << '\n';
            return EXIT_FILE_ERROR;
        }
        case InputStatus::Unreadable:
            err << OpenFileFailedText(CliLanguage()) << '\n'
                << "tarvex-cli: " << name << ": " << reason << '\n';
            return EXIT_FILE_ERROR;
    }
    ProgramTable table;
    InitProgramTable(table);
    if (const std::optional<CsvError> error = ImportCsv(text, table)) {
        err << "tarvex-cli: " << name << ": " << CsvErrorTextEnglish(*error) << '\n'
            << "tarvex-cli: nothing written\n";
        return EXIT_FILE_ERROR;
    }
    errno = 0;
    if (WriteScheduleFile(options.output, table) != FileStatus::Ok) {
        err << SaveFileFailedText(CliLanguage()) << '\n'
            << "tarvex-cli: " << options.output << ": " << WriteFailureReason(options.output)
            << '\n';
        return EXIT_FILE_ERROR;
    }
    return EXIT_SUCCESS_CODE;
}

}  // namespace tarvex
