/*
 * Collects received bytes in a ring and cuts out the frames whose check byte fits. ExtractFrame
 * passes each stored byte to Classify, which judges it by its position in the candidate and copies
 * it into the packet buffer. m_read marks the candidate's start and m_scan how much of it is
 * classified, so a frame may arrive over many calls. One call returns at most one frame, so
 * callers repeat it until nullptr.
 */
#include "link/decoder.h"

#include <cstring>

#include "link/frame.h"

namespace tarvex {

DecProtocolIF::DecProtocolIF(std::uint32_t ringSize, std::int32_t packetSize)
    : m_ring(new std::uint8_t[ringSize]()),
      m_ringSize(ringSize),
      m_packet(new std::uint8_t[static_cast<std::size_t>(packetSize)]()),
      m_packetSize(packetSize) {}

DecProtocolIF::~DecProtocolIF() {
    delete[] m_ring;
    delete[] m_packet;
}

void DecProtocolIF::AppendByte(std::uint8_t byte) {
    if (m_count >= m_ringSize) {
        return;
    }
    // m_write equals m_read both in an empty ring and in a full one; m_count tells them apart.
    m_ring[m_write] = byte;
    m_write = (m_write + 1) % m_ringSize;
    ++m_count;
}

const std::uint8_t* DecProtocolIF::ExtractFrame(std::int32_t* length) {
    if (m_count <= m_scan) {
        return nullptr;
    }
    while (m_scan < m_count) {
        const std::uint8_t byte = m_ring[(m_read + m_scan) % m_ringSize];
        const ClassifyResult result = Classify(m_scan, byte, m_packet);
        ++m_scan;
        if (result == Complete) {
            // m_scan has already moved past the check byte, so it is the length of the whole
            // frame, sync bytes included.
            const std::uint32_t frameLength = m_scan;
            if (length != nullptr) {
                *length = static_cast<std::int32_t>(frameLength);
            }
            m_count -= frameLength;
            m_read = (m_read + frameLength) % m_ringSize;
            m_scan = 0;
            return m_packet;
        }
        if (result == Reject) {
            // Only the candidate's first byte is given up and the rest is classified afresh, so in
            // F5 F5 AA the second F5 can still start a frame.
            --m_count;
            m_read = (m_read + 1) % m_ringSize;
            m_scan = 0;
        }
    }
    return nullptr;
}

void DecProtocolIF::Reset() {
    m_scan = 0;
    m_write = 0;
    m_read = 0;
    m_count = 0;
    std::memset(m_ring, 0, m_ringSize);
}

DecUartStream::DecUartStream() : DecProtocolIF(RING_SIZE, PACKET_SIZE) {}

ClassifyResult DecUartStream::Classify(std::uint32_t position, std::uint8_t byte,
                                       std::uint8_t* packet) {
    ClassifyResult result = More;
    if (position == 0) {
        result = byte == SYNC_FIRST ? More : Reject;
    } else if (position == 1) {
        if (byte == SYNC_SECOND || byte == SYNC_SECOND_ALT) {
            packet[PACKET_SAVED_LEN] = 0;
        } else {
            result = Reject;
        }
    } else if (position == FRAME_OFFSET_LEN) {
        // LEN is kept at index 266, past the last position a frame reaches, so the copying below
        // cannot overwrite it.
        packet[PACKET_SAVED_LEN] = byte;
        // A zero LEN would put the check byte on the LEN byte itself: no frame can end, so the
        // candidate is refused here instead of growing past the packet buffer.
        if (byte == 0) {
            result = Reject;
        }
    } else if (position == static_cast<std::uint32_t>(packet[PACKET_SAVED_LEN]) + 2u) {
        // LEN counts itself: with LEN 4 the check byte is at position 6 and covers the 4 bytes at
        // positions 2 to 5.
        result = byte == FrameCheck(packet + FRAME_OFFSET_LEN, position - FRAME_OFFSET_LEN)
                     ? Complete
                     : Reject;
    }
    // position never exceeds LEN + 2 <= 257 here, inside the 268-byte buffer.
    packet[position] = byte;
    return result;
}

}  // namespace tarvex
