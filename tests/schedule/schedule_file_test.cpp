/*
 * Checks saving and loading of program tables and text files against real files in a temporary
 * folder. Each test starts from the fixture's own folder and pseudo-random table, calls a read or
 * write function, then compares the returned status with what is on disk or in memory. The failure
 * cases also check what must survive: the caller's table or text, the old file's bytes, or a
 * folder without stray temporary files. Tests that depend on permission bits skip themselves for
 * root, whom those bits do not stop.
 */
#include "schedule/schedule_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

using namespace tarvex;
namespace fs = std::filesystem;

namespace {

class ScheduleFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp overwrites the X characters in place, so the pattern has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/tarvex-file-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        InitProgramTable(table);
        // The fixed seed gives the same bytes on each run, so a failure can be repeated. Filling
        // the whole table means a lost or shifted byte is likely to show in a memcmp.
        std::mt19937 random(7);
        for (std::uint8_t& b : table.bytes)
            b = static_cast<std::uint8_t>(random());
    }
    void TearDown() override {
        // Permissions come back first, because a test may have left the folder read-only and its
        // entries could not be deleted then. The error_code overloads keep a cleanup problem from
        // throwing.
        std::error_code ignored;
        fs::permissions(dir, fs::perms::owner_all, ignored);
        fs::remove_all(dir, ignored);
    }
    // A file that cannot be opened gives an empty vector, the same as an empty file.
    static std::vector<char> Contents(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void WriteBytes(const fs::path& path, std::size_t size, char fill) {
        std::ofstream out(path, std::ios::binary);
        const std::vector<char> bytes(size, fill);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    fs::path dir;
    ProgramTable table;
};

TEST_F(ScheduleFile, SaveThenOpenGivesTheTableBack) {
    const fs::path path = dir / "a.tvx";
    ASSERT_EQ(WriteScheduleFile(path, table), FileStatus::Ok);
    EXPECT_EQ(fs::file_size(path), TABLE_SIZE);
    ProgramTable back{};
    ASSERT_EQ(ReadScheduleFile(path, back), FileStatus::Ok);
    EXPECT_EQ(std::memcmp(back.bytes, table.bytes, TABLE_SIZE), 0);
}

TEST_F(ScheduleFile, AFreshTableIsSavedAsNumberedEmptyEntries) {
    // Replaces the fixture's random bytes, which would otherwise be what gets saved.
    InitProgramTable(table);
    const fs::path path = dir / "fresh.tvx";
    ASSERT_EQ(WriteScheduleFile(path, table), FileStatus::Ok);
    const std::vector<char> bytes = Contents(path);
    ASSERT_EQ(bytes.size(), TABLE_SIZE);
    for (unsigned p = 0; p < 4; ++p) {
        for (unsigned i = 0; i < 99; ++i) {
            // Entries lie program by program, 24 bytes each. For p = 2 and i = 3 the offset is
            // (198 + 3) * 24 = 4824; the byte there is 4 and the next is 1 << 2 = 4.
            const std::size_t at = (p * 99 + i) * 24;
            ASSERT_EQ(static_cast<std::uint8_t>(bytes[at]), i + 1);
            ASSERT_EQ(static_cast<std::uint8_t>(bytes[at + 1]), 1u << p);
            for (std::size_t k = 2; k < 24; ++k)
                ASSERT_EQ(bytes[at + k], 0);
        }
    }
}

TEST_F(ScheduleFile, WrongLengthsAreRefusedAndLeaveTheTable) {
    // One byte either side of the exact size catches an off-by-one or a reader that ignores
    // trailing data.
    for (std::size_t size : {std::size_t{0}, TABLE_SIZE - 1, TABLE_SIZE + 1, std::size_t{1}}) {
        const fs::path path = dir / ("len" + std::to_string(size));
        WriteBytes(path, size, 0x33);
        const ProgramTable before = table;
        EXPECT_EQ(ReadScheduleFile(path, table), FileStatus::WrongLength) << size;
        EXPECT_EQ(std::memcmp(table.bytes, before.bytes, TABLE_SIZE), 0) << size;
    }
}

TEST_F(ScheduleFile, AnyContentOfTheRightLengthIsAccepted) {
    const fs::path path = dir / "any.tvx";
    // Neither an entry number nor a program bit is valid here, so this pins down that length alone
    // decides.
    WriteBytes(path, TABLE_SIZE, static_cast<char>(0xEE));
    ASSERT_EQ(ReadScheduleFile(path, table), FileStatus::Ok);
    EXPECT_EQ(table.bytes[0], 0xEE);
    EXPECT_EQ(table.bytes[TABLE_SIZE - 1], 0xEE);
}

TEST_F(ScheduleFile, OpenFailuresLeaveTheTable) {
    const ProgramTable before = table;
    EXPECT_EQ(ReadScheduleFile(dir / "missing.tvx", table), FileStatus::OpenFailed);
    EXPECT_EQ(ReadScheduleFile(dir, table), FileStatus::OpenFailed);  // a directory
    EXPECT_EQ(std::memcmp(table.bytes, before.bytes, TABLE_SIZE), 0);
}

TEST_F(ScheduleFile, AnUnreadableFileFailsToOpen) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root reads every file";
    }
    const fs::path path = dir / "secret.tvx";
    WriteBytes(path, TABLE_SIZE, 1);
    fs::permissions(path, fs::perms::none);
    EXPECT_EQ(ReadScheduleFile(path, table), FileStatus::OpenFailed);
}

