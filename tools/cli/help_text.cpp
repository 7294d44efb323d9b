/*
 * Holds the help texts as constants and picks the entry for a command. A lookup returns a
 * reference to data fixed at compile time, so nothing is built or freed and the reference holds
 * for the whole run. Nothing here parses or runs a command: the texts repeat limits, option names
 * and exit codes that other code decides, so a change there has to be carried over by hand. The
 * four strings of an entry are set by position, and as they share one type the compiler accepts
 * them swapped.
 */
#include "help_text.h"

namespace tarvex {
namespace {

// The synopsis and summary are empty because they serve the list of commands, where the tool
// itself has no entry. A raw string keeps line breaks as typed: the text starts right behind the
// opening parenthesis so that "Usage:" is on its first line, and the closing one has its own line
// so that the text ends with a newline. Device numbers restart in each COM range: COM7 is
// /dev/ttyUSB7, COM12 /dev/ttyACM2 and COM25 /dev/ttyS5. Exit code 1 has two meanings, told apart
// by the command; diff's is EXIT_DIFFERENT.
constexpr HelpWords TOOL = {"", "",
                            R"(Usage: tarvex-cli COMMAND [OPTIONS]

Checks schedule files and talks to the timed public-address controller unit over a serial line,
with the same file rules, transfers and texts as the Tarvex window.
)",
                            R"(`tarvex-cli COMMAND --help` describes each command and its options.

Ports: --com N opens COM N (0 to 39) as the window does: a link named COM<N> in
$XDG_RUNTIME_DIR/tarvex/ when there is one, otherwise the fixed device for N (COM0-9
/dev/ttyUSB0-9, COM10-19 /dev/ttyACM0-9, COM20-39 /dev/ttyS0-19). --device takes any of a
unit's addresses: a device path (/dev/ttyUSB10, /dev/serial/by-id/...), a COM number (COM3 or
3, the same as --com), tcp://HOST:PORT for a serial server's raw TCP port (the server keeps the
line settings) or rfc2217://HOST:PORT for its telnet port with RFC 2217 (the line is set to
--baud 8N1 without flow control from here). download and set-clock take both as often as there
are units, for several units at once.

Progress and messages go to stderr; `show`, `check` and `ports` write their listing to stdout.

Every download and clock set is written to the record of what went to which unit
($XDG_STATE_HOME/tarvex/, unless --no-record): `tarvex-cli record --help`. A site's units are
reached together from its site file: `tarvex-cli site --help`.

Exit codes:
  0  success: shown or listed; the download completed; the unit accepted the clock; written;
     diff: the schedules are the same; check: nothing found
  1  the transfer failed: no reply that advanced it within 8 seconds ("数据发送失败！"), the
     unit ended it early, or it ran past --timeout; diff: the schedules differ
  2  usage: unknown command or option, missing or bad value; an output (-o OUT, or stdout
     redirected into a file) that is one of the command's own input files, by any path or link
  3  the schedule file could not be opened or read, or is not 9504 bytes long; a CSV file was
     refused; an output file could not be written
  4  the serial port or device could not be opened
  5  check: the schedule checks found something
  6  stopped: SIGINT (Ctrl+C) or SIGTERM ended a running transfer, as the window's 取消 does
)"};

// The length is tested for equality, so a file of 9503 or 9505 bytes gets the same verdict and
// exit code 3. The usage line has to name every option the command takes, while what each option
// does is worded at its definition; a new option therefore touches both places.
constexpr HelpWords SHOW = {"show FILE", "print a schedule file as the window's list shows it",
                            R"(Usage: tarvex-cli show FILE [--program 1-4] [--csv] [--in-use]

Prints the schedule file FILE program by program, as the window's list shows it: the program's
name, the headings 序号 时间 星期 曲目类型 控制命令 曲目/频道 电源开关 分区开关 and one row per
sequence number 001 to 099 with the list's texts.

A file must be exactly 9504 bytes long. One of any other length gives the window's verdict
"文件<full path>, 长度不对！"; one that cannot be opened gives "打开文件失败". Both exit with 3.
)",
                            "Exit codes: 0 shown, 2 usage, 3 file error.\n"};

