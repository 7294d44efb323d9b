// The words of the schedule checks' findings, in the window's Chinese (which the command line
// shows as well).
#include <string>

#include "schedule/checks.h"
#include "schedule/list_text.h"

namespace tarvex {
namespace {

std::string DaysText(unsigned days) {
    std::string text;
    for (int d = 0; d < WEEKDAY_COUNT; ++d) {
        if ((days >> d & 1u) != 0) {
            if (!text.empty()) {
                text += "、";
            }
            text += WEEKDAY_NAMES[static_cast<std::size_t>(d)];
        }
    }
    return text;
}

const char* PartName(UnshownPart part) {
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

std::string UnshownText(const std::vector<UnshownItem>& items) {
    std::string text;
    for (const UnshownItem& item : items) {
        if (!text.empty()) {
            text += "、";
        }
        text += std::string(PartName(item.part)) + " " + std::to_string(item.value);
    }
    return text;
}

}  // namespace

std::string FindingReason(const Finding& f) {
    switch (f.kind) {
        case FindingKind::NoWeekday:
            return "没有选择星期，永远不会播放。";
        case FindingKind::SameTime:
            return "与 " + SequenceText(f.other) + " 同在" + DaysText(f.sharedDays) + " " +
                   TimeText(f.hour, f.minute, f.second) + "，设备播放哪一条无法确定。";
        case FindingKind::NothingToPlay:
            return f.group ? "分组播放的五个曲目都是0，没有可播放的内容。"
                           : "曲目是0，没有可播放的内容。";
        case FindingKind::PlaysNowhere:
            return "没有打开任何分区和电源，播放时哪里都听不到。";
        case FindingKind::UnshownValue:
            return UnshownText(f.unshown) + " 不在页面的选择范围内，列表只显示数字。";
    }
    return {};
}

std::string FindingText(const Finding& f) {
    const unsigned p = f.program < PROGRAM_COUNT ? f.program : 0;
    return std::string(PROGRAM_NAMES[p]) + " " + SequenceText(f.entry) + "：" + FindingReason(f);
}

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
