/*
 * Loads a calendar file into memory, hands the text to the reader its name calls for, and flattens
 * that reader's refusal into one string. A result carries either a calendar or an error text, and
 * possibly warnings beside either.
 */
#include "calendar/calendar_file.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "calendar/calendar_ics.h"
#include "calendar/calendar_toml.h"

namespace tarvex::calendar {

namespace {

bool EndsWithIcs(const std::string& path) {
    static const std::string ics = ".ics";
    if (path.size() < ics.size()) {
        return false;
    }
    for (std::size_t k = 0; k < ics.size(); ++k) {
        const char c = path[path.size() - ics.size() + k];
        if (std::tolower(static_cast<unsigned char>(c)) != ics[k]) {
            return false;
        }
    }
    return true;
}

}  // namespace

CalendarFileRead ReadCalendarFile(const std::string& path) {
    CalendarFileRead result;
    // Cleared first, so that an errno left by an earlier call is not reported as the reason for
    // this failure.
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        result.error = errno != 0 ? std::strerror(errno) : "it cannot be opened";
        return result;
    }
    std::string text;
    char buffer[65536];
    // The last, short read fails yet still delivers bytes: 70000 bytes arrive as 65536 and then
    // 4464, which gcount() catches.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        // Exactly 4 MiB still passes.
        if (text.size() > CALENDAR_FILE_LIMIT) {
            result.error = "larger than 4 MiB, not a calendar";
            return result;
        }
    }
    CalendarRead read = EndsWithIcs(path) ? ReadCalendarIcs(text) : ReadCalendarToml(text);
    result.warnings = std::move(read.warnings);
    if (read.error) {
        result.error = CalendarErrorText(*read.error);
        return result;
    }
    result.calendar = std::move(read.calendar);
    return result;
}

}  // namespace tarvex::calendar
