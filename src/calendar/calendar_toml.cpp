/*
 * Reads calendar items from TOML, either from text or from a table that is already parsed.
 * ReadCalendarToml parses and then calls ReadCalendarTable, which checks the top level, has
 * ReadItem fill one item per table and finishes with CheckCalendar. The first refusal ends the
 * read. Values are copied out of the TOML nodes, so the result does not depend on the parsed
 * table.
 */
#include "calendar/calendar_toml.h"

#include <sstream>
#include <string>

namespace tarvex::calendar {

namespace {

std::string Line(const toml::node& node) {
    return "line " + std::to_string(node.source().begin.line);
}

// A date key as a TOML date or a "YYYY-MM-DD" string.
std::optional<Date> DateValue(const toml::node& node) {
    // Only a pure TOML date matches here; a date with a time of day falls through and ends as no
    // date.
    if (const auto* date = node.as_date()) {
        const toml::date d = date->get();
        return Date{std::chrono::year(d.year), std::chrono::month(d.month),
                    std::chrono::day(d.day)};
    }
    if (const auto* text = node.as_string()) {
        return ParseDate(text->get());
    }
    return std::nullopt;
}

// Gives a value as text for a refusal: a string without its quotes, another value as toml++ prints
// it.
std::string ValueText(const toml::node& node) {
    if (const auto* text = node.as_string()) {
        return text->get();
    }
    std::ostringstream out;
    node.visit([&out](const auto& value) { out << value; });
    return out.str();
}

// One [[day]] item, or why not.
std::optional<CalendarError> ReadItem(const toml::table& day, CalendarItem& item) {
    // The line of the item itself serves for keys that are missing; a key that is present but
    // wrong is reported at the line of its own value.
    item.origin = Line(day);
    // Unknown keys are looked for first, so a misspelt "wat" is reported as such and not as a
    // missing "what".
    for (const auto& [key, value] : day) {
        const std::string name(key.str());
        if (name != "name" && name != "date" && name != "from" && name != "to" && name != "what") {
            return CalendarError{CalendarError::Kind::UnknownKey, Line(value), name, {}, {}};
        }
    }
    const toml::node* name = day.get("name");
    if (name == nullptr) {
        return CalendarError{CalendarError::Kind::MissingKey, item.origin, "name", {}, {}};
    }
    if (!name->is_string() || name->as_string()->get().empty()) {
        return CalendarError{
            CalendarError::Kind::BadValue, Line(*name), "name", ValueText(*name), {}};
    }
    item.name = name->as_string()->get();

    const toml::node* date = day.get("date");
    const toml::node* from = day.get("from");
    const toml::node* to = day.get("to");
    if (date != nullptr && (from != nullptr || to != nullptr)) {
        return CalendarError{
            CalendarError::Kind::BadValue, Line(*date), "date", "given with from/to", {}};
    }
    // Reads one required date into `out`. A null node means the key is missing, which lets the
    // from/to branch below report whichever of the two was left out.
    auto readDate = [&](const toml::node* node, const char* key,
                        Date& out) -> std::optional<CalendarError> {
        if (node == nullptr) {
            return CalendarError{CalendarError::Kind::MissingKey, item.origin, key, {}, {}};
        }
        const std::optional<Date> value = DateValue(*node);
        if (!value) {
            return CalendarError{
                CalendarError::Kind::BadValue, Line(*node), key, ValueText(*node), {}};
        }
        out = *value;
        return std::nullopt;
    };
    if (date != nullptr) {
        if (auto error = readDate(date, "date", item.first)) {
            return error;
        }
        item.last = item.first;
    } else if (from == nullptr && to == nullptr) {
        // With no date key at all, "date" is the one reported as missing.
        return CalendarError{CalendarError::Kind::MissingKey, item.origin, "date", {}, {}};
    } else {
        if (auto error = readDate(from, "from", item.first)) {
            return error;
        }
        if (auto error = readDate(to, "to", item.last)) {
            return error;
        }
    }

    const toml::node* what = day.get("what");
    if (what == nullptr) {
        return CalendarError{CalendarError::Kind::MissingKey, item.origin, "what", {}, {}};
    }
    // A value that is not a string is turned into text as well, so `what = 5` fails the
    // comparisons below and is refused showing 5.
    const std::string rule = what->is_string() ? what->as_string()->get() : ValueText(*what);
    // The trailing blank belongs to the prefix: in "play-as Monday" the weekday starts at position
    // 8 and gives 1. "silent" and the prefix must be in lower case; only the weekday may be in any
    // case. A text shorter than the prefix simply compares unequal.
    constexpr std::string_view PLAY_AS = "play-as ";
    if (rule == "silent") {
        item.rule = DayRule::Silent;
    } else if (rule.compare(0, PLAY_AS.size(), PLAY_AS) == 0 &&
               ParseWeekdayWord(rule.substr(PLAY_AS.size())) != 0) {
        item.rule = DayRule::PlayAs;
        item.playAs = ParseWeekdayWord(rule.substr(PLAY_AS.size()));
    } else {
        return CalendarError{CalendarError::Kind::BadValue, Line(*what), "what", rule, {}};
    }
    return std::nullopt;
}

}  // namespace

CalendarRead ReadCalendarTable(const toml::table& table) {
    CalendarRead read;
    Calendar calendar;
    for (const auto& [key, value] : table) {
        if (key.str() != "day") {
            read.error = CalendarError{
                CalendarError::Kind::UnknownKey, Line(value), std::string(key.str()), {}, {}};
            return read;
        }
    }
    // A table without `day` is valid and gives a calendar without items.
    if (const toml::node* days = table.get("day")) {
        const toml::array* list = days->as_array();
        // This check is what allows the loop below to dereference as_table() without a test: each
        // element is known to be a table.
        if (list == nullptr || !list->is_array_of_tables()) {
            read.error =
                CalendarError{CalendarError::Kind::BadValue, Line(*days), "day", "not [[day]]", {}};
            return read;
        }
        for (const toml::node& node : *list) {
            CalendarItem item;
            if (auto error = ReadItem(*node.as_table(), item)) {
                read.error = error;
                return read;
            }
            calendar.items.push_back(item);
        }
    }
    // Runs after all items are read, since an overlap involves two of them; its refusals carry the
    // line stored as the item's origin.
    if (auto error = CheckCalendar(calendar)) {
        read.error = error;
        return read;
    }
    read.calendar = calendar;
    return read;
}

CalendarRead ReadCalendarToml(std::string_view text) {
    try {
        const toml::table table = toml::parse(text);
        return ReadCalendarTable(table);
    } catch (const toml::parse_error& e) {
        // toml++ reports bad syntax by throwing; it is turned into an ordinary refusal here, so
        // callers handle both kinds of failure alike.
        CalendarRead read;
        read.error = CalendarError{CalendarError::Kind::Syntax,
                                   "line " + std::to_string(e.source().begin.line),
                                   std::string(e.description()),
                                   {},
                                   {}};
        return read;
    }
}

}  // namespace tarvex::calendar
