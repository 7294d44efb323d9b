#include "unit_core.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "link/frame.h"
#include "unit_frame.h"

namespace tarvex::unit {

namespace {

constexpr const char* WEEKDAY_NAMES[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                         "Friday", "Saturday", "Sunday"};

// Plain decimal digits only: from_chars alone would take a sign.
bool ParseNumber(const std::string& text, unsigned low, unsigned high, unsigned& out) {
    unsigned value = 0;
    const char* end = text.data() + text.size();
    if (text.empty() || text[0] < '0' || text[0] > '9' ||
        std::from_chars(text.data(), end, value).ptr != end || value < low || value > high) {
        return false;
    }
    out = value;
    return true;
}

std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t colon = text.find(':', start);
        parts.push_back(text.substr(start, colon - start));
        if (colon == std::string::npos) {
            return parts;
        }
        start = colon + 1;
    }
}

}  // namespace

UnitCore::UnitCore(const UnitFaults& faults) : m_faults(faults) {}

std::vector<UnitReply> UnitCore::Receive(const std::uint8_t* data, std::size_t count) {
    std::vector<UnitReply> replies;
    for (std::size_t k = 0; k < count && !m_hangUp; ++k) {
        // One byte at a time with an extraction after each, so the ring never fills however
        // much arrives at once.
        m_decoder.AppendByte(data[k]);
        std::int32_t length = 0;
        while (const std::uint8_t* frame = m_decoder.ExtractFrame(&length)) {
            HandleFrame(frame, length, replies);
            if (m_hangUp) {
                break;
            }
        }
    }
    return replies;
}

std::vector<UnitLogLine> UnitCore::TakeLog() {
    std::vector<UnitLogLine> out;
    out.swap(m_log);
    return out;
}

void UnitCore::Log(std::string line, bool detail) {
    m_log.push_back(UnitLogLine{detail, std::move(line)});
}

void UnitCore::Answer(std::uint8_t cmd, std::uint8_t sub, std::uint8_t status,
                      std::vector<UnitReply>& replies) {
    if (m_faults.silent) {
        return;
    }
    UnitReply reply;
    for (unsigned k = 0; k < m_faults.noiseBytes; ++k) {
        // A small generator so runs repeat; 0xF5 would open a false frame that holds the reply
        // back until later bytes reject it, which is a different fault from noise.
        m_noiseState = m_noiseState * 1103515245u + 12345u;
        std::uint8_t b = static_cast<std::uint8_t>(m_noiseState >> 16);
        if (b == SYNC_FIRST) {
            b = 0x5F;
        }
        reply.noise.push_back(b);
    }
    reply.frame = ComposeReply(cmd, sub, status, m_faults.altSync ? SYNC_SECOND_ALT : SYNC_SECOND);
    const auto copies = static_cast<unsigned>(
        std::count(m_faults.doubleAt.begin(), m_faults.doubleAt.end(), m_frames));
    for (unsigned copy = 0; copy <= copies; ++copy) {
        reply.copy = copy;
        replies.push_back(reply);
    }
}

