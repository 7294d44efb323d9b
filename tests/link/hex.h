// Byte strings written as "F5 AA 04" in the tests.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace linktest {

using Bytes = std::vector<std::uint8_t>;

inline Bytes Hex(const std::string& text) {
    Bytes out;
    std::size_t k = 0;
    while (k < text.size()) {
        if (text[k] == ' ') {
            ++k;
            continue;
        }
        out.push_back(static_cast<std::uint8_t>(std::stoul(text.substr(k, 2), nullptr, 16)));
        k += 2;
    }
    return out;
}

inline std::string ToHex(const Bytes& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        if (k != 0) {
            out += ' ';
        }
        out += digits[bytes[k] >> 4];
        out += digits[bytes[k] & 0x0F];
    }
    return out;
}

// A whole frame as the line's rules compose it, reckoned here byte by byte rather than by the
// frame builder, so that a test comparing against it sees a fault of the builder: F5 AA, LEN
// (CMD, SUB, the payload and the check byte), CMD, SUB, the payload, the XOR of LEN to the
// payload's last byte.
inline Bytes Frame(std::uint8_t cmd, std::uint8_t sub, const Bytes& payload) {
    Bytes out(payload.size() + 5);
    out[0] = 0xF5;
    out[1] = 0xAA;
    out[2] = static_cast<std::uint8_t>(payload.size() + 3);
    out[3] = cmd;
    out[4] = sub;
    std::copy(payload.begin(), payload.end(), out.begin() + 5);
    std::uint8_t check = 0;
    for (std::size_t k = 2; k < out.size(); ++k) {
        check = static_cast<std::uint8_t>(check ^ out[k]);
    }
    out.push_back(check);
    return out;
}

// A reply of the unit: F5, the second sync byte, LEN 4, CMD, SUB, status, CHK.
inline Bytes Reply(std::uint8_t cmd, std::uint8_t sub, std::uint8_t status,
                   std::uint8_t sync = 0xAA) {
    const std::uint8_t len = 4;
    return {0xF5, sync, len, cmd, sub, status, static_cast<std::uint8_t>(len ^ cmd ^ sub ^ status)};
}

}  // namespace linktest
