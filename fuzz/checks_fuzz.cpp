// Arbitrary 9504-byte tables, as a schedule file may hold them, through the schedule checks. Every
// finding must name a present entry inside the table, a clash an earlier present entry at the same
// time on a shared day (every such pair once), and the text must start with the entry's program and
// sequence number. The checks may never write into the table, and an entry without a weekday is
// always found.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "schedule/checks.h"
#include "schedule/list_text.h"
#include "schedule/program_table.h"

namespace {

using namespace tarvex;

bool Present(const ProgramTable& table, unsigned p, unsigned i) {
    return table.Entry(p, i)[entry_byte::PRESENCE] == PRESENCE_MARK;
}

std::uint8_t Days(const ProgramTable& table, unsigned p, unsigned i) {
    return table.Entry(p, i)[entry_byte::WEEKDAYS] & 0xFE;
}

bool SameTime(const ProgramTable& table, unsigned p, unsigned i, unsigned j) {
    const std::uint8_t* a = table.Entry(p, i);
    const std::uint8_t* b = table.Entry(p, j);
    return a[entry_byte::HOUR] == b[entry_byte::HOUR] &&
           a[entry_byte::MINUTE] == b[entry_byte::MINUTE] &&
           a[entry_byte::SECOND] == b[entry_byte::SECOND];
}

bool KnownKind(FindingKind kind) {
    switch (kind) {
        case FindingKind::NoWeekday:
        case FindingKind::SameTime:
        case FindingKind::NothingToPlay:
        case FindingKind::PlaysNowhere:
        case FindingKind::UnshownValue:
            return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ProgramTable table;
    if (!TableFromInput(data, size, table)) {
        return 0;
    }
    const ProgramTable read = table;

    const std::vector<Finding> findings = CheckSchedule(table);
    Require(std::memcmp(read.bytes, table.bytes, TABLE_SIZE) == 0);

    std::vector<bool> noWeekday(TABLE_SIZE / ENTRY_SIZE, false);
    unsigned lastProgram = 0;
    unsigned lastEntry = 0;
    for (const Finding& f : findings) {
        Require(f.program < PROGRAM_COUNT && f.entry < ENTRIES_PER_PROGRAM);
        Require(KnownKind(f.kind));
        Require(Present(table, f.program, f.entry));
        // Ordered by program, then entry.
        Require(f.program > lastProgram || (f.program == lastProgram && f.entry >= lastEntry));
        lastProgram = f.program;
        lastEntry = f.entry;
        const std::string prefix =
            std::string(PROGRAM_NAMES[f.program]) + " " + SequenceText(f.entry) + "：";
        const std::string text = FindingText(f);
        Require(text.size() > prefix.size() && text.compare(0, prefix.size(), prefix) == 0);
        if (f.kind == FindingKind::SameTime) {
            Require(f.other < f.entry && Present(table, f.program, f.other));
            Require(SameTime(table, f.program, f.entry, f.other));
            Require((Days(table, f.program, f.entry) & Days(table, f.program, f.other)) != 0);
        } else {
            Require(f.other == NO_OTHER_ENTRY);
        }
        if (f.kind == FindingKind::NoWeekday) {
            Require(Days(table, f.program, f.entry) == 0);
            noWeekday[f.program * ENTRIES_PER_PROGRAM + f.entry] = true;
        }
    }
    for (unsigned p = 0; p < PROGRAM_COUNT; ++p) {
        for (unsigned i = 0; i < ENTRIES_PER_PROGRAM; ++i) {
            const bool expected = Present(table, p, i) && Days(table, p, i) == 0;
            Require(noWeekday[p * ENTRIES_PER_PROGRAM + i] == expected);
        }
    }
    // Every clashing pair is found once.
    std::size_t clashes = 0;
    std::size_t pairs = 0;
    for (const Finding& f : findings) {
        clashes += f.kind == FindingKind::SameTime ? 1 : 0;
        Require(f.kind != FindingKind::SameTime || f.sharedDays != 0);
    }
    for (unsigned p = 0; p < PROGRAM_COUNT; ++p) {
        for (unsigned i = 0; i < ENTRIES_PER_PROGRAM; ++i) {
            for (unsigned j = 0; j < i; ++j) {
                pairs += Present(table, p, i) && Present(table, p, j) &&
                                 (Days(table, p, i) & Days(table, p, j)) != 0 &&
                                 SameTime(table, p, i, j)
                             ? 1
                             : 0;
            }
        }
    }
    Require(clashes == pairs);
    // One program's findings are exactly that program's share of the whole schedule's.
    std::size_t total = 0;
    for (unsigned p = 0; p < PROGRAM_COUNT; ++p) {
        total += CheckProgram(table, p).size();
    }
    Require(total == findings.size());
    return 0;
}
