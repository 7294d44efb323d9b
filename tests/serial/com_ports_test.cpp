// COM numbers and devices: the fixed table, the virtual-port links, listing and probing.
#include <grp.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include "serial_test_support.h"
#include "support/test_name.h"

namespace tarvex::test {
namespace {

struct TableRow {
    unsigned com;
    const char* device;
};

// The numbers fall into three ranges: 0 to 9 on ttyUSB, 10 to 19 on ttyACM and 20 to 39 on ttyS,
// each counting from 0 again, so 39 is ttyS19 (39 - 20). From 40 on the path is empty.
TEST(ComTable, NumbersMapOntoTheirDevices) {
    const TableRow rows[] = {
        {0, "/dev/ttyUSB0"},
        {1, "/dev/ttyUSB1"},
        {9, "/dev/ttyUSB9"},
        {10, "/dev/ttyACM0"},
        {11, "/dev/ttyACM1"},
        {19, "/dev/ttyACM9"},
        {20, "/dev/ttyS0"},
        {21, "/dev/ttyS1"},
        {39, "/dev/ttyS19"},
        {40, ""},
        {255, ""},
        {1000, ""},
    };
    for (const TableRow& row : rows) {
        SCOPED_TRACE("COM" + std::to_string(row.com));
        EXPECT_EQ(TableDevicePath(row.com), row.device);
    }
}

// Goes through the whole range, including the numbers that the rows above leave out.
TEST(ComTable, EveryNumberHasADeviceOfItsOwn) {
    std::set<std::string> seen;
    for (unsigned n = 0; n < COM_NUMBER_COUNT; ++n) {
        const std::string device = TableDevicePath(n);
        SCOPED_TRACE("COM" + std::to_string(n) + " = " + device);
        // rfind with position 0 can match only at the start, so this asks whether the path begins
        // with /dev/tty.
        EXPECT_EQ(device.rfind("/dev/tty", 0), 0u);
        EXPECT_TRUE(seen.insert(device).second) << "two numbers share a device";
    }
}

// The expected path is a std::string because the fallback contains the user id and is put together
// at run time.
struct DirRow {
    const char* description;
    const char* runtimeDir;  // nullptr: unset
    std::string expected;
};

// An empty variable counts like an unset one. The fallback carries the user id, so two users do
// not get the same directory.
TEST(VirtualPortDir, FollowsXdgRuntimeDir) {
    const std::string fallback = "/tmp/tarvex-" + std::to_string(getuid());
    const DirRow rows[] = {
        {"set", "/run/user/1000", "/run/user/1000/tarvex"},
        {"empty", "", fallback},
        {"unset", nullptr, fallback},
    };
    // Lives for the whole loop, which changes XDG_RUNTIME_DIR for the entire process; a value left
    // behind would reach the tests that run later.
    VirtualPorts restoresEnvironment;
    for (const DirRow& row : rows) {
        SCOPED_TRACE(row.description);
        // setenv cannot express an unset variable, so the null row takes the other branch.
        if (row.runtimeDir != nullptr) {
            setenv("XDG_RUNTIME_DIR", row.runtimeDir, 1);
        } else {
            unsetenv("XDG_RUNTIME_DIR");
        }
        EXPECT_EQ(VirtualPortDir(), row.expected);
    }
}

TEST(ComDevicePath, VirtualLinkTakesPrecedenceOverTheTable) {
    VirtualPorts ports;
    Pty pty;
    EXPECT_EQ(VirtualPortDir(), ports.Dir());

    EXPECT_EQ(ComDevicePath(3), "/dev/ttyUSB3") << "no link: the table's device";
    ports.Link(3, pty.path);
    EXPECT_EQ(ComDevicePath(3), ports.LinkPath(3));
    EXPECT_EQ(ComDevicePath(4), "/dev/ttyUSB4") << "a link for one number leaves the others";

    // The target is never created, so the link dangles. Looking only at whether the target exists
    // would wrongly fall back to the table here.
    ports.Link(25, ports.Base() + "/gone");
    EXPECT_EQ(ComDevicePath(25), ports.LinkPath(25))
        << "a dangling link still stands for its number, never the hardware behind the table";

    // The range is decided before the links: a link named for 40 exists and leads to a real
    // terminal, yet the path stays empty.
    ports.Link(40, pty.path);
    EXPECT_EQ(ComDevicePath(40), "") << "40 is not a COM number";
}

// Each step spoils one condition, expects the table's device, and then restores the directory. The
// link itself stays the same throughout, so the directory alone decides.
TEST(ComDevicePath, LinksCountOnlyInADirectoryOfOurOwnThatNobodyElseMayWrite) {
    VirtualPorts ports;
    Pty pty;
    ports.Link(3, pty.path);
    ASSERT_EQ(ComDevicePath(3), ports.LinkPath(3));
    EXPECT_TRUE(IsTrustedVirtualPortDir(ports.Dir()));

    const struct {
        const char* name;
        mode_t mode;
    } writableByOthers[] = {{"group-writable", 0770}, {"world-writable", 0757}};
    // 0770 adds write permission for the group and 0757 for everybody else. The owner stays the
    // same, so only the mode can make the difference.
    for (const auto& row : writableByOthers) {
        ASSERT_EQ(chmod(ports.Dir().c_str(), row.mode), 0);
        EXPECT_EQ(ComDevicePath(3), "/dev/ttyUSB3") << row.name;
    }
    ASSERT_EQ(chmod(ports.Dir().c_str(), 0700), 0);
    EXPECT_EQ(ComDevicePath(3), ports.LinkPath(3));

    // A link in place of the directory, to a directory someone else filled.
    const std::string planted = ports.Base() + "/planted";
    // The moved directory keeps its owner and its mode 0700, so a check that followed the link
    // would accept it. The path itself has to be examined without following.
    std::filesystem::rename(ports.Dir(), planted);
    std::filesystem::create_directory_symlink(planted, ports.Dir());
    EXPECT_FALSE(IsTrustedVirtualPortDir(ports.Dir()));
    EXPECT_EQ(ComDevicePath(3), "/dev/ttyUSB3");
    // Removes only the link and not the directory it leads to. It has to go first, because a
    // directory cannot be renamed onto a symbolic link.
    std::filesystem::remove(ports.Dir());
    std::filesystem::rename(planted, ports.Dir());

    // Giving a directory to another user takes root, so this part is left out for everyone else.
    if (geteuid() == 0) {
        // Another user's directory, even one only that user may write.
        ASSERT_EQ(lchown(ports.Dir().c_str(), 65534, 65534), 0);
        EXPECT_EQ(ComDevicePath(3), "/dev/ttyUSB3") << "a directory of another user";
        ASSERT_EQ(lchown(ports.Dir().c_str(), 0, 0), 0);
        EXPECT_EQ(ComDevicePath(3), ports.LinkPath(3));
    }
}

// The linked numbers need not be sorted, while the expected ones are ascending: {3, 1} must be
// listed as 1, 3.
struct ListRow {
    const char* description;
    std::vector<unsigned> linked;    // numbers linked to a free pseudo-terminal each
    std::vector<unsigned> held;      // of those, the ones a port holds open
    std::vector<unsigned> expected;  // what ListPorts lists
};

class ListPortsTest : public ::testing::TestWithParam<ListRow> {};

// Links the numbers, holds some of them open, lists, and then compares every slot of the list and
// the state of the holders.
TEST_P(ListPortsTest, ListsWhatOpensThenFillsWithNoPort) {
    const ListRow& row = GetParam();
    VirtualPorts ports;
    // The terminals have to exist until the listing is over. Each sits behind its own pointer, so
    // it stays where it is while the vector grows.
    std::vector<std::unique_ptr<Pty>> ptys;
    for (unsigned n : row.linked) {
        ptys.push_back(std::make_unique<Pty>());
        ports.Link(n, ptys.back()->path);
    }
    // The expected lists name linked numbers only, so serial devices that the test machine really
    // has must not show through the table.
    ports.ShadowTable();
    std::vector<std::unique_ptr<CSerialPort>> holders;
    for (unsigned n : row.held) {
        holders.push_back(std::make_unique<CSerialPort>());
        ASSERT_EQ(holders.back()->Initialise(nullptr, n, 9600), 1) << "COM" << n;
    }

    std::uint8_t list[PORT_LIST_SIZE];
    // 0xAB is 171, which is no COM number, so a slot that ListPorts leaves unwritten can be told
    // from one it filled.
    std::fill(std::begin(list), std::end(list), 0xAB);
    const int found = CSerialPort::ListPorts(list);

    ASSERT_EQ(found, static_cast<int>(row.expected.size()));
    // Checks the whole array and not just the ports found. With 1 and 3 free, the slots read 1, 3
    // and then NO_PORT to the end.
    for (std::size_t i = 0; i < PORT_LIST_SIZE; ++i) {
        const unsigned expected = i < row.expected.size() ? row.expected[i] : NO_PORT;
        EXPECT_EQ(list[i], expected) << "entry " << i;
    }
    for (const auto& holder : holders) {
        EXPECT_TRUE(holder->IsOpen()) << "listing must not disturb a holder";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ListPortsTest,
    ::testing::Values(
        ListRow{"no device", {}, {}, {}}, ListRow{"ports 1 and 3", {3, 1}, {}, {1, 3}},
        ListRow{"both ends of the range; 40 never tried", {39, 0, 40}, {}, {0, 39}},
        ListRow{"a held port is left out", {1, 3}, {1}, {3}},
        ListRow{"every held port is left out", {1, 3, 7}, {1, 7}, {3}},
        ListRow{"all forty",
                {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39},
                {},
                {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39}}),
    [](const ::testing::TestParamInfo<ListRow>& info) { return TestName(info.param.description); });

// Both numbers are listed while the terminal is free, so the listing has to release it under 2
// before trying it under 6.
TEST(ListPorts, SameDeviceUnderTwoNumbersIsHeldUnderBoth) {
    VirtualPorts ports;
    Pty pty;
    ports.Link(2, pty.path);
    ports.Link(6, pty.path);
    ports.ShadowTable();
    std::uint8_t list[PORT_LIST_SIZE];
    ASSERT_EQ(CSerialPort::ListPorts(list), 2);

    CSerialPort holder;
    // Opened under 2 only, yet 6 drops out as well: what is held is the device and not the number.
    ASSERT_EQ(holder.Initialise(nullptr, 2, 9600), 1);
    EXPECT_EQ(CSerialPort::ListPorts(list), 0);
    EXPECT_EQ(list[0], NO_PORT);
}

// Works out the expected group independently of the code under test. stat follows links, a failed
// stat gives an empty string, and a group without a name is given by its number.
std::string GroupOf(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        return "";
    }
    const struct group* g = getgrgid(st.st_gid);
    return g != nullptr ? g->gr_name : std::to_string(st.st_gid);
}

// Three linked numbers cover the three outcomes: a free terminal, a held one, and a file that
// opens but is no terminal and so ends in ENOTTY.
TEST(ProbePorts, TellsWhatOpeningEachExistingDeviceGives) {
    VirtualPorts ports;
    Pty freePty;
    Pty heldPty;
    ports.Link(2, freePty.path);
    ports.Link(5, heldPty.path);
    const std::string plainFile = ports.Base() + "/not-a-terminal";
    std::ofstream(plainFile) << "x";
    ports.Link(6, plainFile);
    ports.ShadowTable();

    CSerialPort holder;
    ASSERT_EQ(holder.Initialise(nullptr, 5, 9600), 1);

    const std::vector<PortInfo> probed = ProbePorts();
    // The checks below index three results, so any other count has to stop the test. The results
    // come in ascending order of COM number.
    ASSERT_EQ(probed.size(), 3u) << "dangling links are not devices";

    EXPECT_EQ(probed[0].comNumber, 2u);
    // The reported device is what the link leads to and not the path of the link.
    EXPECT_EQ(probed[0].device, freePty.path);
    EXPECT_EQ(probed[0].state, PortState::Available);
    EXPECT_EQ(probed[0].error, 0);
    EXPECT_EQ(probed[0].group, GroupOf(freePty.path));

    EXPECT_EQ(probed[1].comNumber, 5u);
    EXPECT_EQ(probed[1].device, heldPty.path);
    EXPECT_EQ(probed[1].state, PortState::Busy);
    EXPECT_EQ(probed[1].error, EBUSY);

    EXPECT_EQ(probed[2].comNumber, 6u);
    EXPECT_EQ(probed[2].state, PortState::Unusable);
    EXPECT_EQ(probed[2].error, ENOTTY);

    EXPECT_TRUE(holder.IsOpen());
    int error = 0;
    // A probe that kept the device open would make this fail with EBUSY.
    const int again = OpenComDevice(freePty.path, &error);
    EXPECT_GE(again, 0) << "probing released the free device: " << std::strerror(error);
    CloseComDevice(again);
}

// Opening is observed from outside through inotify, because the reported state alone could not
// show that the device was left untouched.
TEST(ProbePorts, ADeviceThisProgramHoldsIsNotOpenedAndCountsAsAvailable) {
    VirtualPorts ports;
    Pty usedPty;
    Pty otherPty;
    ports.Link(4, usedPty.path);
    ports.Link(8, otherPty.path);
    ports.ShadowTable();

    CSerialPort holder;
    ASSERT_EQ(holder.Initialise(nullptr, 4, 9600), 1);
    // Non-blocking, so that reading an empty queue returns -1 at once instead of waiting for an
    // event.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // Added after the holder has opened the device, so that the holder's own opening is not
    // recorded.
    ASSERT_GE(inotify_add_watch(watch, usedPty.path.c_str(), IN_OPEN), 0);

    const std::vector<PortInfo> probed = ProbePorts({holder.DevicePath()});
    ASSERT_EQ(probed.size(), 2u);
    EXPECT_EQ(probed[0].comNumber, 4u);
    EXPECT_EQ(probed[0].device, usedPty.path);
    EXPECT_EQ(probed[0].state, PortState::Available);
    EXPECT_EQ(probed[0].error, 0);
    EXPECT_EQ(probed[1].comNumber, 8u);
    EXPECT_EQ(probed[1].state, PortState::Available);

    // The buffer has ample room for an event, since one that is too small would also make read
    // return -1. The queue is read before the plain ProbePorts below, which does try the device.
    char events[4096];
    EXPECT_EQ(read(watch, events, sizeof events), -1) << "the held device was opened";
    close(watch);
    EXPECT_TRUE(holder.IsOpen());
    // Without it, the same device is found held.
    EXPECT_EQ(ProbePorts()[0].state, PortState::Busy);
}

// TIOCEXCL marks the terminal rather than the descriptor, so a mark left over from the first
// holder could still refuse the second open.
TEST(OpenComDevice, ReleasedDeviceOpensAgain) {
    Pty pty;
    int error = 0;
    const int first = OpenComDevice(pty.path, &error);
    ASSERT_GE(first, 0) << std::strerror(error);
    EXPECT_EQ(OpenComDevice(pty.path, &error), -1);
    EXPECT_EQ(error, EBUSY);
    CloseComDevice(first);
    const int second = OpenComDevice(pty.path, &error);
    EXPECT_GE(second, 0) << "the exclusive mode outlived its holder: " << std::strerror(error);
    CloseComDevice(second);
}

// Another program may keep the device to itself either way; each alone keeps us out, also when
// the tests run as root (which TIOCEXCL alone does not stop).
TEST(OpenComDevice, DeviceAnotherProgramHoldsIsBusy) {
    struct Row {
        const char* description;
        bool flockIt;
        bool exclusive;
    };
    const Row rows[] = {
        {"flock only", true, false},
        {"TIOCEXCL only", false, true},
        {"both", true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.description);
        Pty pty;
        // Stands in for the other program although it is the same process: a flock belongs to the
        // opening and not to the process, so a second open conflicts with it. O_NOCTTY keeps the
        // terminal from becoming the controlling one.
        const int other = open(pty.path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(other, 0);
        if (row.flockIt) {
            ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
        }
        if (row.exclusive) {
            ASSERT_EQ(ioctl(other, TIOCEXCL), 0);
        }
        int error = 0;
        const int fd = OpenComDevice(pty.path, &error);
        EXPECT_EQ(fd, -1);
        EXPECT_EQ(error, EBUSY);
        CloseComDevice(fd);
        // Lifts the exclusive mark before closing, since it could otherwise outlast the descriptor
        // and spoil the last open. The flock goes away with the close; in the row with flock only
        // there is no mark to lift.
        ioctl(other, TIOCNXCL);
        close(other);
        const int after = OpenComDevice(pty.path, &error);
        EXPECT_GE(after, 0) << std::strerror(error);
        CloseComDevice(after);
    }
}

// The same questions asked by an ordinary user while root holds a device: TIOCEXCL answers for
// the user, and a device the user may not open is reported with its group.
TEST(ComPortsAsAnotherUser, HeldDeviceIsBusyAndForbiddenOneNamesItsGroup) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "dropping to another user needs root; as a user, the other tests already "
                        "run without privileges";
    }
    VirtualPorts ports;
    Pty freePty;
    Pty heldPty;
    Pty rootOnlyPty;
    ports.Link(1, heldPty.path);
    ports.Link(3, freePty.path);
    ports.Link(4, rootOnlyPty.path);
    ports.ShadowTable();
    // The other user has to pass through both directories to reach the links. 0755 allows that
    // without giving group or others write permission, which would stop the links from counting.
    ASSERT_EQ(chmod(ports.Base().c_str(), 0755), 0);
    ASSERT_EQ(chmod(ports.Dir().c_str(), 0755), 0);
    ASSERT_EQ(chmod(freePty.path.c_str(), 0666), 0);
    ASSERT_EQ(chmod(heldPty.path.c_str(), 0666), 0);
    ASSERT_EQ(chmod(rootOnlyPty.path.c_str(), 0600), 0);
    // Looked up before the fork, so the child has the value at hand to compare with what
    // ProbePorts reports.
    const std::string rootOnlyGroup = GroupOf(rootOnlyPty.path);

