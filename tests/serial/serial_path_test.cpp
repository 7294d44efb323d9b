// CSerialPort opened by a device path: no COM number, no virtual-port directory, nothing in the
// environment; the same exclusive open, configuration and reports as an opening by number.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "serial_test_support.h"

namespace tarvex::test {
namespace {

// The test body runs on its own thread, while opening, starting the reader and destroying the port
// go through owner.Run to the owner's thread. The port's hand-offs arrive there too, and the tests
// read them back from the owner.
class SerialPathTest : public ::testing::Test {
  protected:
    void SetUp() override {
        owner.Settle();
        char base[] = "/tmp/tarvex-path-test-XXXXXX";
        ASSERT_NE(mkdtemp(base), nullptr) << std::strerror(errno);
        m_dir = base;
    }

    void TearDown() override {
        // Left to the member destructors, the port would be destroyed on the test's thread instead
        // of the owner's.
        owner.Run([this] { port.reset(); });
        owner.Settle();
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }

    int OpenPath(const std::string& path, int baudRate = 9600) {
        // The port answers 0 or 1, so -1 cannot be mistaken for a result of InitialisePath.
        int result = -1;
        owner.Run([&] { result = port->InitialisePath(&owner, path, baudRate); });
        return result;
    }

    // An empty name gives the directory itself with a trailing slash, which the table of refused
    // paths uses.
    std::string File(const std::string& name) const { return m_dir + "/" + name; }

    LoopOwner owner;
    std::unique_ptr<CSerialPort> port = std::make_unique<CSerialPort>();

  private:
    std::string m_dir;
};

TEST_F(SerialPathTest, ATerminalOpensByItsPathAndItsBytesCarryNoComNumber) {
    Pty pty;
    const char* before = std::getenv("XDG_RUNTIME_DIR");
    // Copied into a string, because the pointer from getenv need not stay valid if the environment
    // changes. The marker tells an unset variable from an empty one.
    const std::string runtimeBefore = before != nullptr ? before : "<unset>";

    ASSERT_EQ(OpenPath(pty.path, 19200), 1);
    EXPECT_TRUE(port->IsOpen());
    EXPECT_EQ(port->ComNumber(), unsigned{NO_PORT});
    EXPECT_EQ(port->DevicePath(), pty.path);
    EXPECT_EQ(port->OpenError(), 0);
    struct termios line {};
    ASSERT_EQ(tcgetattr(pty.observer, &line), 0);
    // 19200 differs from OpenPath's default of 9600, so this shows that the requested speed
    // reached the line.
    EXPECT_EQ(cfgetospeed(&line), speed_t{B19200});
    EXPECT_EQ(line.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));

    owner.Run([this] { port->StartReader(); });
    pty.Send({0x00, 0xAA, 0xFF});
    ASSERT_TRUE(WaitUntil([&] { return owner.ByteCount() >= 3; }));
    // The wait ends at three bytes; settling lets a surplus one arrive too, so the comparison
    // below would catch a duplicate.
    owner.Settle();
    EXPECT_EQ(owner.ByteValues(), (std::vector<std::uint8_t>{0x00, 0xAA, 0xFF}));
    for (const ReceivedByte& b : owner.Bytes()) {
        EXPECT_EQ(b.com, unsigned{NO_PORT});
        EXPECT_TRUE(b.onOwnerThread);
    }
    EXPECT_EQ(owner.ReportCount(), 0u);