// The sizes belong together: a program goes out as nine blocks of 240 bytes and one of 216, 2376
// in all, and four programs make the 40 blocks and the 9504 bytes of the file. So do the times:
// the first send and three resends fall at 0, 2, 4 and 6 seconds, and the next 2 seconds end the 8
// named under the tool's exit code 1. With several ports the codes apply in the order listed:
// without a signal, one completed, one failed and one unopened port give 4, not 1.
constexpr HelpWords DOWNLOAD = {
    "download FILE", "download a schedule file into the unit",
    R"(Usage: tarvex-cli download FILE (--com N | --device PATH)... [--baud 9600|19200|115200] [--quiet]
                          [--timeout SECONDS]

Downloads the schedule file FILE into the unit the same way the window's "下载" does: the
handshake, the 40 blocks of 240 (and 216) bytes, blocks sent again when the unit asks, a resend
every 2 seconds while no reply comes, at most three, then the end frame. The file is checked first
(9504 bytes), so a bad file never reaches the unit.

What the schedule checks find (see `tarvex-cli check`) goes to stderr first, one warning a line;
the download goes ahead all the same, since the unit takes whatever it is sent.

Progress goes to stderr, one line per frame; a block sent again because the unit went back to
it says so ("重新从第2套程序 第1块"). At the end "数据下载完成！" or "数据发送失败！". Success
is only the unit's acceptance of block 10 of program 4: an end reply before that ends the download
early, and the tool says so and exits 1.

A unit that keeps answering late, or asks for the same block for ever, would never let a download
end: after --timeout SECONDS (default 300, 0 for no limit) the transfer is ended as the window's
取消 ends it, and the tool says how far it got and exits 1. SIGINT (Ctrl+C) and SIGTERM end it the
same way (every transfer, with several ports), the port is released, and the exit code is 6.

Several units at once: give --com and --device as often as there are units, mixed as you like
(each port once). All downloads start together, one per port with the rules above; each line on
stderr then begins with its port ("COM3: "), and at the end stdout gets a table, one
tab-separated line per port after a header: the port, its device, and "completed", "failed",
"not opened" or "stopped".
)",
    R"(Exit codes: 0 the download completed, 1 it failed, was ended early or timed out, 2 usage, 3 file
error, 4 the port could not be opened ("打开Com<N> 失败，请换一个串口打开!"), 6 stopped by a signal.
With several ports: 6 when a signal stopped them, else 0 only when every download completed, 4
when any port could not be opened, otherwise 1.
)"};

// The year travels as one byte counted from 2000, which sets the range 2000-2255: the last year
// gives 255, the largest byte. For example 2027-05-08 13:05:00, a Saturday, goes out as 27, 5, 8,
// 13, 5, 0, 6. The usage line quotes the date and time because they contain a space and must reach
// the tool as one argument. A quote before a parenthesis, as there, does not end the raw string; a
// parenthesis before a quote would.
constexpr HelpWords SET_CLOCK = {
    "set-clock", "set the unit's clock",
    R"(Usage: tarvex-cli set-clock (--now | --at "YYYY-MM-DD HH:MM:SS") (--com N | --device PATH)...
                           [--baud 9600|19200|115200] [--quiet] [--timeout SECONDS]

Sets the unit's clock the same way the window's clock page does: the handshake, then the seven
clock bytes (year - 2000, month, day, hour, minute, second, weekday Monday 1 to Sunday 7), with
the same resends. Succeeds only when the unit accepts the clock frame; an end or clock reply
before the clock frame went out ends the clock set early, and the tool says so and exits 1.
--timeout SECONDS (default 300, 0 for no limit), SIGINT and SIGTERM end it as they end a download.

Several units at once: --com and --device as often as there are units, as for download; with
--now each unit gets the time of the moment its own clock frame goes out. The same table on
stdout at the end.
)",
    R"(Exit codes: 0 the unit accepted the clock, 1 the transfer failed, was ended early or timed out,
