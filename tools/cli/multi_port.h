// Several units at once: one transfer per port, all started together, each on a thread of its
// own with its own host, loop and timer, so that each keeps the rules of a single transfer. Their
// progress lines reach stderr whole, each led by its port; a table of the ports and what became
// of each follows on stdout.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "cli_host.h"
#include "cli_options.h"

namespace tarvex {

// One whole transfer to `target`, its progress and messages written to `err`; returns the
// single-port exit code (EXIT_SUCCESS_CODE, EXIT_TRANSFER_FAILED, EXIT_PORT_ERROR or
// EXIT_STOPPED).
using PortRun = std::function<int(const LinkTarget& target, std::ostream& err)>;

// What became of one transfer, by its single-port exit code, as the tables say it: "completed",
// "not opened", "stopped" or "failed".
const char* OutcomeText(int exitCode);

// "COM3" or the device path, as the table and the line prefixes name a port.
std::string PortLabel(const LinkTarget& target);

// The device a target opens: for a COM number the virtual port's or the table's device, with
// links followed; for a path the path itself.
std::string DeviceOf(const LinkTarget& target);

struct PortOutcome {
    LinkTarget target;
    std::string device;  // DeviceOf(target), for the table
    int exitCode = EXIT_TRANSFER_FAILED;
};

// The ports of a parsed command line at its baud rate.
std::vector<LinkTarget> TargetsOf(const CliOptions& options);

// When two targets open the same device (COM3 and /dev/ttyUSB3, or a link and its target), what
// to say about it; "" when every target has a device of its own.
std::string SameDeviceTwice(const std::vector<LinkTarget>& targets);

// Runs `run` for every target at once and waits for all of them. Returns the outcomes in the
// order of `targets`.
std::vector<PortOutcome> RunOnEveryPort(const std::vector<LinkTarget>& targets, const PortRun& run,
                                        std::ostream& err);

// The same with at most `jobs` transfers at a time (0: all at once), each told its target's
// place in `targets`, its lines led by `labels[i]` when given (a site's unit names).
using IndexedPortRun = std::function<int(std::size_t index, std::ostream& err)>;
std::vector<PortOutcome> RunOnEveryPort(const std::vector<LinkTarget>& targets,
                                        const IndexedPortRun& run, std::ostream& err, unsigned jobs,
                                        const std::vector<std::string>& labels);

// The table: a header line, then one tab-separated line per port (port, device, outcome).
void PrintOutcomes(const std::vector<PortOutcome>& outcomes, std::ostream& out);

// EXIT_STOPPED when a signal stopped them; else EXIT_SUCCESS_CODE when every transfer
// completed; EXIT_PORT_ERROR when a port could not be opened; EXIT_TRANSFER_FAILED otherwise.
int CombinedExitCode(const std::vector<PortOutcome>& outcomes);

// The command's way to its ports: one port runs as it always has, on `err` and without a table;
// several run at once and end with a summary on `err`, then the table on `out`. A usage error (the
// same device twice) exits with EXIT_USAGE before any port is opened.
int RunOnPorts(const CliOptions& options, const PortRun& run, std::ostream& out, std::ostream& err);

}  // namespace tarvex
