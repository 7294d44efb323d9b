// Arbitrary byte streams through the receive ring and the frame decoder. Every frame returned must
// be well formed, and the decoder must find exactly the frames that an independent, deliberately
// naive parser finds in the same stream.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "fuzz_support.h"
#include "link/decoder.h"

namespace {

// Holds at most 512 bytes and drops what arrives beyond that, like the ring. It looks only at the
// oldest bytes held: a frame must start there, or the oldest byte is dropped and it looks again.
class ReferenceParser {
  public:
    void Push(std::uint8_t byte) {
        if (m_held.size() < kCapacity) {
            m_held.push_back(byte);
        }
    }

    // The next frame, or an empty vector when the held bytes are a frame start still incomplete.
    std::vector<std::uint8_t> Next() {
        while (!m_held.empty()) {
            std::size_t length = 0;
            switch (Judge(length)) {
                case Verdict::Wait:
                    return {};
                case Verdict::Bad:
                    m_held.pop_front();
                    break;
                case Verdict::Frame: {
                    std::vector<std::uint8_t> frame(m_held.begin(), m_held.begin() + length);
                    m_held.erase(m_held.begin(), m_held.begin() + length);
                    return frame;
                }
            }
        }
        return {};
    }

    std::size_t Held() const { return m_held.size(); }

  private:
    static constexpr std::size_t kCapacity = 512;
    enum class Verdict { Wait, Bad, Frame };

    Verdict Judge(std::size_t& length) const {
        if (m_held[0] != 0xF5) {
            return Verdict::Bad;
        }
        if (m_held.size() < 2) {
            return Verdict::Wait;
        }
        if (m_held[1] != 0xAA && m_held[1] != 0x55) {
            return Verdict::Bad;
        }
        if (m_held.size() < 3) {
            return Verdict::Wait;
        }
        const std::size_t len = m_held[2];
        if (len == 0) {
            return Verdict::Bad;  // its check byte would sit on the length byte
        }
        if (m_held.size() < len + 3) {
            return Verdict::Wait;
        }
        std::uint8_t check = 0;
        for (std::size_t k = 2; k < len + 2; ++k) {
            check ^= m_held[k];
        }
        if (m_held[len + 2] != check) {
            return Verdict::Bad;
        }
        length = len + 3;
        return Verdict::Frame;
    }

    std::deque<std::uint8_t> m_held;
};

void CheckWellFormed(const std::uint8_t* frame, std::int32_t length) {
    Require(length >= 4);
    Require(frame[0] == 0xF5);
    Require(frame[1] == 0xAA || frame[1] == 0x55);
    const std::uint8_t len = frame[2];
    Require(len >= 1);
    Require(length == len + 3);
    std::uint8_t check = 0;
    for (std::int32_t k = 2; k < length - 1; ++k) {
        check ^= frame[k];
    }
    Require(frame[length - 1] == check);
}

// Takes out every complete frame from both and requires the same frames in the same order.
void Drain(tarvex::DecUartStream& decoder, ReferenceParser& reference) {
    for (;;) {
        std::int32_t length = -1;
        const std::uint8_t* frame = decoder.ExtractFrame(&length);
        const std::vector<std::uint8_t> expected = reference.Next();
        if (frame == nullptr) {
            Require(expected.empty());
            break;
        }
        CheckWellFormed(frame, length);
        Require(expected.size() == static_cast<std::size_t>(length));
        Require(std::memcmp(frame, expected.data(), expected.size()) == 0);
    }
    Require(decoder.Count() == reference.Held());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // The first byte says how many bytes arrive between two extractions: one, as the window
    // handles them, or up to 1024, which lets the ring fill up and drop bytes.
    const std::size_t every = data[0] < 0x80 ? 1 : (data[0] - 0x7Fu) * 8u;
    tarvex::DecUartStream decoder;
    ReferenceParser reference;
    std::size_t pending = 0;
    for (std::size_t k = 1; k < size; ++k) {
        decoder.AppendByte(data[k]);
        reference.Push(data[k]);
        if (++pending == every) {
            Drain(decoder, reference);
            pending = 0;
        }
    }
    Drain(decoder, reference);
    // After a reset nothing held survives: a lone handshake reply is found at once.
    decoder.Reset();
    const std::uint8_t reply[] = {0xF5, 0xAA, 0x04, 0x00, 0x01, 0x01, 0x04};
    for (std::uint8_t byte : reply) {
        decoder.AppendByte(byte);
    }
    std::int32_t length = 0;
    const std::uint8_t* frame = decoder.ExtractFrame(&length);
    Require(frame != nullptr && length == 7 && std::memcmp(frame, reply, 7) == 0);
    Require(decoder.Count() == 0);
    return 0;
}
