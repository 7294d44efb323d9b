// The words of an import's refusals: where in the file and why, in the window's Chinese and in the
// command line's English.
#include <cstdint>
#include <cstdio>
#include <string>

#include "schedule/list_text.h"
#include "schedule/schedule_csv.h"

namespace tarvex {
namespace {

std::string Number(unsigned value) {
    return std::to_string(value);
}

// A control character of a cell as the escape that shows it: a refusal goes to a terminal or a
// message box, where a raw line break, NUL or escape sequence would garble or hide the message.
std::string Escape(std::uint32_t code) {
    switch (code) {
        case 0x00:
            return "\\0";
        case 0x09:
            return "\\t";
        case 0x0A:
            return "\\n";
        case 0x0D:
            return "\\r";
        default:
            break;
    }
    char text[16];  // room for any 32-bit code, which the compiler cannot rule out
    if (code < 0x80) {
        std::snprintf(text, sizeof text, "\\x%02X", static_cast<unsigned>(code));
    } else {
        std::snprintf(text, sizeof text, "\\u%04X", static_cast<unsigned>(code));
    }
    return text;
}

// What a refusal quotes of a cell: enough to recognise it, cut at a character boundary, its
// control characters (C0, DEL and C1) escaped. The cell is UTF-8 text by then.
std::string Quoted(const std::string& text) {
    constexpr std::size_t LIMIT = 40;  // bytes of the cell, not of its escapes
    std::string out;
    std::size_t k = 0;
    while (k < text.size()) {
        const auto b = static_cast<unsigned char>(text[k]);
        std::size_t length = 1;
        while (k + length < text.size() &&
               (static_cast<unsigned char>(text[k + length]) & 0xC0) == 0x80) {
            ++length;
        }
        if (k + length > LIMIT) {
            return out + "…";
        }
        if (b < 0x20 || b == 0x7F) {
            out += Escape(b);
        } else if (b == 0xC2 && length == 2 && static_cast<unsigned char>(text[k + 1]) < 0xA0) {
            out += Escape(static_cast<unsigned char>(text[k + 1]));  // U+0080 to U+009F
        } else {
            out.append(text, k, length);
        }
        k += length;
    }
    return out;
}

std::string Format(const char* format, const std::string& a, const std::string& b = {},
                   const std::string& c = {}) {
    std::string out;
    for (const char* f = format; *f != '\0'; ++f) {
        if (f[0] == '%' && f[1] >= '1' && f[1] <= '3') {
            out += f[1] == '1' ? a : f[1] == '2' ? b : c;
            ++f;
        } else {
            out += *f;
        }
    }
    return out;
}

struct ProblemTexts {
    CsvProblem problem;
    const char* chinese;  // %1 the cell's text, %2 a line, %3 a program
    const char* english;
    // For a cell with CSV_RAW_MARK, where its range differs; nullptr where it does not.
    const char* chineseMarked = nullptr;
    const char* englishMarked = nullptr;
};

constexpr ProblemTexts PROBLEM_TEXTS[] = {
    {CsvProblem::Empty, "文件是空的，没有标题行", "the file is empty; it has no header row"},
    {CsvProblem::WrongSeparator, "字段以%1分隔，请另存为以逗号分隔的 CSV 文件",
     "fields separated by %1: save the file as comma-separated CSV"},
    {CsvProblem::TooLarge, "文件太大，不是程序表",
     "the file is too large to be a schedule (over 4 MiB)"},
    {CsvProblem::NotUtf8, "不是 UTF-8 文本，请以 UTF-8 编码保存",
     "not UTF-8 text; save the file as UTF-8"},
    {CsvProblem::StrayQuote, "引号用得不对（单元格中的引号要写成两个）",
     "a stray quote (a quote inside a cell is written twice)"},
    {CsvProblem::UnclosedQuote, "引号到文件结尾也没有结束",
     "a quote left open to the end of the file"},
    {CsvProblem::DuplicateColumn, "这一列出现了两次", "this column appears twice"},
    {CsvProblem::MissingColumn, "标题行缺少这一列", "the header row lacks this column"},
    {CsvProblem::ExtraCell, "%1 在标题行以外的列里", "%1 lies beyond the header row's columns"},
    {CsvProblem::MissingValue, "不能为空", "must not be empty"},
    {CsvProblem::BadProgram, "%1 不是有效的程序（1 到 4）", "%1 is not a valid program (1 to 4)"},
    {CsvProblem::BadSequence, "%1 不是有效的序号（1 到 99）",
     "%1 is not a valid sequence number (1 to 99)"},
    {CsvProblem::BadTime, "%1 不是有效的时间", "%1 is not a valid time",
     "%1 不是有效的带 ! 标记的时间（时、分、秒各 0 到 255）",
     "%1 is not a valid time marked with ! (hours, minutes and seconds 0 to 255 each)"},
    {CsvProblem::BadWeekday, "%1 不是有效的星期（周日 到 周六）",
     "%1 is not a valid list of weekdays (周日 to 周六)"},
    {CsvProblem::BadType, "%1 不是有效的曲目类型（MP3、FM、关闭）",
     "%1 is not a valid type (MP3, FM, 关闭)", "%1 不是有效的带 ! 标记的曲目类型（!0 到 !255）",
     "%1 is not a valid type marked with ! (!0 to !255)"},
    {CsvProblem::BadCommand, "%1 不是有效的控制命令", "%1 is not a valid play command",
     "%1 不是有效的带 ! 标记的控制命令（!0 到 !255）",
     "%1 is not a valid play command marked with ! (!0 to !255)"},
    {CsvProblem::BadTrack, "%1 不是有效的曲目号（0 到 65535）",
     "%1 is not a valid track number (0 to 65535)"},
    {CsvProblem::BadChannel, "%1 不是有效的FM频道（0 到 48）",
     "%1 is not a valid FM channel (0 to 48)", "%1 不是有效的带 ! 标记的FM频道（!0 到 !255）",
     "%1 is not a valid FM channel marked with ! (!0 to !255)"},
    {CsvProblem::BadPower, "%1 不是有效的电源开关（1 到 4）",
     "%1 is not a valid list of power outputs (1 to 4)"},
    {CsvProblem::BadZone, "%1 不是有效的分区（1 到 16）",
     "%1 is not a valid list of zones (1 to 16)"},
    {CsvProblem::DuplicateSequence, "%3的序号 %1 已在第 %2 行用过",
     "sequence number %1 of program %3 is already used on line %2"},
    {CsvProblem::TrackOnFm, "FM 节目没有曲目号，频道写在“FM频道”列",
     "an FM entry has no track numbers; its channel goes into FM频道"},
    {CsvProblem::ChannelNotFm, "只有 FM 节目有频道", "only an FM entry has a channel"},
};

std::string ErrorText(const CsvError& error, bool chinese) {
    const char* reason = "";
    for (const ProblemTexts& texts : PROBLEM_TEXTS) {
        if (texts.problem == error.problem) {
            const char* marked = chinese ? texts.chineseMarked : texts.englishMarked;
            reason = error.marked && marked != nullptr ? marked
                     : chinese                         ? texts.chinese
                                                       : texts.english;
        }
    }
    std::string cell = Quoted(error.text);
    if (error.problem == CsvProblem::WrongSeparator) {
        const bool tab = error.text == "\t";
        cell = chinese ? (tab ? "制表符" : "“" + error.text + "”")
                       : (tab ? "tabs" : "'" + error.text + "'");
    }
    const unsigned p = error.program < PROGRAM_COUNT ? error.program : 0;
    const std::string program = chinese ? PROGRAM_NAMES[p] : Number(p + 1);
    std::string where = chinese ? "第 " + Number(error.line) + " 行" : "line " + Number(error.line);
    if (error.column != CSV_NO_COLUMN) {
        where += chinese ? std::string("，") + CSV_HEADINGS[error.column]
                         : std::string(", ") + CSV_HEADINGS_ENGLISH[error.column];
    } else if (error.cell != 0) {
        where += chinese ? "，第 " + Number(error.cell) + " 列" : ", column " + Number(error.cell);
    }
    return where + (chinese ? "：" : ": ") + Format(reason, cell, Number(error.firstLine), program);
}

}  // namespace

std::string CsvErrorText(const CsvError& error) {
    return ErrorText(error, true);
}

std::string CsvErrorTextEnglish(const CsvError& error) {
    return ErrorText(error, false);
}

}  // namespace tarvex
