// The words of the bulk edits' outcomes, one function per language.
#include <string>

#include "schedule/bulk_edit.h"
#include "schedule/list_text.h"

namespace tarvex {
namespace {

// Entries as the list numbers them, "003、007" or "003, 007".
std::string Numbers(const std::vector<unsigned>& entries, const char* separator) {
    // The separator goes in front of every number but the first, told by the text still being
    // empty, so an empty list gives an empty text. The numbers keep the order of `entries`;
    // nothing is sorted or dropped here.
    std::string text;
    for (unsigned i : entries) {
        if (!text.empty()) {
            text += separator;
        }
        text += SequenceText(i);
    }
    return text;
}

// The bounds test keeps the lookup inside PROGRAM_NAMES. A position beyond it still gets a name,
// counted from 1: position 4 becomes "程序5".
std::string ProgramName(unsigned p) {
    return p < PROGRAM_NAMES.size() ? PROGRAM_NAMES[p] : "程序" + std::to_string(p + 1);
}

}  // namespace

// The entry numbers are joined before the switch, whatever the outcome, but only the cases about
// particular entries append them.
std::string BulkResultText(const BulkResult& result) {
    const std::string named = Numbers(result.entries, "、");
    switch (result.problem) {
        case BulkProblem::None:
            return "";
        case BulkProblem::BadProgram:
            return "没有这套程序";
        case BulkProblem::NoEntry:
            return "所选的行中没有条目";
        case BulkProblem::NothingToDo:
            return "没有要修改的内容";
        case BulkProblem::PastMidnight:
            return "调整后的时间超出当天（越过午夜）：" + named;
        case BulkProblem::TooFewFree:
            return ProgramName(result.program) + "只有 " + std::to_string(result.freeCount) +
                   " 个空序号，需要 " + std::to_string(result.needed) + " 个";
        // The limit stands here as a literal, as it does in the English text, so a change of
        // FM_CHANNEL_MAX has to be made by hand in both.
        case BulkProblem::ChannelTooHigh:
            return "ＦＭ频道不允许大于48！";
        case BulkProblem::CommandNotMp3:
            return "只有MP3条目可以选择控制命令：" + named;
        case BulkProblem::TracksNotMp3:
            return "只有MP3条目有曲目：" + named;
        case BulkProblem::ChannelNotFm:
            return "只有FM条目有频道：" + named;
        case BulkProblem::TracksNotGroup:
            return "只有分组播放的条目有曲目2至5：" + named;
    }
    // The switch has no default label, which lets a compiler warn about an enumerator without a
    // case. A value outside the enumeration ends here and reads like a success, as an empty text.
    return "";
}

// Positions count from 0 and the text from 1, so position 4 gives "there is no program 5". Unlike
// the Chinese wording, this one also names the program for BadProgram and NoEntry, and by number
// instead of through ProgramName.
std::string BulkResultTextEnglish(const BulkResult& result) {
    const std::string named = Numbers(result.entries, ", ");
    const std::string program = "program " + std::to_string(result.program + 1);
    switch (result.problem) {
        case BulkProblem::None:
            return "";
        case BulkProblem::BadProgram:
            return "there is no " + program;
        case BulkProblem::NoEntry:
            return "no entry in use among the selected sequence numbers of " + program;
        case BulkProblem::NothingToDo:
            return "nothing to change";
        case BulkProblem::PastMidnight:
            return "the shift moves entries past midnight, out of the day: " + named;
        case BulkProblem::TooFewFree:
            return program + " has " + std::to_string(result.freeCount) +
                   " free sequence numbers, " + std::to_string(result.needed) + " are needed";
        case BulkProblem::ChannelTooHigh:
            return "an FM channel may not exceed 48";
        case BulkProblem::CommandNotMp3:
            return "only an MP3 entry has a command to choose: " + named;
        case BulkProblem::TracksNotMp3:
            return "only an MP3 entry plays tracks: " + named;
        case BulkProblem::ChannelNotFm:
            return "only an FM entry has a channel: " + named;
        case BulkProblem::TracksNotGroup:
            return "only a group-play entry plays tracks 2 to 5: " + named;
    }
    return "";
}

}  // namespace tarvex