2 usage (also a bad date, or --now on a computer whose clock lies outside 2000-2255), 4 the port
could not be opened, 6 stopped by a signal. With several ports: 6 when a signal stopped them, else
0 only when every unit accepted the clock, 4 when any port could not be opened, otherwise 1.
)"};

// This is the only summary with a line break inside, so whatever lays out the list of commands has
// to cope with two lines. The bait must go before the handshake: the unit stays silent on it, so
// getting it back shows that the port merely returns what it is sent, which the handshake alone
// could not show. Two frames of 7 bytes make the 14 bytes mentioned. An echo counts as no answer,
// hence exit code 1, while the plain listing gives 0 even when it is empty.
constexpr HelpWords PORTS = {
    "ports [--probe]",
    "list the COM numbers that can be opened, and the devices that cannot;\n"
    "with --probe, find the unit",
    R"(Usage: tarvex-cli ports
       tarvex-cli ports --probe [--baud B] [--quiet]

Lists, one per line and tab-separated, first the COM numbers that can be opened now with their
devices, then the devices found for COM numbers that cannot be opened, with the reason (no
permission, held by another program, ...). Opening is tried exclusively, as a transfer opens a
port, and each port is closed again at once. A USB adapter gets two more columns, from udev: its
product, maker and serial number ("FT232R USB UART · FTDI · A10KZ3Q1"), and its stable
/dev/serial/by-id/ name (empty when udev made none). What to do about the devices that cannot be
opened (join a group, log in again, ask the administrator, close the program that holds it)
follows on stderr: the same advice the serial settings page gives. On-board ports without a UART behind them
are listed but get no advice.

With --probe it finds the unit as the serial settings page's "查找设备" does: it sends the
download's handshake (the 7 bytes F5 AA 04 00 01 01 04) to every COM number that opens, one after
the other, at the baud rate (--baud, default 115200), waits up to 300 ms for a valid handshake
reply, and lists each port tried with "answered", "echo, not the unit", "no answer" or "could not
be opened". The unit's reply is byte for byte the handshake, so the handshake follows a bait, the
same frame with a wrong check byte (F5 AA 04 00 01 01 FB), which the unit drops unanswered: a port
that sends the bait back (a loopback plug, an echoing device) is an echo and never the unit. Mind
that every device listed receives those 14 bytes.
)",
    "Exit codes: 0 listed (also when nothing was found); with --probe 0 a port\n"
    "answered, 1 none did (also when only echoes came back); 2 usage.\n"};

// The promise of a complete file holds for -o alone, where RunExport hands the finished CSV to
// WriteFileReplacing. On stdout a part may already be out when a write fails, and exit code 3 is
// then the only sign RunExport gives. The footer is built from ordinary literals, so its line
// breaks have to be written as \n.
constexpr HelpWords EXPORT = {
    "export FILE", "write a schedule file as CSV",
    R"(Usage: tarvex-cli export FILE [-o OUT]

Writes the entries in use of the schedule file FILE in the CSV form the window's "导出" writes:
UTF-8 with a byte-order mark, a header row, one row per entry. Without -o the CSV goes to
stdout; with -o it replaces OUT only once it is written completely. The README describes the
columns.
)",
    "Exit codes: 0 written, 2 usage (also OUT, or stdout, being FILE itself), 3 file error (FILE\n"
    "could not be read, or OUT not written).\n"};

