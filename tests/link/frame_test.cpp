/*
 * Checks the building blocks of the link protocol against worked values: frame layout and check
 * byte, the split of the program table into blocks, the clock bytes, and the message texts. Frames
 * go through Build, which returns what BuildFrame wrote as a byte vector, and are compared either
 * as hex or field by field. The clock tests go from composing bytes for a given date, through the
 * weekday, to waiting for and rounding to a full second. The tests share no state and need no
 * particular order.
 */
#include "link/frame.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <numeric>

#include "hex.h"
#include "link/clock.h"
#include "link/messages.h"
#include "schedule/program_table.h"
#include "support/test_name.h"

using namespace tarvex;
using linktest::Bytes;
using linktest::Hex;
using linktest::ToHex;

namespace {

// The payload size goes into one byte. LEN is a byte too and counts three more than the payload,
// so 252 is the largest payload that can be built.
Bytes Build(std::uint8_t cmd, std::uint8_t sub, const Bytes& payload) {
    std::uint8_t out[SEND_WORK_BUFFER] = {};
    const std::size_t length =
        BuildFrame(static_cast<std::uint8_t>(payload.size()), cmd, sub, payload.data(), out);
    return Bytes(out, out + length);
}

// Payload and frame are hex text. The frame is written out in full, so the expected bytes do not
// depend on the code under test.
struct WorkedFrame {
    const char* name;
    std::uint8_t cmd;
    std::uint8_t sub;
    const char* payload;
    const char* frame;
};

void PrintTo(const WorkedFrame& f, std::ostream* os) {
    *os << f.name;
}

// For the empty payload, LEN is 3 for command, sub-command and check, and the check is 03^12^34 =
// 25.
const WorkedFrame WORKED_FRAMES[] = {
    {"handshake", 0, 1, "01", "F5 AA 04 00 01 01 04"},
    {"end", 0, 3, "01", "F5 AA 04 00 03 01 06"},
    {"clock Monday 7 March 2016 14:30:00", 0, 2, "10 03 07 0E 1E 00 01",
     "F5 AA 0A 00 02 10 03 07 0E 1E 00 01 0D"},
    {"empty payload", 0x12, 0x34, "", "F5 AA 03 12 34 25"},
    {"empty payload, zero command", 0, 0, "", "F5 AA 03 00 00 03"},
    {"block reply shape", 4, 10, "02", "F5 AA 04 04 0A 02 08"},
};

class WorkedFrameTest : public testing::TestWithParam<WorkedFrame> {};

TEST_P(WorkedFrameTest, BuildsByteForByte) {
    const WorkedFrame& row = GetParam();
    EXPECT_EQ(ToHex(Build(row.cmd, row.sub, Hex(row.payload))), row.frame);
}

INSTANTIATE_TEST_SUITE_P(Frames, WorkedFrameTest, testing::ValuesIn(WORKED_FRAMES),
                         [](const testing::TestParamInfo<WorkedFrame>& info) {
                             return TestName(info.param.name);
                         });

// For a payload of P bytes, `len` is P + 3 and `length` is P + 6: 240 gives 0xF3 and 246.
struct BlockFrame {
    std::size_t payload;
    std::uint8_t len;
    std::size_t length;
};

class BlockFrameTest : public testing::TestWithParam<BlockFrame> {};

TEST_P(BlockFrameTest, LenLengthAndCheck) {
    const BlockFrame& row = GetParam();
    Bytes payload(row.payload);
    // Counts up from 7 and wraps past 255 to 0. With at most 252 bytes no value repeats, so a
    // misplaced byte is noticed.
    std::iota(payload.begin(), payload.end(), std::uint8_t{7});
    const Bytes frame = Build(3, 10, payload);
    ASSERT_EQ(frame.size(), row.length);
    EXPECT_EQ(frame[0], 0xF5);
    EXPECT_EQ(frame[1], 0xAA);
    EXPECT_EQ(frame[2], row.len);
    EXPECT_EQ(frame[3], 3);
    EXPECT_EQ(frame[4], 10);
    EXPECT_EQ(Bytes(frame.begin() + 5, frame.end() - 1), payload);
    std::uint8_t check = 0;
    // Works the check out again by hand from LEN at index 2 up to the byte before the check,
    // without using FrameCheck.
    for (std::size_t k = 2; k + 1 < frame.size(); ++k) {
        check ^= frame[k];
    }
    EXPECT_EQ(frame.back(), check);
}

// 252 is the upper limit, where LEN reaches 0xFF, and 1 is the smallest payload here.
INSTANTIATE_TEST_SUITE_P(Blocks, BlockFrameTest,
                         testing::Values(BlockFrame{240, 0xF3, 246}, BlockFrame{216, 0xDB, 222},
                                         BlockFrame{252, 0xFF, 258}, BlockFrame{1, 0x04, 7},
                                         BlockFrame{7, 0x0A, 13}));

TEST(FrameCheck, XorsFromLenToLastDataByte) {
    const Bytes bytes = Hex("0A 00 02 10 03 07 0E 1E 00 01");
    EXPECT_EQ(FrameCheck(bytes.data(), bytes.size()), 0x0D);
    // With no bytes the XOR keeps its starting value of zero.
    EXPECT_EQ(FrameCheck(bytes.data(), 0), 0x00);
}

// Programs and blocks are numbered from 1. `expected` is the sum of all lengths so far, so an
// offset equal to it leaves neither a gap nor an overlap: block 2 of program 1 starts at 240.
TEST(Blocks, LengthsAndOffsetsCoverTheTableOnceInOrder) {
    std::size_t expected = 0;
    for (unsigned p = 1; p <= PROGRAM_COUNT; ++p) {
        for (unsigned b = 1; b <= BLOCKS_PER_PROGRAM; ++b) {
            EXPECT_EQ(BlockOffset(p, b), expected) << "program " << p << " block " << b;
            EXPECT_EQ(BlockLength(b), b == 10 ? 216u : 240u);
            expected += BlockLength(b);
        }
        EXPECT_EQ(expected, p * PROGRAM_SIZE);
    }
    EXPECT_EQ(expected, TABLE_SIZE);
}

// The expected bytes are year minus 2000, month, day, hour, minute, second and weekday, where
// Monday is 1 and Sunday is 7. 2016 becomes 0x10, and 2255 is the last year that fits in its byte.
struct ClockCase {
    int year, month, day, hour, minute, second;
    const char* bytes;
};

class ClockBytesTest : public testing::TestWithParam<ClockCase> {};

TEST_P(ClockBytesTest, Composes) {
    const ClockCase& c = GetParam();
    const ClockBytes bytes = ComposeClockBytes(c.year, c.month, c.day, c.hour, c.minute, c.second);
    EXPECT_EQ(ToHex(Bytes(bytes.begin(), bytes.end())), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Dates, ClockBytesTest,
    testing::Values(ClockCase{2016, 3, 7, 14, 30, 0, "10 03 07 0E 1E 00 01"},    // Monday
                    ClockCase{2016, 3, 13, 23, 59, 59, "10 03 0D 17 3B 3B 07"},  // Sunday
                    ClockCase{2016, 3, 12, 0, 0, 0, "10 03 0C 00 00 00 06"},     // Saturday
                    ClockCase{2000, 1, 1, 1, 2, 3, "00 01 01 01 02 03 06"},      // Saturday
                    ClockCase{2024, 2, 29, 12, 0, 0, "18 02 1D 0C 00 00 04"},    // leap day
                    ClockCase{2100, 3, 1, 8, 0, 0, "64 03 01 08 00 00 01"},  // 2100 is no leap year
                    ClockCase{2255, 12, 31, 0, 0, 0, "FF 0C 1F 00 00 00 01"}));

// Four hundred years are one full cycle of the Gregorian leap year rules, so century years of both
// kinds are covered. ASSERT stops at the first wrong day instead of reporting each one.
TEST(WeekdayOfDate, AgreesWithTheStandardCalendarForFourCenturies) {
    using namespace std::chrono;
    for (sys_days day = sys_days{year{1900} / January / 1};
         day < sys_days{year{2300} / January / 1}; day += days{1}) {
        const year_month_day ymd{day};
        // c_encoding gives Sunday as 0, so WeekdayOfDate must too, unlike the clock bytes, which
        // carry 7 for Sunday.
        const int expected = static_cast<int>(weekday{day}.c_encoding());
        ASSERT_EQ(
            WeekdayOfDate(static_cast<int>(ymd.year()), static_cast<int>(unsigned(ymd.month())),
                          static_cast<int>(unsigned(ymd.day()))),
            expected)
            << static_cast<int>(ymd.year()) << "-" << unsigned(ymd.month()) << "-"
            << unsigned(ymd.day());
    }
}

// A moment `ms` milliseconds into the second `seconds` after the epoch.
std::chrono::system_clock::time_point At(long long seconds, long long ms) {
    return std::chrono::system_clock::time_point(std::chrono::seconds(seconds) +
                                                 std::chrono::milliseconds(ms));
}

TEST(ClockOnTheSecond, WaitsToJustAfterTheNextTurn) {
    const struct {
        long long intoMs;
        unsigned wait;
    } rows[] = {{0, 1001}, {1, 1000}, {500, 501}, {998, 3}, {999, 2}};
    for (const auto& row : rows) {
        EXPECT_EQ(MsToNextSecond(At(1'700'000'000, row.intoMs)), row.wait) << row.intoMs;
    }
    // A fraction of a millisecond still waits past the turn, never onto it.
    const auto early = At(1'700'000'000, 999) + std::chrono::microseconds(700);
    // The fraction is cut off, so the answer is that for 999 ms. Two ms from 999.7 end 1.7 ms into
    // the next second.
    EXPECT_EQ(MsToNextSecond(early), 2u);
}

// Times up to 499 ms round down and from 500 ms round up, so a send slightly early or late carries
// the same second.
TEST(ClockOnTheSecond, CarriesTheNearestSecond) {
    // The same second as LocalClockNow would give at its turn, whichever side of it the call falls.
    const long long second = 1'700'000'000;
    const std::time_t turn = static_cast<std::time_t>(second);
    // Converts in the machine's own time zone, so the expected bytes hold wherever the test runs.
    // tm_year counts from 1900 and tm_mon from 0, hence the additions below.
    std::tm local{};
    localtime_r(&turn, &local);
    const ClockBytes expected =
        ComposeClockBytes(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                          local.tm_min, local.tm_sec);
    for (const long long ms : {0LL, 1LL, 20LL, 499LL}) {
        EXPECT_EQ(LocalClockNearestSecond(At(second, ms)), expected) << "just after: " << ms;
    }
    for (const long long ms : {500LL, 980LL, 999LL}) {
        EXPECT_EQ(LocalClockNearestSecond(At(second - 1, ms)), expected) << "just before: " << ms;
    }
    // 501 ms rounds up to the following second, so the bytes must differ.
    EXPECT_NE(LocalClockNearestSecond(At(second, 501)), expected);
}

// The port number appears in plain decimal without padding, and leaving out the language gives the
// Chinese text.
TEST(Messages, OpenFailedNamesThePort) {
    EXPECT_EQ(OpenFailedText(5), "打开Com5 失败，请换一个串口打开!");
    EXPECT_EQ(OpenFailedText(0), "打开Com0 失败，请换一个串口打开!");
    EXPECT_EQ(OpenFailedText(39), "打开Com39 失败，请换一个串口打开!");
}

// EXPECT_STREQ compares the characters of C strings, where EXPECT_EQ would compare their
// addresses.
TEST(Messages, EachTextInBothLanguages) {
    EXPECT_STREQ(DownloadCompleteText(Language::Chinese), "数据下载完成！");
    EXPECT_STREQ(DownloadCompleteText(Language::English), "Data download complete!");
    EXPECT_STREQ(SendFailedText(Language::Chinese), "数据发送失败！");
    EXPECT_STREQ(SendFailedText(Language::English), "Data sending failed!");
    EXPECT_STREQ(OpenPortFirstText(Language::Chinese), "请先打开串口！");
    EXPECT_STREQ(OpenPortFirstText(Language::English), "Please open the serial port first!");
    EXPECT_EQ(OpenFailedText(7, Language::Chinese), "打开Com7 失败，请换一个串口打开!");
    EXPECT_EQ(OpenFailedText(7, Language::English),
              "Opening Com7 failed, please open another serial port!");
}

}  // namespace
