/*
 * Builds the schedule list's texts for an entry. EntryColumns walks ENTRY_FIELDS, asks FieldShown
 * which fields belong in the row and appends each to its column, so fields sharing a column join
 * in table order. There the tracks and the channel take their format from the command through
 * TrackColumnText, while FieldText writes them as plain numbers; the other fields read the same
 * either way. Names come from paired Chinese and English tables indexed by one number.
 */
#include "schedule/list_text.h"

#include <cstdio>

namespace tarvex {
namespace {

std::string Format(const char* format, unsigned value) {
    // Room for the ten digits of the largest 32-bit value, a comma and the terminator. The format
    // must take exactly one unsigned argument.
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Each set bit of `mask` as its number (bit k is `first` + k) written with `format`, joined.
std::string Members(std::uint32_t mask, int count, unsigned first, const char* format) {
    // Mask 0x3E with first 0 and "%u," gives "1,2,3,4,5,", and mask 0x8001 with first 1 and
    // "%02u," gives "01,16,". The comma after the last number stays.
    std::string text;
    for (int k = 0; k < count; ++k) {
        if ((mask >> k & 1u) != 0) {
            text += Format(format, first + static_cast<unsigned>(k));
        }
    }
    return text;
}

// A track's or the channel's text in column 5: group play lists all five as "%03u,", any other
// command shows track 1 alone. Both read the stored track as the page holds it.
std::string TrackColumnText(const EditorEntry& entry, EntryField field) {
    // TrackOf answers -1 for the channel, which must not be used as an index; the channel sits in
    // the storage of track 1.
    const int track = field == EntryField::Channel ? 0 : TrackOf(field);
    // FieldValue is not used here because it would cut a channel of 300 to 44 and give 0 for a
    // track the type does not keep.
    return Format(entry.command == CMD_GROUP ? "%03u," : "%u", entry.tracks[track]);
}

// The size comes from the Chinese table, so a word too many fails to compile, but a word too few
// leaves a null pointer for Pick to return. Extend both tables together.
constexpr std::array<const char*, PROGRAM_NAMES.size()> PROGRAM_NAMES_EN = {
    "Program 1", "Program 2", "Program 3", "Program 4"};
constexpr std::array<const char*, TYPE_NAMES.size()> TYPE_NAMES_EN = {"MP3", "FM", "Off"};
constexpr std::array<const char*, COMMAND_NAMES.size()> COMMAND_NAMES_EN = {
    "Play one", "Play in order", "Repeat one", "Repeat all", "Group play"};
constexpr std::array<const char*, WEEKDAY_NAMES.size()> WEEKDAY_NAMES_EN = {
    "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<const char*, LIST_HEADINGS.size()> LIST_HEADINGS_EN = {
    "Entry", "Time", "Weekdays", "Type", "Command", "Track/Channel", "Power", "Zones"};

template <std::size_t N>
const char* Pick(const std::array<const char*, N>& chinese,
                 const std::array<const char*, N>& english, std::size_t k, Language language) {
    // A number past the table gives an empty text, so callers that want the raw number must test
    // the range themselves, as TypeText and CommandText do.
    if (k >= N) {
        return "";
    }
    return language == Language::English ? english[k] : chinese[k];
}

}  // namespace

const char* ProgramName(std::size_t program, Language language) {
    return Pick(PROGRAM_NAMES, PROGRAM_NAMES_EN, program, language);
}

const char* TypeName(std::size_t type, Language language) {
    return Pick(TYPE_NAMES, TYPE_NAMES_EN, type, language);
}

const char* CommandName(std::size_t command, Language language) {
    return Pick(COMMAND_NAMES, COMMAND_NAMES_EN, command, language);
}

const char* WeekdayName(std::size_t day, Language language) {
    return Pick(WEEKDAY_NAMES, WEEKDAY_NAMES_EN, day, language);
}

const char* ListHeading(std::size_t column, Language language) {
    return Pick(LIST_HEADINGS, LIST_HEADINGS_EN, column, language);
}

std::string TypeText(std::uint8_t type, Language language) {
    return type < TYPE_NAMES.size() ? TypeName(type, language) : Format("%u", type);
}

std::string CommandText(std::uint8_t command, Language language) {
    return command < COMMAND_NAMES.size() ? CommandName(command, language) : Format("%u", command);
}

std::string TimeText(unsigned hour, unsigned minute, unsigned second) {
    char text[16];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", hour, minute, second);
    return text;
}

std::string SequenceText(unsigned index) {
    return Format("%03u", index + 1);
}

std::string FieldText(const EditorEntry& entry, EntryField field, Language language) {
    // Has to come before FieldValue, whose 0 for a field not kept would otherwise be written as a
    // real "0".
    if (!FieldHeld(entry, field)) {
        return {};
    }
    const std::uint32_t value = FieldValue(entry, field);
    switch (field) {
        case EntryField::Time:
            return TimeText(entry.hour, entry.minute, entry.second);
        case EntryField::Weekdays:
            return Members(value, WEEKDAY_COUNT, 0, "%u,");
        case EntryField::Type:
            return TypeText(entry.type, language);
        case EntryField::Command:
            return CommandText(entry.command, language);
        case EntryField::Track1:
        case EntryField::Track2:
        case EntryField::Track3:
        case EntryField::Track4:
        case EntryField::Track5:
        case EntryField::Channel:
            return Format("%u", value);
        case EntryField::Power:
            return Members(value, POWER_OUTPUTS, 1, "%02u,");
        case EntryField::Zones:
            return Members(value, ZONES, 1, "%02u,");
    }
    return {};
}

std::array<std::string, FIELD_COLUMNS> EntryColumns(const EditorEntry& entry, Language language) {
    std::array<std::string, FIELD_COLUMNS> columns;
    if (entry.inUse == 0) {
        return columns;
    }
    for (const FieldInfo& info : ENTRY_FIELDS) {
        if (!FieldShown(entry, info.field)) {
            continue;
        }
        // Column 0 is the sequence number, which is not part of this array, so list column 1 lands
        // at index 0.
        std::string& column = columns[static_cast<std::size_t>(info.listColumn - 1)];
        const bool track = TrackOf(info.field) >= 0 || info.field == EntryField::Channel;
        // Appending matters for column 5: tracks 1, 2, 3, 0, 0 in group play build up
        // "001,002,003,000,000,".
        column +=
            track ? TrackColumnText(entry, info.field) : FieldText(entry, info.field, language);
    }
    return columns;
}

}  // namespace tarvex