    const char* after = std::getenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(after != nullptr ? after : "<unset>", runtimeBefore);
}

TEST_F(SerialPathTest, ALinkOpensTheDeviceItLeadsTo) {
    // Stable names such as /dev/serial/by-id/... are links, often relative ones.
    Pty pty;
    ASSERT_EQ(symlink(pty.path.c_str(), File("by-id").c_str()), 0);
    // A relative target is resolved from the link's own directory: by-name leads to by-id, and
    // that to the terminal, whose path DevicePath() must give.
    ASSERT_EQ(symlink("by-id", File("by-name").c_str()), 0);
    ASSERT_EQ(OpenPath(File("by-name")), 1);
    EXPECT_EQ(port->DevicePath(), pty.path);
}

TEST_F(SerialPathTest, WhatIsNoFreeTerminalReturns0ShowsNothingAndStaysClosed) {
    // The temporary stream closes at the end of this statement, so the byte is in the file before
    // anything tries to open it.
    std::ofstream(File("plain-file")) << "x";
    // Opening a pipe that has no other end can block, so its row also shows that the attempt
    // returns.
    ASSERT_EQ(mkfifo(File("fifo").c_str(), 0600), 0);
    Pty held;
    int error = 0;
    const int holder = OpenComDevice(held.path, &error);
    ASSERT_GE(holder, 0) << std::strerror(error);

    const struct {
        const char* description;
        std::string path;
        int error;
    } rows[] = {
        {"nothing there", File("missing"), ENOENT},
        {"an empty path", "", ENOENT},
        {"a directory", File(""), EISDIR},
        {"a regular file", File("plain-file"), ENOTTY},
        {"a named pipe", File("fifo"), ENOTTY},
        {"a device that is no terminal", "/dev/null", ENOTTY},
        {"a terminal another program holds", held.path, EBUSY},
    };
    // One port object goes through all the rows, so a refusal must leave it closed and ready for
    // the next attempt.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        EXPECT_EQ(OpenPath(row.path), 0);
        EXPECT_FALSE(port->IsOpen());
        EXPECT_EQ(port->OpenError(), row.error);
        EXPECT_EQ(port->ComNumber(), unsigned{NO_PORT});
    }
    EXPECT_EQ(owner.ReportCount(), 0u);
    EXPECT_EQ(std::ifstream(File("plain-file")).get(), 'x') << "a refused file stays as it was";
    // The holder has to go first: while it was open, this same path gave EBUSY.
    CloseComDevice(holder);

    // Let go, the same terminal opens; and the holder's exclusive mode is gone with it.
    EXPECT_EQ(OpenPath(held.path), 1);
}

TEST_F(SerialPathTest, AFailingStepsReportNamesThePathWhereANumberWouldMeanNothing) {
    Pty pty;
    // 12345 is no standard speed, so configuring fails with EINVAL. The result is still 1, because
    // the device itself was opened; the failure shows up as a report.
    ASSERT_EQ(OpenPath(pty.path, 12345), 1);
    const std::vector<Report> reports = owner.Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].text, std::string("WARNING:  BuildCommDCB() Failed with the following "
                                           "error: \n") +
                                   std::strerror(EINVAL) + "\nPort: " + pty.path + "\n");
    EXPECT_TRUE(reports[0].onOwnerThread);
}

TEST_F(SerialPathTest, TheReaderEndsTheSameWayAndTheNextOpeningMayBeByAnotherPath) {
    Pty first;
    Pty second;
    ASSERT_EQ(OpenPath(first.path), 1);
    owner.Run([this] { port->StartReader(); });
    // The first reader is still running here, so this opening has to end it and release its
    // terminal before taking the second.
    ASSERT_EQ(OpenPath(second.path), 1);
    EXPECT_EQ(port->DevicePath(), second.path);
    // The first terminal is free again: the port let it go before taking the second.
    int error = 0;
    // If the port still held the first terminal, this would fail as the held one does in the table
    // above, with EBUSY.
    const int fd = OpenComDevice(first.path, &error);
    EXPECT_GE(fd, 0) << std::strerror(error);
    CloseComDevice(fd);

    // Opening does not start a reader, so the second terminal needs its own start before its byte
    // can arrive.
    owner.Run([this] { port->StartReader(); });
    second.Send({0x42});
    ASSERT_TRUE(WaitUntil([&] { return owner.ByteCount() >= 1; }));
    owner.Run([this] { port->SignalShutdown(); });
    // SignalShutdown() only asks; the reader closes the device in its own time, so the state is
    // polled.
    EXPECT_TRUE(WaitUntil([&] { return !port->IsOpen(); }));
}

}  // namespace
}  // namespace tarvex::test
