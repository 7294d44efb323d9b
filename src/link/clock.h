// The seven clock bytes a clock set sends.
#pragma once

#include <array>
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

}  // namespace tarvex
