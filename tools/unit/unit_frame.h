// The unit's own reading and writing of a frame's check byte. It shares no code with the
// configurator's frame builder and decoder on purpose: a fault there, made the same way at both
// ends of the line, would otherwise pass every exchange unseen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarvex::unit {

// XOR of every byte between the two sync bytes and the check byte of a whole frame of `length`
// bytes (at least three).
std::uint8_t ComputedCheck(const std::uint8_t* frame, std::size_t length);

// True when the last byte of the frame is the check its other bytes give.
bool CheckByteHolds(const std::uint8_t* frame, std::size_t length);

// A whole reply frame: F5, `secondSync`, LEN 4, CMD, SUB, the status and the check byte.
std::vector<std::uint8_t> ComposeReply(std::uint8_t cmd, std::uint8_t sub, std::uint8_t status,
                                       std::uint8_t secondSync);

}  // namespace tarvex::unit
