/*
 * Turns the all-day events of an iCalendar text into calendar items. ReadCalendarIcs parses the
 * text into a libical tree, finds the calendar in it and passes its events one by one to
 * ReadEvent, which appends items to the shared `calendar` or records a warning or a refusal in
 * `read`. The first refusal ends the read. CheckCalendar runs last, over the items of all events
 * together. The strings and components libical hands out belong to the tree, so they are used or
 * copied while `root` is alive.
 */
#include "calendar/calendar_ics.h"

#include <libical/ical.h>

#include <memory>
#include <set>
#include <string>

namespace tarvex::calendar {

namespace {

constexpr const char* PLAY_AS_PROPERTY = "X-TARVEX-PLAY-AS";

struct ComponentFree {
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
struct IteratorFree {
    void operator()(icalrecur_iterator* it) const { icalrecur_iterator_free(it); }
};

// Converts without checking; CheckCalendar later refuses an item whose date is not real or lies
// outside the unit's years. A time of day is dropped.
Date ToDate(const icaltimetype& t) {
    return Date{std::chrono::year(t.year), std::chrono::month(static_cast<unsigned>(t.month)),
                std::chrono::day(static_cast<unsigned>(t.day))};
}

std::chrono::sys_days Day(Date date) {
    return std::chrono::sys_days(date);
}

std::string EventName(icalcomponent* event) {
    const char* summary = icalcomponent_get_summary(event);
    return summary != nullptr && *summary != '\0' ? summary : "(no summary)";
}

std::string Origin(icalcomponent* event) {
    return "event '" + EventName(event) + "'";
}

// The first parse error libical left in `component` or below it, or "".
std::string FirstError(icalcomponent* component) {
    for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_XLICERROR_PROPERTY);
         p != nullptr; p = icalcomponent_get_next_property(component, ICAL_XLICERROR_PROPERTY)) {
        const char* text = icalproperty_get_xlicerror(p);
        return text != nullptr ? text : "a parse error";
    }
    // Nested components, such as an alarm inside an event, are searched depth first, so an error
    // there refuses the whole event too.
    for (icalcomponent* c = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT);
         c != nullptr; c = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT)) {
        const std::string inner = FirstError(c);
        if (!inner.empty()) {
            return inner;
        }
    }
    return "";
}

// The X-TARVEX-PLAY-AS value of an event, or nullptr.
const char* PlayAsValue(icalcomponent* event) {
    // The property name must match exactly, case included. nullptr is kept for an event without
    // the property; one that has it but no value must still reach the weekday check.
    for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_X_PROPERTY); p != nullptr;
         p = icalcomponent_get_next_property(event, ICAL_X_PROPERTY)) {
        const char* name = icalproperty_get_x_name(p);
        if (name != nullptr && std::string(name) == PLAY_AS_PROPERTY) {
            const char* value = icalproperty_get_x(p);
            return value != nullptr ? value : "";
        }
    }
    return nullptr;
}

