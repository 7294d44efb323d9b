// A site's units from the command line: `tarvex-cli site status|download|set-clock [UNIT…]
// --site FILE`. The site file is read and checked whole, with every schedule file and calendar
// it names, before any port opens; the units then run side by side, at most --jobs at a time.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tarvex {

constexpr unsigned DEFAULT_SITE_JOBS = 32;

// `args` are the arguments after "site".
int RunSiteCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tarvex
