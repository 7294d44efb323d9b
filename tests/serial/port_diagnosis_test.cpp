// The port diagnosis: the verdict on given facts, the facts read through a fake system, the
// grouping into sentences, and the live system on real files and pseudo-terminals.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "serial/port_diagnosis.h"
#include "serial/serial_port.h"

namespace tarvex {
namespace {

// The group defaults to dialout so that rows about permissions need not name it; a verdict that
// advises no group must then drop it.
PortInfo Info(unsigned com, const std::string& device, PortState state, int error,
              const std::string& group = "dialout") {
    return PortInfo{com, device, state, error, group};
}

// --- the verdict on given facts -----------------------------------------------------------------

struct VerdictRow {
    const char* description;
    // Holds, in order, the PortInfo, the group remedy, whether the node is a placeholder and
    // whether it is something other than a device; a row leaves out the last ones when they keep
    // their defaults.
    PortProblem facts;
    PortVerdict verdict;
    const char* group;
};

void PrintTo(const VerdictRow& row, std::ostream* os) {
    *os << row.description;
}

class VerdictTest : public ::testing::TestWithParam<VerdictRow> {};

// AdviseOn gets its facts from the row and is handed no system to ask, so these rows pin down the
// decision alone.
TEST_P(VerdictTest, FollowsFromTheFacts) {
    const VerdictRow& row = GetParam();
    const PortDiagnosis d = AdviseOn(row.facts);
    EXPECT_EQ(d.verdict, row.verdict);
    // Empty unless the advice is about a group, even though the info in these rows carries
    // dialout.
    EXPECT_EQ(d.group, row.group);
    EXPECT_EQ(d.device, row.facts.info.device);
    EXPECT_EQ(d.comNumber, row.facts.info.comNumber);
    EXPECT_EQ(d.error, row.facts.info.error);
}

const PortInfo DENIED = Info(0, "/dev/ttyUSB0", PortState::NoPermission, EACCES);
const PortInfo HELD = Info(1, "/dev/ttyUSB1", PortState::Busy, EBUSY);

// These differ only in the error number, which alone picks the verdict when no other fact is set.
PortInfo Unusable(int error) {
    return Info(2, "/dev/ttyUSB2", PortState::Unusable, error);
}

// The rows fix which fact wins. A port that opens is Opens even when marked a placeholder. A
// placeholder that fails stays a Placeholder even with a group to join. A node that is no device
// is NotADevice, though ENOTTY alone would say NotSerial. After that the error number decides,
// with ENXIO, ENODEV and ENOENT all giving Gone, and an error with no rule of its own, here
// ENOMEM, ends as Other.
INSTANTIATE_TEST_SUITE_P(
    Facts, VerdictTest,
    ::testing::Values(
        VerdictRow{
            "it opens", {Info(3, "/dev/ttyUSB3", PortState::Available, 0)}, PortVerdict::Opens, ""},
        VerdictRow{
            "a group to join", {DENIED, GroupRemedy::Join}, PortVerdict::JoinGroup, "dialout"},
        VerdictRow{"joined, not yet in this login",
                   {DENIED, GroupRemedy::NextLogin},
                   PortVerdict::LogInAgain,
                   "dialout"},
        VerdictRow{"no group helps", {DENIED, GroupRemedy::None}, PortVerdict::AskAdmin, ""},
        VerdictRow{"held", {HELD}, PortVerdict::Busy, ""},
        VerdictRow{"no terminal", {Unusable(ENOTTY)}, PortVerdict::NotSerial, ""},
        VerdictRow{"nothing answers", {Unusable(EIO)}, PortVerdict::NoResponse, ""},
        VerdictRow{"no such device", {Unusable(ENXIO)}, PortVerdict::Gone, ""},
        VerdictRow{"no such device either", {Unusable(ENODEV)}, PortVerdict::Gone, ""},
        VerdictRow{"nothing at the path", {Unusable(ENOENT)}, PortVerdict::Gone, ""},
        VerdictRow{"a directory", {Unusable(EISDIR)}, PortVerdict::NotADevice, ""},
        VerdictRow{"a file, whatever the error",
                   {Unusable(ENOTTY), GroupRemedy::None, false, true},
                   PortVerdict::NotADevice,
                   ""},
        VerdictRow{"another error", {Unusable(ENOMEM)}, PortVerdict::Other, ""},
        // An on-board node with no UART says nothing, however it fails, even with a group.
        VerdictRow{"placeholder, kept out",
                   {DENIED, GroupRemedy::Join, true},
                   PortVerdict::Placeholder,
                   ""},
        VerdictRow{"placeholder, no answer",
                   {Unusable(EIO), GroupRemedy::None, true},
                   PortVerdict::Placeholder,
                   ""},
        VerdictRow{"a placeholder that opens is a port",
                   {Info(20, "/dev/ttyS0", PortState::Available, 0), GroupRemedy::None, true},
                   PortVerdict::Opens,
                   ""}));

TEST(VerdictTest, OnlyOpensAndPlaceholdersAskNothing) {
    // The verdicts are listed by hand, so a new one is checked only once it is added here or
    // below.
    for (PortVerdict v : {PortVerdict::JoinGroup, PortVerdict::LogInAgain, PortVerdict::AskAdmin,
                          PortVerdict::Busy, PortVerdict::NotADevice, PortVerdict::NotSerial,
                          PortVerdict::NoResponse, PortVerdict::Gone, PortVerdict::Other}) {
        EXPECT_TRUE(NeedsAdvice(v)) << static_cast<int>(v);
    }
    EXPECT_FALSE(NeedsAdvice(PortVerdict::Opens));
    EXPECT_FALSE(NeedsAdvice(PortVerdict::Placeholder));
}

// --- the facts, read through a fake system ------------------------------------------------------

constexpr gid_t ROOT = 0;
constexpr gid_t DIALOUT = 20;
constexpr gid_t UUCP = 10;
// groupName in FakeSystem knows ROOT, DIALOUT and UUCP but not this one, as happens with a gid
// that is missing from the group database.
constexpr gid_t NAMELESS = 4242;

// One node and the user's groups, as the fake system reports them.
struct FakeNode {
    // The defaults describe an ordinary serial node: a character device that its owner and the
    // dialout group may read and write. A row that gives {} for the node gets all of them.
    bool exists = true;
    mode_t type = S_IFCHR;
    mode_t mode = 0660;
    gid_t gid = DIALOUT;
};

struct FactRow {
    const char* description;
    std::string device;
    PortState state;
    int error;
    FakeNode node;
    // The two sets can differ: a process keeps the groups it got at login, so a user added to a
    // group later is listed in it while the process still lacks it.
    std::set<gid_t> processGroups;
    std::set<gid_t> listedGroups;
    std::map<std::string, int> uartTypes;  // what the kernel reports per ttyS node
    PortVerdict verdict;
    const char* group;
};

void PrintTo(const FactRow& row, std::ostream* os) {
    *os << row.description;
}

// The functions that need the row capture their own copy, so the returned system doesn't depend on
// the caller's object staying alive.
PortSystem FakeSystem(const FactRow& row) {
    PortSystem system;
    system.statNode = [row](const std::string& path, struct stat* st) {
        // A path other than the row's own fails like a missing node, so a diagnosis that looked at
        // the wrong path would not see the row's mode and group.
        if (!row.node.exists || path != row.device) {
            return false;
        }
        *st = {};
        // As in a real st_mode, the file type and the permission bits share one number, such as
        // S_IFCHR | 0660.
        st->st_mode = row.node.type | row.node.mode;
        st->st_gid = row.node.gid;
        return true;
    };
    system.groupName = [](gid_t gid) -> std::optional<std::string> {
        switch (gid) {
            case ROOT:
                return "root";
            case DIALOUT:
                return "dialout";
            case UUCP:
                return "uucp";
            default:
                return std::nullopt;
        }
    };
    system.processHasGroup = [row](gid_t gid) { return row.processGroups.count(gid) > 0; };
    system.userListedInGroup = [row](gid_t gid) { return row.listedGroups.count(gid) > 0; };
    system.uartType = [row](const std::string& tty) -> std::optional<int> {
        // Looked up by the bare name, ttyS3 and not /dev/ttyS3. A name that is not in the map
        // gives no value, a separate answer from type 0, though both lead to Placeholder.
        const auto it = row.uartTypes.find(tty);
        return it == row.uartTypes.end() ? std::nullopt : std::optional<int>(it->second);
    };
    return system;
}

class FactTest : public ::testing::TestWithParam<FactRow> {};

TEST_P(FactTest, AreReadFromTheSystemAndGiveTheVerdict) {
    const FactRow& row = GetParam();
    // The group is what the node says, not what the probe may have left out.
    const PortInfo info = Info(5, row.device, row.state, row.error, "");
    const PortDiagnosis d = DiagnosePort(info, FakeSystem(row));
    EXPECT_EQ(d.verdict, row.verdict);
    EXPECT_EQ(d.group, row.group);
    EXPECT_EQ(d.device, row.device);
    EXPECT_EQ(d.comNumber, 5u);
}

const std::string USB = "/dev/ttyUSB0";
const PortState DENY = PortState::NoPermission;

// A denied node gives JoinGroup only if it can be read with stat, its group may both read and
// write, that group has a name and isn't root's, and the process isn't in it yet. The group's
// octal digit decides: 6 in 0660 is read and write, 4 in 0640 only read, 2 in 0620 only write. If
// the user is already listed, the verdict is LogInAgain. A ttyS node needs a type other than 0 to
// count as a port; ttyS3x is no such name and is judged by its error.
INSTANTIATE_TEST_SUITE_P(
    Nodes, FactTest,
    ::testing::Values(
        FactRow{"the group may read and write it",
                USB,
                DENY,
                EACCES,
                {},
                {},
                {},
                {},
                PortVerdict::JoinGroup,
                "dialout"},
        FactRow{"another group by name",
                USB,
                DENY,
                EACCES,
                {true, S_IFCHR, 0660, UUCP},
                {},
                {},
                {},
                PortVerdict::JoinGroup,
                "uucp"},
        FactRow{"listed in it, not in this login",
                USB,
                DENY,
                EACCES,
                {},
                {},
                {DIALOUT},
                {},
                PortVerdict::LogInAgain,
                "dialout"},
        FactRow{"in it already and still kept out",
                USB,
                DENY,
                EACCES,
                {},
                {DIALOUT},
                {DIALOUT},
                {},
                PortVerdict::AskAdmin,
                ""},
        FactRow{"root's group is not worth joining",
                USB,
                DENY,
                EACCES,
                {true, S_IFCHR, 0660, ROOT},
                {},
                {},
                {},
                PortVerdict::AskAdmin,
                ""},
        FactRow{"the group may only read it",
                USB,
                DENY,
                EACCES,
                {true, S_IFCHR, 0640, DIALOUT},
                {},
                {},
                {},
                PortVerdict::AskAdmin,
                ""},
        FactRow{"the group may only write it",
                USB,
                DENY,
                EACCES,
                {true, S_IFCHR, 0620, DIALOUT},
                {},
                {},
                {},
                PortVerdict::AskAdmin,
                ""},
        FactRow{"only its owner may",
                USB,
                DENY,
                EACCES,
                {true, S_IFCHR, 0600, DIALOUT},
                {},
                {},
                {},
                PortVerdict::AskAdmin,
                ""},
        FactRow{"a group with no name to join",
                USB,
                DENY,
                EACCES,
                {true, S_IFCHR, 0660, NAMELESS},
                {},
                {},
                {},
                PortVerdict::AskAdmin,
                ""},
        FactRow{"a node that cannot be seen",
                USB,
                DENY,
                EACCES,
                {false},
                {},
                {},
                {},
                PortVerdict::AskAdmin,
                ""},
        FactRow{"held", USB, PortState::Busy, EBUSY, {}, {}, {}, {}, PortVerdict::Busy, ""},
        FactRow{"a regular file",
                "/home/op/port",
                PortState::Unusable,
                ENOTTY,
                {true, S_IFREG, 0644, DIALOUT},
                {},
                {},
                {},
                PortVerdict::NotADevice,
                ""},
        FactRow{"a pipe",
                "/home/op/fifo",
                PortState::Unusable,
                ENOTTY,
                {true, S_IFIFO, 0644, DIALOUT},
                {},
                {},
                {},
                PortVerdict::NotADevice,
                ""},
        FactRow{"a device that is no terminal",
                "/dev/null",
                PortState::Unusable,
                ENOTTY,
                {true, S_IFCHR, 0666, ROOT},
                {},
                {},
                {},
                PortVerdict::NotSerial,
                ""},
        FactRow{"an on-board node of type 0",
                "/dev/ttyS3",
                PortState::Unusable,
                EIO,
                {},
                {},
                {},
                {{"ttyS3", 0}},
                PortVerdict::Placeholder,
                ""},
        FactRow{"an on-board node the kernel says nothing of",
                "/dev/ttyS3",
                DENY,
                EACCES,
                {},
                {},
                {},
                {},
                PortVerdict::Placeholder,
                ""},
        FactRow{"an on-board UART, kept out",
                "/dev/ttyS3",
                DENY,
                EACCES,
                {},
                {},
                {},
                {{"ttyS3", 4}},
                PortVerdict::JoinGroup,
                "dialout"},
        FactRow{"an on-board UART that does not answer",
                "/dev/ttyS3",
                PortState::Unusable,
                EIO,
                {},
                {},
                {},
                {{"ttyS3", 4}},
                PortVerdict::NoResponse,
                ""},
        FactRow{"not an on-board name",
                "/dev/ttyS3x",
                PortState::Unusable,
                EIO,
                {},
                {},
                {},
                {},
                PortVerdict::NoResponse,
                ""}));

// --- the grouping into sentences ----------------------------------------------------------------

PortDiagnosis Diagnosis(PortVerdict verdict, unsigned com, const std::string& group = "",
                        int error = 0) {
    PortDiagnosis d;
    d.verdict = verdict;
    d.comNumber = com;
    // The name follows from the number, so port 7 is /dev/x7.
    d.device = "/dev/x" + std::to_string(com);
    d.group = group;
    d.error = error;
    return d;
}

TEST(GroupAdviceTest, OneGroupPerVerdictAndDetailInTheOrderOfTheirLowestNumber) {
    using V = PortVerdict;
    // The input is not sorted, so the order of the result has to come from GroupAdvice. Opens and
    // Placeholder hold the lowest numbers, 0 and 1, and must still vanish.
    const std::vector<PortDiagnosis> all = {
        Diagnosis(V::Busy, 9),          Diagnosis(V::JoinGroup, 7, "dialout"),
        Diagnosis(V::Opens, 0),         Diagnosis(V::JoinGroup, 3, "uucp"),
        Diagnosis(V::Placeholder, 1),   Diagnosis(V::JoinGroup, 2, "dialout"),
        Diagnosis(V::Other, 4, "", 12), Diagnosis(V::Other, 5, "", 24),
        Diagnosis(V::Other, 6, "", 12), Diagnosis(V::Busy, 8),
    };
    const std::vector<AdviceGroup> groups = GroupAdvice(all);
    struct Expected {
        V verdict;
        std::string group;
        std::vector<unsigned> coms;
    };
    // Ordered by each group's lowest number: 2, 3, 4, 5, 8. JoinGroup splits by group name, and
    // Other splits by error, with 12 on ports 4 and 6 and 24 on port 5.
    const std::vector<Expected> expected = {
        {V::JoinGroup, "dialout", {2, 7}},
        {V::JoinGroup, "uucp", {3}},
        {V::Other, "", {4, 6}},
        {V::Other, "", {5}},
        {V::Busy, "", {8, 9}},
    };
    ASSERT_EQ(groups.size(), expected.size());
    for (std::size_t i = 0; i < groups.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(groups[i].first.verdict, expected[i].verdict);
        EXPECT_EQ(groups[i].first.group, expected[i].group);
        std::vector<unsigned> coms;
        for (const PortDiagnosis& d : groups[i].devices) {
            coms.push_back(d.comNumber);
            // first stands for the whole group in the sentence, so each device in it must share
            // its verdict.
            EXPECT_EQ(d.verdict, groups[i].first.verdict);
        }
        EXPECT_EQ(coms, expected[i].coms);
    }
    // With nothing to advise the list is empty, not a list of empty groups.
    EXPECT_TRUE(GroupAdvice({Diagnosis(V::Opens, 0), Diagnosis(V::Placeholder, 20)}).empty());
}

// --- an opening's own error, and the live system ------------------------------------------------

TEST(RefusedPortInfoTest, TheErrorOfAnOpeningGivesTheStateAProbeWouldHaveFound) {
    // 0 is the error of an opening that worked. EACCES and EPERM both mean no permission, EBUSY
    // means held, and ENOTTY, ENOENT and EIO fall together into Unusable, where the kept error
    // number still tells them apart.
    const struct {
        int error;
        PortState state;
    } rows[] = {{0, PortState::Available},        {EACCES, PortState::NoPermission},
                {EPERM, PortState::NoPermission}, {EBUSY, PortState::Busy},
                {ENOTTY, PortState::Unusable},    {ENOENT, PortState::Unusable},
                {EIO, PortState::Unusable}};
    for (const auto& row : rows) {
        const PortInfo info = RefusedPortInfo(NO_PORT, "/dev/ttyUSB0", row.error);
        EXPECT_EQ(info.state, row.state) << row.error;
        EXPECT_EQ(info.error, row.error);
        EXPECT_EQ(info.comNumber, unsigned{NO_PORT});
        EXPECT_EQ(info.device, "/dev/ttyUSB0");
    }
}

TEST(LivePortSystemTest, RealFilesDirectoriesAndTerminals) {
    // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the X's
    // in place.
    char base[] = "/tmp/tarvex-diagnosis-test-XXXXXX";
    ASSERT_NE(mkdtemp(base), nullptr);
    const std::string dir = base;
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // checks look at it. The type files below are written the same way.
    std::ofstream(dir + "/file") << "x";
    int master = -1;
    int slave = -1;
    char name[256] = {};
    // Both ends stay open until the checks are done; the terminal's node would vanish once the
    // master was closed.
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);

