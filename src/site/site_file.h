// The site file: a site's name and its units, each with a name, the address of its line, its
// schedule file and, where the way to it needs them, a longer resend period, its own time limit
// and a calendar (a calendar file's path, or the calendar itself as a `calendar` table):
//
//   name = "North school"
//   [[unit]]
//   name = "hall"
//   address = "COM3"                   # or /dev/serial/by-id/…, tcp://HOST:PORT, rfc2217://…
//   schedule = "hall.tvx"              # relative to the site file's folder
//   resend_ms = 4000                   # optional, 2000 (the default) to 60000
//   timeout = 120                      # optional, the transfer's whole time in seconds
//   calendar = "school.ics"            # optional: a .toml or .ics calendar file, or
//   [unit.calendar]                    #   the calendar's days right here
//   [[unit.calendar.day]]
//   ...
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/calendar.h"
#include "serial/port_address.h"

namespace tarvex {

constexpr unsigned SITE_RESEND_MS_MAX = 60000;
constexpr unsigned SITE_TIMEOUT_MAX = 86400;

struct SiteUnit {
    std::string name;
    PortAddress address;
    std::string schedule;   // the path as resolved against the site file's folder
    unsigned resendMs = 0;  // 0: the transfer's own period
    std::optional<unsigned> timeoutSeconds;
    std::string calendarPath;                    // resolved; "" when none or inline
    std::optional<calendar::Calendar> calendar;  // an inline `calendar` table
    unsigned line = 0;                           // where the unit starts in the site file
    bool HasCalendar() const { return !calendarPath.empty() || calendar.has_value(); }
};

struct SiteFile {
    std::string name;
    std::vector<SiteUnit> units;
};

struct SiteRead {
    std::optional<SiteFile> site;
    // "line 12: unit[2].address: …": where, which key, and what is wrong.
    std::string error;
    std::vector<std::string> warnings;
};

// Reads a site file's text. `folder` is where relative paths in it start ("" for the working
// folder). Every unit is checked: names given once, addresses that parse and name no line twice,
// resend periods and time limits in range, inline calendars that read.
SiteRead ReadSiteToml(std::string_view text, const std::string& folder);

// Reads the file at `path`; a file that cannot be read is refused as its text would be.
SiteRead ReadSiteFile(const std::string& path);

// The units named in `names` (all of them when `names` is empty), in the site file's order;
// nullopt with `missing` set to the first name the site does not have.
std::optional<std::vector<const SiteUnit*>> PickUnits(const SiteFile& site,
                                                      const std::vector<std::string>& names,
                                                      std::string& missing);

}  // namespace tarvex
