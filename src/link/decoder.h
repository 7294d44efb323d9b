// The receive ring and the frame decoder that cuts checked frames out of it.
#pragma once

#include <cstdint>

namespace tarvex {

constexpr std::uint32_t RING_SIZE = 512;
constexpr std::int32_t PACKET_SIZE = 268;
constexpr std::int32_t PACKET_SAVED_LEN = 266;  // where the candidate's LEN is kept

enum ClassifyResult { Complete = 0, Reject = 1, More = 2 };

// Holds the ring and the packet buffer and runs the extraction loop; a derived class says what a
// byte means at a position of the candidate frame.
class DecProtocolIF {
  public:
    DecProtocolIF(std::uint32_t ringSize, std::int32_t packetSize);
    virtual ~DecProtocolIF();
    DecProtocolIF(const DecProtocolIF&) = delete;
    DecProtocolIF& operator=(const DecProtocolIF&) = delete;

    // Adds one received byte; a byte that finds the ring full is dropped.
    void AppendByte(std::uint8_t byte);

    // Classifies the bytes not yet classified. Returns the packet buffer holding a complete frame
    // at offset 0 (and its length in *length when given), or nullptr. The frame stays valid until
    // the next call.
    const std::uint8_t* ExtractFrame(std::int32_t* length = nullptr);

    // Empties the ring; the packet buffer keeps its bytes.
    void Reset();

    // The ring's bookkeeping, for tests and diagnostics.
    std::uint32_t Count() const { return m_count; }
    std::uint32_t Scan() const { return m_scan; }
    std::uint32_t ReadIndex() const { return m_read; }
    std::uint32_t WriteIndex() const { return m_write; }

  protected:
    virtual ClassifyResult Classify(std::uint32_t position, std::uint8_t byte,
                                    std::uint8_t* packet) = 0;

    std::uint32_t m_scan = 0;
    std::uint8_t* m_ring = nullptr;
    std::uint32_t m_ringSize = 0;
    std::uint32_t m_write = 0;
    std::uint32_t m_read = 0;
    std::uint32_t m_count = 0;
    std::uint8_t* m_packet = nullptr;
    std::int32_t m_packetSize = 0;
};

// The LinkFrame decoder: 512-byte ring, 268-byte packet buffer.
class DecUartStream : public DecProtocolIF {
  public:
    DecUartStream();

  protected:
    ClassifyResult Classify(std::uint32_t position, std::uint8_t byte,
                            std::uint8_t* packet) override;
};

}  // namespace tarvex
