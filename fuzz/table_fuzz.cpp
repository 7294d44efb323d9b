// Arbitrary 9504-byte tables, as a schedule file may hold them, through what the program page does
// with them: loading each program the input reaches, refreshing it (packing, storing, the list
// texts) and showing each entry in the controls. No look-up may leave its list, and a refresh must
// leave exactly what packing the loaded entries gives.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "schedule/entry_controls.h"
#include "schedule/list_text.h"
#include "schedule/program_table.h"

namespace {

using namespace tarvex;

bool IsNumber(const std::string& text, unsigned value) {
    return text == std::to_string(value);
}

void CheckColumns(const EditorEntry& entry) {
    const std::array<std::string, 7> columns = EntryColumns(entry);
    if (entry.inUse == 0) {
        for (const std::string& column : columns) {
            Require(column.empty());
        }
        return;
    }
    char time[16];
    std::snprintf(time, sizeof time, "%02u:%02u:%02u", unsigned{entry.hour}, unsigned{entry.minute},
                  unsigned{entry.second});
    Require(columns[0] == time);
    // A name when the list has one, otherwise the number itself.
    if (entry.type < TYPE_NAMES.size()) {
        Require(columns[2] == TYPE_NAMES[entry.type]);
    } else {
        Require(IsNumber(columns[2], entry.type));
    }
    if (entry.type == TYPE_OFF) {
        Require(columns[3].empty() && columns[4].empty());
    } else if (entry.command < COMMAND_NAMES.size()) {
        Require(columns[3] == COMMAND_NAMES[entry.command]);
    } else {
        Require(IsNumber(columns[3], entry.command));
    }
    Require(columns[5].size() % 3 == 0 && columns[5].size() <= 4 * 3);
    Require(columns[6].size() % 3 == 0 && columns[6].size() <= 16 * 3);
}

void CheckControls(const EditorEntry& entry) {
    const EntryControls controls = EntryToControls(entry);
    const EditorEntry shown = entry.inUse != 0 ? entry : DefaultEditorEntry();
    const auto expect = [](int position, unsigned value, int items) {
        if (value < static_cast<unsigned>(items)) {
            Require(position == static_cast<int>(value));
        } else {
            Require(position == NOT_IN_LIST);
        }
    };
    expect(controls.hour, shown.hour, HOUR_ITEMS);
    expect(controls.minute, shown.minute, MINUTE_ITEMS);
    expect(controls.second, shown.second, SECOND_ITEMS);
    expect(controls.type, shown.type, TYPE_ITEMS);
    expect(controls.command, shown.command, COMMAND_ITEMS);
    for (unsigned k = 0; k < 7; ++k) {
        Require(controls.weekdays[k] == (shown.weekdays[k] == 1));
    }
    for (unsigned k = 0; k < 4; ++k) {
        Require(controls.power[k] == (shown.power[k] == 1));
    }
    for (unsigned k = 0; k < 16; ++k) {
        Require(controls.zones[k] == (shown.zones[k] == 1));
    }
    // Track texts are at least three digits and never longer than a 16-bit number.
    for (unsigned k = 0; k < 5; ++k) {
        const std::string& text = controls.trackTexts[k];
        if (k == 0 || shown.command == CMD_GROUP) {
            Require(text.size() >= 3 && text.size() <= 5);
            Require(std::stoul(text) == shown.tracks[k]);
        } else {
            Require(text.empty());
        }
    }
    if (shown.type == TYPE_OFF) {
        Require(!controls.enables.command);
        for (bool enabled : controls.enables.tracks) {
            Require(!enabled);
        }
    } else {
        Require(controls.enables.tracks[0]);
    }
}

bool SameEntry(const EditorEntry& a, const EditorEntry& b) {
    return a.inUse == b.inUse && a.hour == b.hour && a.minute == b.minute && a.second == b.second &&
           std::memcmp(a.weekdays, b.weekdays, sizeof a.weekdays) == 0 && a.type == b.type &&
           a.command == b.command && std::memcmp(a.tracks, b.tracks, sizeof a.tracks) == 0 &&
           std::memcmp(a.power, b.power, sizeof a.power) == 0 &&
           std::memcmp(a.zones, b.zones, sizeof a.zones) == 0;
}

// What a present record keeps through unpacking, packing and storing.
void CheckStored(const std::uint8_t* before, const std::uint8_t* after, unsigned p, unsigned i) {
    Require(after[entry_byte::SEQUENCE] == i + 1);
    Require(after[entry_byte::PROGRAM_BIT] == 1u << p);
    if (before[entry_byte::PRESENCE] != PRESENCE_MARK) {
        for (std::size_t k = 2; k < ENTRY_SIZE; ++k) {
            Require(after[k] == 0);
        }
        return;
    }
    Require(after[entry_byte::PRESENCE] == PRESENCE_MARK);
    Require(after[entry_byte::CONSTANT] == ENTRY_CONSTANT);
    for (std::size_t k :
         {entry_byte::TYPE, entry_byte::SECOND, entry_byte::MINUTE, entry_byte::HOUR,
          entry_byte::COMMAND, entry_byte::ZONES, entry_byte::ZONES + 1}) {
        Require(after[k] == before[k]);
    }
    Require(after[entry_byte::WEEKDAYS] == (before[entry_byte::WEEKDAYS] & 0xFE));
    Require(after[entry_byte::POWER] == (before[entry_byte::POWER] & 0x0F));
    if (before[entry_byte::TYPE] == TYPE_FM) {
        Require(after[entry_byte::FM_CHANNEL] == before[entry_byte::FM_CHANNEL]);
        for (std::size_t k = entry_byte::TRACKS; k < entry_byte::TRACKS + 10; ++k) {
            Require(after[k] == 0);
        }
    } else {
        Require(after[entry_byte::FM_CHANNEL] == 0);
        Require(std::memcmp(after + entry_byte::TRACKS, before + entry_byte::TRACKS, 10) == 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Only a file of exactly the table's length is ever read in.
    ProgramTable table;
    if (!TableFromInput(data, size, table)) {
        return 0;
    }
    const ProgramTable read = table;

    // The programs past the input's end hold a fresh table's bytes, whose handling is the same in
    // every run: going through them again would only slow a short input down, up to four times.
    const unsigned reached = std::max(
        1u,
        std::min(PROGRAM_COUNT, static_cast<unsigned>((size + PROGRAM_SIZE - 1) / PROGRAM_SIZE)));
    for (unsigned p = 0; p < reached; ++p) {
        EditorEntries entries;
        std::memset(entries.data(), 0x5A, sizeof entries);  // whatever the page held before
        LoadProgram(table, p, entries);

        // The refresh that follows every load.
        for (unsigned i = 0; i < ENTRIES_PER_PROGRAM; ++i) {
            DeviceEntry record{};
            if (entries[i].inUse != 0) {
                PackEntry(entries[i], record);
            }
            Require(StoreEntry(table, p, i, record) == 1);
            CheckColumns(entries[i]);
            CheckControls(entries[i]);
            CheckStored(read.Entry(p, i), table.Entry(p, i), p, i);
        }

        // A second load and refresh change nothing more: the table is now in its settled form.
        ProgramTable settled = table;
        EditorEntries again;
        LoadProgram(table, p, again);
        for (unsigned i = 0; i < ENTRIES_PER_PROGRAM; ++i) {
            Require(SameEntry(again[i], entries[i]));
            DeviceEntry record{};
            if (again[i].inUse != 0) {
                PackEntry(again[i], record);
            }
            StoreEntry(table, p, i, record);
        }
        Require(std::memcmp(settled.bytes, table.bytes, TABLE_SIZE) == 0);

        // The other programs keep the bytes they were read with.
        for (unsigned q = p + 1; q < PROGRAM_COUNT; ++q) {
            Require(std::memcmp(table.Entry(q, 0), read.Entry(q, 0), PROGRAM_SIZE) == 0);
        }
    }
    return 0;
}