// Reads one VEVENT into `read` (its items, or the refusal, or a warning).
void ReadEvent(icalcomponent* event, Calendar& calendar, CalendarRead& read) {
    const std::string origin = Origin(event);
    // This comes before any property is read, because libical replaces a property it cannot parse
    // with an error property. Otherwise a malformed DTSTART would be reported as missing, and a
    // malformed RRULE would go unnoticed.
    const std::string inner = FirstError(event);
    if (!inner.empty()) {
        read.error = CalendarError{CalendarError::Kind::Syntax, origin, inner, {}, {}};
        return;
    }
    const icaltimetype start = icalcomponent_get_dtstart(event);
    if (icaltime_is_null_time(start)) {
        read.error = CalendarError{CalendarError::Kind::MissingKey, origin, "DTSTART", {}, {}};
        return;
    }
    // A timed event ends here with a warning only, so its other properties are not checked and
    // cannot refuse the file.
    if (start.is_date == 0) {
        read.warnings.push_back("passed over the timed " + origin + " on " +
                                DateText(ToDate(start)) + ": only all-day events mark days");
        return;
    }
    CalendarItem item;
    item.name = EventName(event);
    item.origin = origin;
    if (const char* playAs = PlayAsValue(event)) {
        item.rule = DayRule::PlayAs;
        item.playAs = ParseWeekdayWord(playAs);
        if (item.playAs == 0) {
            read.error =
                CalendarError{CalendarError::Kind::BadValue, origin, PLAY_AS_PROPERTY, playAs, {}};
            return;
        }
    }
    // DTEND of an all-day event is the day after its last; without one it is a single day.
    const icaltimetype end = icalcomponent_get_dtend(event);
    int length = 1;
    if (!icaltime_is_null_time(end)) {
        // DTSTART 2027-04-05 with DTEND 2027-04-17 gives 12 days, so `add` sets the last date 11
        // days after the first, to 2027-04-16. A DTEND equal to DTSTART gives 0 and is refused.
        length = static_cast<int>((Day(ToDate(end)) - Day(ToDate(start))).count());
        if (length < 1) {
            read.error = CalendarError{CalendarError::Kind::EndBeforeStart, origin, item.name,
                                       DateText(ToDate(end)), DateText(ToDate(start))};
            return;
        }
    }
    // Each occurrence is a copy of `item` with its own dates, so all of them share the event's
    // name, origin, rule and length.
    auto add = [&](const icaltimetype& at) {
        CalendarItem occurrence = item;
        occurrence.first = ToDate(at);
        occurrence.last = Date(Day(occurrence.first) + std::chrono::days(length - 1));
        calendar.items.push_back(occurrence);
    };
    icalproperty* rule = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY);
    if (rule == nullptr) {
        add(start);
        return;
    }
    // Exclusions are kept as date texts, so only the day counts. They are matched against the
    // first day of an occurrence: for one running from the 5th to the 16th, excluding the 7th
    // removes nothing.
    std::set<std::string> excluded;
    for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_EXDATE_PROPERTY);
         p != nullptr; p = icalcomponent_get_next_property(event, ICAL_EXDATE_PROPERTY)) {
        excluded.insert(DateText(ToDate(icalproperty_get_exdate(p))));
    }
    std::unique_ptr<icalrecur_iterator, IteratorFree> it(
        icalrecur_iterator_new(icalproperty_get_rrule(rule), start));
    if (!it) {
        read.error = CalendarError{CalendarError::Kind::BadValue,
                                   origin,
                                   "RRULE",
                                   icalproperty_get_value_as_string(rule),
                                   {}};
        return;
    }
    unsigned count = 0;
    for (icaltimetype at = icalrecur_iterator_next(it.get()); !icaltime_is_null_time(at);
         at = icalrecur_iterator_next(it.get())) {
        // A rule without an end stops here: a yearly event from 2027 gives 229 occurrences, the
        // last in 2255.
        if (at.year > LAST_YEAR) {
            break;
        }
        // Excluded occurrences count towards the limit as well, since the count is raised before
        // the exclusion is looked up.
        if (++count > MAX_OCCURRENCES) {
            read.error = CalendarError{CalendarError::Kind::BadValue,
                                       origin,
                                       "RRULE",
                                       std::string(icalproperty_get_value_as_string(rule)) +
                                           "' recurs more than " + std::to_string(MAX_OCCURRENCES) +
                                           " times; give it an end",
                                       {}};
            return;
        }
        if (excluded.count(DateText(ToDate(at))) == 0) {
            add(at);
        }
    }
}

}  // namespace

CalendarRead ReadCalendarIcs(std::string_view text) {
    CalendarRead read;
    // libical's parser needs a null-terminated string, which a string_view does not promise.
    const std::string copy(text);
    std::unique_ptr<icalcomponent, ComponentFree> root(icalparser_parse_string(copy.c_str()));
    if (!root) {
        read.error = CalendarError{CalendarError::Kind::NoEvents, {}, {}, {}, {}};
        return read;
    }
    icalcomponent* calendarComponent = root.get();
    if (icalcomponent_isa(calendarComponent) != ICAL_VCALENDAR_COMPONENT) {
        // The root can be a wrapper around several components; the first VCALENDAR directly
        // beneath it is then the one read.
        calendarComponent = icalcomponent_get_first_component(root.get(), ICAL_VCALENDAR_COMPONENT);
    }
    if (calendarComponent == nullptr) {
        read.error = CalendarError{CalendarError::Kind::NoEvents, {}, {}, {}, {}};
        return read;
    }
    Calendar calendar;
    // libical keeps the position of this walk inside `calendarComponent`, so ReadEvent must not
    // start a walk over that component's children; it walks only within the event. A calendar
    // without events is accepted and gives no items.
    for (icalcomponent* event =
             icalcomponent_get_first_component(calendarComponent, ICAL_VEVENT_COMPONENT);
         event != nullptr;
         event = icalcomponent_get_next_component(calendarComponent, ICAL_VEVENT_COMPONENT)) {
        ReadEvent(event, calendar, read);
        if (read.error) {
            return read;
        }
    }
    // Overlaps can only be judged once every event is expanded. A single event can also collide
    // with itself, as when one lasting eight days recurs weekly.
    if (auto error = CheckCalendar(calendar)) {
        read.error = error;
        return read;
    }
    read.calendar = calendar;
    return read;
}

}  // namespace tarvex::calendar
