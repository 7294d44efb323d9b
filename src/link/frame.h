// The frame every byte on the line belongs to: F5 AA LEN CMD SUB DATA... CHK.
#pragma once

#include <cstddef>
#include <cstdint>

#include "schedule/program_table.h"

namespace tarvex {

constexpr std::uint8_t SYNC_FIRST = 0xF5;
constexpr std::uint8_t SYNC_SECOND = 0xAA;      // every frame the configurator sends
constexpr std::uint8_t SYNC_SECOND_ALT = 0x55;  // also accepted from the unit
constexpr std::size_t FRAME_OVERHEAD = 6;       // two sync bytes, LEN, CMD, SUB, CHK
constexpr std::size_t MAX_PAYLOAD = 252;
constexpr std::size_t MAX_FRAME = MAX_PAYLOAD + FRAME_OVERHEAD;  // 258
constexpr std::size_t FRAME_OFFSET_LEN = 2;
constexpr std::size_t FRAME_OFFSET_CMD = 3;
constexpr std::size_t FRAME_OFFSET_SUB = 4;
constexpr std::size_t FRAME_OFFSET_DATA = 5;  // the status byte of a reply

constexpr int RETRY_TIMER_ID = 20;
constexpr unsigned RETRY_PERIOD_MS = 2000;
constexpr unsigned MAX_RESENDS = 3;
constexpr unsigned PORT_SETTLE_MS = 500;  // the pause after every opening and every shutdown
constexpr std::size_t LAST_FRAME_CAPACITY = 300;
constexpr std::size_t SEND_WORK_BUFFER = 512;

// The catalogue.
constexpr std::uint8_t CMD_CONTROL = 0;
constexpr std::uint8_t SUB_HANDSHAKE = 1;
constexpr std::uint8_t SUB_CLOCK = 2;
constexpr std::uint8_t SUB_END = 3;
constexpr std::uint8_t STATUS_ACCEPTED = 1;
constexpr std::uint8_t STATUS_RESEND = 2;
constexpr std::uint8_t HANDSHAKE_PAYLOAD = 0x01;
constexpr std::uint8_t END_PAYLOAD = 0x01;

// Download blocks: program p (1..4) goes out as blocks 1..10 of its 2376 bytes.
constexpr unsigned BLOCKS_PER_PROGRAM = 10;
constexpr std::size_t BLOCK_SIZE = 240;
constexpr std::size_t LAST_BLOCK_SIZE =
    PROGRAM_SIZE - (BLOCKS_PER_PROGRAM - 1) * BLOCK_SIZE;                 // 216
constexpr unsigned DOWNLOAD_BLOCKS = PROGRAM_COUNT * BLOCKS_PER_PROGRAM;  // 40
static_assert(LAST_BLOCK_SIZE == 216 && DOWNLOAD_BLOCKS == 40, "a program is ten blocks");

// Length of block b (1..10).
constexpr std::size_t BlockLength(unsigned b) {
    return b == BLOCKS_PER_PROGRAM ? LAST_BLOCK_SIZE : BLOCK_SIZE;
}
// Table offset of block b of program p (both counted from 1).
constexpr std::size_t BlockOffset(unsigned p, unsigned b) {
    return (p - 1) * PROGRAM_SIZE + (b - 1) * BLOCK_SIZE;
}

// XOR of LEN, CMD, SUB and the payload.
std::uint8_t FrameCheck(const std::uint8_t* fromLen, std::size_t count);

// Builds a frame with `n` payload bytes into `out` (room for n + 6 bytes); returns its length.
std::size_t BuildFrame(std::uint8_t n, std::uint8_t cmd, std::uint8_t sub,
                       const std::uint8_t* payload, std::uint8_t* out);

}  // namespace tarvex
