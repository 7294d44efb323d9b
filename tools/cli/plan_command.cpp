/*
 * Compiles a schedule and a calendar into the table for one week and writes it to a file. RunPlan
 * settles the start date, loads both inputs, compiles, prints the warnings and only then writes,
 * so a refused date or input leaves the output untouched. Explain lists the compiled days on
 * request, once the file is written.
 */
#include "plan_command.h"
#include "cli_texts.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "calendar/calendar_file.h"
#include "calendar/week_compile.h"
#include "commands.h"
#include "schedule/list_text.h"
#include "schedule/schedule_file.h"

namespace tarvex {
namespace {

calendar::Date Today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // The fields need shifting: tm_year counts from 1900 and tm_mon from 0, so 7 March 2025
    // arrives as 125, 2 and 7.
    localtime_r(&now, &local);
    return calendar::Date{std::chrono::year(local.tm_year + 1900),
                          std::chrono::month(static_cast<unsigned>(local.tm_mon + 1)),
                          std::chrono::day(static_cast<unsigned>(local.tm_mday))};
}

// Joins the entries with spaces, each as program, colon and sequence text. Programs are counted
// from 0 inside and from 1 in the text, so program 0 is shown as "1:".
std::string Numbers(const std::vector<calendar::EntryRef>& entries) {
    std::string text;
    for (const calendar::EntryRef& e : entries) {
        text +=
            (text.empty() ? "" : " ") + std::to_string(e.program + 1) + ":" + SequenceText(e.index);
    }
    return text.empty() ? "none" : text;
}

void Explain(const calendar::CompiledWeek& week, std::ostream& out) {
    for (const calendar::CompiledDay& day : week.days) {
        out << calendar::DateText(day.date) << ' ' << calendar::WeekdayWord(day.weekday) << ": ";
        // A null item means the calendar has nothing for this date, and the lists of removed and
        // added entries are left out.
        if (day.item == nullptr) {
            out << "as the schedule stands\n";
            continue;
        }
        out << '\'' << day.item->name << "' ";
        if (day.item->rule == calendar::DayRule::Silent) {
            out << "silent";
        } else {
            out << "plays as " << calendar::WeekdayWord(day.item->playAs);
        }
        out << "; taken off this day: " << Numbers(day.removed)
            << "; put on this day: " << Numbers(day.added) << '\n';
    }
    if (!week.outOfUse.empty()) {
        out << "left with no weekday, taken out of use: " << Numbers(week.outOfUse) << '\n';
    }
}

}  // namespace

std::optional<calendar::Calendar> LoadCalendarFile(const std::string& path, std::ostream& err) {
    const calendar::CalendarFileRead read = calendar::ReadCalendarFile(path);
    // Warnings are printed before the result is looked at, so they appear for a refused file too.
    for (const std::string& warning : read.warnings) {
        err << "tarvex-cli: warning: " << path << ": " << warning << '\n';
    }
    if (!read.calendar) {
        err << "tarvex-cli: " << path << ": " << read.error << '\n';
        return std::nullopt;
    }
    return read.calendar;
}

int RunPlan(const CliOptions& options, std::ostream& out, std::ostream& err) {
    calendar::Date from = Today();
    if (!options.planFrom.empty()) {
        const std::optional<calendar::Date> date = calendar::ParseDate(options.planFrom);
        // Year 0 only fills in for a date that did not parse; the test below refuses that case
        // first.
        const int year = date ? static_cast<int>(date->year()) : 0;
        if (!date || year < calendar::FIRST_YEAR || year > calendar::LAST_YEAR) {
            err << "tarvex-cli: --from takes a date YYYY-MM-DD in the years 2000 to 2255, not \""
                << options.planFrom << "\"\n";
            return EXIT_USAGE;
        }
        from = *date;
    }
    ProgramTable schedule;
    if (!LoadScheduleFile(options.file, schedule, err)) {
        return EXIT_FILE_ERROR;
    }
    const std::optional<calendar::Calendar> cal = LoadCalendarFile(options.calendarFile, err);
    if (!cal) {
        err << "tarvex-cli: nothing written\n";
        return EXIT_FILE_ERROR;
    }
    const calendar::CompiledWeek week = calendar::CompileWeek(schedule, *cal, from);
    for (const std::string& warning : week.warnings) {
        err << "tarvex-cli: warning: " << warning << '\n';
    }
    // A change of the local hour within the week is only warned of; the table is written all the
    // same.
    for (const calendar::Date& change : calendar::OffsetChanges(from, calendar::COMPILED_DAYS)) {
        err << "tarvex-cli: warning: local time changes its hour on " << calendar::DateText(change)
            << ": the unit's clock is wrong from then until its next clock set\n";
    }
    // Cleared so that an error left by an earlier call is not reported as the reason for this one.
    // If it is still 0 after a failure, the general wording is used.
    errno = 0;
    if (WriteScheduleFile(options.output, week.table) != FileStatus::Ok) {
        err << SaveFileFailedText(CliLanguage()) << '\n'
            << "tarvex-cli: " << options.output << ": "
            << (errno != 0 ? std::strerror(errno) : "it could not be written") << '\n';
        return EXIT_FILE_ERROR;
    }
    if (options.explain) {
        Explain(week, out);
    }
    return EXIT_SUCCESS_CODE;
}

}  // namespace tarvex
