/*
 * Turns one program into data for drawing a week, and into the short texts that go with it.
 * PlanWeek loads the program, converts the findings into a day mask per entry, then emits one
 * occurrence per entry and day in display order. SideBySideColumns works separately on label
 * positions and gives overlapping labels their columns. The two run texts share Runs and JoinRuns,
 * each supplying its own item names and separators.
 */
#include "schedule/week_plan.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

#include "schedule/entry_controls.h"
#include "schedule/entry_fields.h"
#include "schedule/list_text.h"

namespace tarvex {

std::string PlayText(const EditorEntry& entry) {
    switch (entry.type) {
        case TYPE_MP3:
            if (entry.command == CMD_GROUP) {
                std::string tracks;
                for (std::uint16_t track : entry.tracks) {
                    // Zero tracks are left out wherever they stand: 3, 0, 7 gives "分组 3,7", and a
                    // group with none set gives "分组 0".
                    if (track != 0) {
                        tracks += (tracks.empty() ? "" : ",") + std::to_string(track);
                    }
                }
                return "分组 " + (tracks.empty() ? std::string("0") : tracks);
            }
            return "曲目 " + std::to_string(entry.tracks[0]);
        case TYPE_FM:
            return "FM " + std::to_string(entry.tracks[0]);
        case TYPE_OFF:
            return TYPE_NAMES[TYPE_OFF];
        default:
            return TypeText(entry.type);
    }
}

bool ProgramInUse(const ProgramTable& table, unsigned p) {
    // Checked before any read, so an index past the last program counts as not in use.
    if (p >= PROGRAM_COUNT) {
        return false;
    }
    for (unsigned i = 0; i < ENTRIES_PER_PROGRAM; ++i) {
        if (IsPresent(ReadEntry(table, p, i))) {
            return true;
        }
    }
    return false;
}

std::vector<WeekOccurrence> PlanWeek(const ProgramTable& table, unsigned p,
                                     const std::vector<Finding>& findings) {
    std::vector<WeekOccurrence> plan;
    if (p >= PROGRAM_COUNT) {
        return plan;
    }
    EditorEntries entries;
    LoadProgram(table, p, entries);
    // The days on which each entry is marked: every day for what is wrong with the entry itself;
    // for a clash, both sides, either of which may be the one to move, on the days they share.
    std::array<unsigned, ENTRIES_PER_PROGRAM> flaggedDays{};
    for (const Finding& f : findings) {
        // Findings may cover the whole schedule; those of other programs are dropped here, and the
        // entry bound keeps the array index valid.
        if (f.program != p || f.entry >= ENTRIES_PER_PROGRAM) {
            continue;
        }
        // A clash whose other entry is out of range falls through to the else branch and marks its
        // one entry on all days.
        if (f.kind == FindingKind::SameTime && f.other < ENTRIES_PER_PROGRAM) {
            flaggedDays[f.entry] |= f.sharedDays;
            flaggedDays[f.other] |= f.sharedDays;
        } else {
            // Seven low bits set, 127: every day of the week.
            flaggedDays[f.entry] = (1u << WEEK_DAYS) - 1;
        }
    }
    for (unsigned i = 0; i < ENTRIES_PER_PROGRAM; ++i) {
        const EditorEntry& e = entries[i];
        if (e.inUse == 0) {
            continue;
        }
        // One occurrence is filled per entry and copied for each of its days; only day and flagged
        // change between the copies.
        WeekOccurrence o;
        o.entry = i;
        const unsigned second = e.hour * 3600u + e.minute * 60u + e.second;
        o.timeShown = e.hour < HOUR_ITEMS && e.minute < MINUTE_ITEMS && e.second < SECOND_ITEMS;
        // 08:30:05 gives 8 * 3600 + 30 * 60 + 5 = 30605. A time out of range goes to 86399, so it
        // sorts to the end of its day and still fits the picture.
        o.secondOfDay = o.timeShown ? second : DAY_SECONDS - 1;
        o.type = e.type;
        o.zones = static_cast<std::uint16_t>(FieldValue(e, EntryField::Zones));
        o.power = static_cast<std::uint8_t>(FieldValue(e, EntryField::Power));
        o.label = SequenceText(i) + " " + PlayText(e);
        const unsigned days = DayMask(e);
        for (unsigned day = 0; day < WEEK_DAYS; ++day) {
            // Bit numbers here must match those of sharedDays, since the same day index tests both
            // masks.
            if ((days >> day & 1u) != 0) {
                o.day = day;
                o.flagged = (flaggedDays[i] >> day & 1u) != 0;
                plan.push_back(o);
            }
        }
    }
    // An entry occurs at most once a day, so day, time and entry together decide every pair and
    // the order is the same on each run.
    std::stable_sort(plan.begin(), plan.end(),
                     [](const WeekOccurrence& a, const WeekOccurrence& b) {
                         if (a.day != b.day) {
                             return a.day < b.day;
                         }
                         if (a.secondOfDay != b.secondOfDay) {
                             return a.secondOfDay < b.secondOfDay;
                         }
                         return a.entry < b.entry;
                     });
    return plan;
}

// Sweeps the labels from top to bottom, putting each in the leftmost column that is free again.
// With height 10 and tops 0, 5, 12, the first two take columns 0 and 1; the third starts after
// column 0 ends at 10 and reuses it, but still belongs to the group through the second, which ends
// at 15. All three get columns = 2. Tops must ascend, or a group could be closed too early.
std::vector<SideBySide> SideBySideColumns(const std::vector<double>& tops, double height) {
    std::vector<SideBySide> placed(tops.size());
    std::vector<double> columnEnds;  // of the group being built: where each column is free again
    std::size_t groupStart = 0;
    double groupEnd = 0;
    // The column count is known only once a group is complete, so it is written back to all its
    // labels here.
    const auto closeGroup = [&](std::size_t end) {
        for (std::size_t k = groupStart; k < end; ++k) {
            placed[k].columns = static_cast<unsigned>(columnEnds.size());
        }
        columnEnds.clear();
        groupStart = end;
    };
    for (std::size_t k = 0; k < tops.size(); ++k) {
        // A label that starts exactly where the group ends does not overlap it and opens a new
        // group.
        if (k > groupStart && tops[k] >= groupEnd) {
            closeGroup(k);
        }
        std::size_t column = 0;
        while (column < columnEnds.size() && columnEnds[column] > tops[k]) {
            ++column;
        }
        if (column == columnEnds.size()) {
            columnEnds.push_back(0);
        }
        columnEnds[column] = tops[k] + height;
        placed[k].column = static_cast<unsigned>(column);
        // The first label of a group sets the end afresh, so nothing carries over from the group
        // before.
        groupEnd = k == groupStart ? tops[k] + height : std::max(groupEnd, tops[k] + height);
    }
    // The last group has no successor to close it; with no labels this does nothing.
    closeGroup(tops.size());
    return placed;
}

namespace {

// Runs of `on` in order, each as its first and last position.
std::vector<std::pair<unsigned, unsigned>> Runs(const std::vector<bool>& on) {
    // Positions 0, 1 and 3 set give (0,1) and (3,3).
    std::vector<std::pair<unsigned, unsigned>> runs;
    for (unsigned k = 0; k < on.size(); ++k) {
        if (!on[k]) {
            continue;
        }
        if (!runs.empty() && runs.back().second + 1 == k) {
            runs.back().second = k;
        } else {
            runs.push_back({k, k});
        }
    }
    return runs;
}

// The runs written out: a run of three or more as first, `through`, last; shorter ones item by
// item, all separated by `separator`.
template <typename Name>
std::string JoinRuns(const std::vector<bool>& on, const char* through, const char* separator,
                     Name name) {
    std::string text;
    const auto add = [&](const std::string& part) {
        if (!text.empty()) {
            text += separator;
        }
        text += part;
    };
    for (const auto& [first, last] : Runs(on)) {
        // A difference of 2 means three items, so 周六 and 周日 stay listed singly.
        if (last - first >= 2) {
            add(name(first) + through + name(last));
        } else {
            for (unsigned k = first; k <= last; ++k) {
                add(name(k));
            }
        }
    }
    return text;
}

}  // namespace

std::string WeekdayNamesText(const EditorEntry& entry) {
    // Monday first: position k is weekday (k + 1) % 7 of the entry's Sunday-first boxes.
    static constexpr const char* NAMES[WEEK_DAYS] = {"周一", "周二", "周三", "周四",
                                                     "周五", "周六", "周日"};
    std::vector<bool> on(WEEK_DAYS);
    for (unsigned k = 0; k < WEEK_DAYS; ++k) {
        // Only a box holding exactly 1 counts. Position 0 reads box 1 (Monday) and position 6
        // reads box 0 (Sunday), so a run never wraps from Sunday to Monday.
        on[k] = entry.weekdays[(k + 1) % WEEK_DAYS] == 1;
    }
    return JoinRuns(on, "至", "、", [](unsigned k) { return std::string(NAMES[k]); });
}

// `flags` must hold at least `count` bytes; flag k stands for number k + 1.
std::string NumberRunsText(const std::uint8_t* flags, unsigned count) {
    std::vector<bool> on(count);
    for (unsigned k = 0; k < count; ++k) {
        on[k] = flags[k] == 1;
    }
    return JoinRuns(on, "-", ",", [](unsigned k) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%02u", k + 1);
        return std::string(digits);
    });
}

}  // namespace tarvex
