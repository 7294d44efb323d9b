// The fields of a schedule entry, listed once: what each is called, which column of the schedule
// list shows it and when, and how its value is read from and written into an editor entry. The
// list texts, the checks, the week plan, the diff and the CSV form go through this list rather
// than through the entry's members or bytes, so that a new field is added here and the switches
// over EntryField (which have no default) point the compiler at every other place to teach.
//
// Packed bytes are read in one place only, UnpackEntry; everything here works on the unpacked
// entry it gives.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "schedule/program_table.h"

namespace tarvex {

enum class EntryField : std::uint8_t {
    Time,
    Weekdays,
    Type,
    Command,
    Track1,
    Track2,
    Track3,
    Track4,
    Track5,
    Channel,
    Power,
    Zones,
};
constexpr std::size_t ENTRY_FIELD_COUNT = 12;

// When the schedule list shows a field of an entry in use.
enum class ListShows : std::uint8_t {
    Always,
    UnlessOff,    // the command: not for "关闭"
    PlayedTrack,  // track 1 of a type that plays tracks (any type but "FM" and "关闭")
    GroupTrack,   // tracks 2 to 5: only in group play, and not for "关闭"
    FmChannel,    // the channel: only for "FM"
};

struct FieldInfo {
    EntryField field;
    const char* heading;  // the field's own name, as the CSV form's heading row has it
    const char* english;  // the same for the command line's English
    int listColumn;       // the schedule list's column (1 to 7) that shows it
    ListShows shows;
};

// Every field, in the order the CSV form writes them and the diff names them.
inline constexpr std::array<FieldInfo, ENTRY_FIELD_COUNT> ENTRY_FIELDS = {{
    {EntryField::Time, "时间", "time", 1, ListShows::Always},
    {EntryField::Weekdays, "星期", "weekdays", 2, ListShows::Always},
    {EntryField::Type, "曲目类型", "type", 3, ListShows::Always},
    {EntryField::Command, "控制命令", "command", 4, ListShows::UnlessOff},
    {EntryField::Track1, "曲目1", "track 1", 5, ListShows::PlayedTrack},
    {EntryField::Track2, "曲目2", "track 2", 5, ListShows::GroupTrack},
    {EntryField::Track3, "曲目3", "track 3", 5, ListShows::GroupTrack},
    {EntryField::Track4, "曲目4", "track 4", 5, ListShows::GroupTrack},
    {EntryField::Track5, "曲目5", "track 5", 5, ListShows::GroupTrack},
    {EntryField::Channel, "FM频道", "channel", 5, ListShows::FmChannel},
    {EntryField::Power, "电源开关", "power", 6, ListShows::Always},
    {EntryField::Zones, "分区开关", "zones", 7, ListShows::Always},
}};

// The list's entry of `field`.
const FieldInfo& InfoOf(EntryField field);

// The track (0 to 4) a track field stands for; -1 for any other field.
int TrackOf(EntryField field);

// True when the entry keeps a value in `field`: tracks in every type but "FM", the channel only in
// "FM" (both live in track 1 of the unpacked entry; packing writes only the one the type keeps).
// Every other field is always kept, also where the list hides it (the command of a "关闭" entry).
bool FieldHeld(const EditorEntry& entry, EntryField field);

// True when the schedule list shows `field` of an entry in use.
bool FieldShown(const EditorEntry& entry, EntryField field);

// A field's value as one number, as the unit receives it: the time as hour << 16 | minute << 8 |
// second; weekdays, power outputs and zones as masks with bit k for flag k (Sunday first; a flag
// counts only when it holds 1); type, command and tracks as they are; the channel as the byte
// packing writes. A field the entry does not keep reads 0, as its packed bytes do.
std::uint32_t FieldValue(const EditorEntry& entry, EntryField field);

// Writes `value`, in FieldValue's form, into the entry's storage of `field`. Track 1 and the
// channel share that storage; writing one writes the other.
void SetFieldValue(EditorEntry& entry, EntryField field, std::uint32_t value);

// The Sunday-first day mask of an entry (bit 0 Sunday .. bit 6 Saturday).
inline unsigned DayMask(const EditorEntry& entry) {
    return FieldValue(entry, EntryField::Weekdays);
}

}  // namespace tarvex