    CSerialPort holder;
    // Has to come before the directory changes hands: root finds COM1 through its link only while
    // the directory is its own.
    ASSERT_EQ(holder.Initialise(nullptr, 1, 9600), 1);
    // The other user trusts only a virtual port directory of its own (and root, from now on, no
    // longer trusts this one).
    ASSERT_EQ(lchown(ports.Dir().c_str(), 65534, 65534), 0);

    // Assertions that fail in a forked child would be recorded only in the child's memory, so it
    // sends its findings back as text.
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeFds[0]);
        std::ostringstream problems;
        // The order matters: groups and gid have to go while the process is still root, because
        // after setuid it may no longer change them. Clearing the supplementary groups also
        // removes any access to the devices that they would give.
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) {
            problems << "could not drop to uid 65534\n";
        } else {
            int error = 0;
            const int fd = OpenComDevice(heldPty.path, &error);
            if (fd >= 0 || error != EBUSY) {
                problems << "held device: fd " << fd << " error " << error << "\n";
            }
            std::uint8_t list[PORT_LIST_SIZE];
            const int found = CSerialPort::ListPorts(list);
            // Number 1 is held and 4 may not be opened, which leaves 3 alone in the list, followed
            // by NO_PORT.
            if (found != 1 || list[0] != 3 || list[1] != NO_PORT) {
                problems << "ListPorts found " << found << ", first " << int{list[0]} << "\n";
            }
            const std::vector<PortInfo> probed = ProbePorts();
            // The branch below reads three results, in the order of the links: 1 held, 3 free, 4
            // for root only.
            if (probed.size() != 3) {
                problems << "ProbePorts gave " << probed.size() << " devices\n";
            } else {
                if (probed[0].state != PortState::Busy) {
                    problems << "held device not Busy\n";
                }
                if (probed[1].state != PortState::Available) {
                    problems << "free device not Available\n";
                }
                if (probed[2].state != PortState::NoPermission || probed[2].error != EACCES ||
                    probed[2].group != rootOnlyGroup) {
                    problems << "root-only device: state " << int(probed[2].state) << " error "
                             << probed[2].error << " group '" << probed[2].group << "'\n";
                }
            }
        }
        const std::string text = problems.str();
        // Exit code 2 tells the parent that there were findings which could not be sent.
        if (!text.empty() && write(pipeFds[1], text.data(), text.size()) < 0) {
            _exit(2);
        }
        // _exit runs neither destructors nor the test runner's exit handlers, so the child's
        // copies of the ports and the holder do not clean up what the parent still uses.
        _exit(0);
    }
    // As long as the parent keeps its own copy of the write end open, the loop below never sees
    // the end of the data.
    close(pipeFds[1]);
    std::string childSaid;
    char buffer[512];
    ssize_t n = 0;
    // Reads to the end before waiting for the child. The other way round, a child blocked on a
    // full pipe and a parent waiting for it would never finish.
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) {
        childSaid.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Needed besides the text: a child killed by a signal might have sent nothing, and an empty
    // report alone would then look like success.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(childSaid, "");
    EXPECT_TRUE(holder.IsOpen());
}

}  // namespace
}  // namespace tarvex::test
