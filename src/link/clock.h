// The seven clock bytes a clock set sends.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>

namespace tarvex {

// year - 2000, month, day, hour, minute, second, weekday (Monday 1 .. Sunday 7).
using ClockBytes = std::array<std::uint8_t, 7>;

// Weekday of a civil date: 0 Sunday .. 6 Saturday (proleptic Gregorian).
int WeekdayOfDate(int year, int month, int day);

// Composes the clock bytes from a date and a time; the weekday is computed from the date and the
// year byte keeps the low 8 bits of year - 2000.
ClockBytes ComposeClockBytes(int year, int month, int day, int hour, int minute, int second);

// This computer's local date and time of the moment of the call, composed as above.
ClockBytes LocalClockNow();

// A clock set on the second: the clock frame waits until this computer's clock turns to a new
// second and carries that second, so the unit's clock starts the second where the computer's
// does. The milliseconds from `now` to just after the next turn of the second, 2 to 1001.
unsigned MsToNextSecond(std::chrono::system_clock::time_point now);
// The local date and time of the second nearest to `now`: called just after a turn it gives the
// second just begun, and a timer that wakes a little early gets that second all the same.
ClockBytes LocalClockNearestSecond(std::chrono::system_clock::time_point now);
// Both of the moment of the call.
unsigned MsToNextLocalSecond();
ClockBytes LocalClockNearestSecond();

}  // namespace tarvex
