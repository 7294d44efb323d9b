#include "cli_options.h"

#include <cctype>
#include <charconv>

namespace tarvex {
namespace {

constexpr unsigned COM_NUMBER_LIMIT = 40;  // COM numbers 0..39
constexpr int BAUD_CHOICES[] = {9600, 19200, 115200};

bool ParseUnsigned(const std::string& text, unsigned& out) {
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) {
        return false;
    }
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, out);
    return result.ec == std::errc() && result.ptr == end;
}

// Reads exactly `width` digits at `pos`.
bool Digits(const std::string& text, std::size_t pos, std::size_t width, int& out) {
    if (pos + width > text.size()) {
        return false;
    }
    int value = 0;
    for (std::size_t k = pos; k < pos + width; ++k) {
        if (!std::isdigit(static_cast<unsigned char>(text[k]))) {
            return false;
        }
        value = value * 10 + (text[k] - '0');
    }
    out = value;
    return true;
}

Command CommandFromName(const std::string& name) {
    if (name == "show") {
        return Command::Show;
    }
    if (name == "download") {
        return Command::Download;
    }
    if (name == "set-clock") {
        return Command::SetClock;
    }
    if (name == "ports") {
        return Command::Ports;
    }
    return Command::None;
}

// Which options each command takes.
bool Takes(Command command, const std::string& option) {
    const bool transfer = command == Command::Download || command == Command::SetClock;
    if (option == "--program" || option == "--csv" || option == "--in-use") {
        return command == Command::Show;
    }
    if (option == "--com" || option == "--device" || option == "--baud" || option == "--quiet") {
        return transfer;
    }
    if (option == "--now" || option == "--at") {
        return command == Command::SetClock;
    }
    return false;
}

bool NeedsValue(const std::string& option) {
    return option == "--program" || option == "--com" || option == "--device" ||
           option == "--baud" || option == "--at";
}

}  // namespace

const char* CommandName(Command command) {
    switch (command) {
        case Command::Show:
            return "show";
        case Command::Download:
            return "download";
        case Command::SetClock:
            return "set-clock";
        case Command::Ports:
            return "ports";
        case Command::None:
            break;
    }
    return "";
}

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static constexpr int DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) {
        return 0;
    }
    return month == 2 && IsLeapYear(year) ? 29 : DAYS[month - 1];
}

bool ParseDateTime(const std::string& text, DateTime& out, std::string& error) {
    DateTime value;
    // 0123456789012345678
    // YYYY-MM-DD HH:MM:SS
    const bool shaped = text.size() == 19 && text[4] == '-' && text[7] == '-' && text[10] == ' ' &&
                        text[13] == ':' && text[16] == ':' && Digits(text, 0, 4, value.year) &&
                        Digits(text, 5, 2, value.month) && Digits(text, 8, 2, value.day) &&
                        Digits(text, 11, 2, value.hour) && Digits(text, 14, 2, value.minute) &&
                        Digits(text, 17, 2, value.second);
    if (!shaped) {
        error = "expected \"YYYY-MM-DD HH:MM:SS\", got \"" + text + "\"";
        return false;
    }
    if (value.year < CLOCK_YEAR_MIN || value.year > CLOCK_YEAR_MAX) {
        error = "the unit's clock holds the years 2000 to 2255, not " + std::to_string(value.year);
        return false;
    }
    if (value.month < 1 || value.month > 12) {
        error = "no month " + std::to_string(value.month) + " in \"" + text + "\"";
        return false;
    }
    if (value.day < 1 || value.day > DaysInMonth(value.year, value.month)) {
        error = "no such date: \"" + text.substr(0, 10) + "\"";
        return false;
    }
    if (value.hour > 23 || value.minute > 59 || value.second > 59) {
        error = "no such time of day: \"" + text.substr(11) + "\"";
        return false;
    }
    out = value;
    return true;
}

