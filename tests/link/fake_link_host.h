// A host for the transfer rules that records everything and keeps a manual clock: pauses advance
// it, the test advances it further and the retry timer fires from Advance, so no test waits.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "hex.h"
#include "link/transfer.h"

namespace linktest {

enum class Call { Write, Shutdown, Initialise, TimerStart, TimerStop, Pause, Message };

struct HostEvent {
    Call call;
    std::uint64_t at;    // manual clock, ms
    Bytes frame;         // Write
    unsigned value = 0;  // TimerStart period, Pause length
    tarvex::LinkMessage message = tarvex::LinkMessage::SendFailed;
};

class FakeLinkHost : public tarvex::ILinkHost {
  public:
    // --- ILinkHost
    bool IsPortOpen() override { return open; }
    std::size_t WritePort(std::span<const std::uint8_t> frame) override {
        Record(Call::Write).frame.assign(frame.begin(), frame.end());
        written.emplace_back(frame.begin(), frame.end());
        if (cutNextWriteAt) {
            const std::size_t sent = std::min(*cutNextWriteAt, frame.size());
            cutNextWriteAt.reset();
            return sent;
        }
        return frame.size();
    }
    void SignalPortShutdown() override {
        Record(Call::Shutdown);
        open = false;
    }
    bool InitialisePort() override {
        Record(Call::Initialise);
        ++initialisations;
        if (failOpen) {
            return false;
        }
        open = true;
        return true;
    }
    void StartRetryTimer(unsigned periodMs) override {
        Record(Call::TimerStart).value = periodMs;
        timerRunning = true;
        timerPeriod = periodMs;
        timerDue = now + periodMs;
    }
    void StopRetryTimer() override {
        Record(Call::TimerStop);
        timerRunning = false;
    }
    void Pause(unsigned ms) override {
        Record(Call::Pause).value = ms;
        now += ms;
        if (closeDuringPause) {
            open = false;
            closeDuringPause = false;
        }
        if (duringPause) {
            // Taken out first: what it feeds may lead to another pause.
            const std::function<void()> task = std::exchange(duringPause, {});
            task();
        }
    }
    void ShowLinkMessage(tarvex::LinkMessage message) override {
        Record(Call::Message).message = message;
        messages.push_back(message);
    }
    const tarvex::ProgramTable& Table() override { return table; }
    const tarvex::ClockBytes& Clock() override {
        ++clockAsked;
        return clock;
    }
    unsigned ClockFrameWaitMs() override { return clockWaitMs; }
    void OnTransferProgress(const tarvex::TransferProgress& progress) override {
        progressLog.push_back(progress);
    }

    // --- the manual clock: fires the retry timer at each period boundary up to `until`.
    void AdvanceTo(std::uint64_t until, tarvex::LinkTransfer& link) {
        while (timerRunning && timerDue <= until) {
            now = timerDue;
            timerDue += timerPeriod;
            link.OnTimer(tarvex::RETRY_TIMER_ID);
        }
        if (now < until) {
            now = until;
        }
    }
    void Advance(std::uint64_t ms, tarvex::LinkTransfer& link) { AdvanceTo(now + ms, link); }

    std::size_t Count(Call call) const {
        std::size_t n = 0;
        for (const HostEvent& e : events) {
            n += e.call == call ? 1 : 0;
        }
        return n;
    }

    bool open = false;
    bool failOpen = false;
    bool closeDuringPause = false;  // the port goes away during the next pause
    // Runs once inside the next pause: what a host whose pause lets queued bytes through would
    // hand to the rules then.
    std::function<void()> duringPause;
    std::optional<std::size_t> cutNextWriteAt;  // the next write sends only this many bytes
    bool timerRunning = false;
    unsigned timerPeriod = 0;
    std::uint64_t timerDue = 0;
    std::uint64_t now = 0;
    unsigned initialisations = 0;
    tarvex::ProgramTable table{};
    tarvex::ClockBytes clock{};
    unsigned clockWaitMs = 0;  // a clock set on the second waits this long for the turn
    unsigned clockAsked = 0;
    std::vector<HostEvent> events;
    std::vector<Bytes> written;
    std::vector<tarvex::LinkMessage> messages;
    std::vector<tarvex::TransferProgress> progressLog;

  private:
    HostEvent& Record(Call call) {
        events.push_back(HostEvent{call, now, {}, 0, tarvex::LinkMessage::SendFailed});
        return events.back();
    }
};

}  // namespace linktest
