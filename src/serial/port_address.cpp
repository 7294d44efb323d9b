/*
 * Turns the text a user gives for a port into a kind with its parts and one normalised spelling,
 * or into an error that quotes the text. The forms are tried in a fixed order: bare digits, COM
 * with digits, a scheme before "://", and last a device path, which takes whatever is left. The
 * factory at the end looks only at whether a scheme is present, so an unknown scheme is turned
 * down by the parser and not by the factory.
 */
#include "serial/port_address.h"

#include <netdb.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "serial/com_ports.h"
#include "serial/network_port.h"

namespace tarvex {
namespace {

bool AllDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [](unsigned char c) { return std::isdigit(c) != 0; });
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The part before "://", lower case; "" when there is none.
std::string SchemeOf(const std::string& text) {
    const std::size_t mark = text.find("://");
    if (mark == std::string::npos || mark == 0) {
        return {};
    }
    const std::string scheme = text.substr(0, mark);
    const bool word = std::all_of(scheme.begin(), scheme.end(), [](unsigned char c) {
        return std::isalnum(c) != 0 || c == '+' || c == '-' || c == '.';
    });
    return word ? Lower(scheme) : std::string();
}

AddressParse Refuse(const std::string& text, const std::string& why) {
    AddressParse parse;
    parse.error = "\"" + text + "\": " + why;
    return parse;
}

// Expects `digits` to be non-empty and all digits, as both callers check first. Leading zeros
// vanish in the normalised text: "007" and "com7" both become COM7.
AddressParse ParseCom(const std::string& text, const std::string& digits) {
    // More than three digits cannot be a COM number; stoul is not asked about them.
    if (digits.size() > 3 || std::stoul(digits) >= COM_NUMBER_COUNT) {
        return Refuse(text, "COM numbers run from 0 to " + std::to_string(COM_NUMBER_COUNT - 1));
    }
    AddressParse parse;
    parse.ok = true;
    parse.address.kind = AddressKind::Com;
    parse.address.comNumber = static_cast<unsigned>(std::stoul(digits));
    parse.address.text = "COM" + std::to_string(parse.address.comNumber);
    return parse;
}

// `scheme` is the lower-case form but as long as the one typed, so its size plus three for "://"
// finds the rest in `text`.
AddressParse ParseNetwork(const std::string& text, AddressKind kind, const std::string& scheme) {
    const std::string usage = "write it " + scheme + "://HOST:PORT";
    const std::string rest = text.substr(scheme.size() + 3);
    std::string host;
    std::string port;
    if (!rest.empty() && rest.front() == '[') {
        // For "[::1]:4001" the bracket closes at index 4 and the colon must follow at 5, which
        // leaves host "::1" and port "4001".
        const std::size_t close = rest.find(']');
        if (close == std::string::npos || close + 1 >= rest.size() || rest[close + 1] != ':') {
            return Refuse(text, "an IPv6 address stands in brackets before the port; " + usage);
        }
        host = rest.substr(1, close - 1);
        port = rest.substr(close + 2);
    } else {
        // Splitting at the last colon leaves any earlier one in the host, so an unbracketed
        // "::1:4001" gives host "::1" and is refused below instead of being misread.
        const std::size_t colon = rest.rfind(':');
        if (colon == std::string::npos) {
            return Refuse(text, "no port; " + usage);
        }
        host = rest.substr(0, colon);
        port = rest.substr(colon + 1);
        if (host.find(':') != std::string::npos) {
            return Refuse(text, "an IPv6 address stands in brackets; " + usage);
        }
    }
    if (host.empty()) {
        return Refuse(text, "no host; " + usage);
    }
    // Colon and percent are let through for bracketed IPv6 addresses with a zone, such as
    // fe80::1%eth0. A slash is not, so a path or a second scheme cannot slip into the host.
    const bool plainHost = std::all_of(host.begin(), host.end(), [](unsigned char c) {
        return std::isalnum(c) != 0 || c == '.' || c == '-' || c == '_' || c == ':' || c == '%';
    });
    if (!plainHost) {
        return Refuse(text, "the host is a name or an address, nothing more; " + usage);
    }
    // The length test comes before stoul, which would throw on a number too long for its type. An
    // empty port already fails AllDigits.
    if (!AllDigits(port) || port.size() > 5 || std::stoul(port) == 0 || std::stoul(port) > 65535) {
        return Refuse(text, "the port is a number from 1 to 65535; " + usage);
    }
    AddressParse parse;
    parse.ok = true;
    parse.address.kind = kind;
    parse.address.host = host;
    parse.address.port = static_cast<std::uint16_t>(std::stoul(port));
    const bool v6 = host.find(':') != std::string::npos;
    parse.address.text = scheme + "://" + (v6 ? "[" + host + "]" : Lower(host)) + ":" +
                         std::to_string(parse.address.port);
    return parse;
}

}  // namespace

bool LooksLikeNetworkAddress(const std::string& text) {
    return !SchemeOf(text).empty();
}

AddressParse ParsePortAddress(const std::string& text) {
    if (text.empty()) {
        return Refuse(text, "an empty address");
    }
    if (AllDigits(text)) {
        return ParseCom(text, text);
    }
    // "com" alone or with anything but digits after it is no COM number and falls through to the
    // later forms, ending as a device path.
    if (text.size() > 3 && Lower(text.substr(0, 3)) == "com" && AllDigits(text.substr(3))) {
        return ParseCom(text, text.substr(3));
    }
    const std::string scheme = SchemeOf(text);
    if (scheme == "tcp") {
        return ParseNetwork(text, AddressKind::Tcp, scheme);
    }
    if (scheme == "rfc2217") {
        return ParseNetwork(text, AddressKind::Rfc2217, scheme);
    }
    if (!scheme.empty()) {
        return Refuse(text,
                      "not an address kind this program knows (tcp://HOST:PORT or "
                      "rfc2217://HOST:PORT)");
    }
    // Nothing is checked here; a path that does not exist shows only when the port is opened.
    AddressParse parse;
    parse.ok = true;
    parse.address.kind = AddressKind::Device;
    parse.address.device = text;
    parse.address.text = text;
    return parse;
}

std::unique_ptr<IPort> MakePortFor(const std::string& address) {
    if (LooksLikeNetworkAddress(address)) {
        return MakeNetworkPort();
    }
    return MakeSerialPort();
}

// Tells the two sources apart by sign: getaddrinfo's codes are negative here and errno values are
// positive.
std::string NetworkOpenErrorText(int error) {
    if (error < 0) {
        return gai_strerror(error);
    }
    char buffer[256];
    const char* text = strerror_r(error, buffer, sizeof buffer);
    return text != nullptr ? text : "Unknown error " + std::to_string(error);
}

}  // namespace tarvex