    // A fake class directory: a UART for ttyS1, type 0 for ttyS2, nothing readable for ttyS3.
    const std::string sys = dir + "/sys";
    for (const char* tty : {"ttyS1", "ttyS2", "ttyS3"}) {
        std::filesystem::create_directories(sys + "/" + tty);
    }
    std::ofstream(sys + "/ttyS1/type") << "4\n";
    std::ofstream(sys + "/ttyS2/type") << "0\n";
    std::ofstream(sys + "/ttyS3/type") << "junk\n";
    // UART types are read from the fake directory, so the ttyS verdicts don't depend on which
    // UARTs the machine has.
    const PortSystem live = LivePortSystem(sys);

    // No row is opened: the error is supplied, and only what DiagnosePort looks up is real. That
    // lookup tells the regular file from /dev/null, both given ENOTTY. ttyS1 has type 4 and counts
    // as a UART that doesn't answer. Type 0, the junk that is no number and the missing ttyS4
    // directory all end as Placeholder.
    const struct {
        std::string device;
        int error;
        PortVerdict verdict;
    } rows[] = {
        {dir + "/file", ENOTTY, PortVerdict::NotADevice},
        {dir, EISDIR, PortVerdict::NotADevice},
        {dir + "/missing", ENOENT, PortVerdict::Gone},
        {"/dev/null", ENOTTY, PortVerdict::NotSerial},
        {name, EBUSY, PortVerdict::Busy},
        {"/dev/ttyS1", EIO, PortVerdict::NoResponse},
        {"/dev/ttyS2", EIO, PortVerdict::Placeholder},
        {"/dev/ttyS3", EIO, PortVerdict::Placeholder},
        {"/dev/ttyS4", EIO, PortVerdict::Placeholder},
    };
    for (const auto& row : rows) {
        const PortDiagnosis d = DiagnosePort(RefusedPortInfo(NO_PORT, row.device, row.error), live);
        EXPECT_EQ(d.verdict, row.verdict) << row.device;
    }
    // Reached even when a row has failed, since EXPECT doesn't leave the test, so the terminal and
    // the directory are still cleaned up.
    close(master);
    close(slave);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tarvex
