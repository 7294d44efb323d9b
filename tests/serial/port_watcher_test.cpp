// The port watcher over a real file system: a directory standing for /dev, and a virtual-port
// directory that exists, comes later, or is removed and made again.
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "serial/port_watcher.h"
#include "serial_test_support.h"

namespace tarvex {
namespace {

namespace fs = std::filesystem;

// Generous: it bounds a wait for an event that should come at once.
constexpr int EVENT_WAIT_MS = 5000;
// How long nothing is expected to happen.
constexpr int QUIET_MS = 100;

// Each test gets a private directory with `dev` already made and `tarvex` left out, so the test
// decides when the virtual-port directory exists. It then changes files for real and asks
// Changed() what the watcher made of it.
class PortWatcherTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char base[] = "/tmp/tarvex-watch-test-XXXXXX";
        // mkdtemp writes the final name over the X's, so base has to be a writable array and is
        // copied to m_base afterwards.
        ASSERT_NE(mkdtemp(base), nullptr);
        m_base = base;
        ASSERT_TRUE(fs::create_directory(Dev()));
    }
    void TearDown() override {
        // The error_code overload keeps a failed removal from throwing out of the teardown.
        std::error_code ignored;
        fs::remove_all(m_base, ignored);
    }

    std::string Dev() const { return m_base + "/dev"; }
    std::string Virtual() const { return m_base + "/tarvex"; }

    PortWatchPlaces Places() const {
        PortWatchPlaces places;
        places.devDir = Dev();
        places.virtualDir = Virtual();
        places.udev = false;
        return places;
    }

    // Waits (at most `waitMs`) for the watcher's descriptors, then drains them.
    static bool Changed(CPortWatcher& watcher, int waitMs = EVENT_WAIT_MS) {
        std::vector<pollfd> fds;
        // The descriptors are fetched anew on every call, so a set that has changed since the last
        // one is still polled in full.
        for (const int fd : watcher.Descriptors()) {
            fds.push_back({fd, POLLIN, 0});
        }
        // An empty set returns at once without waiting. A time-out (0) and a failed poll (-1) both
        // count as no change.
        if (fds.empty() || poll(fds.data(), fds.size(), waitMs) <= 0) {
            return false;
        }
        // A readable descriptor is not yet a change: for a node such as sda1 there may be events
        // to read, and Drain() must still answer false.
        return watcher.Drain();
    }

    static void Touch(const std::string& path) {
        std::FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr) << path;
        std::fclose(f);
    }

    std::string m_base;
};

TEST_F(PortWatcherTest, NothingHappeningIsNoChange) {
    ASSERT_TRUE(fs::create_directory(Virtual()));
    CPortWatcher watcher(Places());
    EXPECT_FALSE(watcher.WatchesUdev());
    // Without a descriptor Changed() would return false unconditionally, and the quiet check below
    // would prove nothing.
    ASSERT_FALSE(watcher.Descriptors().empty());
    EXPECT_FALSE(Changed(watcher, QUIET_MS));
    EXPECT_FALSE(watcher.Drain());
}

TEST_F(PortWatcherTest, TerminalNodesInDevAreChangesOtherNodesAreNot) {
    CPortWatcher watcher(Places());
    // The rows share one watcher and run in order: the chmod and the last removal need the ttyUSB0
    // that the first row makes.
    const struct {
        const char* what;
        std::function<void()> act;
        bool change;
    } rows[] = {
        {"an adapter's node appears", [&] { Touch(Dev() + "/ttyUSB0"); }, true},
        {"udev hands it to its group", [&] { chmod((Dev() + "/ttyUSB0").c_str(), 0660); }, true},
        {"a disk appears", [&] { Touch(Dev() + "/sda1"); }, false},
        {"a disk goes", [&] { fs::remove(Dev() + "/sda1"); }, false},
        {"an ACM node is renamed in",
         [&] {
             // The node is created under a name that is no terminal's, so it is the rename to
             // ttyACM0 that has to be noticed.
             Touch(Dev() + "/.tmp");
             fs::rename(Dev() + "/.tmp", Dev() + "/ttyACM0");
         },
         true},
        {"the adapter is pulled out", [&] { fs::remove(Dev() + "/ttyUSB0"); }, true},
    };
    for (const auto& row : rows) {
        row.act();
        EXPECT_EQ(Changed(watcher, row.change ? EVENT_WAIT_MS : QUIET_MS), row.change) << row.what;
        // One action can raise several events. One left unread here could make the next row, such
        // as the disk's, look like a change.
        EXPECT_FALSE(watcher.Drain()) << row.what << ": every event was read";
    }
}

