// The user-interface thread's own work per received byte and per edit: feeding the decoder, and
// packing, unpacking and refreshing a whole program. Each byte benchmark reports bytes per second,
// so its time per byte is the inverse of the rate.
#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "full_schedule.h"
#include "link/decoder.h"
#include "link/frame.h"
#include "schedule/list_text.h"
#include "schedule/program_table.h"

using namespace tarvex;

namespace {

constexpr std::size_t STREAM_BYTES = 64 * 1024;

void AppendFrame(std::vector<std::uint8_t>& stream, std::uint8_t cmd, std::uint8_t sub,
                 const std::vector<std::uint8_t>& payload) {
    std::uint8_t frame[MAX_FRAME];
    const std::size_t length =
        BuildFrame(static_cast<std::uint8_t>(payload.size()), cmd, sub, payload.data(), frame);
    stream.insert(stream.end(), frame, frame + length);
}

// What a download's replies look like on the line: 7-byte replies to every block, in order.
std::vector<std::uint8_t> ReplyStream() {
    std::vector<std::uint8_t> stream;
    while (stream.size() < STREAM_BYTES) {
        AppendFrame(stream, CMD_CONTROL, SUB_HANDSHAKE, {STATUS_ACCEPTED});
        for (std::uint8_t p = 1; p <= 4; ++p) {
            for (std::uint8_t b = 1; b <= BLOCKS_PER_PROGRAM; ++b) {
                AppendFrame(stream, p, b, {STATUS_ACCEPTED});
            }
        }
    }
    return stream;
}

// Long frames: the download blocks themselves, as a unit that echoes them would send them back.
std::vector<std::uint8_t> BlockStream() {
    std::mt19937 random(7);
    std::vector<std::uint8_t> stream;
    while (stream.size() < STREAM_BYTES) {
        for (std::uint8_t b = 1; b <= BLOCKS_PER_PROGRAM; ++b) {
            std::vector<std::uint8_t> payload(BlockLength(b));
            for (std::uint8_t& byte : payload) {
                byte = static_cast<std::uint8_t>(random());
            }
            AppendFrame(stream, 1, b, payload);
        }
    }
    return stream;
}

// A line that carries no frame at all: every byte is rejected where it stands (or soon after).
std::vector<std::uint8_t> NoiseStream() {
    std::mt19937 random(11);
    std::vector<std::uint8_t> stream(STREAM_BYTES);
    for (std::uint8_t& byte : stream) {
        byte = static_cast<std::uint8_t>(random());
    }
    return stream;
}

// The worst noise: every candidate claims the longest frame and fails its check, so each byte is
// classified again for every candidate that started before it.
std::vector<std::uint8_t> HostileStream() {
    std::vector<std::uint8_t> stream;
    while (stream.size() < STREAM_BYTES) {
        stream.insert(stream.end(), {SYNC_FIRST, SYNC_SECOND, 0xFF});
    }
    return stream;
}

// One OnPortByte per byte: append it, then take every frame out.
void FeedStream(benchmark::State& state, const std::vector<std::uint8_t>& stream) {
    DecUartStream decoder;
    std::int64_t frames = 0;
    for (auto _ : state) {
        for (const std::uint8_t byte : stream) {
            decoder.AppendByte(byte);
            while (const std::uint8_t* frame = decoder.ExtractFrame()) {
                benchmark::DoNotOptimize(frame);
                ++frames;
            }
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(stream.size()));
    state.counters["frames"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}

void BM_DecodeReplies(benchmark::State& state) {
    FeedStream(state, ReplyStream());
}
void BM_DecodeBlocks(benchmark::State& state) {
    FeedStream(state, BlockStream());
}
void BM_DecodeNoise(benchmark::State& state) {
    FeedStream(state, NoiseStream());
}
void BM_DecodeHostileNoise(benchmark::State& state) {
    FeedStream(state, HostileStream());
}

void BM_PackProgram(benchmark::State& state) {
    const EditorEntries entries = bench::FullProgram();
    std::array<DeviceEntry, ENTRIES_PER_PROGRAM> records{};
    for (auto _ : state) {
        for (unsigned i = 0; i < ENTRIES_PER_PROGRAM; ++i) {
            records[i] = DeviceEntry{};
            PackEntry(entries[i], records[i]);
        }
        benchmark::DoNotOptimize(records.data());
        benchmark::ClobberMemory();
    }
}

void BM_UnpackProgram(benchmark::State& state) {
    ProgramTable table;
    InitProgramTable(table);
    const EditorEntries full = bench::FullProgram();
    for (unsigned i = 0; i < ENTRIES_PER_PROGRAM; ++i) {
        DeviceEntry record{};
        PackEntry(full[i], record);
        StoreEntry(table, 0, i, record);
    }
    EditorEntries entries{};
    for (auto _ : state) {
        LoadProgram(table, 0, entries);
        benchmark::DoNotOptimize(entries.data());
        benchmark::ClobberMemory();
    }
}

// What every edit on the program page costs outside the widgets: pack and store all 99 entries,
// and format the texts of every row.
void BM_RefreshProgram(benchmark::State& state) {
    ProgramTable table;
    InitProgramTable(table);
    const EditorEntries entries = bench::FullProgram();
    for (auto _ : state) {
        for (unsigned i = 0; i < ENTRIES_PER_PROGRAM; ++i) {
            DeviceEntry record{};
            PackEntry(entries[i], record);
            StoreEntry(table, 0, i, record);
            std::string sequence = SequenceText(i);
            std::array<std::string, 7> columns = EntryColumns(entries[i]);
            benchmark::DoNotOptimize(sequence.data());
            benchmark::DoNotOptimize(columns.data());
        }
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(BM_DecodeReplies);
BENCHMARK(BM_DecodeBlocks);
BENCHMARK(BM_DecodeNoise);
BENCHMARK(BM_DecodeHostileNoise);
BENCHMARK(BM_PackProgram);
BENCHMARK(BM_UnpackProgram);
BENCHMARK(BM_RefreshProgram);

BENCHMARK_MAIN();
