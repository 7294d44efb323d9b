// The texts the schedule list shows for an entry, shared by the window and the command line: the
// names of the programs, types, commands and weekdays, and each field's text, built from the one
// field list (entry_fields.h).
#pragma once

#include <array>
#include <string>

#include "schedule/entry_fields.h"
#include "schedule/language.h"
#include "schedule/program_table.h"

namespace tarvex {

inline constexpr std::array<const char*, 4> PROGRAM_NAMES = {"第一套程序", "第二套程序",
                                                             "第三套程序", "第四套程序"};
inline constexpr std::array<const char*, 3> TYPE_NAMES = {"MP3", "FM", "关闭"};
inline constexpr std::array<const char*, 5> COMMAND_NAMES = {"单曲播放", "循序播放", "单曲循环",
                                                             "全部循环", "分组播放"};
// Sunday first, as the page's weekday boxes stand.
inline constexpr std::array<const char*, WEEKDAY_COUNT> WEEKDAY_NAMES = {
    "周日", "周一", "周二", "周三", "周四", "周五", "周六"};
inline constexpr std::array<const char*, 8> LIST_HEADINGS = {
    "序号", "时间", "星期", "曲目类型", "控制命令", "曲目/频道", "电源开关", "分区开关"};
inline constexpr std::array<int, 8> LIST_WIDTHS = {50, 80, 130, 90, 110, 110, 200, 600};
// The columns after the sequence number, which the fields fill.
constexpr std::size_t FIELD_COLUMNS = LIST_HEADINGS.size() - 1;

// The names above in `language`: the Chinese ones as they stand, or their English words.
const char* ProgramName(std::size_t program, Language language);
const char* TypeName(std::size_t type, Language language);
const char* CommandName(std::size_t command, Language language);
const char* WeekdayName(std::size_t day, Language language);
const char* ListHeading(std::size_t column, Language language);

// The name of a type, or the raw number for a type no list holds (a file may carry any byte).
std::string TypeText(std::uint8_t type, Language language = Language::Chinese);
// The name of a command, or the raw number for a command outside the list.
std::string CommandText(std::uint8_t command, Language language = Language::Chinese);

// A time of day as the list writes it, "08:00:00" (a raw file value past the day as it is).
std::string TimeText(unsigned hour, unsigned minute, unsigned second);

// The text of one field's value in the list's words, whether or not the list shows it: the time
// "08:00:00", weekdays "1,2,3,4,5,", the type's and the command's names, a track or the channel
// as a plain number, power outputs "01,02,", zones "01,16,". A field the entry does not keep
// (FieldHeld) gives an empty text, as does an empty set.
std::string FieldText(const EditorEntry& entry, EntryField field,
                      Language language = Language::Chinese);

// Columns 1 to 7 of a row (time, weekdays, type, command, tracks, power, zones): each field the
// list shows (FieldShown) in its column. An entry not in use gives seven empty texts.
std::array<std::string, FIELD_COLUMNS> EntryColumns(const EditorEntry& entry,
                                                    Language language = Language::Chinese);

// Column 0: the sequence number of index i as three digits.
std::string SequenceText(unsigned index);

}  // namespace tarvex