TEST_F(PortWatcherTest, LinksInTheVirtualPortDirectoryAreChanges) {
    ASSERT_TRUE(fs::create_directory(Virtual()));
    CPortWatcher watcher(Places());
    const std::string link = Virtual() + "/COM5";
    const struct {
        const char* what;
        std::function<void()> act;
    } rows[] = {
        {"a unit publishes itself", [&] { fs::create_symlink("/dev/pts/1", link); }},
        {"a link renamed over it",
         [&] {
             // create_symlink throws if the name exists, so the replacement is made beside COM5
             // and renamed over it.
             fs::create_symlink("/dev/pts/2", link + ".new");
             fs::rename(link + ".new", link);
         }},
        {"the unit ends", [&] { fs::remove(link); }},
    };
    for (const auto& row : rows) {
        row.act();
        // A rename over a link is two events at most; both are read by one drain or the next.
        EXPECT_TRUE(Changed(watcher)) << row.what;
        // Reads on until 100 ms pass without a change, so that a late event cannot satisfy the
        // next row's check.
        while (Changed(watcher, QUIET_MS)) {
        }
    }
}

TEST_F(PortWatcherTest, AVirtualPortDirectoryMadeLaterIsWatchedFromThen) {
    CPortWatcher watcher(Places());
    EXPECT_FALSE(Changed(watcher, QUIET_MS));
    ASSERT_TRUE(fs::create_directory(Virtual()));
    EXPECT_TRUE(Changed(watcher));
    // This link appears inside the new directory, so seeing it takes a watch on that directory and
    // not just on its parent.
    fs::create_symlink("/dev/pts/1", Virtual() + "/COM3");
    EXPECT_TRUE(Changed(watcher));
    // Something else made beside it is not its business.
    ASSERT_TRUE(fs::create_directory(m_base + "/other"));
    EXPECT_FALSE(Changed(watcher, QUIET_MS));
}

TEST_F(PortWatcherTest, AVirtualPortDirectoryRemovedAndMadeAgainIsWatchedAgain) {
    ASSERT_TRUE(fs::create_directory(Virtual()));
    fs::create_symlink("/dev/pts/1", Virtual() + "/COM3");
    CPortWatcher watcher(Places());
    // Takes away COM3 and then the directory itself, which may show up as more than one change;
    // hence the loop after the first.
    fs::remove_all(Virtual());
    EXPECT_TRUE(Changed(watcher));
    while (Changed(watcher, QUIET_MS)) {
    }
    ASSERT_TRUE(fs::create_directory(Virtual()));
    EXPECT_TRUE(Changed(watcher));
    while (Changed(watcher, QUIET_MS)) {
    }
    // The directory is a new one under the old path, so a watch on the removed one would not see
    // this link.
    fs::create_symlink("/dev/pts/1", Virtual() + "/COM4");
    EXPECT_TRUE(Changed(watcher));
}

TEST_F(PortWatcherTest, PlacesThatCannotBeWatchedAreLeftOut) {
    PortWatchPlaces places = Places();
    places.devDir = m_base + "/no-dev";
    // Even the parent is missing here, unlike in the tests where the directory is made later.
    // Construction must still succeed and stay quiet.
    places.virtualDir = m_base + "/no-parent/tarvex";
    CPortWatcher watcher(places);
    EXPECT_FALSE(Changed(watcher, QUIET_MS));
}

TEST_F(PortWatcherTest, TheDefaultVirtualDirectoryIsThePortsOwn) {
    test::VirtualPorts ports;  // points XDG_RUNTIME_DIR at a private directory
    PortWatchPlaces places = Places();
    places.virtualDir.clear();
    // Made after `ports`, so the private runtime directory is in place when the default is looked
    // up, and destroyed before it.
    CPortWatcher watcher(places);
    ports.Link(7, "/dev/pts/1");
    EXPECT_TRUE(Changed(watcher));
}

}  // namespace
}  // namespace tarvex
