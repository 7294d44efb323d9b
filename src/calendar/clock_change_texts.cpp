// The clock-change warning in the window's words, Chinese and English.
#include <cstdlib>

#include "calendar/clock_change.h"

namespace tarvex::calendar {

namespace {

// For the clock's weekday 1..7, Monday first.
const char* const WEEKDAYS[] = {"周一", "周二", "周三", "周四", "周五", "周六", "周日"};
const char* const WEEKDAYS_EN[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

// "1 小时", "30 分钟", "1 小时 30 分钟"; "1 hour", "30 minutes", "1 hour 30 minutes".
std::string Amount(long seconds, Language language) {
    const bool english = language == Language::English;
    // The sign is dropped, since ClockChangeText words the direction itself. Seconds beyond a
    // whole minute go unsaid: 5400 seconds make 90 minutes, worded as 1 hour 30 minutes.
    const long minutes = std::labs(seconds) / 60;
    // The English unit takes an s for any count but 1; the Chinese one has no plural.
    const auto unit = [&](long n, const char* zh, const char* en) {
        return std::to_string(n) +
               (english ? std::string(" ") + en + (n == 1 ? "" : "s") : std::string(" ") + zh);
    };
    std::string text;
    if (minutes / 60 != 0) {
        text = unit(minutes / 60, "小时", "hour");
    }
    if (minutes % 60 != 0) {
        // The space is needed only after an hour part; a shift under an hour starts with its
        // minutes.
        text += (text.empty() ? "" : " ") + unit(minutes % 60, "分钟", "minute");
    }
    // The text is still empty only for a shift under one minute, which is then given in seconds.
    return text.empty() ? unit(std::labs(seconds), "秒", "second") : text;
}

}  // namespace

std::string ClockChangeText(const ClockChange& change, Language language) {
    // The weekday counts from 1, hence the - 1 below; a 0 would wrap, being unsigned, and index
    // far outside the tables.
    const unsigned weekday = ClockWeekday(change.date);
    const std::string amount = Amount(change.shift, language);
    if (language == Language::English) {
        return DateText(change.date) + " (" + WEEKDAYS_EN[weekday - 1] + "): local time goes " +
               (change.shift > 0 ? "forward " : "back ") + amount +
               " (daylight saving): the unit's clock is " + amount +
               " off local time until its next clock set.";
    }
    return DateText(change.date) + "（" + WEEKDAYS[weekday - 1] + "）本地时间" +
           (change.shift > 0 ? "拨快 " : "拨慢 ") + amount +
           "（夏令时）：设备的时钟在下次校时前与本地时间相差 " + amount + "。";
}

}  // namespace tarvex::calendar
