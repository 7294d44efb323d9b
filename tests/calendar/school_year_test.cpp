// A school year against an oracle that shares nothing with the compiler but the table's own
// reader: 365 nights, each compiling the week ahead from a schedule of 40 entries and a calendar
// of ten holidays (one to fourteen days), four make-up days and a change to summer time; on
// every date of every compiled week, the entries the unit plays (present, with that date's
// weekday bit) are exactly those the calendar says play that day.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "calendar/week_compile.h"

using namespace tarvex;
using namespace tarvex::calendar;

namespace {

// The oracle's own dates: a day counter with its own weekday, no std::chrono.
struct PlainDate {
    int y;
    int m;
    int d;
};

bool Leap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int MonthDays(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && Leap(y) ? 29 : days[m - 1];
}

PlainDate Next(PlainDate date) {
    if (++date.d > MonthDays(date.y, date.m)) {
        date.d = 1;
        if (++date.m > 12) {
            date.m = 1;
            ++date.y;
        }
    }
    return date;
}

// Sakamoto's rule: 0 Sunday .. 6 Saturday, the page's weekday flag index.
int FlagOf(PlainDate date) {
    static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    int y = date.y;
    if (date.m < 3) {
        y -= 1;
    }
    return (y + y / 4 - y / 100 + y / 400 + t[date.m - 1] + date.d) % 7;
}

int Serial(PlainDate date) {
    return date.y * 10000 + date.m * 100 + date.d;
}

Date ToChrono(PlainDate date) {
    return Date{std::chrono::year(date.y), std::chrono::month(static_cast<unsigned>(date.m)),
                std::chrono::day(static_cast<unsigned>(date.d))};
}

struct Special {
    const char* name;
    PlainDate first;
    PlainDate last;
    int playAsFlag;  // -1 silent, else the page flag index whose entries play
};

// The school year 2026-09-01 .. 2027-08-31.
const Special SPECIALS[] = {
    {"Founders' Day", {2026, 9, 18}, {2026, 9, 18}, -1},
    {"Autumn break", {2026, 10, 26}, {2026, 11, 1}, -1},
    {"Make-up Saturday", {2026, 11, 7}, {2026, 11, 7}, 1},  // plays Monday
    {"Winter break", {2026, 12, 21}, {2027, 1, 3}, -1},     // fourteen days, over the new year
    {"Staff day", {2027, 1, 25}, {2027, 1, 25}, -1},
    {"Half term", {2027, 2, 15}, {2027, 2, 19}, -1},
    {"Make-up Sunday", {2027, 2, 28}, {2027, 2, 28}, 5},  // plays Friday
    {"Spring break", {2027, 3, 29}, {2027, 4, 9}, -1},    // the week after summer time starts
    {"May Day", {2027, 5, 1}, {2027, 5, 1}, -1},
    {"Make-up Saturday 2", {2027, 5, 8}, {2027, 5, 8}, 3},  // plays Wednesday
    {"Whitsun", {2027, 5, 17}, {2027, 5, 21}, -1},
    {"Make-up Saturday 3", {2027, 6, 12}, {2027, 6, 12}, 1},
    {"Summer break", {2027, 7, 19}, {2027, 8, 31}, -1},
    {"Sports day", {2027, 6, 25}, {2027, 6, 25}, -1},
};

const Special* SpecialOn(PlainDate date) {
    for (const Special& s : SPECIALS) {
        if (Serial(s.first) <= Serial(date) && Serial(date) <= Serial(s.last)) {
            return &s;
        }
    }
    return nullptr;
}

// 40 entries over programs 1 and 2 with weekday sets from a fixed generator, a few on no day.
ProgramTable Schedule(std::vector<std::array<bool, 7>>& days) {
    ProgramTable table;
    InitProgramTable(table);
    unsigned seed = 20260901;
    for (unsigned n = 0; n < 40; ++n) {
        seed = seed * 1103515245u + 12345u;
        EditorEntry e{};
        e.inUse = 1;
        e.hour = static_cast<std::uint8_t>(7 + n % 10);
        e.minute = static_cast<std::uint8_t>((n * 7) % 60);
        std::array<bool, 7> set{};
        for (int d = 0; d < 7; ++d) {
            set[static_cast<std::size_t>(d)] = ((seed >> (8 + d)) & 1u) != 0;
            e.weekdays[d] = set[static_cast<std::size_t>(d)] ? 1 : 0;
        }
        e.type = TYPE_MP3;
        e.tracks[0] = static_cast<std::uint16_t>(n + 1);
        e.zones[n % 16] = 1;
        DeviceEntry record{};
        PackEntry(e, record);
        StoreEntry(table, n / 20, n % 20 * 3, record);
        days.push_back(set);
    }
    return table;
}

using Playing = std::set<std::pair<unsigned, unsigned>>;

// What the unit plays on a date of weekday flag `flag` with `table`: present entries with the bit.
Playing UnitPlays(const ProgramTable& table, int flag) {
    Playing playing;
    for (unsigned p = 0; p < PROGRAM_COUNT; ++p) {
        EditorEntries entries;
        LoadProgram(table, p, entries);
        for (unsigned i = 0; i < ENTRIES_PER_PROGRAM; ++i) {
            if (entries[i].inUse != 0 && entries[i].weekdays[flag] == 1) {
                playing.insert({p, i});
            }
        }
    }
    return playing;
}

TEST(SchoolYear, EveryNightsWeekPlaysWhatTheCalendarSays) {
    std::vector<std::array<bool, 7>> days;
    const ProgramTable schedule = Schedule(days);
    // The entries of the schedule on each weekday flag, as the oracle counts them.
    auto scheduled = [&](int flag) {
        Playing playing;
        for (unsigned n = 0; n < days.size(); ++n) {
            if (days[n][static_cast<std::size_t>(flag)]) {
                playing.insert({n / 20, n % 20 * 3});
            }
        }
        return playing;
    };
    Calendar calendar;
    for (const Special& s : SPECIALS) {
        CalendarItem item;
        item.name = s.name;
        item.first = ToChrono(s.first);
        item.last = ToChrono(s.last);
        item.rule = s.playAsFlag < 0 ? DayRule::Silent : DayRule::PlayAs;
        item.playAs =
            s.playAsFlag < 0 ? 0 : (s.playAsFlag == 0 ? 7u : static_cast<unsigned>(s.playAsFlag));
        item.origin = s.name;
        calendar.items.push_back(item);
    }
    ASSERT_FALSE(CheckCalendar(calendar));

    unsigned nights = 0;
    unsigned silentDates = 0;
    unsigned madeUpDates = 0;
    for (PlainDate night = {2026, 9, 1}; Serial(night) <= Serial({2027, 8, 31});
         night = Next(night)) {
        ++nights;
        const CompiledWeek week = CompileWeek(schedule, calendar, ToChrono(night));
        PlainDate date = night;
        for (unsigned k = 0; k < COMPILED_DAYS; ++k, date = Next(date)) {
            const Special* special = SpecialOn(date);
            const Playing expected = special == nullptr        ? scheduled(FlagOf(date))
                                     : special->playAsFlag < 0 ? Playing{}
                                                               : scheduled(special->playAsFlag);
            ASSERT_EQ(UnitPlays(week.table, FlagOf(date)), expected)
                << "night " << Serial(night) << ", date " << Serial(date);
            if (k == 0 && special != nullptr) {
                ++(special->playAsFlag < 0 ? silentDates : madeUpDates);
            }
        }
    }
    EXPECT_EQ(nights, 365u);
    EXPECT_EQ(madeUpDates, 4u);
    EXPECT_GT(silentDates, 60u);
}

TEST(SchoolYear, TheWeekOfTheChangeToSummerTimeIsNamed) {
    // Central European time, as a fixed table: the oracle for the system's zone is the zone's
    // own rule, the last Sunday of March.
    const UtcOffsetAt offset = [](Date date) {
        return std::chrono::sys_days(date) >= std::chrono::sys_days(ToChrono({2027, 3, 28}))
                   ? 7200L
                   : 3600L;
    };
    EXPECT_EQ(OffsetChanges(ToChrono({2027, 3, 25}), COMPILED_DAYS, offset),
              (std::vector<Date>{ToChrono({2027, 3, 28})}));
}

}  // namespace
