/*
 * Turns the fields of an unpacked entry into plain numbers and back, and decides which fields the
 * entry keeps and the schedule list shows. Both decisions rest on the entry's type, and for tracks
 * 2 to 5 the list also asks the command. FieldValue goes through FieldHeld first, so the storage
 * shared by track 1 and the channel is read under one meaning at a time. SetFieldValue makes no
 * such check, so a caller that fills a whole entry must skip whichever of the two the type does
 * not keep, or write it first.
 */
#include "schedule/entry_fields.h"

namespace tarvex {
namespace {

template <std::size_t N>
std::uint32_t FlagMask(const std::uint8_t (&flags)[N]) {
    // Only a flag of exactly 1 counts, the same test packing uses: flags 0, 1, 2 give mask 2,
    // because the third flag is not 1. The mask has room for 32 flags.
    std::uint32_t mask = 0;
    for (std::size_t k = 0; k < N; ++k) {
        mask |= flags[k] == 1 ? 1u << k : 0u;
    }
    return mask;
}

template <std::size_t N>
void SetFlags(std::uint8_t (&flags)[N], std::uint32_t mask) {
    // Writes each flag, clearing as well as setting, and ignores mask bits from N up. Mask 0x3E on
    // the weekdays sets Monday to Friday and clears Sunday and Saturday.
    for (std::size_t k = 0; k < N; ++k) {
        flags[k] = (mask >> k & 1u) != 0 ? 1 : 0;
    }
}

// InfoOf uses the enum's number as an index, so a row out of place would describe the wrong field;
// this stops the build instead.
constexpr bool ListedInOrder() {
    for (std::size_t k = 0; k < ENTRY_FIELDS.size(); ++k) {
        if (static_cast<std::size_t>(ENTRY_FIELDS[k].field) != k) {
            return false;
        }
    }
    // Zones has to stay the last enumerator: a field added before it without raising
    // ENTRY_FIELD_COUNT makes this false.
    return static_cast<std::size_t>(EntryField::Zones) + 1 == ENTRY_FIELD_COUNT;
}
static_assert(ListedInOrder(), "ENTRY_FIELDS holds every field once, in the enum's order");

bool PlaysTracks(const EditorEntry& entry) {
    return entry.type != TYPE_FM && entry.type != TYPE_OFF;
}

}  // namespace

const FieldInfo& InfoOf(EntryField field) {
    return ENTRY_FIELDS[static_cast<std::size_t>(field)];
}

int TrackOf(EntryField field) {
    switch (field) {
        case EntryField::Track1:
        case EntryField::Track2:
        case EntryField::Track3:
        case EntryField::Track4:
        case EntryField::Track5:
            // Relies on the five track enumerators being consecutive: Track3 is 6 and Track1 is 4,
            // which gives index 2.
            return static_cast<int>(field) - static_cast<int>(EntryField::Track1);
        case EntryField::Time:
        case EntryField::Weekdays:
        case EntryField::Type:
        case EntryField::Command:
        case EntryField::Channel:
        case EntryField::Power:
        case EntryField::Zones:
            break;
    }
    return -1;
}

bool FieldHeld(const EditorEntry& entry, EntryField field) {
    if (TrackOf(field) >= 0) {
        // A "关闭" entry passes, so its tracks survive although the list hides them.
        return entry.type != TYPE_FM;
    }
    return field != EntryField::Channel || entry.type == TYPE_FM;
}

// Does not look at inUse; the caller has to rule out entries not in use first.
bool FieldShown(const EditorEntry& entry, EntryField field) {
    switch (InfoOf(field).shows) {
        case ListShows::Always:
            return true;
        case ListShows::UnlessOff:
            return entry.type != TYPE_OFF;
        case ListShows::PlayedTrack:
            return PlaysTracks(entry);
        case ListShows::GroupTrack:
            return entry.type != TYPE_OFF && entry.command == CMD_GROUP;
        case ListShows::FmChannel:
            return entry.type == TYPE_FM;
    }
    return false;
}

std::uint32_t FieldValue(const EditorEntry& entry, EntryField field) {
    if (!FieldHeld(entry, field)) {
        return 0;
    }
    switch (field) {
        case EntryField::Time:
            // 08:30:00 becomes 0x081E00, so times compare as numbers in the order of the day.
            return std::uint32_t{entry.hour} << 16 | std::uint32_t{entry.minute} << 8 |
                   entry.second;
        case EntryField::Weekdays:
            return FlagMask(entry.weekdays);
        case EntryField::Type:
            return entry.type;
        case EntryField::Command:
            return entry.command;
        case EntryField::Track1:
        case EntryField::Track2:
        case EntryField::Track3:
        case EntryField::Track4:
        case EntryField::Track5:
            return entry.tracks[TrackOf(field)];
        case EntryField::Channel:
            // Packing keeps the low 8 bits (a channel above 255 cannot reach the unit).
            return entry.tracks[0] & 0xFFu;
        case EntryField::Power:
            return FlagMask(entry.power);
        case EntryField::Zones:
            return FlagMask(entry.zones);
    }
    return 0;
}

void SetFieldValue(EditorEntry& entry, EntryField field, std::uint32_t value) {
    switch (field) {
        case EntryField::Time:
            entry.hour = static_cast<std::uint8_t>(value >> 16);
            entry.minute = static_cast<std::uint8_t>(value >> 8);
            entry.second = static_cast<std::uint8_t>(value);
            return;
        case EntryField::Weekdays:
            SetFlags(entry.weekdays, value);
            return;
        case EntryField::Type:
            entry.type = static_cast<std::uint8_t>(value);
            return;
        case EntryField::Command:
            entry.command = static_cast<std::uint8_t>(value);
            return;
        case EntryField::Track1:
        case EntryField::Track2:
        case EntryField::Track3:
        case EntryField::Track4:
        case EntryField::Track5:
            entry.tracks[TrackOf(field)] = static_cast<std::uint16_t>(value);
            return;
        case EntryField::Channel:
            // Stored in full 16 bits, while FieldValue reads back the low 8: 300 written here
            // reads as 44.
            entry.tracks[0] = static_cast<std::uint16_t>(value);
            return;
        case EntryField::Power:
            SetFlags(entry.power, value);
            return;
        case EntryField::Zones:
            SetFlags(entry.zones, value);
            return;
    }
}

}  // namespace tarvex
