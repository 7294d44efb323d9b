// CSV files an import meets, kept as files in csv_cases/ because their bytes matter (control
// characters, separators, quotes, line ends), each with what import makes of it. The import tests
// read them directly, the command-line tests through tarvex-cli.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

#include "schedule/schedule_csv.h"

namespace tarvex::test {

inline std::string CsvCasePath(const std::string& name) {
    return std::string(TARVEX_CSV_CASES) + "/" + name;
}

inline std::string ReadCsvCase(const std::string& name) {
    std::ifstream in(CsvCasePath(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct CsvFileRefusal {
    const char* file;
    CsvProblem problem;
    unsigned line;
    int column;     // CSV_NO_COLUMN when the refusal names a cell position or nothing
    unsigned cell;  // position of the cell in its row, 0 when none
    const char* english;
    const char* chinese;
};

inline void PrintTo(const CsvFileRefusal& c, std::ostream* os) {
    *os << c.file;
}

// Every file has a good row on line 2 and the refused cell on line 3 unless it says otherwise.
inline const CsvFileRefusal CSV_FILE_REFUSALS[] = {
    {"type_3_unmarked.csv", CsvProblem::BadType, 3, CSV_TYPE, 5,
     "line 3, type: 3 is not a valid type (MP3, FM, 关闭)",
     "第 3 行，曲目类型：3 不是有效的曲目类型（MP3、FM、关闭）"},
    {"type_255_unmarked.csv", CsvProblem::BadType, 3, CSV_TYPE, 5,
     "line 3, type: 255 is not a valid type (MP3, FM, 关闭)",
     "第 3 行，曲目类型：255 不是有效的曲目类型（MP3、FM、关闭）"},
    {"command_5_unmarked.csv", CsvProblem::BadCommand, 3, CSV_COMMAND, 6,
     "line 3, command: 5 is not a valid play command", "第 3 行，控制命令：5 不是有效的控制命令"},
    {"command_255_unmarked.csv", CsvProblem::BadCommand, 3, CSV_COMMAND, 6,
     "line 3, command: 255 is not a valid play command",
     "第 3 行，控制命令：255 不是有效的控制命令"},
    {"type_marked_256.csv", CsvProblem::BadType, 3, CSV_TYPE, 5,
     "line 3, type: !256 is not a valid type marked with ! (!0 to !255)",
     "第 3 行，曲目类型：!256 不是有效的带 ! 标记的曲目类型（!0 到 !255）"},
    {"command_marked_name.csv", CsvProblem::BadCommand, 3, CSV_COMMAND, 6,
     "line 3, command: !单曲播放 is not a valid play command marked with ! (!0 to !255)",
     "第 3 行，控制命令：!单曲播放 不是有效的带 ! 标记的控制命令（!0 到 !255）"},
    {"channel_marked_300.csv", CsvProblem::BadChannel, 3, CSV_CHANNEL, 12,
     "line 3, channel: !300 is not a valid FM channel marked with ! (!0 to !255)",
     "第 3 行，FM频道：!300 不是有效的带 ! 标记的FM频道（!0 到 !255）"},
    {"time_marked_second_256.csv", CsvProblem::BadTime, 3, CSV_TIME, 3,
     "line 3, time: !08:00:256 is not a valid time marked with ! (hours, minutes and seconds 0 to "
     "255 each)",
     "第 3 行，时间：!08:00:256 不是有效的带 ! 标记的时间（时、分、秒各 0 到 255）"},
    {"semicolon_separated.csv", CsvProblem::WrongSeparator, 1, CSV_NO_COLUMN, 0,
     "line 1: fields separated by ';': save the file as comma-separated CSV",
     "第 1 行：字段以“;”分隔，请另存为以逗号分隔的 CSV 文件"},
    // Each heading quoted, after a blank line.
    {"semicolon_quoted_headings.csv", CsvProblem::WrongSeparator, 2, CSV_NO_COLUMN, 0,
     "line 2: fields separated by ';': save the file as comma-separated CSV",
     "第 2 行：字段以“;”分隔，请另存为以逗号分隔的 CSV 文件"},
    {"tab_separated.csv", CsvProblem::WrongSeparator, 1, CSV_NO_COLUMN, 0,
     "line 1: fields separated by tabs: save the file as comma-separated CSV",
     "第 1 行：字段以制表符分隔，请另存为以逗号分隔的 CSV 文件"},
    {"nul_in_cell.csv", CsvProblem::BadCommand, 3, CSV_COMMAND, 6,
     "line 3, command: 单曲\\0播放 is not a valid play command",
     "第 3 行，控制命令：单曲\\0播放 不是有效的控制命令"},
    {"line_breaks_in_cell.csv", CsvProblem::BadCommand, 3, CSV_COMMAND, 6,
     "line 3, command: 单曲\\r\\n播放 is not a valid play command",
     "第 3 行，控制命令：单曲\\r\\n播放 不是有效的控制命令"},
    {"escape_sequence_in_cell.csv", CsvProblem::BadTime, 3, CSV_TIME, 3,
     "line 3, time: \\x1B[2J08:00 is not a valid time",
     "第 3 行，时间：\\x1B[2J08:00 不是有效的时间"},
    {"del_and_c1_in_cell.csv", CsvProblem::BadType, 3, CSV_TYPE, 5,
     "line 3, type: MP3\\x7F\\u0085 is not a valid type (MP3, FM, 关闭)",
     "第 3 行，曲目类型：MP3\\x7F\\u0085 不是有效的曲目类型（MP3、FM、关闭）"},
    {"bell_beyond_the_header.csv", CsvProblem::ExtraCell, 3, CSV_NO_COLUMN, 15,
     "line 3, column 15: \\x07 lies beyond the header row's columns",
     "第 3 行，第 15 列：\\x07 在标题行以外的列里"},
    {"doubled_quote_in_command.csv", CsvProblem::BadCommand, 3, CSV_COMMAND, 6,
     "line 3, command: 单曲\"播放 is not a valid play command",
     "第 3 行，控制命令：单曲\"播放 不是有效的控制命令"},
    {"doubled_quotes_around_command.csv", CsvProblem::BadCommand, 3, CSV_COMMAND, 6,
     "line 3, command: \"单曲播放\" is not a valid play command",
     "第 3 行，控制命令：\"单曲播放\" 不是有效的控制命令"},
    // Twelve-hour times have hours 1 to 12, and a marked time none.
    {"time_13_pm.csv", CsvProblem::BadTime, 3, CSV_TIME, 3,
     "line 3, time: 13:00:00 PM is not a valid time", "第 3 行，时间：13:00:00 PM 不是有效的时间"},
    {"time_0_am.csv", CsvProblem::BadTime, 3, CSV_TIME, 3,
     "line 3, time: 00:30:00 AM is not a valid time", "第 3 行，时间：00:30:00 AM 不是有效的时间"},
    {"time_marked_pm.csv", CsvProblem::BadTime, 3, CSV_TIME, 3,
     "line 3, time: !08:00:00 PM is not a valid time marked with ! (hours, minutes and seconds 0 "
     "to 255 each)",
     "第 3 行，时间：!08:00:00 PM 不是有效的带 ! 标记的时间（时、分、秒各 0 到 255）"},
    {"doubled_quote_in_weekdays.csv", CsvProblem::BadWeekday, 3, CSV_WEEKDAYS, 4,
     "line 3, weekdays: 周一,\"周二\" is not a valid list of weekdays (周日 to 周六)",
     "第 3 行，星期：周一,\"周二\" 不是有效的星期（周日 到 周六）"},
};

struct CsvFileRead {
    const char* file;
    const char* rows;  // what export writes of the imported table, after its header row
};

inline void PrintTo(const CsvFileRead& c, std::ostream* os) {
    *os << c.file;
}

// Export's rows of the table the calc_saved_*.csv files hold: times around noon and midnight,
// every kind of list, values only a marked cell holds.
inline constexpr const char* CALC_ROWS =
    "1,1,00:00:00,周一~周五,MP3,单曲播放,1,,,,,,\"1,3\",\"1~4,7\"\r\n"
    "1,2,00:30:05,\"周一,周三,周五\",FM,单曲播放,,,,,,12,1~4,1~16\r\n"
    "1,3,12:00:00,周一~周五,关闭,,,,,,,,1~4,1~16\r\n"
    "1,4,12:30:00,周六,MP3,分组播放,5,6,7,8,9,,2,\"5,6\"\r\n"
    "2,1,23:59:59,\"周日,周六\",MP3,单曲循环,65535,,,,,,1,16\r\n"
    "2,2,01:05:09,周日~周六,MP3,循序播放,0,,,,,,\"1,2\",9~16\r\n"
    "2,3,11:59:59,\"周一~周三,周五\",MP3,全部循环,300,,,,,,\"1,3,4\",\"1,2,12~16\"\r\n"
    "3,3,!25:61:255,,!9,!200,4660,,,,,,,\r\n"
    "4,99,18:00:00,,FM,单曲播放,,,,,,!200,\"3,4\",2~15\r\n";

inline const CsvFileRead CSV_FILE_READS[] = {
    // A row with a note alone, in the notes column or beyond the header, holds no entry.
    {"note_only_rows.csv",
     "1,1,08:00:00,周一~周五,MP3,单曲播放,1,,,,,,\"1,3\",\"1~4,7\"\r\n"
     "2,5,09:00:00,,关闭,,,,,,,,,\r\n"},
    // Doubled quotes, a comma and a line break inside quoted notes.
    {"quotes_in_notes.csv",
     "1,1,08:00:00,周一~周五,MP3,单曲播放,1,,,,,,\"1,3\",\"1~4,7\"\r\n"
     "2,5,09:00:00,,关闭,,,,,,,,,\r\n"
     "3,7,10:00:00,周日,FM,单曲播放,,,,,,12,4,\r\n"},
    // Every cell quoted, the empty ones as "".
    {"quoted_cells_read_as_their_text.csv",
     "1,1,08:00:00,周一~周五,MP3,单曲播放,1,,,,,,\"1,3\",\"1~4,7\"\r\n"},
    // Marked values to 255; a marked value inside a list reads as that list's value.
    {"marked_values.csv",
     "1,1,08:00:00,,!9,!200,5,,,,,,,\r\n"
     "1,2,!25:61:255,,MP3,分组播放,7,0,0,0,0,,,\r\n"
     "2,1,12:00:00,,FM,单曲播放,,,,,,!255,,\r\n"},
    // What LibreOffice Calc saved of an export with its default options: on a Chinese desktop
    // the same cells without the byte-order mark, on an English one the times as "12:30:05 AM".
    {"calc_saved_zh_CN.csv", CALC_ROWS},
    {"calc_saved_en_US.csv", CALC_ROWS},
    // The same as earlier exports wrote it, ranges with "-".
    {"former_export_with_dashes.csv", CALC_ROWS},
    {"twelve_hour_times.csv",
     "1,1,00:00:00,,MP3,单曲播放,1,,,,,,,\r\n"
     "1,2,00:30:00,,MP3,单曲播放,1,,,,,,,\r\n"
     "1,3,12:00:00,,MP3,单曲播放,1,,,,,,,\r\n"
     "1,4,13:05:09,,MP3,单曲播放,1,,,,,,,\r\n"
     "1,5,23:59:59,,MP3,单曲播放,1,,,,,,,\r\n"
     "1,6,09:00:00,周一~周五,MP3,单曲播放,1,,,,,,1~4,9~16\r\n"},
};

}  // namespace tarvex::test
