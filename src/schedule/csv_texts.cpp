// The words of an import's refusals: where in the file and why, in the window's Chinese and in the
// command line's English.
#include <string>

#include "schedule/list_text.h"
#include "schedule/schedule_csv.h"

namespace tarvex {
namespace {

std::string Number(unsigned value) {
    return std::to_string(value);
}

// What a refusal quotes of a cell: enough to recognise it, cut at a character boundary.
std::string Quoted(const std::string& text) {
    constexpr std::size_t LIMIT = 40;
    if (text.size() <= LIMIT) {
        return text;
    }
    std::size_t cut = LIMIT;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return text.substr(0, cut) + "…";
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
};

constexpr ProblemTexts PROBLEM_TEXTS[] = {
    {CsvProblem::Empty, "文件是空的，没有标题行", "the file is empty; it has no header row"},
    {CsvProblem::TooLarge, "文件太大，不是程序表", "the file is too large to be a schedule"},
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
    {CsvProblem::BadTime, "%1 不是有效的时间", "%1 is not a valid time"},
    {CsvProblem::BadWeekday, "%1 不是有效的星期（周日 到 周六）",
     "%1 is not a valid list of weekdays (周日 to 周六)"},
    {CsvProblem::BadType, "%1 不是有效的曲目类型（MP3、FM、关闭）",
     "%1 is not a valid type (MP3, FM, 关闭)"},
    {CsvProblem::BadCommand, "%1 不是有效的控制命令", "%1 is not a valid play command"},
    {CsvProblem::BadTrack, "%1 不是有效的曲目号（0 到 65535）",
     "%1 is not a valid track number (0 to 65535)"},
    {CsvProblem::BadChannel, "%1 不是有效的FM频道（0 到 48）",
     "%1 is not a valid FM channel (0 to 48)"},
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
            reason = chinese ? texts.chinese : texts.english;
        }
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
    return where + (chinese ? "：" : ": ") +
           Format(reason, Quoted(error.text), Number(error.firstLine), program);
}

}  // namespace

std::string CsvErrorText(const CsvError& error) {
    return ErrorText(error, true);
}

std::string CsvErrorTextEnglish(const CsvError& error) {
    return ErrorText(error, false);
}

}  // namespace tarvex
