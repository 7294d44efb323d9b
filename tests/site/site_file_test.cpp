// The site file on its own: a good one read whole, and one refusal for each way a site file can
// be wrong, each naming its line and its key.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "link/frame.h"
#include "site/site_file.h"
#include "support/unit_process.h"

namespace tarvex {
namespace {

// Between them the three units cover a COM port, a network address and a device path, relative and
// absolute schedules, and a calendar that is absent, given as a path or written inline. The folder
// passed as the second argument is where relative paths start.
TEST(SiteFile, AGoodFileIsReadWhole) {
    const SiteRead read = ReadSiteToml(R"(name = "North school"

[[unit]]
name = "hall"
address = "COM3"
schedule = "hall.tvx"

[[unit]]
name = "gym"
address = "rfc2217://gw.example:4001"
schedule = "/srv/gym.tvx"
resend_ms = 4000
timeout = 120
calendar = "school.ics"

[[unit]]
name = "stage"
address = "/dev/serial/by-id/usb-FTDI-if00"
schedule = "stage.tvx"
[unit.calendar]
[[unit.calendar.day]]
name = "New year"
date = 2027-01-01
what = "silent"
)",
                                       "/etc/tarvex");
    // An ASSERT, because the next line dereferences the optional: a refused file must end the test
    // here and show the reader's error.
    ASSERT_TRUE(read.site.has_value()) << read.error;
    const SiteFile& site = *read.site;
    EXPECT_EQ(site.name, "North school");
    ASSERT_EQ(site.units.size(), 3u);
    const SiteUnit& hall = site.units[0];
    EXPECT_EQ(hall.name, "hall");
    EXPECT_EQ(hall.address.kind, AddressKind::Com);
    EXPECT_EQ(hall.address.comNumber, 3u);
    EXPECT_EQ(hall.schedule, "/etc/tarvex/hall.tvx");
    // An absent resend_ms reads as 0, which cannot be mistaken for a given value, since the reader
    // takes only 2000 to 60000. An absent timeout is an empty optional instead.
    EXPECT_EQ(hall.resendMs, 0u);
    EXPECT_FALSE(hall.timeoutSeconds.has_value());
    EXPECT_FALSE(hall.HasCalendar());
    EXPECT_EQ(hall.line, 3u);
    const SiteUnit& gym = site.units[1];
    EXPECT_EQ(gym.address.kind, AddressKind::Rfc2217);
    EXPECT_EQ(gym.address.port, 4001);
    // An absolute path stays as written, while the relative school.ics below gets the folder put
    // in front.
    EXPECT_EQ(gym.schedule, "/srv/gym.tvx");
    EXPECT_EQ(gym.resendMs, 4000u);
    EXPECT_EQ(gym.timeoutSeconds, 120u);
    EXPECT_EQ(gym.calendarPath, "/etc/tarvex/school.ics");
    const SiteUnit& stage = site.units[2];
    EXPECT_EQ(stage.address.kind, AddressKind::Device);
    // The calendar key has two forms: a text ends up in calendarPath, as for gym, and a
    // [unit.calendar] table is parsed into calendar, as here.
    ASSERT_TRUE(stage.calendar.has_value());
    ASSERT_EQ(stage.calendar->items.size(), 1u);
    EXPECT_EQ(stage.calendar->items[0].name, "New year");
    EXPECT_TRUE(stage.HasCalendar());

