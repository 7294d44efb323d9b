#include "unit_frame.h"

#include "link/frame.h"

namespace tarvex::unit {

std::uint8_t ComputedCheck(const std::uint8_t* frame, std::size_t length) {
    std::uint8_t check = 0;
    for (std::size_t k = 2; k + 1 < length; ++k) {
        check = static_cast<std::uint8_t>(check ^ frame[k]);
    }
    return check;
}

bool CheckByteHolds(const std::uint8_t* frame, std::size_t length) {
    return length >= 3 && frame[length - 1] == ComputedCheck(frame, length);
}

std::vector<std::uint8_t> ComposeReply(std::uint8_t cmd, std::uint8_t sub, std::uint8_t status,
                                       std::uint8_t secondSync) {
    // LEN counts CMD, SUB, the status and the check byte.
    std::vector<std::uint8_t> frame = {SYNC_FIRST, secondSync, 4, cmd, sub, status, 0};
    frame.back() = ComputedCheck(frame.data(), frame.size());
    return frame;
}

}  // namespace tarvex::unit
