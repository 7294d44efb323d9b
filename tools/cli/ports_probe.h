// `tarvex-cli ports --probe`: the serial page's "查找设备" from the command line.
#pragma once

#include <ostream>

#include "cli_options.h"

namespace tarvex {

// Sends the transfer's handshake, behind a bait that only an echo returns, to every COM number
// that opens, in COM order, at `options.baud`, and lists each with what came back ("answered",
// "echo, not the unit", "no answer", "could not be opened") on `out`; progress (unless --quiet)
// and the verdict go to `err`. EXIT_SUCCESS_CODE when a port answered, EXIT_TRANSFER_FAILED when
// none did (also when only echoes came back).
int RunPortsProbe(const CliOptions& options, std::ostream& out, std::ostream& err);

}  // namespace tarvex
