// tarvex-cli and the record, against simulated units over pseudo-terminals: every download and
// clock set writes its line (and --no-record none), `record` lists and filters them, and
// `record show` gives back exactly the table the unit completed. Each test keeps its record in a
// folder of its own through XDG_STATE_HOME.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "run_cli.h"
#include "schedule/program_table.h"
#include "schedule/schedule_file.h"
#include "site/record.h"
#include "support/random_table.h"
#include "support/temp_dir.h"
#include "support/unit_process.h"

namespace tarvex {
namespace {

using namespace tarvex::test;
using namespace unittest;

class CliRecordTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.Ok());
        m_options.env = {{"XDG_STATE_HOME", m_dir.File("state")}};
    }
    RunResult Cli(const std::vector<std::string>& args) { return RunProgram(CLI, args, m_options); }
    std::vector<RecordEntry> Entries() {
        std::vector<std::string> warnings;
        auto entries = CRecord(m_dir.File("state/tarvex")).Read(warnings);
        EXPECT_TRUE(warnings.empty());
        return entries;
    }
    // A unit that takes one transfer of `kind` and saves what it got.
    void StartUnit(UnitProcess& unit, const std::string& what, std::vector<std::string> more = {}) {
        std::vector<std::string> args = {"--quiet", "--timeout", "30", "--exit-after", what};
        args.insert(args.end(), more.begin(), more.end());
        ASSERT_TRUE(unit.Start(args)) << unit.Error();
    }

    TempDir m_dir;
    RunOptions m_options;
};

TEST_F(CliRecordTest, EveryTransferWritesItsLineAndShowGivesTheTableBack) {
    const ProgramTable table = unittest::RandomTable(5);
    const std::string file = m_dir.File("bells.tvx");
    ASSERT_EQ(WriteScheduleFile(file, table), FileStatus::Ok);

    // All started at once, so that each has a line of its own for the whole test.
    UnitProcess downloaded;
    StartUnit(downloaded, "download", {"--save", m_dir.File("got.tvx"), "--ask-resend", "2:3"});
    UnitProcess clocked;
    StartUnit(clocked, "clock");
    UnitProcess unrecorded;
    StartUnit(unrecorded, "download");
    UnitProcess silent;
    ASSERT_TRUE(silent.Start({"--silent", "--quiet", "--timeout", "30"})) << silent.Error();

    RunResult r = Cli({"download", file, "--device", downloaded.DevicePath(), "--quiet"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = Cli(
        {"set-clock", "--at", "2026-05-01 08:00:00", "--device", clocked.DevicePath(), "--quiet"});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    // A port that is not there carried no transfer, and leaves no line.
    r = Cli({"set-clock", "--now", "--device", m_dir.File("gone"), "--quiet"});
    ASSERT_EQ(r.exitCode, 4) << r.err;
    // A unit that never answers: the failure is recorded.
    r = Cli({"set-clock", "--now", "--device", silent.DevicePath(), "--quiet", "--timeout", "1"});
    ASSERT_EQ(r.exitCode, 1) << r.err;

    // --no-record leaves no line.
    r = Cli({"download", file, "--device", unrecorded.DevicePath(), "--quiet", "--no-record"});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    const std::vector<RecordEntry> entries = Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].kind, RecordKind::Download);
    EXPECT_EQ(entries[0].outcome, RecordOutcome::Completed);
    EXPECT_EQ(entries[0].address, downloaded.DevicePath());
    EXPECT_EQ(entries[0].file, file);
    EXPECT_EQ(entries[0].sha256, TableSha256(table));
    EXPECT_EQ(entries[0].blocks, 40u);
    EXPECT_EQ(entries[0].resends, 1u);
    EXPECT_EQ(entries[0].unit, "");
    EXPECT_FALSE(entries[0].host.empty());
    EXPECT_EQ(entries[1].kind, RecordKind::ClockSet);
    EXPECT_EQ(entries[1].outcome, RecordOutcome::Completed);
    EXPECT_EQ(entries[1].sha256, "");
    EXPECT_EQ(entries[2].kind, RecordKind::ClockSet);
    EXPECT_EQ(entries[2].outcome, RecordOutcome::Failed);
    EXPECT_EQ(entries[2].address, silent.DevicePath());

    // The listing: a header, then one line each; --address keeps one unit's lines.
    r = Cli({"record"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 4u) << r.out;  // the header and three lines
    EXPECT_EQ(lines[0], "TIME\tUNIT\tADDRESS\tKIND\tOUTCOME\tBLOCKS\tRESENDS\tSHA256\tFILE");
    EXPECT_NE(lines[1].find("\t-\t" + downloaded.DevicePath() + "\tdownload\tcompleted\t40\t1\t" +
                            TableSha256(table) + "\t" + file),
              std::string::npos)
        << lines[1];
    r = Cli({"record", "--address", clocked.DevicePath(), "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 1u) << r.out;
    std::string why;
    const auto parsed = ParseRecordLine(lines[0], why);
    ASSERT_TRUE(parsed.has_value()) << why;
    EXPECT_EQ(parsed->kind, RecordKind::ClockSet);

    // record show: the bytes the unit got, exactly.
    const std::string back = m_dir.File("back.tvx");
    r = Cli({"record", "show", downloaded.DevicePath(), "-o", back});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadBytes(back), ReadBytes(m_dir.File("got.tvx")));
    EXPECT_EQ(ReadBytes(back), ReadBytes(file));

    // Nothing completed for a unit: exit 3 and no file.
    r = Cli({"record", "show", clocked.DevicePath(), "-o", m_dir.File("none.tvx")});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.err.find("no completed download"), std::string::npos) << r.err;
    EXPECT_TRUE(ReadBytes(m_dir.File("none.tvx")).empty());
}

TEST_F(CliRecordTest, ADamagedLineIsSkippedWithAWarningAndUsageErrorsExit2) {
    const RecordEntry e = [] {
        RecordEntry x;
        x.time = "2026-01-01T00:00:00+00:00";
        x.address = "COM3";
        x.unit = "hall";
        x.kind = RecordKind::ClockSet;
        x.outcome = RecordOutcome::Completed;
        return x;
    }();
    std::string error;
    ASSERT_TRUE(CRecord(m_dir.File("state/tarvex")).Append(e, nullptr, error)) << error;
    {
        std::ofstream out(m_dir.File("state/tarvex/journal.jsonl"), std::ios::app);
        out << "{\"time\": \"cut off\n";
    }
    ASSERT_TRUE(CRecord(m_dir.File("state/tarvex")).Append(e, nullptr, error)) << error;
    RunResult r = Cli({"record", "--unit", "hall"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Lines(r.out).size(), 3u) << r.out;
    EXPECT_NE(r.err.find("journal.jsonl:2: a damaged line"), std::string::npos) << r.err;
    r = Cli({"record", "--unit", "other"});
    EXPECT_EQ(Lines(r.out).size(), 1u) << r.out;

    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"record", "--unit", "a", "--address", "b"},
          {"record", "show", "hall"},
          {"record", "--bogus"}}) {
        r = Cli(bad);
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_NE(r.err.find("tarvex-cli: record:"), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace tarvex
