// The record on its own: its lines written and read back, damaged lines left out with a warning,
// tables kept once and given back byte for byte, the last completed transfer of a unit, and a
// journal still whole after writers were killed in the middle of their writing.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "schedule/schedule_file.h"
#include "site/record.h"
#include "support/random_table.h"
#include "support/unit_process.h"

namespace tarvex {
namespace {

using unittest::TempDir;

RecordEntry Entry(RecordKind kind, RecordOutcome outcome, std::string address, std::string unit,
                  std::string sha = "") {
    RecordEntry e;
    e.time = "2026-12-31T04:30:00+01:00";
    e.host = "school";
    e.address = std::move(address);
    e.unit = std::move(unit);
    e.kind = kind;
    e.outcome = outcome;
    e.sha256 = std::move(sha);
    e.file = e.sha256.empty() ? "" : "/srv/bells.tvx";
    e.blocks = kind == RecordKind::Download ? 40 : 0;
    e.resends = 2;
    return e;
}

void Append(const CRecord& record, const std::string& text) {
    std::ofstream out(record.JournalPath(), std::ios::binary | std::ios::app);
    out << text;
}

TEST(RecordSha, IsTheSha256OfTheTablesBytes) {
    // `head -c 9504 /dev/zero | sha256sum`, worked out apart from the code.
    EXPECT_EQ(TableSha256(ProgramTable{}),
              "73aa3708808ee4b9fb9c7f1fe2b24e6bf654494303354eb6605f4080341cd52f");
    ProgramTable one{};
    one.bytes[TABLE_SIZE - 1] = 1;
    EXPECT_NE(TableSha256(one), TableSha256(ProgramTable{}));
}

TEST(RecordLine, EveryFieldComesBackAndTheLineIsOneLine) {
    const std::string sha = TableSha256(unittest::RandomTable(1));
    const RecordEntry cases[] = {
        Entry(RecordKind::Download, RecordOutcome::Completed, "COM3", "hall", sha),
        Entry(RecordKind::ClockSet, RecordOutcome::NotOpened, "/dev/ttyUSB12", ""),
        Entry(RecordKind::Download, RecordOutcome::Stopped, "tcp://gw:4001", "gym", sha),
        Entry(RecordKind::Download, RecordOutcome::Cancelled, "COM0", "", sha),
        Entry(RecordKind::ClockSet, RecordOutcome::Failed, "rfc2217://[::1]:7000",
              "名字 \"quoted\"\n"),
    };
    for (const RecordEntry& e : cases) {
        const std::string line = RecordLine(e);
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        std::string why;
        const std::optional<RecordEntry> back = ParseRecordLine(line, why);
        ASSERT_TRUE(back.has_value()) << line << ": " << why;
        EXPECT_EQ(back->time, e.time);
        EXPECT_EQ(back->host, e.host);
        EXPECT_EQ(back->address, e.address);
        EXPECT_EQ(back->unit, e.unit);
        EXPECT_EQ(back->file, e.file);
        EXPECT_EQ(back->sha256, e.sha256);
        EXPECT_EQ(back->kind, e.kind);
        EXPECT_EQ(back->outcome, e.outcome);
        EXPECT_EQ(back->blocks, e.blocks);
        EXPECT_EQ(back->resends, e.resends);
    }
}

TEST(RecordRead, DamagedLinesAreLeftOutWithAWarningNamingTheirLine) {
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    const CRecord record(dir.Path());
    std::string error;
    const RecordEntry good = Entry(RecordKind::ClockSet, RecordOutcome::Completed, "COM1", "a");
    ASSERT_TRUE(record.Append(good, nullptr, error)) << error;
    const std::string whole = RecordLine(good);
    const char* damaged[] = {
        "not json at all",
        "[1,2,3]",
        R"({"time":"t","host":"h","address":"COM1","unit":null,"file":"","sha256":"",)"
        R"("kind":"download","outcome":"completed","blocks":-1,"resends":0})",
        R"({"time":"t","host":"h","address":"COM1","unit":null,"file":"","sha256":"",)"
        R"("kind":"upload","outcome":"completed","blocks":1,"resends":0})",
        R"({"time":"t","host":"h","address":"COM1","unit":null,"file":"","sha256":"xyz",)"
        R"("kind":"download","outcome":"completed","blocks":1,"resends":0})",
        R"({"time":"t","host":"h","unit":null,"file":"","sha256":"",)"
        R"("kind":"download","outcome":"completed","blocks":1,"resends":0})",
    };
    for (const char* line : damaged) {
        Append(record, std::string(line) + "\n");
    }
    // Half a line at the end, as a writer cut off before its newline would leave.
    Append(record, whole + "\n" + whole.substr(0, whole.size() / 2));

    std::vector<std::string> warnings;
    const std::vector<RecordEntry> entries = record.Read(warnings);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].unit, "a");
    EXPECT_EQ(entries[1].unit, "a");
    ASSERT_EQ(warnings.size(), std::size(damaged) + 1);
    for (std::size_t i = 0; i < std::size(damaged); ++i) {
        EXPECT_NE(warnings[i].find(":" + std::to_string(i + 2) + ": a damaged line"),
                  std::string::npos)
            << warnings[i];
    }
    EXPECT_NE(warnings.back().find(":" + std::to_string(std::size(damaged) + 3) + ":"),
              std::string::npos)
        << warnings.back();
}

