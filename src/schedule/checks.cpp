#include "schedule/checks.h"

#include <array>
#include <cstdio>
#include <iterator>

#include "schedule/entry_controls.h"
#include "schedule/list_text.h"

namespace tarvex {
namespace {

// Each day's bit in the weekday byte, Sunday first as WEEKDAY_NAMES.
constexpr std::array<std::uint8_t, 7> DAY_BITS = {0x80, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40};
constexpr std::uint8_t WEEKDAY_MASK = 0xFE;  // bit 0 stands for no day
constexpr std::uint8_t POWER_MASK = 0x0F;    // four outputs

// The fields the checks read, taken from the packed record as the unit will see it.
struct Fields {
    bool present;
    std::uint8_t hour, minute, second, weekdays, type, command, channel, power;
    std::uint16_t zones;
    std::array<std::uint16_t, 5> tracks;
};

std::uint16_t Word(const std::uint8_t* at) {
    return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}

Fields Read(const std::uint8_t* e) {
    Fields f{};
    f.present = e[entry_byte::PRESENCE] == PRESENCE_MARK;
    f.hour = e[entry_byte::HOUR];
    f.minute = e[entry_byte::MINUTE];
    f.second = e[entry_byte::SECOND];
    f.weekdays = e[entry_byte::WEEKDAYS] & WEEKDAY_MASK;
    f.type = e[entry_byte::TYPE];
    f.command = e[entry_byte::COMMAND];
    f.channel = e[entry_byte::FM_CHANNEL];
    f.power = e[entry_byte::POWER] & POWER_MASK;
    f.zones = Word(e + entry_byte::ZONES);
    for (std::size_t t = 0; t < f.tracks.size(); ++t) {
        f.tracks[t] = Word(e + entry_byte::TRACKS + 2 * t);
    }
    return f;
}

std::string Prefix(unsigned p, unsigned i) {
    return std::string(PROGRAM_NAMES[p]) + " " + SequenceText(i) + "：";
}

std::string Number(unsigned value, const char* format = "%u") {
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string DaysText(std::uint8_t weekdays) {
    std::string text;
    for (std::size_t d = 0; d < DAY_BITS.size(); ++d) {
        if ((weekdays & DAY_BITS[d]) != 0) {
            if (!text.empty()) {
                text += "、";
            }
            text += WEEKDAY_NAMES[d];
        }
    }
    return text;
}

std::string TimeText(const Fields& f) {
    char text[16];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", unsigned{f.hour}, unsigned{f.minute},
                  unsigned{f.second});
    return text;
}

bool SameTime(const Fields& a, const Fields& b) {
    return a.hour == b.hour && a.minute == b.minute && a.second == b.second;
}

// The values of an entry that no item of the page's selectors shows, joined for one text.
std::string UnshownValues(const Fields& f) {
    std::string parts;
    const auto add = [&parts](const char* what, unsigned value) {
        if (!parts.empty()) {
            parts += "、";
        }
        parts += what;
        parts += " ";
        parts += Number(value);
    };
    if (f.hour >= HOUR_ITEMS) {
        add("时", f.hour);
    }
    if (f.minute >= MINUTE_ITEMS) {
        add("分", f.minute);
    }
    if (f.second >= SECOND_ITEMS) {
        add("秒", f.second);
    }
    if (f.type >= TYPE_ITEMS) {
        add("节目类型", f.type);
    }
    if (f.command >= COMMAND_ITEMS) {
        add("控制命令", f.command);
    }
    if (f.type == TYPE_FM && f.channel > FM_CHANNEL_LIMIT) {
        add("FM频道", f.channel);
    }
    return parts;
}

bool NoTrack(const Fields& f) {
    if (f.command == CMD_GROUP) {
        for (std::uint16_t track : f.tracks) {
            if (track != 0) {
                return false;
            }
        }
        return true;
    }
    // Every other command, also one outside the list, plays track 1 alone.
    return f.tracks[0] == 0;
}

void CheckEntry(const std::array<Fields, ENTRIES_PER_PROGRAM>& fields, unsigned p, unsigned i,
                std::vector<Finding>& out) {
    const Fields& f = fields[i];
    const auto add = [&](FindingKind kind, std::string text, unsigned other = NO_OTHER_ENTRY) {
        out.push_back({p, i, other, kind, Prefix(p, i) + text});
    };
    if (f.weekdays == 0) {
        add(FindingKind::NoWeekday, "没有选择星期，永远不会播放。");
    } else {
        for (unsigned j = 0; j < i; ++j) {
            const Fields& g = fields[j];
            const std::uint8_t shared = f.weekdays & g.weekdays;
            if (g.present && shared != 0 && SameTime(f, g)) {
                add(FindingKind::SameTime,
                    "与 " + SequenceText(j) + " 同在" + DaysText(shared) + " " + TimeText(f) +
                        "，设备播放哪一条无法确定。",
                    j);
                break;
            }
        }
    }
    if (f.type == TYPE_MP3 && NoTrack(f)) {
        add(FindingKind::NothingToPlay, f.command == CMD_GROUP
                                            ? "分组播放的五个曲目都是0，没有可播放的内容。"
                                            : "曲目是0，没有可播放的内容。");
    }
    if ((f.type == TYPE_MP3 || f.type == TYPE_FM) && f.zones == 0 && f.power == 0) {
        add(FindingKind::PlaysNowhere, "没有打开任何分区和电源，播放时哪里都听不到。");
    }
    const std::string unshown = UnshownValues(f);
    if (!unshown.empty()) {
        add(FindingKind::UnshownValue, unshown + " 不在页面的选择范围内，列表只显示数字。");
    }
}

}  // namespace

std::vector<Finding> CheckProgram(const ProgramTable& table, unsigned p) {
    std::vector<Finding> out;
    if (p >= PROGRAM_COUNT) {
        return out;
    }
    std::array<Fields, ENTRIES_PER_PROGRAM> fields;
    for (unsigned i = 0; i < ENTRIES_PER_PROGRAM; ++i) {
        fields[i] = Read(table.Entry(p, i));
    }
    for (unsigned i = 0; i < ENTRIES_PER_PROGRAM; ++i) {
        if (fields[i].present) {
            CheckEntry(fields, p, i, out);
        }
    }
    return out;
}

std::vector<Finding> CheckSchedule(const ProgramTable& table) {
    std::vector<Finding> out;
    for (unsigned p = 0; p < PROGRAM_COUNT; ++p) {
        std::vector<Finding> program = CheckProgram(table, p);
        out.insert(out.end(), std::make_move_iterator(program.begin()),
                   std::make_move_iterator(program.end()));
    }
    return out;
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