// Unlike for export, -o is needed, since RunImport has no stream for a result, only one for
// errors. That nothing is written after a refusal rests on its order of steps: read all the input,
// let ImportCsv accept it into a table in memory, and only then call WriteScheduleFile. The size
// limit it applies is CSV_MAX_SIZE, which the figure in this text has to follow. The footer's two
// literals join into one line, so the space after the "3" must stay.
constexpr HelpWords IMPORT = {"import FILE -o OUT", "make a schedule file from CSV",
                              R"(Usage: tarvex-cli import FILE -o OUT

Reads the CSV file FILE as the window's "导入" does and writes the schedule file OUT the way
"保存" does: into a temporary file beside OUT, renamed over it only when complete. FILE "-" is
standard input; a pipe or FIFO (/dev/stdin, <(...)) is read to its end too. A file of more than
4 MiB is refused unread. A file that cannot be read is refused whole, naming the line, the column
and the reason ("line 3, time: 25:00:00 is not a valid time"); then nothing is written.
)",
                              "Exit codes: 0 written, 2 usage (also OUT being FILE itself), 3 "
                              "file error (FILE refused or unreadable, OUT not written).\n"};

// The order of the files decides the signs: an entry that only B has is listed with +, and with
// the arguments swapped it is listed with -. Exit code 1 is a result and not an error, so a script
// should treat only 2 and 3 as failures. The parentheses in the quoted marks are full-width; an
// ASCII one directly before the closing quote would end the raw string there.
constexpr HelpWords DIFF = {"diff A B", "list what differs between two schedule files",
                            R"(Usage: tarvex-cli diff A B

Lists, program by program, the entries B adds to A (+), removes (-) or changes (~), with every
field that differs old → new in the texts of the window's list, as "比较…" shows them: also a
field the list hides (marked "（列表不显示）"), since the download sends it; an empty side is
"（无）".
)",
                            "Exit codes: 0 the same, 1 they differ, 2 usage, 3 file error.\n"};

// Findings have a code of their own, 5, so a script can tell them from an unreadable file, 3. For
// the shared weekday, take two entries of one program at 08:00:00: ticked for Monday and Wednesday
// and for Wednesday and Friday they clash on Wednesday; with Tuesday and Friday in the second they
// do not.
constexpr HelpWords CHECK = {"check FILE", "list what the schedule checks find in a schedule file",
                             R"(Usage: tarvex-cli check FILE [--program 1-4]

Runs the checks the window counts beside "下载" and lists in "检查" over the schedule file FILE,
one finding a line on stdout in the window's words, program by program and entry by entry:
an entry in use with no weekday ticked never plays; two entries of a program at the same time on
a shared weekday, of which the unit plays only one; an MP3 entry whose tracks are all 0; an MP3
or FM entry that switches no zone and no power output; a value the program page cannot show.
The checks only read the file. `download` prints the same findings as warnings and downloads
all the same.
)",
                             "Exit codes: 0 no findings, 2 usage, 3 file error, 5 findings.\n"};

// The forms of EDIT match the actions of EditPlan; --set, --add and --clear may be combined
// because together they describe one change. Users count from 1 and EditPlan from 0, so sequence
// number 003 of program 1 is index 2 of program 0. A refusal covers the whole edit: moving
// 23:30:00 by +01:00:00 would pass midnight, so the other selected entries stay put too, and three
// copies into a program with 97 entries in use fail because only two numbers are free. Incomplete
// options are a usage error, 2, whereas a refused edit is 3.
constexpr HelpWords EDIT = {
    "edit FILE -o OUT", "change, move, copy or delete several entries at once",
    R"(Usage: tarvex-cli edit FILE -o OUT --program N --select LIST EDIT

Makes one of the window's edits of selected entries ("修改所选…", "调整时间…", "复制到…",
删除) on the entries LIST of program N of the schedule file FILE, and writes the result to the
schedule file OUT the way "保存" writes one. EDIT is one of:
  --set FIELD=VALUE, --add FIELD=LIST, --clear FIELD=LIST (together, as often as needed)
  --shift [+-]HH:MM:SS
  --copy-to-program M
  --copy-to-days LIST
  --delete
