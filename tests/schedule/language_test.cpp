// The schedule's texts in each language: the names the list and the pages show, and the findings'
// words. Chinese stands as it always did; English is a word of its own for every name.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "schedule/checks.h"
#include "schedule/list_text.h"

namespace tarvex {
namespace {

// Pairs a name function with the array of Chinese names it is checked against. The count comes
// from that same array, so position count is the first one past the end.
struct NameTable {
    const char* what;
    std::size_t count;
    // Default arguments do not pass through a function pointer, so calls made through this one
    // must give the language.
    const char* (*name)(std::size_t, Language);
    const char* const* chinese;
};

const NameTable NAME_TABLES[] = {
    {"program", PROGRAM_NAMES.size(), ProgramName, PROGRAM_NAMES.data()},
    {"type", TYPE_NAMES.size(), TypeName, TYPE_NAMES.data()},
    {"command", COMMAND_NAMES.size(), CommandName, COMMAND_NAMES.data()},
    {"weekday", WEEKDAY_NAMES.size(), WeekdayName, WEEKDAY_NAMES.data()},
    {"heading", LIST_HEADINGS.size(), ListHeading, LIST_HEADINGS.data()},
};

// Walks the tables position by position: the Chinese name must equal the array's own text, and the
// English words are gathered in a set to find repeats.
TEST(LanguageNames, ChineseStandsAndEveryEnglishNameIsItsOwnPlainWord) {
    for (const NameTable& table : NAME_TABLES) {
        SCOPED_TRACE(table.what);
        std::set<std::string> english;
        for (std::size_t k = 0; k < table.count; ++k) {
            EXPECT_STREQ(table.name(k, Language::Chinese), table.chinese[k]);
            const std::string word = table.name(k, Language::English);
            EXPECT_FALSE(word.empty());
            for (const char c : word) {
                // Where char is signed, a UTF-8 byte such as 0xE4 is -28 and would pass as below
                // 0x80. The cast makes it 228, which fails as it should.
                EXPECT_TRUE(static_cast<unsigned char>(c) < 0x80) << word;
            }
            english.insert(word);
        }
        // A set drops repeats, so two positions with one word leave it smaller than the count. It
        // is made anew for each table, so two tables may share a word.
        EXPECT_EQ(english.size(), table.count) << "two names share one English word";
        // One past the last position must give an empty text and not a null pointer, which
        // EXPECT_STREQ tells apart.
        EXPECT_STREQ(table.name(table.count, Language::English), "");
    }
    // Positions count from 0 and the names shown from 1, so position 3 is "Program 4".
    EXPECT_STREQ(ProgramName(0, Language::English), "Program 1");
    EXPECT_STREQ(ProgramName(3, Language::English), "Program 4");
    EXPECT_STREQ(ListHeading(0, Language::English), "Entry");
}

// Leaving out the language must give the Chinese columns.
TEST(LanguageNames, ListColumnsCarryTheLanguagesNamesAndRawNumbersAsTheyAre) {
    EditorEntry entry;
    entry.inUse = 1;
    entry.type = TYPE_MP3;
    entry.command = CMD_GROUP;
    entry.weekdays[1] = 1;
    const auto chinese = EntryColumns(entry);
    const auto english = EntryColumns(entry, Language::English);
    EXPECT_EQ(chinese[2], "MP3");
    EXPECT_EQ(chinese[3], "分组播放");
    EXPECT_EQ(english[3], "Group play");
    // Numbers, times and sets are the same in both.
    EXPECT_EQ(english[0], chinese[0]);
    EXPECT_EQ(english[1], chinese[1]);
    // 2 is a listed type and gets a word. 9 and command 200 are outside the lists and show as
    // plain decimal numbers.
    EXPECT_EQ(TypeText(2, Language::English), "Off");
    EXPECT_EQ(TypeText(9, Language::English), "9");
    EXPECT_EQ(CommandText(200, Language::English), "200");
}

struct FindingCase {
    const char* name;
    Finding finding;
    const char* chinese;
    const char* english;
};

// Program and entry count from 0, so 1 and 7 print as Program 2 Entry 008, and other 3 as 004. Day
// bit 0 is Sunday, so 0b0000110 is Monday and Tuesday.
Finding SameTime() {
    Finding f;
    f.program = 1;
    f.entry = 7;
    f.kind = FindingKind::SameTime;
    f.other = 3;
    f.sharedDays = 0b0000110;
    f.hour = 8;
    return f;
}

// Program and entry stay at their defaults, which print as Program 1 Entry 001. The group flag
// picks between the two wordings of NothingToPlay.
Finding Of(FindingKind kind, bool group = false) {
    Finding f;
    f.kind = kind;
    f.group = group;
    return f;
}

// Two parts, so that the joining is checked too: they appear in the order given, with a separator
// between them.
Finding Unshown() {
    Finding f = Of(FindingKind::UnshownValue);
    f.unshown = {{UnshownPart::Hour, 25}, {UnshownPart::Channel, 60}};
    return f;
}

TEST(LanguageFindings, EachKindInBothLanguages) {
    const FindingCase cases[] = {
        {"same time", SameTime(),
         "第二套程序 008：与 004 同在周一、周二 08:00:00，设备播放哪一条无法确定。",
         "Program 2 Entry 008: Same time as entry 004 on Mon, Tue at 08:00:00: which of them the "
         "unit plays cannot be told."},
        {"no weekday", Of(FindingKind::NoWeekday), "第一套程序 001：没有选择星期，永远不会播放。",
         "Program 1 Entry 001: No weekday chosen: it never plays."},
        {"no track", Of(FindingKind::NothingToPlay), "第一套程序 001：曲目是0，没有可播放的内容。",
         "Program 1 Entry 001: The track is 0: there is nothing to play."},
        {"no group track", Of(FindingKind::NothingToPlay, true),
         "第一套程序 001：分组播放的五个曲目都是0，没有可播放的内容。",
         "Program 1 Entry 001: All five tracks of the group play are 0: there is nothing to "
         "play."},
        {"nowhere", Of(FindingKind::PlaysNowhere),
         "第一套程序 001：没有打开任何分区和电源，播放时哪里都听不到。",
         "Program 1 Entry 001: No zone and no power output is on: it is heard nowhere."},
        {"unshown", Unshown(),
         "第一套程序 001：时 25、FM频道 60 不在页面的选择范围内，列表只显示数字。",
         "Program 1 Entry 001: Hour 25, FM channel 60 outside the page's choices: the list shows "
         "the number only."},
    };
    for (const FindingCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindingText(c.finding), c.chinese);
        EXPECT_EQ(FindingText(c.finding, Language::Chinese), c.chinese);
        EXPECT_EQ(FindingText(c.finding, Language::English), c.english);
        // The reason alone is what follows the program and the entry.
        const std::string english = c.english;
        // Cuts after the first ": " only. The same-time text holds a second one, after 08:00:00,
        // which must stay in the reason.
        EXPECT_EQ(FindingReason(c.finding, Language::English),
                  english.substr(english.find(": ") + 2));
    }
}

// An empty name, the C locale and zh names give Chinese, and other languages English, French
// included. ParseLanguage takes the exact lower-case words and gives no value for anything else.
TEST(LanguageRule, LocaleNamesAndTheLangWords) {
    EXPECT_EQ(LanguageOfLocale(""), Language::Chinese);
    EXPECT_EQ(LanguageOfLocale("C.UTF-8"), Language::Chinese);
    EXPECT_EQ(LanguageOfLocale("zh_CN.GB18030"), Language::Chinese);
    EXPECT_EQ(LanguageOfLocale("en_GB.UTF-8"), Language::English);
    EXPECT_EQ(LanguageOfLocale("fr_FR"), Language::English);
    EXPECT_EQ(ParseLanguage("zh"), Language::Chinese);
    EXPECT_EQ(ParseLanguage("en"), Language::English);
    EXPECT_FALSE(ParseLanguage("EN").has_value());
    EXPECT_FALSE(ParseLanguage("").has_value());
}

}  // namespace
}  // namespace tarvex
