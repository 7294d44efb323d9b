#include "commands.h"
#include "cli_texts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "check_command.h"
#include "cli_host.h"
#include "link/clock.h"
#include "multi_port.h"
#include "port_advice.h"
#include "record_command.h"
#include "schedule/schedule_file.h"
#include "schedule_view.h"
#include "stop_signals.h"

namespace tarvex {
namespace {

constexpr const char* PREFIX = "tarvex-cli: ";

// The window names the file by the full path its chooser returns.
std::string FullPath(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(path, ec);
    return ec ? path : full.lexically_normal().string();
}

// Why a path does not open for reading, for the line after the window's text.
// Why a schedule file could not be opened. Only looks: it never opens the path, so a FIFO or a
// device cannot make it wait.
std::string OpenFailureReason(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        return std::strerror(errno);
    }
    if (S_ISDIR(st.st_mode)) {
        return std::strerror(EISDIR);
    }
    if (!S_ISREG(st.st_mode)) {
        return "not a regular file";
    }
    return ::access(path.c_str(), R_OK) != 0 ? std::strerror(errno) : "it could not be opened";
}

}  // namespace

bool LoadScheduleFile(const std::string& path, ProgramTable& table, std::ostream& err) {
    switch (ReadScheduleFile(path, table)) {
        case FileStatus::Ok:
            return true;
        case FileStatus::OpenFailed:
            err << OpenFileFailedText(CliLanguage()) << '\n'
                << PREFIX << path << ": " << OpenFailureReason(path) << '\n';
            return false;
        case FileStatus::WrongLength: {
            // "文件%s, 长度不对！" with the full path, as the window shows it.
            err << WrongLengthText(FullPath(path), CliLanguage()) << '\n';
            std::error_code ec;
            const auto size = std::filesystem::file_size(path, ec);
            if (!ec) {
                err << PREFIX << path << " is " << size << " bytes long; a schedule file is "
                    << TABLE_SIZE << '\n';
            }
            return false;
        }
        case FileStatus::ReadFailed:
        case FileStatus::WriteFailed:
            break;
    }
    err << OpenFileFailedText(CliLanguage()) << '\n'
        << PREFIX << path << ": the file could not be read completely\n";
    return false;
}

int RunShow(const CliOptions& options, std::ostream& out, std::ostream& err) {
    ProgramTable table;
    if (!LoadScheduleFile(options.file, table, err)) {
        return EXIT_FILE_ERROR;
    }
    ShowOptions show;
    show.program = options.program;
    show.csv = options.csv;
    show.inUseOnly = options.inUseOnly;
    show.language = CliLanguage();
    out << RenderSchedule(table, show);
    out.flush();
    return out ? EXIT_SUCCESS_CODE : EXIT_FILE_ERROR;
}

int RunDownloadCommand(const CliOptions& options, std::ostream& out, std::ostream& err) {
    // The file is checked before the port is touched, so a bad file never reaches a unit.
    ProgramTable table;
    if (!LoadScheduleFile(options.file, table, err)) {
        return EXIT_FILE_ERROR;
    }
    CStopSignals signals;
    const PortRun run = [&](const LinkTarget& target, std::ostream& portErr) {
        // Warnings, not refusals: the unit takes whatever it is sent. With several units each
        // port's lines carry them, as they carry everything else of its transfer.
        WarnOfFindings(table, portErr);
        CCliHost host(target, options.quiet, portErr);
        host.SetTimeLimit(options.timeoutSeconds);
        host.SetStopSignals(&signals);
        const int code = host.RunDownload(table);
        if (!options.noRecord) {
            RecordTransfer({PortLabel(target), "", options.file, RecordKind::Download, &table, code,
                            host.Count()},
                           portErr);
        }
        return code;
    };
    return RunOnPorts(options, run, out, err);
}

int RunSetClock(const CliOptions& options, std::ostream& out, std::ostream& err) {
    if (options.clockNow) {
        // A year byte that wrapped would set the unit to a wrong century without a word.
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        ::localtime_r(&now, &local);
        const int year = local.tm_year + 1900;
        if (year < CLOCK_YEAR_MIN || year > CLOCK_YEAR_MAX) {
            err << PREFIX << "this computer's clock says " << year
                << "; the unit's clock holds the years 2000 to 2255\n";
            return EXIT_USAGE;
        }
    }
    const DateTime at = options.at;
    const ClockBytes fixed = options.clockNow ? ClockBytes{}
                                              : ComposeClockBytes(at.year, at.month, at.day,
                                                                  at.hour, at.minute, at.second);
    CStopSignals signals;
    const PortRun run = [&](const LinkTarget& target, std::ostream& portErr) {
        CCliHost host(target, options.quiet, portErr);
        host.SetTimeLimit(options.timeoutSeconds);
        host.SetStopSignals(&signals);
        const int code = options.clockNow
                             ? host.RunClockSet([] { return LocalClockNearestSecond(); }, true)
                             : host.RunClockSet([fixed] { return fixed; });
        if (!options.noRecord) {
            RecordTransfer(
                {PortLabel(target), "", "", RecordKind::ClockSet, nullptr, code, host.Count()},
                portErr);
        }
        return code;
    };
    return RunOnPorts(options, run, out, err);
}

void PrintPorts(const std::vector<PortDiagnosis>& ports, std::ostream& out) {
    PrintPorts(ports, {}, out);
}

void PrintPorts(const std::vector<PortDiagnosis>& ports,
                const std::vector<AdapterDescription>& adapters, std::ostream& out) {
    for (const bool opens : {true, false}) {
        for (std::size_t i = 0; i < ports.size(); ++i) {
            const PortDiagnosis& d = ports[i];
            if ((d.verdict == PortVerdict::Opens) != opens) {
                continue;
            }
            out << "COM" << d.comNumber << '\t' << d.device << '\t' << PortStateText(d);
            if (i < adapters.size() && !adapters[i].Empty()) {
                out << '\t' << DescriptionText(adapters[i]) << '\t' << adapters[i].byId;
            }
            out << '\n';
        }
    }
}

int RunPorts(std::ostream& out, std::ostream& err) {
    const std::vector<PortInfo> ports = ProbePorts();
    if (ports.empty()) {
        err << PREFIX << "no serial devices found for COM0 to COM39\n";
    }
    const PortSystem system = LivePortSystem();
    const std::unique_ptr<IUdevSource> udev = LiveUdevSource();
    std::vector<PortDiagnosis> diagnoses;
    std::vector<AdapterDescription> adapters;
    for (const PortInfo& info : ports) {
        diagnoses.push_back(DiagnosePort(info, system));
        adapters.push_back(DescribeDevice(info.device, *udev));
    }
    PrintPorts(diagnoses, adapters, out);
    out.flush();
    // The table stays one line a device for scripts; what to do about it is for the operator.
    for (const std::string& sentence : PortAdviceSentences(diagnoses)) {
        err << PREFIX << sentence << '\n';
    }
    return EXIT_SUCCESS_CODE;
}

}  // namespace tarvex
