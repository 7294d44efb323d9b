/*
 * Checks a calendar's dates, finds the item that holds a given date, and turns weekdays and dates
 * into text and back. Dates are compared through Day, which makes a plain day count out of year,
 * month and day. CheckCalendar has to come before ItemOn, which relies on no two items sharing a
 * date. No state is kept between calls, and a text that cannot be parsed gives 0 or an empty
 * optional.
 */
#include "calendar/calendar.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace tarvex::calendar {

namespace {

constexpr const char* WEEKDAY_WORDS[] = {"monday", "tuesday",  "wednesday", "thursday",
                                         "friday", "saturday", "sunday"};

bool InYears(Date date) {
    const int year = static_cast<int>(date.year());
    return year >= FIRST_YEAR && year <= LAST_YEAR;
}

std::chrono::sys_days Day(Date date) {
    return std::chrono::sys_days(date);
}

}  // namespace

std::optional<CalendarError> CheckCalendar(const Calendar& calendar) {
    for (const CalendarItem& item : calendar.items) {
        // Both ends must be real dates before Day sees them: it would quietly turn 2027-02-30 into
        // 2027-03-02.
        for (const Date date : {item.first, item.last}) {
            if (!date.ok() || !InYears(date)) {
                return CalendarError{CalendarError::Kind::OutsideYears,
                                     item.origin,
                                     item.name,
                                     date.ok() ? DateText(date) : std::string("?"),
                                     {}};
            }
        }
        if (Day(item.last) < Day(item.first)) {
            return CalendarError{CalendarError::Kind::EndBeforeStart, item.origin, item.name,
                                 DateText(item.last), DateText(item.first)};
        }
    }
    // Two items on one date: sorted by their first date, an item overlaps another only if it
    // starts before the latest end seen so far.
    std::vector<const CalendarItem*> sorted;
    for (const CalendarItem& item : calendar.items) {
        sorted.push_back(&item);
    }
    // The sort is stable, so of two items starting on the same date the one later in the calendar
    // is refused and the earlier one is named as holding it.
    std::stable_sort(
        sorted.begin(), sorted.end(),
        [](const CalendarItem* a, const CalendarItem* b) { return Day(a->first) < Day(b->first); });
    const CalendarItem* reaching = nullptr;  // the item seen so far that ends last
    for (const CalendarItem* item : sorted) {
        // Last dates are inclusive: after an item ending 2027-04-16, one starting that same day
        // overlaps, one starting on the 17th does not.
        if (reaching != nullptr && Day(item->first) <= Day(reaching->last)) {
            return CalendarError{CalendarError::Kind::Overlap, item->origin, item->name,
                                 DateText(item->first),
                                 reaching->origin + " (" + reaching->name + ")"};
        }
        if (reaching == nullptr || Day(item->last) > Day(reaching->last)) {
            reaching = item;
        }
    }
    return std::nullopt;
}

// The result points into `calendar.items`, so it is good only while that vector stays unchanged.
const CalendarItem* ItemOn(const Calendar& calendar, Date date) {
    const auto day = Day(date);
    for (const CalendarItem& item : calendar.items) {
        if (Day(item.first) <= day && day <= Day(item.last)) {
            return &item;
        }
    }
    return nullptr;
}

unsigned ClockWeekday(Date date) {
    // The ISO encoding gives Sunday 7 rather than 0; 2027-02-27, a Saturday, gives 6.
    return std::chrono::weekday(Day(date)).iso_encoding();
}

std::string WeekdayWord(unsigned clockWeekday) {
    return clockWeekday >= 1 && clockWeekday <= 7 ? WEEKDAY_WORDS[clockWeekday - 1] : "";
}

unsigned ParseWeekdayWord(const std::string& word) {
    std::string lower;
    for (const char c : word) {
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    for (unsigned k = 0; k < 7; ++k) {
        const std::string full = WEEKDAY_WORDS[k];
        // Only the full word or exactly its first three letters match: "Thu" gives 4, "thur" gives
        // 0.
        if (lower == full || (lower.size() == 3 && full.compare(0, 3, lower) == 0)) {
            return k + 1;
        }
    }
    return 0;
}

std::string DateText(Date date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

std::optional<Date> ParseDate(const std::string& text) {
    int year = 0;
    unsigned month = 0;
    unsigned day = 0;
    int consumed = 0;
    // The length test comes first, so that text[4] and text[7] exist. sscanf alone would accept
    // blanks and plus signs and stop early, hence the count of 10 characters consumed and the
    // final check of each character.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' ||
        std::sscanf(text.c_str(), "%4d-%2u-%2u%n", &year, &month, &day, &consumed) != 3 ||
        consumed != 10 || !std::all_of(text.begin(), text.end(), [](char c) {
            return c == '-' || std::isdigit(static_cast<unsigned char>(c));
        })) {
        return std::nullopt;
    }
    const Date date{std::chrono::year(year), std::chrono::month(month), std::chrono::day(day)};
    if (!date.ok()) {
        return std::nullopt;
    }
    return date;
}

}  // namespace tarvex::calendar