TEST(RecordRead, AMissingJournalIsAnEmptyRecord) {
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    std::vector<std::string> warnings;
    EXPECT_TRUE(CRecord(dir.File("never")).Read(warnings).empty());
    EXPECT_TRUE(warnings.empty());
}

TEST(RecordTables, ACompletedDownloadKeepsItsTableOnceAndGivesItBackExactly) {
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    // A folder that is not there yet, two levels deep, as a fresh $XDG_STATE_HOME/tarvex is.
    const CRecord record(dir.File("state/tarvex"));
    const ProgramTable table = unittest::RandomTable(7);
    const std::string sha = TableSha256(table);
    std::string error;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(record.Append(
            Entry(RecordKind::Download, RecordOutcome::Completed, "COM3", "hall", sha), &table,
            error))
            << error;
    }
    std::size_t kept = 0;
    for (const auto& file : std::filesystem::directory_iterator(dir.File("state/tarvex/tables"))) {
        EXPECT_EQ(file.path().filename().string(), sha + ".tvx");
        ++kept;
    }
    EXPECT_EQ(kept, 1u);
    ProgramTable back{};
    ASSERT_TRUE(record.ReadTable(sha, back));
    EXPECT_EQ(0, std::memcmp(back.bytes, table.bytes, TABLE_SIZE));

    // A failed download keeps no table: the unit did not get it.
    const ProgramTable other = unittest::RandomTable(8);
    ASSERT_TRUE(record.Append(
        Entry(RecordKind::Download, RecordOutcome::Failed, "COM3", "hall", TableSha256(other)),
        &other, error));
    EXPECT_FALSE(record.ReadTable(TableSha256(other), back));

    // A kept table damaged on the disk is not given back as what the unit got.
    std::fstream damage(record.TablePath(sha), std::ios::in | std::ios::out | std::ios::binary);
    damage.seekp(100);
    damage.put(static_cast<char>(table.bytes[100] ^ 0xFF));
    damage.close();
    EXPECT_FALSE(record.ReadTable(sha, back));
}

TEST(RecordAppend, AFolderThatCannotBeMadeIsAnErrorNotACrash) {
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    std::ofstream(dir.File("plain")) << "a file where the folder would go";
    std::string error;
    EXPECT_FALSE(CRecord(dir.File("plain/tarvex"))
                     .Append(Entry(RecordKind::ClockSet, RecordOutcome::Completed, "COM1", ""),
                             nullptr, error));
    EXPECT_NE(error.find("plain"), std::string::npos) << error;
    EXPECT_FALSE(CRecord("").Append(
        Entry(RecordKind::ClockSet, RecordOutcome::Completed, "COM1", ""), nullptr, error));
}

TEST(RecordLast, TheLastCompletedOfItsKindByNameOrByAddress) {
    const std::string a = TableSha256(unittest::RandomTable(1));
    const std::string b = TableSha256(unittest::RandomTable(2));
    const std::vector<RecordEntry> entries = {
        Entry(RecordKind::Download, RecordOutcome::Completed, "COM3", "hall", a),
        Entry(RecordKind::Download, RecordOutcome::Completed, "COM3", "", b),
        Entry(RecordKind::Download, RecordOutcome::Failed, "COM3", "hall", a),
        Entry(RecordKind::ClockSet, RecordOutcome::Completed, "COM3", "hall"),
        Entry(RecordKind::Download, RecordOutcome::Completed, "COM4", "gym", a),
    };
    struct Case {
        const char* unit;
        const char* address;
        RecordKind kind;
        int expected;  // index into entries, -1 for none
    } cases[] = {
        // The window's download to COM3 without a name came after the named one.
        {"hall", "COM3", RecordKind::Download, 1},
        {"hall", "", RecordKind::Download, 0},
        {"", "COM3", RecordKind::Download, 1},
        {"hall", "COM3", RecordKind::ClockSet, 3},
        // Another unit's name at the same address is not this unit.
        {"stage", "COM4", RecordKind::Download, -1},
        {"gym", "COM9", RecordKind::Download, 4},
        {"", "COM7", RecordKind::Download, -1},
    };
    for (const Case& c : cases) {
        const RecordEntry* last = LastCompleted(entries, c.unit, c.address, c.kind);
        if (c.expected < 0) {
            EXPECT_EQ(last, nullptr) << c.unit << " " << c.address;
        } else {
            EXPECT_EQ(last, &entries[static_cast<std::size_t>(c.expected)])
                << c.unit << " " << c.address;
        }
    }
}