ParseResult ParseArguments(const std::vector<std::string>& args) {
    ParseResult result;
    CliOptions& o = result.options;

    // --help wins: find it first, together with the command it belongs to.
    for (const std::string& arg : args) {
        if (arg == "--") {
            break;
        }
        if (arg == "--help" || arg == "-h") {
            o.help = true;
        }
    }
    std::size_t k = 0;
    if (!args.empty() && args[0] == "help") {
        o.help = true;
        if (args.size() > 1) {
            o.command = CommandFromName(args[1]);
            if (o.command == Command::None) {
                result.error = "unknown command \"" + args[1] + "\"";
                return result;
            }
        }
        result.ok = true;
        return result;
    }
    if (!args.empty() && args[0].rfind("-", 0) != 0) {
        o.command = CommandFromName(args[0]);
        if (o.command == Command::None) {
            result.error = "unknown command \"" + args[0] + "\"";
            return result;
        }
        k = 1;
    }
    if (o.help) {
        result.ok = true;
        return result;
    }
    if (o.command == Command::None) {
        if (!args.empty() && args[0] == "--version") {
            o.version = true;
            result.ok = true;
            return result;
        }
        result.error = args.empty() ? "no command given" : "unknown option \"" + args[0] + "\"";
        return result;
    }

    std::vector<std::string> positional;
    bool sawProgram = false;
    bool sawBaud = false;
    bool optionsEnded = false;
    for (; k < args.size(); ++k) {
        std::string option = args[k];
        std::string value;
        bool hasValue = false;
        if (optionsEnded) {
            positional.push_back(option);
            continue;
        }
        if (option == "--") {
            optionsEnded = true;
            continue;
        }
        if (option.rfind("--", 0) == 0) {
            const std::size_t eq = option.find('=');
            if (eq != std::string::npos) {
                value = option.substr(eq + 1);
                option = option.substr(0, eq);
                hasValue = true;
            }
        } else if (option.rfind("-", 0) != 0 || option == "-") {
            positional.push_back(option);
            continue;
        }
        if (!Takes(o.command, option)) {
            result.error = "\"" + option + "\" is not an option of " + CommandName(o.command);
            return result;
        }
        if (NeedsValue(option)) {
            if (!hasValue) {
                if (k + 1 >= args.size()) {
                    result.error = option + " needs a value";
                    return result;
                }
                value = args[++k];
            }
        } else if (hasValue) {
            result.error = option + " takes no value";
            return result;
        }

        if (option == "--program") {
            unsigned program = 0;
            if (sawProgram || !ParseUnsigned(value, program) || program < 1 || program > 4) {
                result.error = sawProgram ? "--program given twice"
                                          : "--program takes 1, 2, 3 or 4, not \"" + value + "\"";
                return result;
            }
            sawProgram = true;
            o.program = program;
        } else if (option == "--csv") {
            o.csv = true;
        } else if (option == "--in-use") {
            o.inUseOnly = true;
        } else if (option == "--com") {
            unsigned com = 0;
            if (o.hasCom || !o.device.empty()) {
                result.error = "give one port: --com N or --device PATH, once";
                return result;
            }
            if (!ParseUnsigned(value, com) || com >= COM_NUMBER_LIMIT) {
                result.error = "--com takes a COM number from 0 to 39, not \"" + value + "\"";
                return result;
            }
            o.hasCom = true;
            o.comNumber = com;
        } else if (option == "--device") {
            if (o.hasCom || !o.device.empty()) {
                result.error = "give one port: --com N or --device PATH, once";
                return result;
            }
            if (value.empty()) {
                result.error = "--device needs a path";
                return result;
            }
            o.device = value;
        } else if (option == "--baud") {
            unsigned baud = 0;
            bool known = false;
            if (ParseUnsigned(value, baud)) {
                for (int choice : BAUD_CHOICES) {
                    known = known || static_cast<unsigned>(choice) == baud;
                }
            }
            if (sawBaud || !known) {
                result.error = sawBaud
                                   ? "--baud given twice"
                                   : "--baud takes 9600, 19200 or 115200, not \"" + value + "\"";
                return result;
            }
            sawBaud = true;
            o.baud = static_cast<int>(baud);
        } else if (option == "--quiet") {
            o.quiet = true;
        } else if (option == "--now") {
            if (o.clockNow || o.clockAt) {
                result.error = "give one time: --now or --at, once";
                return result;
            }
            o.clockNow = true;
        } else if (option == "--at") {
            if (o.clockNow || o.clockAt) {
                result.error = "give one time: --now or --at, once";
                return result;
            }
            std::string why;
            if (!ParseDateTime(value, o.at, why)) {
                result.error = "--at: " + why;
                return result;
            }
            o.clockAt = true;
        }
    }

    const bool wantsFile = o.command == Command::Show || o.command == Command::Download;
    if (wantsFile) {
        if (positional.size() != 1) {
            result.error = positional.empty()
                               ? std::string(CommandName(o.command)) + " needs a schedule FILE"
                               : "one schedule FILE only";
            return result;
        }
        o.file = positional[0];
    } else if (!positional.empty()) {
        result.error = "unexpected argument \"" + positional[0] + "\"";
        return result;
    }
    if ((o.command == Command::Download || o.command == Command::SetClock) && !o.hasCom &&
        o.device.empty()) {
        result.error = std::string(CommandName(o.command)) + " needs --com N or --device PATH";
        return result;
    }
    if (o.command == Command::SetClock && !o.clockNow && !o.clockAt) {
        result.error = "set-clock needs --now or --at \"YYYY-MM-DD HH:MM:SS\"";
        return result;
    }
    result.ok = true;
    return result;
}

}  // namespace tarvex
