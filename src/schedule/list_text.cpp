#include "schedule/list_text.h"

#include <cstdio>

namespace tarvex {
namespace {

std::string Format(const char* format, unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Each set bit of `mask` as its number (bit k is `first` + k) written with `format`, joined.
std::string Members(std::uint32_t mask, int count, unsigned first, const char* format) {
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
    const int track = field == EntryField::Channel ? 0 : TrackOf(field);
    return Format(entry.command == CMD_GROUP ? "%03u," : "%u", entry.tracks[track]);
}

}  // namespace

std::string TypeText(std::uint8_t type) {
    return type < TYPE_NAMES.size() ? TYPE_NAMES[type] : Format("%u", type);
}

std::string CommandText(std::uint8_t command) {
    return command < COMMAND_NAMES.size() ? COMMAND_NAMES[command] : Format("%u", command);
}

std::string TimeText(unsigned hour, unsigned minute, unsigned second) {
    char text[16];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", hour, minute, second);
    return text;
}

std::string SequenceText(unsigned index) {
    return Format("%03u", index + 1);
}

std::string FieldText(const EditorEntry& entry, EntryField field) {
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
            return TypeText(entry.type);
        case EntryField::Command:
            return CommandText(entry.command);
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

std::array<std::string, FIELD_COLUMNS> EntryColumns(const EditorEntry& entry) {
    std::array<std::string, FIELD_COLUMNS> columns;
    if (entry.inUse == 0) {
        return columns;
    }
    for (const FieldInfo& info : ENTRY_FIELDS) {
        if (!FieldShown(entry, info.field)) {
            continue;
        }
        std::string& column = columns[static_cast<std::size_t>(info.listColumn - 1)];
        const bool track = TrackOf(info.field) >= 0 || info.field == EntryField::Channel;
        column += track ? TrackColumnText(entry, info.field) : FieldText(entry, info.field);
    }
    return columns;
}

}  // namespace tarvex