TEST(RecordDirectory, StateHomeFirstThenHome) {
    const char* savedState = std::getenv("XDG_STATE_HOME");
    const char* savedHome = std::getenv("HOME");
    const std::string state = savedState != nullptr ? savedState : "";
    const std::string home = savedHome != nullptr ? savedHome : "";
    ::setenv("XDG_STATE_HOME", "/var/x", 1);
    ::setenv("HOME", "/home/u", 1);
    EXPECT_EQ(DefaultRecordDirectory(), "/var/x/tarvex");
    // A relative XDG_STATE_HOME is to be ignored.
    ::setenv("XDG_STATE_HOME", "rel", 1);
    EXPECT_EQ(DefaultRecordDirectory(), "/home/u/.local/state/tarvex");
    ::unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(DefaultRecordDirectory(), "/home/u/.local/state/tarvex");
    savedState != nullptr ? ::setenv("XDG_STATE_HOME", state.c_str(), 1)
                          : ::unsetenv("XDG_STATE_HOME");
    savedHome != nullptr ? ::setenv("HOME", home.c_str(), 1) : ::unsetenv("HOME");
}

// Writers that append as fast as they can are killed at moments no one chose; every line left
// in the journal is whole, and the record reads with no warning.
TEST(RecordCrash, KilledWritersLeaveOnlyWholeLines) {
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    const CRecord record(dir.Path());
    const ProgramTable table = unittest::RandomTable(3);
    const std::string sha = TableSha256(table);
    std::mt19937 random(24);
    for (int round = 0; round < 6; ++round) {
        std::vector<pid_t> writers;
        for (int w = 0; w < 3; ++w) {
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                // A long unit name makes each line take its time to compose and write.
                RecordEntry e = Entry(RecordKind::Download, RecordOutcome::Completed, "COM3",
                                      std::string(3000, 'u'), sha);
                std::string error;
                for (;;) {
                    record.Append(e, &table, error);
                }
            }
            writers.push_back(pid);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + random() % 60));
        for (const pid_t pid : writers) {
            ::kill(pid, SIGKILL);
        }
        for (const pid_t pid : writers) {
            int status = 0;
            ::waitpid(pid, &status, 0);
            EXPECT_TRUE(WIFSIGNALED(status));
        }
    }
    // Every line the killed writers finished reads whole; at most the very last, which a killed
    // writer may have left unfinished, is left out.
    const std::string journal = unittest::ReadText(record.JournalPath());
    ASSERT_FALSE(journal.empty());
    const std::size_t finished =
        static_cast<std::size_t>(std::count(journal.begin(), journal.end(), '\n'));
    std::vector<std::string> warnings;
    std::vector<RecordEntry> entries = record.Read(warnings);
    EXPECT_EQ(entries.size(), finished);
    EXPECT_EQ(warnings.size(), journal.back() == '\n' ? 0u : 1u);
    for (const std::string& warning : warnings) {
        EXPECT_NE(warning.find("an unfinished line"), std::string::npos) << warning;
    }
    EXPECT_GT(entries.size(), 6u);
    // The next line goes on whole, and the journal then reads without a warning.
    std::string error;
    ASSERT_TRUE(record.Append(Entry(RecordKind::ClockSet, RecordOutcome::Completed, "COM9", "last"),
                              nullptr, error))
        << error;
    warnings.clear();
    entries = record.Read(warnings);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    ASSERT_EQ(entries.size(), finished + 1);
    EXPECT_EQ(entries.back().unit, "last");
    ProgramTable back{};
    EXPECT_TRUE(record.ReadTable(sha, back));
}

}  // namespace
}  // namespace tarvex
