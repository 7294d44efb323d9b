// tarvex-cli diff names every field that differs in a changed entry, the ones the list hides
// marked, and writes an empty side in the line's own language.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "run_cli.h"
#include "schedule/entry_controls.h"
#include "schedule/program_table.h"
#include "schedule/schedule_file.h"
#include "support/temp_dir.h"

namespace tarvex {
namespace {

const std::string CLI = TARVEX_CLI_PATH;

// Writes a table whose one entry sits in the first slot of the first program, which is why the
// expected output is headed 第一套程序 and numbers the entry 001. The write is checked with EXPECT
// because gtest's ASSERT macros cannot be used in a function that returns a value.
std::string Saved(const std::string& dir, const std::string& name, const EditorEntry& entry) {
    ProgramTable table;
    InitProgramTable(table);
    DeviceEntry record{};
    PackEntry(entry, record);
    StoreEntry(table, 0, 0, record);
    const std::string path = dir + "/" + name;
    EXPECT_EQ(WriteScheduleFile(path, table), FileStatus::Ok);
    return path;
}

TEST(CliDiffFields, HiddenFieldsAndEmptySides) {
    const unittest::TempDir folder;
    ASSERT_TRUE(folder.Ok());
    const std::string& dir = folder.Path();

    EditorEntry mp3 = DefaultEditorEntry();
    mp3.inUse = 1;
    mp3.zones[0] = 1;
    // Each variant starts as a copy of an earlier entry, so a pair differs only in the fields set
    // here. tracks[1] below is the second track, printed as 曲目2.
    EditorEntry off = mp3;
    off.type = TYPE_OFF;
    EditorEntry later = off;
    later.hour = 9;
    later.tracks[1] = 5;
    EditorEntry nowhere = mp3;
    nowhere.zones[0] = 0;
    const struct {
        const char* name;
        EditorEntry before;
        EditorEntry after;
        const char* line;
    } rows[] = {
        {"turned off: its command and tracks stay", mp3, off, "曲目类型: MP3 → 关闭"},
        {"a shown and a hidden change", off, later,
         "时间: 08:00:00 → 09:00:00; 曲目2（列表不显示）: 0 → 5"},
        {"an empty side in Chinese", mp3, nowhere, "分区开关: 01, → （无）"},
    };
    for (const auto& row : rows) {
        const test::RunResult r = test::RunProgram(
            CLI, {"diff", Saved(dir, "a.tvx", row.before), Saved(dir, "b.tvx", row.after)});
        EXPECT_EQ(r.exitCode, 1) << row.name << r.err;
        // The whole output is compared, so an extra field in the line fails the test as surely as
        // a missing one.
        EXPECT_EQ(r.out, std::string("第一套程序\n  ~ 001  ") + row.line + "\n") << row.name;
    }
}

}  // namespace
}  // namespace tarvex