void UnitCore::HandleFrame(const std::uint8_t* frame, std::int32_t length,
                           std::vector<UnitReply>& replies) {
    // The decoder delimits frames with the check the configurator computes too; checked again
    // here by the unit's own reckoning, a frame both got wrong the same way is dropped
    // unanswered, as a frame the line corrupted would be.
    if (!CheckByteHolds(frame, static_cast<std::size_t>(length))) {
        char text[120];
        std::snprintf(text, sizeof text,
                      "frame of %d bytes with check byte %02X where its bytes give %02X ignored",
                      int{length}, unsigned{frame[length - 1]},
                      unsigned{ComputedCheck(frame, static_cast<std::size_t>(length))});
        Log(text);
        return;
    }
    ++m_frames;
    if (m_faults.hangUpAfter && m_frames > *m_faults.hangUpAfter) {
        m_hangUp = true;
        Log("hanging up at frame " + std::to_string(m_frames));
        return;
    }
    if (m_frames <= m_faults.ignoreFirst) {
        Log("ignoring frame " + std::to_string(m_frames));
        return;
    }
    if (m_faults.endReplyAt && m_frames == *m_faults.endReplyAt) {
        // Whatever was asked, the answer ends the exchange: the configurator must not take that
        // for a completion.
        Log("frame " + std::to_string(m_frames) + " answered with an end reply (fault)");
        std::memset(m_received, 0, sizeof m_received);
        Answer(CMD_CONTROL, SUB_END, STATUS_ACCEPTED, replies);
        return;
    }
    if (length < static_cast<std::int32_t>(FRAME_OVERHEAD)) {
        // LEN 1 or 2: no command and sub-command to answer; what lies there is the check byte
        // or bytes of an earlier candidate.
        Log("frame too short to answer ignored");
        return;
    }
    const std::uint8_t cmd = frame[FRAME_OFFSET_CMD];
    const std::uint8_t sub = frame[FRAME_OFFSET_SUB];
    const std::size_t payload = static_cast<std::size_t>(length) - FRAME_OVERHEAD;
    const std::uint8_t* data = frame + FRAME_OFFSET_DATA;
    char text[160];

    if (cmd == CMD_CONTROL && sub == SUB_HANDSHAKE) {
        std::memset(m_received, 0, sizeof m_received);
        Log("handshake");
        Answer(cmd, sub, STATUS_ACCEPTED, replies);
        return;
    }
    if (cmd == CMD_CONTROL && sub == SUB_CLOCK) {
        if (payload != m_clock.size()) {
            std::snprintf(text, sizeof text, "clock frame with %zu bytes refused", payload);
            Log(text);
            Answer(cmd, sub, 0, replies);
            return;
        }
        std::memcpy(m_clock.data(), data, m_clock.size());
        ++m_clocksSet;
        Log("clock set: " + DescribeClock(m_clock));
        Answer(cmd, sub, STATUS_ACCEPTED, replies);
        return;
    }
    if (cmd == CMD_CONTROL && sub == SUB_END) {
        std::string missing;
        for (unsigned p = 0; p < PROGRAM_COUNT; ++p) {
            for (unsigned b = 0; b < BLOCKS_PER_PROGRAM; ++b) {
                if (!m_received[p][b]) {
                    missing += " " + std::to_string(p + 1) + ":" + std::to_string(b + 1);
                }
            }
        }
        Answer(cmd, sub, STATUS_ACCEPTED, replies);
        if (missing.empty()) {
            m_completed = m_table;
            ++m_downloads;
            Log("download complete: " + DownloadSummary(m_table));
        } else {
            Log("end frame with blocks missing:" + missing);
        }
        std::memset(m_received, 0, sizeof m_received);
        return;
    }
    if (cmd >= 1 && cmd <= PROGRAM_COUNT && sub >= 1 && sub <= BLOCKS_PER_PROGRAM) {
        const auto matches = [cmd, sub](const std::optional<BlockRef>& ref) {
            return ref && ref->program == cmd && ref->block == sub;
        };
        if (payload != BlockLength(sub)) {
            std::snprintf(text, sizeof text, "block %u:%u with %zu bytes, asking again",
                          unsigned{cmd}, unsigned{sub}, payload);
            Log(text);
            Answer(cmd, sub, STATUS_RESEND, replies);
            return;
        }
        if (matches(m_faults.askResend) && !m_askResendDone) {
            m_askResendDone = true;
            std::snprintf(text, sizeof text, "block %u:%u: asking for it again (fault)",
                          unsigned{cmd}, unsigned{sub});
            Log(text);
            Answer(cmd, sub, STATUS_RESEND, replies);
            return;
        }
        if (m_faults.busy) {
            std::snprintf(text, sizeof text, "block %u:%u: busy, asking for it again (fault)",
                          unsigned{cmd}, unsigned{sub});
            Log(text, true);
            Answer(cmd, sub, STATUS_RESEND, replies);
            return;
        }
        if (matches(m_faults.rejectBlock) && !m_rejectDone) {
            m_rejectDone = true;
            std::snprintf(text, sizeof text, "block %u:%u: answering status %u (fault)",
                          unsigned{cmd}, unsigned{sub}, unsigned{m_faults.rejectStatus});
            Log(text);
            Answer(cmd, sub, m_faults.rejectStatus, replies);
            return;
        }
        std::memcpy(m_table.bytes + BlockOffset(cmd, sub), data, payload);
        m_received[cmd - 1][sub - 1] = true;
        std::snprintf(text, sizeof text, "block %u:%u", unsigned{cmd}, unsigned{sub});
        Log(text, true);
        Answer(cmd, sub, STATUS_ACCEPTED, replies);
        return;
    }
    std::snprintf(text, sizeof text, "unknown frame CMD %u SUB %u, not answered", unsigned{cmd},
                  unsigned{sub});
    Log(text);
}

unsigned EntriesInUse(const ProgramTable& table, unsigned p) {
    unsigned count = 0;
    for (unsigned i = 0; i < ENTRIES_PER_PROGRAM; ++i) {
        count += IsPresent(ReadEntry(table, p, i)) ? 1 : 0;
    }
    return count;
}

std::string DownloadSummary(const ProgramTable& table) {
    std::string out;
    for (unsigned p = 0; p < PROGRAM_COUNT; ++p) {
        if (p != 0) {
            out += ", ";
        }
        const unsigned n = EntriesInUse(table, p);
        out += "program " + std::to_string(p + 1) + ": " + std::to_string(n) +
               (n == 1 ? " entry" : " entries");
    }
    return out;
}

std::string DescribeClock(const ClockBytes& clock) {
    char text[64];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u ", 2000u + clock[0],
                  unsigned{clock[1]}, unsigned{clock[2]}, unsigned{clock[3]}, unsigned{clock[4]},
                  unsigned{clock[5]});
    std::string out = text;
    if (clock[6] >= 1 && clock[6] <= 7) {
        out += WEEKDAY_NAMES[clock[6] - 1];
    } else {
        out += "weekday " + std::to_string(clock[6]);
    }
    return out;
}

std::optional<BlockRef> ParseBlockRef(const std::string& text) {
    const std::vector<std::string> parts = Split(text);
    BlockRef ref;
    if (parts.size() != 2 || !ParseNumber(parts[0], 1, PROGRAM_COUNT, ref.program) ||
        !ParseNumber(parts[1], 1, BLOCKS_PER_PROGRAM, ref.block)) {
        return std::nullopt;
    }
    return ref;
}

std::optional<std::pair<BlockRef, std::uint8_t>> ParseBlockStatus(const std::string& text) {
    const std::size_t last = text.rfind(':');
    if (last == std::string::npos) {
        return std::nullopt;
    }
    const std::optional<BlockRef> ref = ParseBlockRef(text.substr(0, last));
    unsigned status = 0;
    if (!ref || !ParseNumber(text.substr(last + 1), 0, 255, status)) {
        return std::nullopt;
    }
    return std::make_pair(*ref, static_cast<std::uint8_t>(status));
}

}  // namespace tarvex::unit
