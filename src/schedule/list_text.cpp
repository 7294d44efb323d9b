#include "schedule/list_text.h"

#include <cstdio>

namespace tarvex {
namespace {

std::string Format(const char* format, unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

std::string TypeText(std::uint8_t type) {
    return type < TYPE_NAMES.size() ? TYPE_NAMES[type] : Format("%u", type);
}

std::string CommandText(std::uint8_t command) {
    return command < COMMAND_NAMES.size() ? COMMAND_NAMES[command] : Format("%u", command);
}

std::string SequenceText(unsigned index) {
    return Format("%03u", index + 1);
}

std::array<std::string, 7> EntryColumns(const EditorEntry& entry) {
    std::array<std::string, 7> columns;
    if (entry.inUse == 0) {
        return columns;
    }
    char time[16];
    std::snprintf(time, sizeof time, "%02u:%02u:%02u", unsigned{entry.hour}, unsigned{entry.minute},
                  unsigned{entry.second});
    columns[0] = time;

    for (unsigned day = 0; day < 7; ++day) {
        if (entry.weekdays[day] == 1) {
            columns[1] += Format("%u,", day);
        }
    }
    columns[2] = TypeText(entry.type);
    if (entry.type != TYPE_OFF) {
        columns[3] = CommandText(entry.command);
        if (entry.command == CMD_GROUP) {
            for (std::uint16_t track : entry.tracks) {
                columns[4] += Format("%03u,", track);
            }
        } else {
            columns[4] = Format("%u", entry.tracks[0]);
        }
    }
    for (unsigned k = 0; k < 4; ++k) {
        if (entry.power[k] == 1) {
            columns[5] += Format("%02u,", k + 1);
        }
    }
    for (unsigned k = 0; k < 16; ++k) {
        if (entry.zones[k] == 1) {
            columns[6] += Format("%02u,", k + 1);
        }
    }
    return columns;
}

}  // namespace tarvex
