#include "schedule/entry_controls.h"

#include <cstdio>

namespace tarvex {
namespace {

std::string TrackText(std::uint16_t track) {
    char text[8];
    std::snprintf(text, sizeof text, "%03u", unsigned{track});
    return text;
}

}  // namespace

int SelectorPosition(unsigned value, int items) {
    return items > 0 && value < static_cast<unsigned>(items) ? static_cast<int>(value)
                                                             : NOT_IN_LIST;
}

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
        controls.weekdays[day] = entry.weekdays[day] == 1;
    }
    controls.type = SelectorPosition(entry.type, TYPE_ITEMS);
    controls.command = SelectorPosition(entry.command, COMMAND_ITEMS);
    // The enable rules look at the raw values: a type the list lacks still plays tracks.
    controls.enables = TypeRule(entry.type);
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

}  // namespace tarvex
