#include "schedule/week_plan.h"

#include <algorithm>
#include <array>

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
        if (f.program != p || f.entry >= ENTRIES_PER_PROGRAM) {
            continue;
        }
        if (f.kind == FindingKind::SameTime && f.other < ENTRIES_PER_PROGRAM) {
            flaggedDays[f.entry] |= f.sharedDays;
            flaggedDays[f.other] |= f.sharedDays;
        } else {
            flaggedDays[f.entry] = (1u << WEEK_DAYS) - 1;
        }
    }
    for (unsigned i = 0; i < ENTRIES_PER_PROGRAM; ++i) {
        const EditorEntry& e = entries[i];
        if (e.inUse == 0) {
            continue;
        }
        WeekOccurrence o;
        o.entry = i;
        const unsigned second = e.hour * 3600u + e.minute * 60u + e.second;
        o.timeShown = e.hour < HOUR_ITEMS && e.minute < MINUTE_ITEMS && e.second < SECOND_ITEMS;
        o.secondOfDay = o.timeShown ? second : DAY_SECONDS - 1;
        o.type = e.type;
        o.zones = static_cast<std::uint16_t>(FieldValue(e, EntryField::Zones));
        o.power = static_cast<std::uint8_t>(FieldValue(e, EntryField::Power));
        o.label = SequenceText(i) + " " + PlayText(e);
        const unsigned days = DayMask(e);
        for (unsigned day = 0; day < WEEK_DAYS; ++day) {
            if ((days >> day & 1u) != 0) {
                o.day = day;
                o.flagged = (flaggedDays[i] >> day & 1u) != 0;
                plan.push_back(o);
            }
        }
    }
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

std::vector<double> StackTops(const std::vector<double>& wanted, double height) {
    std::vector<double> tops;
    tops.reserve(wanted.size());
    for (double w : wanted) {
        tops.push_back(tops.empty() ? w : std::max(w, tops.back() + height));
    }
    return tops;
}

}  // namespace tarvex
