// The command line: which argument lists are accepted, what they mean, and the date check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_options.h"

namespace tarvex {
namespace {

// Calls the parsing functions directly, with no process started and no port opened, and checks
// both the verdict and the values they hand back. Two parameterized tests run tables of date texts
// and argument lists through ParseDateTime and ParseArguments, and want an error text with each
// refusal. The plain tests then look at what an accepted input turns into: the fields of a date,
// the options of a command line, and the month lengths that date checking relies on.
struct DateCase {
    const char* text;
    bool valid;
    const char* why;
};

// The quotes make a trailing blank or an empty text visible in a failure message.
void PrintTo(const DateCase& c, std::ostream* os) {
    *os << '"' << c.text << "\" (" << c.why << ")";
}

class DateTimeTest : public ::testing::TestWithParam<DateCase> {};

// Only the verdict and the presence of a reason are checked here; the parsed fields have their own
// test, FillsTheFields.
TEST_P(DateTimeTest, AcceptsOnlyRealDatesTheClockCanCarry) {
    const DateCase& c = GetParam();
    DateTime parsed;
    std::string error;
    EXPECT_EQ(ParseDateTime(c.text, parsed, error), c.valid) << c.why << ": " << error;
    if (!c.valid) {
        EXPECT_FALSE(error.empty());
    }
}

// The year travels as one byte counted from 2000, which gives the range 2000 to 2255: 1999 would
// be -1 and wrap to 255, and 2256 would be 256 and wrap to 0. The layout is fixed as well, so a
// one-digit month, a sign among the year's digits or a blank at the end is refused even where the
// numbers could be read. The cases have no name generator, so GoogleTest numbers them by position,
// and a row put in the middle shifts the numbers after it.
INSTANTIATE_TEST_SUITE_P(
    Dates, DateTimeTest,
    ::testing::Values(DateCase{"2024-05-01 13:45:30", true, "ordinary"},
                      DateCase{"2000-01-01 00:00:00", true, "first year the clock holds"},
                      DateCase{"2255-12-31 23:59:59", true, "last second the clock holds"},
                      DateCase{"1999-12-31 23:59:59", false, "year byte would wrap to 255"},
                      DateCase{"2256-01-01 00:00:00", false, "year byte would wrap to 0"},
                      DateCase{"2024-02-29 12:00:00", true, "leap day of a leap year"},
                      DateCase{"2000-02-29 12:00:00", true, "divisible by 400 is leap"},
                      DateCase{"2023-02-29 12:00:00", false, "no leap day in 2023"},
                      DateCase{"2100-02-29 12:00:00", false, "divisible by 100 is not leap"},
                      DateCase{"2024-04-31 12:00:00", false, "April has 30 days"},
                      DateCase{"2024-12-31 12:00:00", true, "December has 31"},
                      DateCase{"2024-00-10 12:00:00", false, "month 0"},
                      DateCase{"2024-13-10 12:00:00", false, "month 13"},
                      DateCase{"2024-01-00 12:00:00", false, "day 0"},
                      DateCase{"2024-01-01 24:00:00", false, "hour 24"},
                      DateCase{"2024-01-01 23:60:00", false, "minute 60"},
                      DateCase{"2024-01-01 23:59:60", false, "no leap seconds on the unit"},
                      DateCase{"2024-01-01T12:00:00", false, "ISO T separator"},
                      DateCase{"2024-1-01 12:00:00", false, "one-digit month"},
                      DateCase{"2024-01-01 12:00", false, "no seconds"},
                      DateCase{"2024-01-01 12:00:00 ", false, "trailing blank"},
                      DateCase{"+024-01-01 12:00:00", false, "sign in the year"},
                      DateCase{"", false, "empty"}));

// All six numbers are different, so two swapped fields cannot go unnoticed. The leading zeros
// matter too: 09 has to be read as decimal, since it is not a valid octal number.
TEST(DateTimeTest, FillsTheFields) {
    DateTime parsed;
    std::string error;
    ASSERT_TRUE(ParseDateTime("2016-03-07 14:30:09", parsed, error));
    EXPECT_EQ(parsed.year, 2016);
    EXPECT_EQ(parsed.month, 3);
    EXPECT_EQ(parsed.day, 7);
    EXPECT_EQ(parsed.hour, 14);
    EXPECT_EQ(parsed.minute, 30);
    EXPECT_EQ(parsed.second, 9);
}

// The February rows walk through the leap rule: 2023 is plain, 2024 divides by 4, 2100 by 100 but
// not by 400, and 2000 by 400. Months 0 and 13 give 0 days, so no day from 1 up fits in them.
TEST(CalendarTest, DaysInMonth) {
    const struct {
        int year, month, days;
    } rows[] = {{2023, 1, 31},  {2023, 2, 28},  {2024, 2, 29}, {2100, 2, 28},
                {2000, 2, 29},  {2023, 4, 30},  {2023, 6, 30}, {2023, 9, 30},
                {2023, 11, 30}, {2023, 12, 31}, {2023, 0, 0},  {2023, 13, 0}};
    for (const auto& row : rows) {
        EXPECT_EQ(DaysInMonth(row.year, row.month), row.days) << row.year << "-" << row.month;
    }
}

// errorPart is searched for inside the error, so the rest of the wording may change freely; it is
// ignored when ok is true.
struct ArgsCase {
    std::vector<std::string> args;
    bool ok;
    const char* errorPart;  // for a refused line: a piece of the error text
};

void PrintTo(const ArgsCase& c, std::ostream* os) {
    for (const std::string& a : c.args) {
        *os << a << ' ';
    }
}

class ArgumentsTest : public ::testing::TestWithParam<ArgsCase> {};

TEST_P(ArgumentsTest, AcceptsOrRefuses) {
    const ArgsCase& c = GetParam();
    const ParseResult r = ParseArguments(c.args);
    std::string line;
    // The arguments are joined again only for the failure message, to show which command line went
    // wrong.
    for (const std::string& a : c.args) {
        line += a + " ";
    }
    EXPECT_EQ(r.ok, c.ok) << line << "-> " << r.error;
    if (!c.ok) {
        EXPECT_NE(r.error.find(c.errorPart), std::string::npos) << line << "-> " << r.error;
    }
}

// Limits are tested on both sides: COM 39 passes and 40 fails, and a timeout of 86400 passes and
// 86401 fails, while 0 is valid for both options. An empty COM number is refused and not taken as
// 0. Options may stand before or after the file, and "--" makes the next word a file name even if
// it starts with dashes. Ports may repeat as long as each is different; this check compares what
// was typed. Keep a refused row wrong in one way only, so that its errorPart shows which rule
// refused it.
INSTANTIATE_TEST_SUITE_P(
    Lines, ArgumentsTest,
    ::testing::Values(
        ArgsCase{{}, false, "no command"}, ArgsCase{{"frobnicate"}, false, "unknown command"},
        ArgsCase{{"--frob"}, false, "unknown option"},
        ArgsCase{{"show"}, false, "needs a schedule"},
        ArgsCase{{"show", "a.tvx", "b.tvx"}, false, "one schedule FILE"},
        ArgsCase{{"show", "a.tvx"}, true, ""},
        ArgsCase{{"show", "a.tvx", "--program", "4", "--csv", "--in-use"}, true, ""},
        ArgsCase{{"show", "--program=2", "a.tvx"}, true, ""},
        ArgsCase{{"show", "a.tvx", "--program", "0"}, false, "--program takes"},
        ArgsCase{{"show", "a.tvx", "--program", "5"}, false, "--program takes"},
        ArgsCase{{"show", "a.tvx", "--program", "-1"}, false, "--program takes"},
        ArgsCase{{"show", "a.tvx", "--program"}, false, "needs a value"},
        ArgsCase{{"show", "a.tvx", "--com", "3"}, false, "not an option of show"},
        ArgsCase{{"show", "a.tvx", "--csv=yes"}, false, "takes no value"},
        ArgsCase{{"show", "--", "--odd-name.tvx"}, true, ""},
        ArgsCase{{"download", "a.tvx"}, false, "needs --com N or --device"},
        ArgsCase{{"download", "a.tvx", "--com", "3"}, true, ""},
        ArgsCase{{"download", "a.tvx", "--com", "0"}, true, ""},
        ArgsCase{{"download", "a.tvx", "--com", "39"}, true, ""},
        ArgsCase{{"download", "a.tvx", "--com", "40"}, false, "0 to 39"},
        ArgsCase{{"download", "a.tvx", "--com", "3x"}, false, "0 to 39"},
        ArgsCase{{"download", "a.tvx", "--com", ""}, false, "0 to 39"},
        ArgsCase{{"download", "a.tvx", "--device", "/dev/pts/3"}, true, ""},
        // Several units at once: each port once, one value per option.
        ArgsCase{{"download", "a.tvx", "--com", "1", "--device", "/dev/x"}, true, ""},
        ArgsCase{{"download", "a.tvx", "--com", "1", "--com", "2"}, true, ""},
        ArgsCase{{"download", "--com=1", "--device=/dev/x", "--com", "2", "a.tvx"}, true, ""},
        ArgsCase{{"download", "a.tvx", "--com", "1", "--com", "1"}, false, "COM1 given twice"},
        ArgsCase{{"download", "a.tvx", "--device", "/dev/x", "--com", "3", "--device", "/dev/x"},
                 false,
                 "/dev/x given twice"},
        ArgsCase{{"download", "a.tvx", "--com", "1", "--com", "40"}, false, "0 to 39"},
        ArgsCase{{"download", "a.tvx", "--com", "3", "5"}, false, "one schedule FILE"},
        ArgsCase{{"set-clock", "--now", "--com", "3", "5"}, false, "unexpected argument"},
        ArgsCase{
            {"set-clock", "--now", "--com", "1", "--device", "/dev/x", "--com", "2"}, true, ""},
        ArgsCase{{"download", "a.tvx", "--com", "1", "--baud", "9600"}, true, ""},
        ArgsCase{{"download", "a.tvx", "--com", "1", "--baud", "19200"}, true, ""},
        ArgsCase{{"download", "a.tvx", "--com", "1", "--baud", "4800"}, false, "--baud takes"},
        ArgsCase{{"download", "a.tvx", "--com", "1", "--now"}, false, "not an option of download"},
        ArgsCase{{"download", "--com", "1"}, false, "needs a schedule"},
        ArgsCase{{"download", "a.tvx", "--com", "1", "--timeout", "0"}, true, ""},
        ArgsCase{{"download", "a.tvx", "--com", "1", "--timeout", "86400"}, true, ""},
        ArgsCase{
            {"download", "a.tvx", "--com", "1", "--timeout", "86401"}, false, "--timeout takes"},
        ArgsCase{{"download", "a.tvx", "--com", "1", "--timeout", "-1"}, false, "--timeout takes"},
        ArgsCase{{"download", "a.tvx", "--com", "1", "--timeout", "2.5"}, false, "--timeout takes"},
        ArgsCase{{"download", "a.tvx", "--com", "1", "--timeout"}, false, "needs a value"},
        ArgsCase{{"set-clock", "--now", "--com", "1", "--timeout", "20"}, true, ""},
        ArgsCase{{"show", "a.tvx", "--timeout", "20"}, false, "not an option of show"},
        ArgsCase{{"set-clock", "--com", "1"}, false, "needs --now or --at"},
        ArgsCase{{"set-clock", "--now"}, false, "needs --com N or --device"},
        ArgsCase{{"set-clock", "--now", "--com", "1"}, true, ""},
        ArgsCase{{"set-clock", "--at", "2024-05-01 13:45:30", "--com", "1"}, true, ""},
        ArgsCase{{"set-clock", "--at=2024-05-01 13:45:30", "--device", "/dev/x"}, true, ""},
        ArgsCase{{"set-clock", "--at", "2023-02-29 00:00:00", "--com", "1"}, false, "no such date"},
        ArgsCase{{"set-clock", "--at", "1999-12-31 23:59:59", "--com", "1"}, false, "2000 to 2255"},
        ArgsCase{{"set-clock", "--now", "--at", "2024-05-01 13:45:30", "--com", "1"},
                 false,
                 "give one time"},
        ArgsCase{{"set-clock", "--now", "--com", "1", "extra"}, false, "unexpected argument"},
        ArgsCase{{"ports"}, true, ""},
        ArgsCase{{"ports", "--csv"}, false, "not an option of ports"},
        ArgsCase{{"--help"}, true, ""}, ArgsCase{{"help"}, true, ""},
        ArgsCase{{"help", "set-clock"}, true, ""}, ArgsCase{{"help", "nope"}, false, "unknown"},
        // --help wins over what is missing or wrong.
        ArgsCase{{"download", "--help"}, true, ""},
        ArgsCase{{"set-clock", "--at", "bad", "--help"}, true, ""}));

TEST(ArgumentsTest, CarriesTheValues) {
    // The date is a single argument with a blank inside, as a shell would pass it when quoted, so
    // the parser must not split it.
    const ParseResult r = ParseArguments({"set-clock", "--at", "2024-05-01 13:45:30", "--device",
                                          "/dev/pts/7", "--baud", "9600", "--quiet"});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.options.command, Command::SetClock);
    EXPECT_TRUE(r.options.clockAt);
    EXPECT_FALSE(r.options.clockNow);
    EXPECT_EQ(r.options.at.year, 2024);
    EXPECT_EQ(r.options.at.second, 30);
    EXPECT_EQ(r.options.device, "/dev/pts/7");
    // A port given by path leaves the COM number unset; this flag tells that apart from COM0,
    // which is a valid port.
    EXPECT_FALSE(r.options.hasCom);
    EXPECT_EQ(r.options.baud, 9600);
    EXPECT_TRUE(r.options.quiet);

