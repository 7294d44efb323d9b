/*
 * Lays out outgoing frames and computes the XOR check that the decoder also applies to received
 * ones.
 */
#include "link/frame.h"

#include <cstring>

namespace tarvex {

std::uint8_t FrameCheck(const std::uint8_t* fromLen, std::size_t count) {
    std::uint8_t check = 0;
    for (std::size_t k = 0; k < count; ++k) {
        check ^= fromLen[k];
    }
    return check;
}

std::size_t BuildFrame(std::uint8_t n, std::uint8_t cmd, std::uint8_t sub,
                       const std::uint8_t* payload, std::uint8_t* out) {
    out[0] = SYNC_FIRST;
    out[1] = SYNC_SECOND;
    // LEN counts itself, CMD, SUB and the payload; n above 252 would wrap the byte.
    out[FRAME_OFFSET_LEN] = static_cast<std::uint8_t>(n + 3);
    out[FRAME_OFFSET_CMD] = cmd;
    out[FRAME_OFFSET_SUB] = sub;
    // An empty payload is never read, so its pointer may be null.
    if (n != 0) {
        std::memcpy(out + FRAME_OFFSET_DATA, payload, n);
    }
    out[FRAME_OFFSET_DATA + n] = FrameCheck(out + FRAME_OFFSET_LEN, 3u + n);
    return n + FRAME_OVERHEAD;
}

}  // namespace tarvex
