// A date as the calendar tests write it: D(2027, 5, 8).
#pragma once

#include <chrono>

#include "calendar/calendar.h"

inline tarvex::calendar::Date D(int y, unsigned m, unsigned d) {
    return tarvex::calendar::Date{std::chrono::year(y), std::chrono::month(m), std::chrono::day(d)};
}