    const ParseResult d = ParseArguments({"download", "x.tvx", "--com", "12"});
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.options.file, "x.tvx");
    EXPECT_TRUE(d.options.hasCom);
    EXPECT_EQ(d.options.comNumber, 12u);
    EXPECT_EQ(d.options.baud, DEFAULT_BAUD);
    EXPECT_FALSE(d.options.quiet);

    // --in-use takes no value, so the word after it must be read as the file and not swallowed by
    // the option.
    const ParseResult s = ParseArguments({"show", "--in-use", "y.tvx", "--program", "3"});
    ASSERT_TRUE(s.ok) << s.error;
    EXPECT_EQ(s.options.file, "y.tvx");
    EXPECT_EQ(s.options.program, 3u);
    EXPECT_TRUE(s.options.inUseOnly);
    EXPECT_FALSE(s.options.csv);

    // Mixes both spellings, "--device X" and "--device=X", and puts the file between the ports, to
    // show that neither disturbs the order in which the ports are collected.
    const ParseResult m = ParseArguments({"download", "--device", "/dev/a", "x.tvx", "--com", "3",
                                          "--device=/dev/b", "--com=5", "--quiet"});
    ASSERT_TRUE(m.ok) << m.error;
    // Fatal, because the loop below runs over the parsed ports and would read past the four rows
    // of given if there were more.
    ASSERT_EQ(m.options.ports.size(), 4u);
    const struct {
        bool byPath;
        unsigned com;
        const char* device;
    } given[] = {{true, 0, "/dev/a"}, {false, 3, ""}, {true, 0, "/dev/b"}, {false, 5, ""}};
    for (std::size_t i = 0; i < m.options.ports.size(); ++i) {
        EXPECT_EQ(m.options.ports[i].byPath, given[i].byPath) << "port " << i;
        EXPECT_EQ(m.options.ports[i].comNumber, given[i].com) << "port " << i;
        EXPECT_EQ(m.options.ports[i].device, given[i].device) << "port " << i;
    }
    EXPECT_EQ(m.options.file, "x.tvx");
    // The single-port fields follow the first port on the line only. Here that is /dev/a, so
    // hasCom stays false although COM3 and COM5 come later; code that serves several ports has to
    // read the ports list.
    EXPECT_FALSE(m.options.hasCom);  // the first port is a device
    EXPECT_EQ(m.options.device, "/dev/a");
    // The d line gave no --timeout, so this is the default: 300 seconds.
    EXPECT_EQ(d.options.timeoutSeconds, 300u);
    // Read as octal, "020" would come out as 16.
    const ParseResult t = ParseArguments({"set-clock", "--now", "--com", "2", "--timeout", "020"});
    ASSERT_TRUE(t.ok) << t.error;
    EXPECT_EQ(t.options.timeoutSeconds, 20u) << "decimal, not octal";

    // The word after help is taken as a command and stored as one, with the help flag set beside
    // it, so code that acts on options must look at help before it runs command.
    const ParseResult h = ParseArguments({"help", "ports"});
    ASSERT_TRUE(h.ok);
    EXPECT_TRUE(h.options.help);
    EXPECT_EQ(h.options.command, Command::Ports);
}

}  // namespace
}  // namespace tarvex
