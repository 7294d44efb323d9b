// The coming week's clock changes that the program page warns of, with the offset of local time
// given by the test, and the warning's words.
#include <gtest/gtest.h>

#include "calendar/clock_change.h"
#include "dates.h"

using namespace tarvex::calendar;

namespace {

// Central Europe: summer time from 2027-03-28 to 2027-10-30.
long Europe(Date date) {
    const auto at = std::chrono::sys_days(date);
    // The end is exclusive: 30 October is the last summer date and 31 October already has the
    // winter offset.
    const bool summer =
        at >= std::chrono::sys_days(D(2027, 3, 28)) && at < std::chrono::sys_days(D(2027, 10, 31));
    // Offsets are seconds east of UTC, so 28 March has 7200 against 3600 the day before, a shift
    // of +3600.
    return summer ? 7200 : 3600;
}

// Lord Howe Island moves its clocks by half an hour.
long HalfHour(Date date) {
    // From 4 April the offset falls from 39600 to 37800 seconds, a shift of -1800. Only this one
    // change is modelled.
    return std::chrono::sys_days(date) >= std::chrono::sys_days(D(2027, 4, 4)) ? 37800 : 39600;
}

struct Case {
    const char* what;
    Date today;
    long (*offsetAt)(Date);
    std::vector<ClockChange> changes;
};

TEST(ClockChange, TheComingWeeksChangesWithTheirShift) {
    // The window is today and the six days after it. From 22 March it ends on the 28th and finds
    // the change; from the 21st it ends on the 27th and finds none. With today on the 28th the
    // change still counts, which takes a comparison with the day before today.
    const Case cases[] = {
        {"forward on the Sunday ahead", D(2027, 3, 22), Europe, {{D(2027, 3, 28), 3600}}},
        {"on the seventh day, today counted", D(2027, 3, 22), Europe, {{D(2027, 3, 28), 3600}}},
        {"past the week", D(2027, 3, 21), Europe, {}},
        {"in the night before today", D(2027, 3, 28), Europe, {{D(2027, 3, 28), 3600}}},
        {"the day after", D(2027, 3, 29), Europe, {}},
        {"back in autumn", D(2027, 10, 27), Europe, {{D(2027, 10, 31), -3600}}},
        {"a summer week", D(2027, 7, 5), Europe, {}},
        {"half an hour back", D(2027, 4, 1), HalfHour, {{D(2027, 4, 4), -1800}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClockChangesAhead(c.today, c.offsetAt), c.changes) << c.what;
    }
}

// The sign of the shift chooses forward or back, and the amount is written without it. 5400
// seconds become 1 hour 30 minutes, and -1800 gives 30 minutes with no hour part. Without a
// language argument the text is Chinese.
TEST(ClockChange, TheWarningNamesTheDateTheWayAndTheAmount) {
    EXPECT_EQ(ClockChangeText({D(2027, 3, 28), 3600}),
              "2027-03-28（周日）本地时间拨快 1 小时（夏令时）：设备的时钟在下次校时前与本地时间"
              "相差 1 小时。");
    EXPECT_EQ(ClockChangeText({D(2027, 10, 31), -3600}),
              "2027-10-31（周日）本地时间拨慢 1 小时（夏令时）：设备的时钟在下次校时前与本地时间"
              "相差 1 小时。");
    EXPECT_EQ(ClockChangeText({D(2027, 4, 5), -1800}),
              "2027-04-05（周一）本地时间拨慢 30 分钟（夏令时）：设备的时钟在下次校时前与本地时间"
              "相差 30 分钟。");
    EXPECT_EQ(ClockChangeText({D(2027, 4, 6), 5400}),
              "2027-04-06（周二）本地时间拨快 1 小时 30 分钟（夏令时）：设备的时钟在下次校时前与"
              "本地时间相差 1 小时 30 分钟。");
    EXPECT_EQ(ClockChangeText({D(2027, 3, 28), 3600}, tarvex::Language::English),
              "2027-03-28 (Sun): local time goes forward 1 hour (daylight saving): the unit's "
              "clock is 1 hour off local time until its next clock set.");
    EXPECT_EQ(ClockChangeText({D(2027, 4, 6), -5400}, tarvex::Language::English),
              "2027-04-06 (Tue): local time goes back 1 hour 30 minutes (daylight saving): the "
              "unit's clock is 1 hour 30 minutes off local time until its next clock set.");
}

}  // namespace
