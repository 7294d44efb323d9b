/*
 * Computes weekdays and packs local dates and times into clock bytes. For a set on the second,
 * MsToNextSecond gives the wait and LocalClockNearestSecond the time to send after it. Both take
 * the moment as a parameter, and the versions without one pass in the current time.
 */
#include "link/clock.h"

#include <ctime>

namespace tarvex {

int WeekdayOfDate(int year, int month, int day) {
    // Days from civil (H. Hinnant): day 0 is 1970-01-01, a Thursday.
    year -= month <= 2 ? 1 : 0;
    // Integer division truncates toward zero, so negative years are first lowered by 399: year -1
    // gives -400 / 400 = -1.
    const int era = (year >= 0 ? year : year - 399) / 400;
    const int yoe = year - era * 400;
    // Months count from March, which puts the leap day at the year's end: 1 March is day 0.
    const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const long days = static_cast<long>(era) * 146097 + doe - 719468;
    // Adding 7 keeps dates before 1970 from leaving a negative remainder.
    return static_cast<int>(((days + 4) % 7 + 7) % 7);
}

ClockBytes ComposeClockBytes(int year, int month, int day, int hour, int minute, int second) {
    // Sunday comes back as 0 but is sent as 7; the other days agree.
    const int weekday = WeekdayOfDate(year, month, day);
    return ClockBytes{static_cast<std::uint8_t>((year - 2000) & 0xFF),
                      static_cast<std::uint8_t>(month),
                      static_cast<std::uint8_t>(day),
                      static_cast<std::uint8_t>(hour),
                      static_cast<std::uint8_t>(minute),
                      static_cast<std::uint8_t>(second),
                      static_cast<std::uint8_t>(weekday == 0 ? 7 : weekday)};
}

namespace {

ClockBytes LocalClockOf(std::time_t at) {
    std::tm local{};
    ::localtime_r(&at, &local);
    return ComposeClockBytes(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                             local.tm_min, local.tm_sec);
}

// Just after the turn, not on it: a wake-up a hair early must not still see the old second.
constexpr auto PAST_THE_TURN = std::chrono::milliseconds(1);

}  // namespace

ClockBytes LocalClockNow() {
    return LocalClockOf(std::time(nullptr));
}

unsigned MsToNextSecond(std::chrono::system_clock::time_point now) {
    using namespace std::chrono;
    const auto intoSecond = now - floor<seconds>(now);
    // Rounding up keeps the wait from ending short: 400.5 ms into a second leaves 599.5, plus 1 is
    // 600.5, so 601.
    return static_cast<unsigned>(
        ceil<milliseconds>(seconds(1) - intoSecond + PAST_THE_TURN).count());
}

ClockBytes LocalClockNearestSecond(std::chrono::system_clock::time_point now) {
    using namespace std::chrono;
    // A wake-up at 4.998 seconds still gives second 5, where LocalClockNow would give 4.
    const auto nearest = round<seconds>(now);
    return LocalClockOf(system_clock::to_time_t(system_clock::time_point(nearest)));
}

unsigned MsToNextLocalSecond() {
    return MsToNextSecond(std::chrono::system_clock::now());
}

ClockBytes LocalClockNearestSecond() {
    return LocalClockNearestSecond(std::chrono::system_clock::now());
}

}  // namespace tarvex
