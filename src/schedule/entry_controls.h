// What the program page's controls show for one entry (selector positions, ticks, track texts and
// which controls are enabled), and the entry the controls make when the operator adds one. Kept
// free of Qt so that any table a file can hold can be run through it, and so that no value read
// from a file can reach outside a selector's list.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "schedule/program_table.h"

namespace tarvex {

constexpr int HOUR_ITEMS = 24;    // "00" to "23"
constexpr int MINUTE_ITEMS = 60;  // "00" to "59"
constexpr int SECOND_ITEMS = 60;
constexpr int TYPE_ITEMS = 3;     // "MP3", "FM", "关闭"
constexpr int COMMAND_ITEMS = 5;  // "单曲播放" to "分组播放"
constexpr int NOT_IN_LIST = -1;   // the position of a selector with nothing chosen

// Which of the type, command and track controls the operator may use.
struct ControlEnables {
    bool command = true;              // the command selector
    std::array<bool, 5> tracks = {};  // track edits for tracks 1 to 5
};

struct EntryControls {
    int hour = NOT_IN_LIST;  // selector positions; NOT_IN_LIST for a value no item shows
    int minute = NOT_IN_LIST;
    int second = NOT_IN_LIST;
    int type = NOT_IN_LIST;
    int command = NOT_IN_LIST;
    std::array<bool, 7> weekdays = {};  // Sunday first
    std::array<bool, 4> power = {};
    std::array<bool, 16> zones = {};
    std::array<std::string, 5> trackTexts;  // tracks 1 to 5
    ControlEnables enables;
};

// The position of `value` in a selector of `items` entries numbered from 0, or NOT_IN_LIST.
int SelectorPosition(unsigned value, int items);

// The entry a row not in use shows: 08:00:00, Monday to Friday, "MP3", "单曲播放", track 1.
EditorEntry DefaultEditorEntry();

// The type rule for a chosen type position: "FM" and "关闭" lock the command selector, "关闭"
// also track 1; only group play opens tracks 2 to 5. A type outside the list is treated as "MP3",
// as everywhere else a type other than "FM" or "关闭" plays tracks.
ControlEnables TypeRule(int type);

// The command rule over `enables`: group play opens all five track edits, any other command
// (also one outside the list) only track 1.
void ApplyCommandRule(int command, ControlEnables& enables);

// What the controls show for `entry`; an entry not in use shows DefaultEditorEntry(). Called by the
// program page when it loads an entry into its controls.
EntryControls EntryToControls(const EditorEntry& entry);

// The number a track text stands for: the decimal number at its start after optional blanks and a
// sign, reduced to its low 16 bits. A text without digits gives 0, "7abc" gives 7 and "-1" 65535.
std::uint16_t TrackNumber(std::string_view text);

// True when the operator's track 1 text, under the chosen type position, asks for an FM channel
// above FM_CHANNEL_MAX; the page then refuses the text. Any other type takes any number.
bool FmChannelTooHigh(int type, std::string_view track1);

// The entry that "添加" stores from what the controls hold: in use; a selector without a choice
// (NOT_IN_LIST) keeps the field of `held`, the entry last loaded, so that a value no item names
// survives being added back; no track for type "关闭", all five for group play, otherwise track
// 1; the power and zone boxes below their counts. The enables are not read. Called by the program
// page's add.
EditorEntry ControlsToEntry(const EntryControls& controls, const EditorEntry& held,
                            int powerCount = POWER_OUTPUTS, int zoneCount = ZONES);

}  // namespace tarvex
