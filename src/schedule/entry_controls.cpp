/*
 * Translates between a schedule entry and the control values of an entry page, in both directions.
 * EntryToControls turns an entry into selector positions, ticks, track texts and enable flags;
 * ControlsToEntry builds an entry from the controls. A value that its selector lacks becomes
 * NOT_IN_LIST on the way out, and on the way back the held entry supplies it, so showing and
 * storing an entry does not replace it with a listed value.
 */
#include "schedule/entry_controls.h"

#include <algorithm>
#include <cstdio>

namespace tarvex {
namespace {

std::string TrackText(std::uint16_t track) {
    // Pads to three digits, 7 becoming 007; the largest track, 65535, takes five and still fits.
    char text[8];
    std::snprintf(text, sizeof text, "%03u", unsigned{track});
    return text;
}

// The field a selector stands for: its chosen position, or the held field when it has none.
std::uint8_t ChosenOr(int position, std::uint8_t held) {
    // Any negative position means no choice, so the held byte passes through unchanged.
    return position < 0 ? held : static_cast<std::uint8_t>(position);
}

}  // namespace

int SelectorPosition(unsigned value, int items) {
    return items > 0 && value < static_cast<unsigned>(items) ? static_cast<int>(value)
                                                             : NOT_IN_LIST;
}

// inUse stays 0: this is what an unused entry shows, and only ControlsToEntry marks an entry as
// used.
EditorEntry DefaultEditorEntry() {
    EditorEntry entry{};
    entry.hour = 8;
    for (unsigned day = 1; day <= 5; ++day) {
        entry.weekdays[day] = 1;
    }
    entry.type = TYPE_MP3;
    entry.command = CMD_SINGLE;
    entry.tracks[0] = 1;
    return entry;
}

ControlEnables TypeRule(int type) {
    ControlEnables enables;
    enables.command = type != TYPE_FM && type != TYPE_OFF;
    enables.tracks = {type != TYPE_OFF, false, false, false, false};
    return enables;
}

// Overwrites all five track flags, including the first, which TypeRule locks for an off entry.
// Callers therefore apply it after TypeRule and leave it out for that type.
void ApplyCommandRule(int command, ControlEnables& enables) {
    const bool group = command == CMD_GROUP;
    enables.tracks = {true, group, group, group, group};
}

EntryControls EntryToControls(const EditorEntry& shown) {
    const EditorEntry entry = shown.inUse != 0 ? shown : DefaultEditorEntry();
    EntryControls controls;
    controls.hour = SelectorPosition(entry.hour, HOUR_ITEMS);
    controls.minute = SelectorPosition(entry.minute, MINUTE_ITEMS);
    controls.second = SelectorPosition(entry.second, SECOND_ITEMS);
    for (unsigned day = 0; day < 7; ++day) {
        // Only the value 1 shows as ticked; any other byte shows unticked. Power outputs and zones
        // follow the same rule.
        controls.weekdays[day] = entry.weekdays[day] == 1;
    }
    controls.type = SelectorPosition(entry.type, TYPE_ITEMS);
    controls.command = SelectorPosition(entry.command, COMMAND_ITEMS);
    // The enable rules look at the raw values: a type the list lacks still plays tracks.
    controls.enables = TypeRule(entry.type);
    // Outside group play only the first track is given a text; the other four keep the default of
    // EntryControls.
    if (entry.command == CMD_GROUP) {
        for (unsigned k = 0; k < 5; ++k) {
            controls.trackTexts[k] = TrackText(entry.tracks[k]);
        }
    } else {
        controls.trackTexts[0] = TrackText(entry.tracks[0]);
    }
    // An off entry keeps every track edit locked whatever its command.
    if (entry.type != TYPE_OFF) {
        ApplyCommandRule(entry.command, controls.enables);
    }
    for (unsigned k = 0; k < 4; ++k) {
        controls.power[k] = entry.power[k] == 1;
    }
    for (unsigned k = 0; k < 16; ++k) {
        controls.zones[k] = entry.zones[k] == 1;
    }
    return controls;
}

// Skips leading blanks, takes one optional sign and stops at the first character that is no digit,
// so "12a" gives 12 and an empty text 0.
std::uint16_t TrackNumber(std::string_view text) {
    std::size_t at = 0;
    const auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    };
    while (at < text.size() && blank(text[at])) {
        ++at;
    }
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    // Arithmetic modulo 2^16 keeps exactly the low 16 bits of however long a number is typed.
    std::uint16_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        // 65537 reaches 6553 and then wraps: 65530 + 7 is 65537, which leaves 1.
        value = static_cast<std::uint16_t>(value * 10u + static_cast<unsigned>(text[at] - '0'));
    }
    // Negation wraps the same way, so "-1" gives 65535.
    return negative ? static_cast<std::uint16_t>(0u - value) : value;
}

bool FmChannelTooHigh(int type, std::string_view track1) {
    return type == TYPE_FM && TrackNumber(track1) > FM_CHANNEL_MAX;
}

// Builds the entry from zero rather than from `held`, which serves only the time, type and command
// selectors. Whatever the controls do not set ends up 0.
EditorEntry ControlsToEntry(const EntryControls& controls, const EditorEntry& held, int powerCount,
                            int zoneCount) {
    EditorEntry entry{};
    entry.inUse = 1;
    entry.hour = ChosenOr(controls.hour, held.hour);
    entry.minute = ChosenOr(controls.minute, held.minute);
    entry.second = ChosenOr(controls.second, held.second);
    for (unsigned day = 0; day < 7; ++day) {
        entry.weekdays[day] = controls.weekdays[day] ? 1 : 0;
    }
    entry.type = ChosenOr(controls.type, held.type);
    entry.command = ChosenOr(controls.command, held.command);
    if (entry.type != TYPE_OFF) {
        // Uses the command after the fallback, so a held value counts here as well. Texts in the
        // four other track edits are ignored outside group play, and an off entry stores no
        // tracks.
        const unsigned tracks = entry.command == CMD_GROUP ? 5 : 1;
        for (unsigned k = 0; k < tracks; ++k) {
            entry.tracks[k] = TrackNumber(controls.trackTexts[k]);
        }
    }
    // Clamped to the array size, so no count can run past it; outputs beyond the count are stored
    // as off, and zones likewise.
    const auto powers = static_cast<unsigned>(std::clamp(powerCount, 0, POWER_OUTPUTS));
    for (unsigned k = 0; k < powers; ++k) {
        entry.power[k] = controls.power[k] ? 1 : 0;
    }
    const auto zones = static_cast<unsigned>(std::clamp(zoneCount, 0, ZONES));
    for (unsigned k = 0; k < zones; ++k) {
        entry.zones[k] = controls.zones[k] ? 1 : 0;
    }
    return entry;
}

}  // namespace tarvex
