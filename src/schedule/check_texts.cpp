// The words of the schedule checks' findings, in the window's Chinese and in its English (which
// the command line shows as well).
#include <string>

#include "schedule/checks.h"
#include "schedule/list_text.h"

namespace tarvex {
namespace {

// Bit d of `days` stands for weekday d, the numbering WeekdayName is called with: 34 is binary
// 100010, so weekdays 1 and 5 are named, in that order. Bits from WEEKDAY_COUNT up are ignored,
// and a mask of 0 gives an empty text.
std::string DaysText(unsigned days, Language language) {
    std::string text;
    for (int d = 0; d < WEEKDAY_COUNT; ++d) {
        if ((days >> d & 1u) != 0) {
            if (!text.empty()) {
                text += language == Language::English ? ", " : "、";
            }
            text += WeekdayName(static_cast<std::size_t>(d), language);
        }
    }
    return text;
}

// The results are string literals, so the pointers stay valid for the whole run and no caller
// frees them. A new part needs a case in both switches; without one it gets an empty name.
const char* PartName(UnshownPart part, Language language) {
    if (language == Language::English) {
        switch (part) {
            case UnshownPart::Hour:
                return "Hour";
            case UnshownPart::Minute:
                return "Minute";
            case UnshownPart::Second:
                return "Second";
            case UnshownPart::Type:
                return "Type";
            case UnshownPart::Command:
                return "Command";
            case UnshownPart::Channel:
                return "FM channel";
        }
        return "";
    }
    switch (part) {
        case UnshownPart::Hour:
            return "时";
        case UnshownPart::Minute:
            return "分";
        case UnshownPart::Second:
            return "秒";
        case UnshownPart::Type:
            return "节目类型";
        case UnshownPart::Command:
            return "控制命令";
        case UnshownPart::Channel:
            return "FM频道";
    }
    return "";
}

// Items keep the order in which the check collected them: Hour 25 and Second 61 read "Hour 25,
// Second 61". The first operand is made a std::string because two plain C strings cannot be joined
// with +.
std::string UnshownText(const std::vector<UnshownItem>& items, Language language) {
    std::string text;
    for (const UnshownItem& item : items) {
        if (!text.empty()) {
            text += language == Language::English ? ", " : "、";
        }
        text += std::string(PartName(item.part, language)) + " " + std::to_string(item.value);
    }
    return text;
}

// Each case reads only the fields that CheckEntry fills for that kind: `other`, `sharedDays` and
// the time for SameTime, `group` for NothingToPlay, `unshown` for UnshownValue. For other kinds
// those fields carry no finding of their own.
std::string EnglishReason(const Finding& f) {
    switch (f.kind) {
        case FindingKind::NoWeekday:
            return "No weekday chosen: it never plays.";
        case FindingKind::SameTime:
            return "Same time as entry " + SequenceText(f.other) + " on " +
                   DaysText(f.sharedDays, Language::English) + " at " +
                   TimeText(f.hour, f.minute, f.second) +
                   ": which of them the unit plays cannot be told.";
        case FindingKind::NothingToPlay:
            return f.group ? "All five tracks of the group play are 0: there is nothing to play."
                           : "The track is 0: there is nothing to play.";
        case FindingKind::PlaysNowhere:
            return "No zone and no power output is on: it is heard nowhere.";
        case FindingKind::UnshownValue:
            return UnshownText(f.unshown, Language::English) +
                   " outside the page's choices: the list shows the number only.";
    }
    return {};
}

}  // namespace

// English is handed off at once, so the switch below holds only the Chinese wording. A new
// FindingKind needs a case here, in EnglishReason and in FindingKindName; without one the text
// comes out empty.
std::string FindingReason(const Finding& f, Language language) {
    if (language == Language::English) {
        return EnglishReason(f);
    }
    switch (f.kind) {
        case FindingKind::NoWeekday:
            return "没有选择星期，永远不会播放。";
        case FindingKind::SameTime:
            return "与 " + SequenceText(f.other) + " 同在" + DaysText(f.sharedDays, language) +
                   " " + TimeText(f.hour, f.minute, f.second) + "，设备播放哪一条无法确定。";
        case FindingKind::NothingToPlay:
            return f.group ? "分组播放的五个曲目都是0，没有可播放的内容。"
                           : "曲目是0，没有可播放的内容。";
        case FindingKind::PlaysNowhere:
            return "没有打开任何分区和电源，播放时哪里都听不到。";
        case FindingKind::UnshownValue:
            return UnshownText(f.unshown, language) + " 不在页面的选择范围内，列表只显示数字。";
    }
    return {};
}

// Puts the program and the entry number in front of the reason, for places where the finding
// stands alone. The Chinese branch can call FindingReason with `language` because English has
// already returned.
std::string FindingText(const Finding& f, Language language) {
    // Keeps the index into the program names in range: a position from PROGRAM_COUNT up is shown
    // under the name of program 0.
    const unsigned p = f.program < PROGRAM_COUNT ? f.program : 0;
    if (language == Language::English) {
        return std::string(ProgramName(p, language)) + " Entry " + SequenceText(f.entry) + ": " +
               EnglishReason(f);
    }
    return std::string(PROGRAM_NAMES[p]) + " " + SequenceText(f.entry) + "：" + FindingReason(f);
}

// A short label for the kind alone, without the finding's details. It takes no language and is
// Chinese in every case.
const char* FindingKindName(FindingKind kind) {
    switch (kind) {
        case FindingKind::NoWeekday:
            return "星期";
        case FindingKind::SameTime:
            return "同时";
        case FindingKind::NothingToPlay:
            return "无曲目";
        case FindingKind::PlaysNowhere:
            return "无输出";
        case FindingKind::UnshownValue:
            return "超范围";
    }
    return "";
}

}  // namespace tarvex
