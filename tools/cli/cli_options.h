// The command line of tarvex-cli: commands, options, exit codes and the date-and-time argument.
#pragma once

#include <string>
#include <vector>

#include "schedule/language.h"

namespace tarvex {

// Exit codes, documented in the tool's --help.
constexpr int EXIT_SUCCESS_CODE = 0;
constexpr int EXIT_TRANSFER_FAILED = 1;  // the unit did not answer, or the transfer broke off
constexpr int EXIT_USAGE = 2;            // bad command line
constexpr int EXIT_FILE_ERROR =
    3;  // the schedule file could not be opened, read, or is not 9504 bytes
constexpr int EXIT_PORT_ERROR = 4;  // the serial port or device could not be opened
constexpr int EXIT_FINDINGS = 5;    // check: the schedule checks found something
constexpr int EXIT_STOPPED = 6;     // SIGINT or SIGTERM ended a running transfer

constexpr int DEFAULT_BAUD = 115200;
constexpr unsigned DEFAULT_TIMEOUT_SECONDS = 300;  // a transfer's whole time; 0 for no limit
constexpr unsigned MAX_TIMEOUT_SECONDS = 86400;
constexpr int CLOCK_YEAR_MIN = 2000;  // the clock's year byte holds year - 2000
constexpr int CLOCK_YEAR_MAX = 2255;

enum class Command {
    None,
    Show,
    Download,
    SetClock,
    Ports,
    Export,
    Import,
    Diff,
    Check,
    Edit,
    Plan
};

struct DateTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// One port a transfer goes to: a COM number, or a device by its path.
struct PortChoice {
    bool byPath = false;
    unsigned comNumber = 0;  // when !byPath
    std::string device;      // when byPath
};

struct CliOptions {
    Command command = Command::None;
    bool help = false;     // --help for the tool (command None) or for `command`
    bool version = false;  // --version
    std::string file;
    std::string otherFile;  // diff: the second schedule file
    std::string output;     // export, import: -o PATH
    unsigned program = 0;   // show, check: 1..4, or 0 for all four
    bool csv = false;
    bool inUseOnly = false;
    // The first port given: --com N (hasCom) or --device PATH (device not empty).
    bool hasCom = false;
    unsigned comNumber = 0;
    std::string device;
    std::vector<PortChoice> ports;  // every --com and --device, in the order given
    int baud = DEFAULT_BAUD;
    bool clockNow = false;
    bool clockAt = false;
    DateTime at;
    bool quiet = false;     // no progress lines
    bool noRecord = false;  // --no-record: the transfer is not written to the record
    bool probe = false;     // ports --probe: send the handshake to every port that opens
    unsigned timeoutSeconds = DEFAULT_TIMEOUT_SECONDS;  // --timeout, download and set-clock
    // edit: the entries (--select), and the one edit made to them.
    std::string editSelect;
    std::vector<std::string> editSets;    // --set FIELD=VALUE, in the order given
    std::vector<std::string> editAdds;    // --add FIELD=LIST
    std::vector<std::string> editClears;  // --clear FIELD=LIST
    std::string editShift;                // --shift +HH:MM:SS
    unsigned copyToProgram = 0;           // --copy-to-program M, 1..4; 0 when not given
    std::string copyToDays;               // --copy-to-days LIST
    bool deleteEntries = false;           // --delete
    // plan: the calendar, the first of the seven days ("" for today) and --explain.
    std::string calendarFile;
    std::string planFrom;
    bool explain = false;
    // The window's texts the tool prints (its messages, the list's names, the findings): in the
    // language --lang names, else the one the window would take from the environment.
    Language language = Language::Chinese;
};

struct ParseResult {
    bool ok = false;
    CliOptions options;
    std::string error;  // for a usage error: what was wrong, without the tool's name
};

// Parses the arguments after the program name. A --help anywhere wins over every other error,
// so that `tarvex-cli download --help` works without the required options.
ParseResult ParseArguments(const std::vector<std::string>& args);

// "YYYY-MM-DD HH:MM:SS", a real calendar date in the years the clock can carry (2000-2255) and a
// real time of day. On failure `error` says what is wrong.
bool ParseDateTime(const std::string& text, DateTime& out, std::string& error);

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

const char* CommandName(Command command);

// The help of `command`, or the tool's for Command::None: its usage, what it does, every option
// with its values, and the exit codes.
std::string HelpText(Command command);

}  // namespace tarvex