    std::string missing;
    // The names are given in the reverse of the file's order, so a result that merely followed the
    // request would fail below.
    const auto picked = PickUnits(site, {"stage", "hall"}, missing);
    ASSERT_TRUE(picked.has_value());
    ASSERT_EQ(picked->size(), 2u);
    EXPECT_EQ((*picked)[0]->name, "hall");  // the site file's order
    EXPECT_EQ((*picked)[1]->name, "stage");
    // An empty list of names picks every unit.
    EXPECT_EQ(PickUnits(site, {}, missing)->size(), 3u);
    // One unknown name refuses the whole pick, although hall exists, and missing then tells which
    // name was not found.
    EXPECT_FALSE(PickUnits(site, {"hall", "attic"}, missing).has_value());
    EXPECT_EQ(missing, "attic");
}

// One site file with one thing wrong. The name becomes part of the test's name, so it must be
// unique and hold only letters, digits and underscores.
struct BadSite {
    const char* name;
    const char* text;
    const char* refusal;  // what the error must hold: its line, its key and why
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of BadSite.
// Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const BadSite& c, std::ostream* os) {
    *os << c.name;
}

class SiteFileRefusal : public ::testing::TestWithParam<BadSite> {};

TEST_P(SiteFileRefusal, NamesTheLineAndTheKey) {
    const SiteRead read = ReadSiteToml(GetParam().text, "");
    EXPECT_FALSE(read.site.has_value());
    EXPECT_NE(read.error.find(GetParam().refusal), std::string::npos) << read.error;
}

// A valid unit in four lines, to be put after a line with the site's name.
constexpr const char* UNIT_A = "[[unit]]\nname = \"a\"\naddress = \"COM1\"\nschedule = \"a.tvx\"\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, SiteFileRefusal,
    ::testing::Values(
        BadSite{"bad_key",
                "name = \"s\"\n[[unit]]\nname = \"a\"\naddress = \"COM1\"\nschedule = \"a.tvx\"\n"
                "resend = 4000\n",
                "line 6: unit[1].resend: not a key of a site file here"},
        BadSite{"bad_address",
                "name = \"s\"\n[[unit]]\nname = \"a\"\naddress = \"COM99\"\nschedule = \"a.tvx\"\n",
                "line 4: unit[1].address: "},
        BadSite{"bad_network_address",
                "name = \"s\"\n[[unit]]\nname = \"a\"\naddress = \"tcp://gw\"\nschedule = \"a\"\n",
                "line 4: unit[1].address: "},
        BadSite{"missing_schedule", "name = \"s\"\n[[unit]]\nname = \"a\"\naddress = \"COM1\"\n",
                "line 2: unit[1].schedule: missing"},
        BadSite{"missing_name", "[[unit]]\nname = \"a\"\naddress = \"COM1\"\nschedule = \"a\"\n",
                "line 1: name: missing"},
        BadSite{"no_units", "name = \"s\"\n", "unit: missing"},
        BadSite{"unit_not_a_table", "name = \"s\"\nunit = 3\n", "line 2: unit: takes one"},
        BadSite{"top_level_key", "name = \"s\"\nsite = \"x\"\n",
                "line 2: site: not a key of a site file here"},
        BadSite{"same_name_twice",
                "name = \"s\"\n[[unit]]\nname = \"a\"\naddress = \"COM1\"\nschedule = \"a\"\n"
                "[[unit]]\nname = \"a\"\naddress = \"COM2\"\nschedule = \"b\"\n",
                "line 7: unit[2].name: \"a\" names an earlier unit too"},
        BadSite{"same_line_twice",
                "name = \"s\"\n[[unit]]\nname = \"a\"\naddress = \"COM1\"\nschedule = \"a\"\n"
                "[[unit]]\nname = \"b\"\naddress = \"1\"\nschedule = \"b\"\n",
                "line 8: unit[2].address: COM1 is the line of unit \"a\" too"},
        BadSite{"resend_too_short",
                "name = \"s\"\n[[unit]]\nname = \"a\"\naddress = \"COM1\"\nschedule = \"a\"\n"
                "resend_ms = 500\n",
                "line 6: unit[1].resend_ms: takes a whole number from 2000 to 60000"},
        BadSite{"timeout_text",
                "name = \"s\"\n[[unit]]\nname = \"a\"\naddress = \"COM1\"\nschedule = \"a\"\n"
                "timeout = \"long\"\n",
                "line 6: unit[1].timeout: takes a whole number from 1 to 86400"},
        BadSite{"empty_schedule",
                "name = \"s\"\n[[unit]]\nname = \"a\"\naddress = \"COM1\"\nschedule = \"\"\n",
                "line 5: unit[1].schedule: needs a text"},
        BadSite{"bad_inline_calendar",
                "name = \"s\"\n[[unit]]\nname = \"a\"\naddress = \"COM1\"\nschedule = \"a\"\n"
                "[unit.calendar]\n[[unit.calendar.day]]\nname = \"x\"\ndate = 1999-01-01\n"
                "what = \"silent\"\n",
                "unit[1].calendar: "},
        BadSite{"calendar_number",
                "name = \"s\"\n[[unit]]\nname = \"a\"\naddress = \"COM1\"\nschedule = \"a\"\n"
                "calendar = 5\n",
                "line 6: unit[1].calendar: takes a calendar file's path"},
        BadSite{"syntax", "name = \"s\"\n[[unit]\n", "line 2: "}),
    [](const ::testing::TestParamInfo<BadSite>& info) { return std::string(info.param.name); });

TEST(SiteFile, AFileThatIsNotThereIsRefused) {
    unittest::TempDir dir;
    ASSERT_TRUE(dir.Ok());
    EXPECT_FALSE(ReadSiteFile(dir.File("none.toml")).site.has_value());
    // The stream is a temporary, closed at the end of this statement, so the whole text is in the
    // file before ReadSiteFile opens it.
    std::ofstream(dir.File("site.toml")) << "name = \"s\"\n" << UNIT_A;
    const SiteRead read = ReadSiteFile(dir.File("site.toml"));
    ASSERT_TRUE(read.site.has_value()) << read.error;
    // Relative paths start at the site file's folder, not the working one.
    EXPECT_EQ(read.site->units[0].schedule, dir.File("a.tvx"));
}

}  // namespace
}  // namespace tarvex