TEST_F(ScheduleFile, SaveKeepsTheOldFileWhenTheFolderIsReadOnly) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes into read-only folders";
    }
    const fs::path path = dir / "keep.tvx";
    WriteBytes(path, 10, 'k');
    // Read-only itself too: a file that may be written is saved in place whatever its folder.
    fs::permissions(path, fs::perms::owner_read);
    // Execute permission stays so that the file can still be reached and read back below; without
    // write permission no temporary file can be created or renamed in the folder.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(WriteScheduleFile(path, table), FileStatus::WriteFailed);
    EXPECT_EQ(Contents(path), std::vector<char>(10, 'k'));
}

TEST_F(ScheduleFile, SaveIntoAVanishedFolderFails) {
    EXPECT_EQ(WriteScheduleFile(dir / "gone" / "x.tvx", table), FileStatus::WriteFailed);
    EXPECT_FALSE(fs::exists(dir / "gone"));
}

TEST_F(ScheduleFile, SaveOverADirectoryFailsAndLeavesNoTemporaryFile) {
    fs::create_directory(dir / "d.tvx");
    EXPECT_EQ(WriteScheduleFile(dir / "d.tvx", table), FileStatus::WriteFailed);
    // The count of 1 is d.tvx itself; a leftover temporary file would make it 2.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(ScheduleFile, SaveReplacesAnExistingFileAndKeepsItsMode) {
    const fs::path path = dir / "old.tvx";
    WriteBytes(path, 5000, 'o');
    // Mode 0640 is set explicitly, so a replacement file created with default permissions would be
    // likely to differ.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_EQ(WriteScheduleFile(path, table), FileStatus::Ok);
    EXPECT_EQ(fs::file_size(path), TABLE_SIZE);
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(ScheduleFile, SaveThroughALinkReplacesTheTargetAndKeepsTheLink) {
    const fs::path target = dir / "real.tvx";
    WriteBytes(target, 3, 'r');
    fs::create_symlink(target, dir / "link.tvx");
    ASSERT_EQ(WriteScheduleFile(dir / "link.tvx", table), FileStatus::Ok);
    // Renaming a new file over the link's own path would turn it into a regular file and leave the
    // 3-byte target untouched.
    EXPECT_TRUE(fs::is_symlink(dir / "link.tvx"));
    EXPECT_EQ(fs::file_size(target), TABLE_SIZE);
}

}  // namespace

namespace {

TEST_F(ScheduleFile, ATextFileIsReadWholeUpToItsLimit) {
    const fs::path path = dir / "a.csv";
    WriteBytes(path, 100, 'x');
    std::string text = "before";
    // The limit is inclusive: 100 bytes fail against 99 and pass against 100. The preset text
    // shows that a refused read does not clear or partly fill the string.
    EXPECT_EQ(ReadTextFile(path, 99, text), FileStatus::WrongLength);
    EXPECT_EQ(text, "before");
    EXPECT_EQ(ReadTextFile(path, 100, text), FileStatus::Ok);
    EXPECT_EQ(text, std::string(100, 'x'));
    EXPECT_EQ(ReadTextFile(dir / "none.csv", 100, text), FileStatus::OpenFailed);
    EXPECT_EQ(ReadTextFile(dir, 100, text), FileStatus::OpenFailed);
    const fs::path fifo = dir / "fifo.csv";
    // Nobody writes to this pipe, so an ordinary blocking open for reading would wait forever.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(ReadTextFile(fifo, 100, text), FileStatus::OpenFailed);  // and does not hang
    EXPECT_EQ(text, std::string(100, 'x'));
}

TEST_F(ScheduleFile, AnyContentReplacesAFileWhole) {
    const fs::path path = dir / "out.csv";
    // The old file is far longer than the new text, so overwriting without truncation would leave
    // a visible tail.
    WriteBytes(path, 5000, 'o');
    const std::string text = "程序,序号\r\n";
    ASSERT_EQ(WriteFileReplacing(path, text.data(), text.size()), FileStatus::Ok);
    const std::vector<char> got = Contents(path);
    EXPECT_EQ(std::string(got.begin(), got.end()), text);
    EXPECT_EQ(WriteFileReplacing(dir / "no" / "x.csv", text.data(), text.size()),
              FileStatus::WriteFailed);
}

}  // namespace
