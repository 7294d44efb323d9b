// The four commands of tarvex-cli, each returning the process's exit code.
#pragma once

#include <ostream>
#include <vector>

#include "cli_options.h"
#include "link/clock.h"
#include "schedule/program_table.h"
#include "serial/adapter_description.h"
#include "serial/com_ports.h"
#include "serial/port_diagnosis.h"

namespace tarvex {

int RunShow(const CliOptions& options, std::ostream& out, std::ostream& err);
// download and set-clock: with several ports, the table of their outcomes goes to `out`.
int RunDownloadCommand(const CliOptions& options, std::ostream& out, std::ostream& err);
int RunSetClock(const CliOptions& options, std::ostream& out, std::ostream& err);
int RunPorts(std::ostream& out, std::ostream& err);

// Reads FILE as the window's open does; on failure prints the window's text (and why) to `err`
// and returns false.
bool LoadScheduleFile(const std::string& path, ProgramTable& table, std::ostream& err);

// The `ports` listing: first the COM numbers that open, then those that do not, with the reason.
void PrintPorts(const std::vector<PortDiagnosis>& ports, std::ostream& out);
// The same with a USB adapter's description (`adapters[i]` for `ports[i]`) as two more columns:
// product, maker and serial number, then its /dev/serial/by-id/ name.
void PrintPorts(const std::vector<PortDiagnosis>& ports,
                const std::vector<AdapterDescription>& adapters, std::ostream& out);

}  // namespace tarvex
