/*
 * Each write is handed to a far-end callback on the writing thread, and its replies are queued as
 * single bytes, each with the time it falls due. The reader sleeps on a condition variable until
 * the front byte is due or a shutdown is signalled, then takes the bytes one by one. One mutex
 * guards the queue, the held copies and the open and shutdown flags, so the writer and the reader
 * meet only there.
 */
#include "support/memory_port.h"

#include <algorithm>
#include <utility>

namespace tarvex::test {

const std::vector<TimingCase>& TimingCases() {
    using std::chrono::milliseconds;
    static const std::vector<TimingCase> cases = {
        {"OnTime", {}, 0, true},
        // The handshake's reply late, but inside the retry period; the others a little late.
        {"Late", [](unsigned n) { return ReplyTiming{.delay = milliseconds(n == 1 ? 1500 : 30)}; },
         0, true},
        {"Doubled",
         [](unsigned n) {
             // The held copy of reply 1 falls due 20 ms after the second write, ahead of that
             // write's own reply at 40 ms, so the stale reply is met first.
             return ReplyTiming{.delay = milliseconds(40),
                                .copies = n == 1 ? 2u : 1u,
                                .copyGap = milliseconds(20),
                                .copiesAfterNextWrite = true};
         },
         1, false},
        {"ByteByByte", [](unsigned) { return ReplyTiming{.byteGap = milliseconds(2)}; }, 0, true},
        {"Dropped", [](unsigned n) { return ReplyTiming{.copies = n == 2 ? 0u : 1u}; }, 1, true},
    };
    return cases;
}

// Noise and frame are joined into one reply, so a script delays, drops or doubles them together.
FarEnd UnitFarEnd(unit::UnitCore& unit) {
    return [&unit](std::span<const std::uint8_t> written) {
        std::vector<std::vector<std::uint8_t>> replies;
        for (const unit::UnitReply& reply : unit.Receive(written.data(), written.size())) {
            std::vector<std::uint8_t> bytes = reply.noise;
            bytes.insert(bytes.end(), reply.frame.begin(), reply.frame.end());
            replies.push_back(std::move(bytes));
        }
        return replies;
    };
}

CMemoryPort::CMemoryPort(FarEnd farEnd, ReplyScript script)
    : m_farEnd(std::move(farEnd)), m_script(std::move(script)) {}

// The reader is stopped while this class's overrides and members still exist, since it waits and
// takes bytes through them.
CMemoryPort::~CMemoryPort() {
    StopReader();
    CloseDevice();
}

// Clears what an earlier opening left, including the shutdown flag, which would otherwise end the
// reader's first wait. The reply count runs on, so a script doesn't start again at 1.
int CMemoryPort::Open(IPortOwner* owner, const std::string& address, unsigned comNumber,
                      int baudRate) {
    BeginOpen(owner, address, comNumber);
    std::lock_guard<std::mutex> guard(m_lock);
    m_open = true;
    m_shutdown = false;
    m_line.clear();
    m_heldCopies.clear();
    m_baudRate = baudRate;
    ++m_openings;
    SetOpenError(0);
    return 1;
}

bool CMemoryPort::IsOpen() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_open;
}

CMemoryPort::WriteResult CMemoryPort::Write(std::span<const std::uint8_t> bytes) {
    WriteResult result;
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_open) {
        return result;
    }
    DropArrived();
    const std::span<const std::uint8_t> written =
        bytes.first(std::min<std::size_t>(bytes.size(), WRITE_BUFFER_SIZE));
    const Clock::time_point now = Clock::now();
    // After every byte already under way, as on a line.
    const auto put = [this](Clock::time_point due, std::uint8_t byte) {
        // The upper bound puts a byte behind those due at the same moment, which keeps a reply
        // sent with no byte gap in order.
        const auto at =
            std::upper_bound(m_line.begin(), m_line.end(), due,
                             [](Clock::time_point t, const Arrival& a) { return t < a.due; });
        m_line.insert(at, Arrival{due, byte});
    };
    // The list is emptied before the replies below can add to it, so a copy held during this write
    // waits for the next one.
    for (const auto& [copy, gap] : std::exchange(m_heldCopies, {})) {
        for (const std::uint8_t byte : copy) {
            put(now + gap, byte);
        }
    }
    // The far end runs with m_lock held, so it must not call back into this port.
    for (const std::vector<std::uint8_t>& reply : m_farEnd(written)) {
        const ReplyTiming timing = m_script ? m_script(++m_replies) : ReplyTiming{};
        Clock::time_point due = now + timing.delay;
        for (unsigned copy = 0; copy < timing.copies; ++copy) {
            if (copy > 0 && timing.copiesAfterNextWrite) {
                m_heldCopies.emplace_back(reply, timing.copyGap);
                continue;
            }
            for (const std::uint8_t byte : reply) {
                put(due, byte);
                due += timing.byteGap;
            }
            // The last byte's gap counts too: three bytes 2 ms apart go at 0, 2 and 4, and with a
            // copy gap of 20 the next copy starts at 26.
            due += timing.copyGap;
        }
    }
    m_changed.notify_all();
    result.status = written.size() == bytes.size() ? WriteStatus::Written : WriteStatus::Failed;
    result.sent = written.size();
    return result;
}

void CMemoryPort::DiscardInput() {
    std::lock_guard<std::mutex> guard(m_lock);
    DropArrived();
}

void CMemoryPort::DropArrived() {
    const Clock::time_point now = Clock::now();
    while (!m_line.empty() && m_line.front().due <= now) {
        m_line.pop_front();
    }
}

int CMemoryPort::BaudRate() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_baudRate;
}

unsigned CMemoryPort::Openings() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_openings;
}

CMemoryPort::Wake CMemoryPort::WaitForInput(LineFault* /*fault*/, int timeoutMs) {
    std::unique_lock<std::mutex> guard(m_lock);
    for (;;) {
        // Checked first in every round, so a shutdown wins over bytes already due.
        if (m_shutdown) {
            return Wake::Shutdown;
        }
        const bool due = !m_line.empty() && m_line.front().due <= Clock::now();
        if (!due && timeoutMs == 0) {
            return Wake::Idle;  // it has no descriptor, so only its own reader waits
        }
        if (m_line.empty()) {
            m_changed.wait(guard);
        } else if (m_line.front().due <= Clock::now()) {
            return Wake::Input;
        } else {
            m_changed.wait_until(guard, m_line.front().due);
        }
    }
}

CMemoryPort::Take CMemoryPort::TakeByte(std::uint8_t* byte, LineFault* /*fault*/) {
    std::lock_guard<std::mutex> guard(m_lock);
    // A byte still under way counts as none, so a trickled reply is handed over only as it
    // arrives.
    if (m_line.empty() || m_line.front().due > Clock::now()) {
        return Take::Empty;
    }
    *byte = m_line.front().byte;
    m_line.pop_front();
    return Take::Byte;
}

void CMemoryPort::WakeForShutdown() {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Set under the lock, so a reader between its check and its wait can't miss the
        // notification.
        m_shutdown = true;
    }
    m_changed.notify_all();
}

bool CMemoryPort::ShutdownSignalled() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_shutdown;
}

bool CMemoryPort::PurgeForReader() {
    std::lock_guard<std::mutex> guard(m_lock);
    DropArrived();
    return m_open;
}

// Closing alone doesn't end a wait: a woken reader finds the line empty and sleeps again until a
// shutdown or new input.
void CMemoryPort::CloseDevice() {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_open = false;
        m_line.clear();
        m_heldCopies.clear();
    }
    m_changed.notify_all();
}

}  // namespace tarvex::test
