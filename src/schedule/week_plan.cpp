#include "schedule/week_plan.h"

#include <algorithm>
#include <array>

#include "schedule/list_text.h"

namespace tarvex {
namespace {

std::uint16_t Word(const std::uint8_t* at) {
    return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}

}  // namespace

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
        if (table.Entry(p, i)[entry_byte::PRESENCE] == PRESENCE_MARK) {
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
    const auto days = [&entries](unsigned i) {
        unsigned mask = 0;
        for (unsigned day = 0; day < WEEK_DAYS; ++day) {
            mask |= entries[i].weekdays[day] == 1 ? 1u << day : 0u;
        }
        return mask;
    };
    // The days on which each entry is marked: every day for what is wrong with the entry itself;
    // for a clash, both sides, either of which may be the one to move, on the days they share.
    std::array<unsigned, ENTRIES_PER_PROGRAM> flaggedDays{};
    for (const Finding& f : findings) {
        if (f.program != p || f.entry >= ENTRIES_PER_PROGRAM) {
            continue;
        }
        if (f.kind == FindingKind::SameTime && f.other < ENTRIES_PER_PROGRAM) {
            const unsigned shared = days(f.entry) & days(f.other);
            flaggedDays[f.entry] |= shared;
            flaggedDays[f.other] |= shared;
        } else {
            flaggedDays[f.entry] = (1u << WEEK_DAYS) - 1;
        }
    }
    for (unsigned i = 0; i < ENTRIES_PER_PROGRAM; ++i) {
        const EditorEntry& e = entries[i];
        if (e.inUse == 0) {
            continue;
        }
        const std::uint8_t* raw = table.Entry(p, i);
        WeekOccurrence o;
        o.entry = i;
        const unsigned second = e.hour * 3600u + e.minute * 60u + e.second;
        o.timeShown = e.hour < 24 && e.minute < 60 && e.second < 60;
        o.secondOfDay = o.timeShown ? second : DAY_SECONDS - 1;
        o.type = e.type;
        o.zones = Word(raw + entry_byte::ZONES);
        o.power = raw[entry_byte::POWER] & 0x0F;
        o.label = SequenceText(i) + " " + PlayText(e);
        for (unsigned day = 0; day < WEEK_DAYS; ++day) {
            if (e.weekdays[day] == 1) {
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
