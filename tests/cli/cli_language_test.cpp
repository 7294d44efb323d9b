// tarvex-cli in the window's language: the window's texts it prints (the file verdicts, the
// list's names and headings, the findings, the diff) follow the locale as the window's do, and
// --lang before or after the command overrides it; the tool's own English and its exit codes stay
// as they are. Every case runs the real binary with the locale set for it alone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "run_cli.h"
#include "schedule/program_table.h"
#include "schedule/schedule_file.h"
#include "support/temp_dir.h"

namespace tarvex {
namespace {

using test::RunOptions;
using test::RunProgram;
using test::RunResult;

const std::string CLI = TARVEX_CLI_PATH;

class LanguageFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.Ok());
        ProgramTable table;
        InitProgramTable(table);
        ASSERT_EQ(WriteScheduleFile(File("plain.tvx"), table), FileStatus::Ok);
        // One entry in use with no weekday ticked: a finding, and a row that differs.
        EditorEntry e{};
        e.inUse = 1;
        e.hour = 8;
        e.tracks[0] = 1;
        e.power[0] = 1;
        DeviceEntry record{};
        PackEntry(e, record);
        ASSERT_EQ(StoreEntry(table, 0, 0, record), 1);
        ASSERT_EQ(WriteScheduleFile(File("finding.tvx"), table), FileStatus::Ok);
        std::ofstream(File("short.tvx")) << "short";
    }
    std::string File(const std::string& name) const { return m_dir.File(name); }

    // A run under `locale` as LANG, with LC_ALL and LC_MESSAGES empty so that LANG decides.
    static RunResult Run(const std::string& locale, const std::vector<std::string>& args) {
        RunOptions options;
        options.env = {{"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", locale}};
        return RunProgram(CLI, args, options);
    }

  private:
    unittest::TempDir m_dir;
};

struct LanguageCase {
    const char* locale;
    std::vector<std::string> lang;  // --lang and its word, before the command; empty for none
    bool english;
};

const LanguageCase CASES[] = {
    {"", {}, false},
    {"C", {}, false},
    {"C.UTF-8", {}, false},
    {"zh_CN.UTF-8", {}, false},
    {"en_US.UTF-8", {}, true},
    {"de_DE.UTF-8", {}, true},
    {"en_US.UTF-8", {"--lang", "zh"}, false},
    {"zh_CN.UTF-8", {"--lang", "en"}, true},
    {"", {"--lang=en"}, true},
};

std::vector<std::string> With(const std::vector<std::string>& lang, std::vector<std::string> args) {
    args.insert(args.begin(), lang.begin(), lang.end());
    return args;
}

TEST_F(LanguageFiles, WindowTextsFollowTheLocaleAndLang) {
    for (const LanguageCase& c : CASES) {
        SCOPED_TRACE(std::string(c.locale) + (c.lang.empty() ? "" : " " + c.lang.back()));
        const RunResult check = Run(c.locale, With(c.lang, {"check", File("finding.tvx")}));
        EXPECT_EQ(check.exitCode, 5);
        EXPECT_EQ(check.out, c.english ? "Program 1 Entry 001: No weekday chosen: it never plays.\n"
                                       : "第一套程序 001：没有选择星期，永远不会播放。\n");

        const RunResult show =
            Run(c.locale, With(c.lang, {"show", "--in-use", File("finding.tvx")}));
        EXPECT_EQ(show.exitCode, 0);
        EXPECT_EQ(show.out.rfind(c.english ? "Program 1\nEntry" : "第一套程序\n序号", 0), 0u)
            << show.out;
        EXPECT_NE(show.out.find(c.english ? "Play one" : "单曲播放"), std::string::npos);

        const RunResult diff =
            Run(c.locale, With(c.lang, {"diff", File("plain.tvx"), File("finding.tvx")}));
        EXPECT_EQ(diff.exitCode, 1);  // the schedules differ
        EXPECT_EQ(diff.out.rfind(c.english ? "Program 1\n  + 001" : "第一套程序\n  + 001", 0), 0u)
            << diff.out;

        const RunResult wrong = Run(c.locale, With(c.lang, {"show", File("short.tvx")}));
        EXPECT_EQ(wrong.exitCode, 3);
        const std::string verdict = (c.english ? "File " : "文件") + File("short.tvx") +
                                    (c.english ? ", wrong length!\n" : ", 长度不对！\n");
        EXPECT_EQ(wrong.err.rfind(verdict, 0), 0u) << wrong.err;
        // The tool's own words after the window's stay English in both.
        EXPECT_NE(wrong.err.find("is 5 bytes long; a schedule file is 9504"), std::string::npos);

        const RunResult missing = Run(c.locale, With(c.lang, {"show", File("none.tvx")}));
        EXPECT_EQ(missing.exitCode, 3);
        EXPECT_EQ(missing.err.rfind(c.english ? "Opening the file failed\n" : "打开文件失败\n", 0),
                  0u)
            << missing.err;
    }
}

TEST_F(LanguageFiles, LangAfterTheCommandAndABadWord) {
    const RunResult after = Run("zh_CN.UTF-8", {"check", "--lang", "en", File("finding.tvx")});
    EXPECT_EQ(after.exitCode, 5);
    EXPECT_EQ(after.out, "Program 1 Entry 001: No weekday chosen: it never plays.\n");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--lang", "fr", "check", File("finding.tvx")},
          std::vector<std::string>{"check", "--lang", "EN", File("finding.tvx")},
          std::vector<std::string>{"check", File("finding.tvx"), "--lang"}}) {
        const RunResult bad = Run("en_US.UTF-8", args);
        EXPECT_EQ(bad.exitCode, 2) << bad.err;
        EXPECT_TRUE(bad.out.empty());
    }
    const RunResult help = Run("en_US.UTF-8", {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--lang"), std::string::npos);
}

}  // namespace
}  // namespace tarvex