Copied entries are new entries: they take the first free sequence numbers of their program,
earliest time first. An edit that cannot be made whole is refused and nothing is written: a
shift past midnight (naming the entries), too few free sequence numbers (saying how many are
free), a command, tracks or channel for entries of another type, a channel above 48. What was
done goes to stdout, for example "program 1: 3 entries moved: 003, 004, 012".
)",
    "Exit codes: 0 written, 2 usage (also OUT being FILE itself), 3 the edit was refused or a\n"
    "file could not be read or written.\n"};

// Seven days in a row contain each weekday once, so a weekday bit stands for exactly one date; a
// longer span would make it ambiguous. With the sample calendar, a plan from 2027-05-03 has its
// Saturday on 05-08, which plays as Monday: a Monday entry gains the Saturday bit, and an entry
// for Saturday alone loses it and goes out of use. A plan from 2027-04-12 has its Monday to Friday
// inside the break, so only the bits for Saturday and Sunday can remain.
constexpr HelpWords PLAN = {
    "plan FILE --calendar CAL -o OUT", "compile the week the unit plays from a calendar",
    R"(Usage: tarvex-cli plan FILE --calendar CAL [--from DATE] -o OUT [--explain]

Writes to OUT the schedule the unit can play on the seven days from DATE (default today), from
the schedule file FILE and the school's calendar CAL. The unit knows only weekdays, so for each
of those dates an entry keeps or loses that date's weekday: on a silent day every entry loses
it; on a day that plays as another weekday exactly the entries of that weekday get it. Nothing
but weekday bits changes, so every entry keeps its sequence number; an entry left with no
weekday is taken out of use. Download OUT before DATE and again within the week.

CAL is an iCalendar file (.ics: every all-day event is a silent day unless it has the property
X-TARVEX-PLAY-AS:WEEKDAY; recurring events are expanded; timed events are passed over with a
warning) or the calendar's own TOML form:
  [[day]]
  name = "Spring break"
  from = 2027-04-05
  to = 2027-04-16
  what = "silent"
  [[day]]
  name = "Make-up Saturday"
  date = 2027-05-08
  what = "play-as monday"
A calendar is refused whole before anything is written: a date outside 2000 to 2255, two
items on one date (naming both), a key or value it does not know (naming its line or event).
A warning names a day that plays as a weekday without entries, and a change of the hour for
daylight saving within the seven days (the unit's clock is wrong until its next clock set).
)",
    "Exit codes: 0 written, 2 usage (also OUT being FILE or CAL), 3 a file was refused or could\n"
    "not be written.\n"};

// Without COMMAND the text shown is the tool's, so a missing name is no error; only a name that
// matches no command gives 2.
constexpr HelpWords HELP = {"help [COMMAND]", "this text, or a command's",
                            R"(Usage: tarvex-cli help [COMMAND]

Prints the tool's help, or COMMAND's.
)",
                            "Exit codes: 0 shown, 2 usage (no such command).\n"};

}  // namespace

// The switch has no default label, so a compiler that warns about unhandled enumerators points out
// a command added without a case. Without that warning the gap shows only at run time, when the
// command's help turns out to be the tool's.
const HelpWords& WordsFor(Command command) {
    switch (command) {
        case Command::Show:
            return SHOW;
        case Command::Download:
            return DOWNLOAD;
        case Command::SetClock:
            return SET_CLOCK;
        case Command::Ports:
            return PORTS;
        case Command::Export:
            return EXPORT;
        case Command::Import:
            return IMPORT;
        case Command::Diff:
            return DIFF;
        case Command::Check:
            return CHECK;
        case Command::Edit:
            return EDIT;
        case Command::Plan:
            return PLAN;
        // Has a case of its own, though it only breaks, so that the switch names it and no warning
        // about it hides a real gap.
        case Command::None:
            break;
    }
    // Standing after the switch, this also covers a value that matches no case, so every path
    // returns a valid reference.
    return TOOL;
}

// `help` has no case in WordsFor, so its words need this separate way out of the unnamed
// namespace.
const HelpWords& HelpCommandWords() {
    return HELP;
}

}  // namespace tarvex
