// CSerialPort over kernel pseudo-terminals, with an owner whose thread runs the hand-offs.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <random>
#include <thread>

#include "serial_test_support.h"

namespace tarvex::test {
namespace {

class SerialPortTest : public ::testing::Test {
  protected:
    void SetUp() override {
        owner.Settle();  // the owner's thread is up
        // A reader of the previous test in this process may still be leaving the thread list.
        std::size_t last = 0;
        WaitUntil([&] {
            const std::size_t now = ThreadCount();
            const bool steady = now == last;
            last = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return steady;
        });
        m_baseline = last;
    }

    void TearDown() override {
        // The port lives on the owner's thread, and goes before the devices it holds.
        owner.Run([this] { port.reset(); });
        owner.Settle();
    }

    Pty& NewPty() {
        m_ptys.push_back(std::make_unique<Pty>());
        return *m_ptys.back();
    }

    // Links COM `com` to `pty` and initialises the port on it from the owner's thread.
    int Open(unsigned com, const Pty& pty, int baudRate = 9600) {
        ports.Link(com, pty.path);
        int result = -1;
        owner.Run([&] { result = port->Initialise(&owner, com, baudRate); });
        return result;
    }

    void StartReader() {
        owner.Run([this] { port->StartReader(); });
    }

    // Writes on the owner's thread, and shows the write's report there as a host does.
    CSerialPort::WriteResult WriteOnOwnersThread(const std::vector<std::uint8_t>& frame) {
        CSerialPort::WriteResult result = port->Write(frame);
        if (!result.report.empty()) {
            owner.ShowPortFailure(result.report);
        }
        return result;
    }

    // The reader's thread id, learnt from the hand-offs it posted.
    pid_t ReaderTid() const {
        const std::vector<pid_t> tids = owner.PosterTids();
        for (auto it = tids.rbegin(); it != tids.rend(); ++it) {
            if (*it != owner.OwnerTid() && *it != gettid()) {
                return *it;
            }
        }
        return 0;
    }

    std::size_t Baseline() const { return m_baseline; }

    // Waits for the reader's thread to end, then for the owner to run everything posted until
    // then: what the reader handed off or reported has all arrived, and nothing more can.
    bool SettleAfterTheReaderEnds() {
        const pid_t reader = ReaderTid();
        if (reader == 0 || !WaitUntil([&] { return !ThreadAlive(reader); })) {
            return false;
        }
        owner.Settle();
        return true;
    }

    VirtualPorts ports;
    LoopOwner owner;

  private:
    std::vector<std::unique_ptr<Pty>> m_ptys;
    std::size_t m_baseline = 0;

  protected:
    std::unique_ptr<CSerialPort> port = std::make_unique<CSerialPort>();
};

// --- the line ----------------------------------------------------------------------------------

struct SpeedRow {
    int baudRate;
    speed_t speed;
};

class LineSettingsTest : public SerialPortTest, public ::testing::WithParamInterface<SpeedRow> {};

TEST_P(LineSettingsTest, ReadsBackAsRaw8N1WithoutFlowControl) {
    Pty& pty = NewPty();
    // Start from a line that is wrong in every respect the port must set.
    struct termios dirty {};
    ASSERT_EQ(tcgetattr(pty.observer, &dirty), 0);
    dirty.c_cflag = (dirty.c_cflag & ~CSIZE) | CS7 | PARENB | PARODD | CSTOPB | CRTSCTS;
    dirty.c_cflag &= ~static_cast<tcflag_t>(CLOCAL | CREAD);
    dirty.c_iflag |= IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR | ISTRIP | INPCK | BRKINT;
    dirty.c_oflag |= OPOST | ONLCR | OCRNL;
    dirty.c_lflag |= ICANON | ECHO | ECHOE | ECHONL | ISIG | IEXTEN;
    cfsetispeed(&dirty, B1200);
    cfsetospeed(&dirty, B1200);
    ASSERT_EQ(tcsetattr(pty.observer, TCSANOW, &dirty), 0);

    ASSERT_EQ(Open(12, pty, GetParam().baudRate), 1);
    EXPECT_TRUE(port->IsOpen());
    EXPECT_EQ(owner.ReportCount(), 0u);

    struct termios line {};
    ASSERT_EQ(tcgetattr(pty.observer, &line), 0);
    EXPECT_EQ(cfgetispeed(&line), GetParam().speed);
    EXPECT_EQ(cfgetospeed(&line), GetParam().speed);
    EXPECT_EQ(line.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(line.c_cflag & (PARENB | PARODD | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(line.c_cflag & (CREAD | CLOCAL), static_cast<tcflag_t>(CREAD | CLOCAL));
    EXPECT_EQ(line.c_iflag & (IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR | ISTRIP | INPCK |
                              BRKINT | PARMRK | IGNBRK),
              0u);
    EXPECT_EQ(line.c_oflag & (OPOST | ONLCR | OCRNL), 0u);
    EXPECT_EQ(line.c_lflag & (ICANON | ECHO | ECHOE | ECHONL | ISIG | IEXTEN), 0u);
}

INSTANTIATE_TEST_SUITE_P(Speeds, LineSettingsTest,
                         ::testing::Values(SpeedRow{9600, B9600}, SpeedRow{19200, B19200},
                                           SpeedRow{115200, B115200}),
                         [](const ::testing::TestParamInfo<SpeedRow>& info) {
                             return std::to_string(info.param.baudRate);
                         });

TEST_F(SerialPortTest, FailingStepIsReportedOnceLaterStepsSkippedAndTheResultIsStill1) {
    Pty& pty = NewPty();
    struct termios before {};
    ASSERT_EQ(tcgetattr(pty.observer, &before), 0);
    ASSERT_NE(before.c_lflag & ICANON, 0u) << "a fresh terminal is canonical";

    ASSERT_EQ(Open(4, pty, 12345), 1);
    EXPECT_TRUE(port->IsOpen());
    const std::vector<Report> reports = owner.Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].text, FailureReport("BuildCommDCB()", EINVAL, 4));
    EXPECT_TRUE(reports[0].onOwnerThread);

    struct termios after {};
    ASSERT_EQ(tcgetattr(pty.observer, &after), 0);
    EXPECT_NE(after.c_lflag & ICANON, 0u) << "SetCommState() ran after a failed step";
}

// --- opening and holding ------------------------------------------------------------------------

TEST_F(SerialPortTest, NoDeviceReturns0ShowsNothingAndStaysClosed) {
    ports.ShadowTable();
    struct Row {
        const char* description;
        unsigned com;
        int error;
    };
    const Row rows[] = {{"a link to nowhere", 8, ENOENT}, {"no COM number", 40, ENOENT}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.description);
        int result = -1;
        owner.Run([&] { result = port->Initialise(&owner, row.com, 9600); });
        EXPECT_EQ(result, 0);
        EXPECT_FALSE(port->IsOpen());
        EXPECT_EQ(port->OpenError(), row.error);
        owner.Run([&] { port->StartReader(); });
        EXPECT_EQ(ThreadCount(), Baseline()) << "a reader started on a closed port";
    }
    EXPECT_EQ(owner.ReportCount(), 0u);
}

enum class Release { ShutdownWithReader, ShutdownWithoutReader, InitialiseElsewhere, Destruction };

class ExclusiveTest : public SerialPortTest, public ::testing::WithParamInterface<Release> {};

TEST_P(ExclusiveTest, HeldDeviceNeitherOpensNorIsListedUntilItsHolderLetsGo) {
    Pty& held = NewPty();
    Pty& other = NewPty();
    Pty& elsewhere = NewPty();
    ports.Link(2, held.path);  // the same device under a second number
    ports.Link(3, other.path);
    ports.Link(9, elsewhere.path);
    ASSERT_EQ(Open(1, held), 1);
    ports.ShadowTable();
    if (GetParam() == Release::ShutdownWithReader) {
        StartReader();
    }

    auto second = std::make_unique<CSerialPort>();
    for (unsigned com : {1u, 2u}) {
        SCOPED_TRACE("COM" + std::to_string(com));
        int result = -1;
        owner.Run([&] { result = second->Initialise(&owner, com, 9600); });
        EXPECT_EQ(result, 0);
        EXPECT_FALSE(second->IsOpen());
        EXPECT_EQ(second->OpenError(), EBUSY);
    }
    std::uint8_t list[PORT_LIST_SIZE];
    EXPECT_EQ(CSerialPort::ListPorts(list), 2);
    EXPECT_EQ(list[0], 3);
    EXPECT_EQ(list[1], 9);
    EXPECT_EQ(list[2], NO_PORT);

    switch (GetParam()) {
        case Release::ShutdownWithReader:
        case Release::ShutdownWithoutReader:
            owner.Run([&] { port->SignalShutdown(); });
            break;
        case Release::InitialiseElsewhere:
            owner.Run([&] { EXPECT_EQ(port->Initialise(&owner, 9, 9600), 1); });
            break;
        case Release::Destruction:
            owner.Run([&] { port.reset(); });
            break;
    }
    ASSERT_TRUE(WaitUntil([&] {
        return port == nullptr || port->IsOpen() == (GetParam() == Release::InitialiseElsewhere);
    }));

    int result = -1;
    owner.Run([&] { result = second->Initialise(&owner, 1, 9600); });
    EXPECT_EQ(result, 1) << "the device stayed held after its holder let go";
    EXPECT_EQ(second->OpenError(), 0);
    owner.Run([&] { second.reset(); });

    const int expected = GetParam() == Release::InitialiseElsewhere ? 3 : 4;
    EXPECT_EQ(CSerialPort::ListPorts(list), expected);
    EXPECT_EQ(owner.ReportCount(), 0u);
}

std::string ReleaseName(const ::testing::TestParamInfo<Release>& info) {
    switch (info.param) {
        case Release::ShutdownWithReader:
            return "ShutdownWithReader";
        case Release::ShutdownWithoutReader:
            return "ShutdownWithoutReader";
        case Release::InitialiseElsewhere:
            return "InitialiseElsewhere";
        case Release::Destruction:
            return "Destruction";
    }
    return "Unknown";
}

INSTANTIATE_TEST_SUITE_P(Releases, ExclusiveTest,
                         ::testing::Values(Release::ShutdownWithReader,
                                           Release::ShutdownWithoutReader,
                                           Release::InitialiseElsewhere, Release::Destruction),
                         ReleaseName);

// --- reception ----------------------------------------------------------------------------------

struct StreamRow {
    const char* name;
    std::vector<std::uint8_t> bytes;
};

std::vector<std::uint8_t> AllByteValues() {
    std::vector<std::uint8_t> bytes(256);
    for (int i = 0; i < 256; ++i) {
        bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    }
    return bytes;
}

std::vector<std::uint8_t> Burst(std::size_t size) {
    std::mt19937 random(20240611);
    std::vector<std::uint8_t> bytes(size);
    for (std::uint8_t& b : bytes) {
        b = static_cast<std::uint8_t>(random());
    }
    return bytes;
}

class ReceptionTest : public SerialPortTest, public ::testing::WithParamInterface<StreamRow> {};

TEST_P(ReceptionTest, EveryByteReachesTheOwnerOnceInOrderWithItsComNumber) {
    constexpr unsigned COM = 33;
    Pty& pty = NewPty();
    ASSERT_EQ(Open(COM, pty), 1);
    EXPECT_EQ(port->DevicePath(), pty.path);
    StartReader();

    const std::vector<std::uint8_t>& sent = GetParam().bytes;
    pty.Send(sent);
    ASSERT_TRUE(WaitUntil([&] { return owner.ByteCount() >= sent.size(); }))
        << "received " << owner.ByteCount() << " of " << sent.size();
    owner.Settle();

    EXPECT_EQ(owner.ByteValues(), sent);
    for (const ReceivedByte& b : owner.Bytes()) {
        EXPECT_EQ(b.com, COM);
        EXPECT_TRUE(b.onOwnerThread);
    }
    const std::vector<pid_t> posters = owner.PosterTids();
    EXPECT_EQ(static_cast<std::size_t>(std::count(posters.begin(), posters.end(), ReaderTid())),
              sent.size())
        << "one hand-off a byte, and nothing else";
    EXPECT_EQ(owner.ReportCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, ReceptionTest,
    ::testing::Values(StreamRow{"AllByteValues", AllByteValues()},
                      StreamRow{"LineAndFlowControlCharacters",
                                {0x0A, 0x0D, 0x11, 0x13, 0x03, 0x7F, 0x0D, 0x0A, 0x00, 0xFF,
                                 0x04, 0x1A, 0x1C, 0x15, 0x17, 0x12, 0x16, 0x0F, 0x08, 0x1B}},
                      StreamRow{"BurstOf8KiB", Burst(8192)}),
    [](const ::testing::TestParamInfo<StreamRow>& info) { return std::string(info.param.name); });

TEST_F(SerialPortTest, ByteArrivedButUnreadWhenWriteStartsIsDiscarded) {
    Pty& pty = NewPty();
    ASSERT_EQ(Open(6, pty), 1);
    StartReader();

    // While the owner handles the first byte the reader waits, so the second stays queued; the
    // reply written from inside that handling must purge it.
    std::atomic<bool> replied{false};
    owner.SetByteHook([&](std::uint8_t byte) {
        if (byte != 0x01 || replied) {
            return;
        }
        replied = true;
        pty.Send({0x02});
        EXPECT_TRUE(WaitUntil([&] { return pty.Queued() >= 1; }));
        WriteOnOwnersThread({0x5A, 0xA5});
    });
    pty.Send({0x01});
    ASSERT_TRUE(WaitUntil([&] { return owner.ByteCount() >= 1; }));
    owner.Settle();
    EXPECT_TRUE(replied);
    pty.Send({0x03});
    ASSERT_TRUE(WaitUntil([&] { return owner.ByteCount() >= 2; }));
    owner.Settle();

    EXPECT_EQ(owner.ByteValues(), (std::vector<std::uint8_t>{0x01, 0x03}));
    EXPECT_EQ(pty.Receive(2), (std::vector<std::uint8_t>{0x5A, 0xA5}));
}

// --- writing ------------------------------------------------------------------------------------

TEST_F(SerialPortTest, WriteSendsTheWholeBufferUntranslated) {
    Pty& pty = NewPty();
    ASSERT_EQ(Open(7, pty, 115200), 1);
    const std::vector<std::vector<std::uint8_t>> frames = {AllByteValues(),
                                                           Burst(WRITE_BUFFER_SIZE)};
    for (const std::vector<std::uint8_t>& frame : frames) {
        SCOPED_TRACE(frame.size());
        owner.Run([&] { WriteOnOwnersThread(frame); });
        EXPECT_EQ(pty.Receive(frame.size()), frame);
    }
    EXPECT_EQ(owner.ReportCount(), 0u);
}

TEST_F(SerialPortTest, WriteIntoAStalledLineReturnsWithoutAReport) {
    Pty& pty = NewPty();
    ASSERT_EQ(Open(7, pty), 1);
    // Output suspended, as a line held off by the far end: the write can never finish.
    ASSERT_EQ(tcflow(pty.observer, TCOOFF), 0);

    // Run's bound turns a write that never returns into a failed program.
    owner.Run([&] { WriteOnOwnersThread(std::vector<std::uint8_t>(10, 0xA5)); });
    EXPECT_EQ(owner.ReportCount(), 0u) << "a write time-out is not a failure";
    EXPECT_TRUE(port->IsOpen());

    // The line moves again and the next frame goes out whole.
    ASSERT_EQ(tcflow(pty.observer, TCOON), 0);
    const std::vector<std::uint8_t> frame = {0xF5, 0xAA, 0x01, 0x02};
    owner.Run([&] { WriteOnOwnersThread(frame); });
    EXPECT_EQ(pty.Receive(frame.size()), frame);
}

TEST_F(SerialPortTest, AWriteHeldOffBrieflyWaitsForTheLineAndGoesOutWhole) {
    Pty& pty = NewPty();
    ASSERT_EQ(Open(7, pty), 1);
    // The far end holds the line off for a tenth of a second, well inside the write's time-out
    // (10 ms a byte and 200 ms more): the write waits for room instead of giving up.
    ASSERT_EQ(tcflow(pty.observer, TCOOFF), 0);
    const std::vector<std::uint8_t> frame = Burst(64);
    std::future<int> resumed = std::async(std::launch::async, [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return tcflow(pty.observer, TCOON);
    });
    CSerialPort::WriteResult result;
    owner.Run([&] { result = WriteOnOwnersThread(frame); });
    ASSERT_EQ(resumed.get(), 0);
    EXPECT_EQ(result.status, CSerialPort::WriteStatus::Written);
    EXPECT_EQ(result.sent, frame.size());
    EXPECT_TRUE(result.report.empty());
    EXPECT_EQ(pty.Receive(frame.size()), frame);
    EXPECT_EQ(owner.ReportCount(), 0u);
}

TEST_F(SerialPortTest, AFarEndThatReadsLateGetsEveryFrameOfABurstWhole) {
    // A unit busy with the last frame reads nothing for a while; the frames written meanwhile
    // wait in the line. None may be cut by the next write, which may only clear our own input.
    Pty& pty = NewPty();
    ASSERT_EQ(Open(7, pty, 115200), 1);
    StartReader();
    std::vector<std::uint8_t> expected;
    std::vector<CSerialPort::WriteResult> results;
    // A whole download's worth, more than the far end's line discipline takes in at once, so
    // that some of it still waits in the terminal's own buffers when the next write comes.
    for (unsigned k = 0; k < 40; ++k) {
        std::vector<std::uint8_t> frame(246);
        for (std::size_t i = 0; i < frame.size(); ++i) {
            frame[i] = static_cast<std::uint8_t>(k * 31 + i);
        }
        owner.Run([&] { results.push_back(WriteOnOwnersThread(frame)); });
        expected.insert(expected.end(), frame.begin(), frame.end());
    }
    for (const CSerialPort::WriteResult& r : results) {
        EXPECT_EQ(r.status, CSerialPort::WriteStatus::Written);
        EXPECT_EQ(r.sent, 246u);
        EXPECT_TRUE(r.report.empty());
    }
    EXPECT_EQ(pty.Receive(expected.size()), expected);
    EXPECT_EQ(owner.ReportCount(), 0u);
}

TEST_F(SerialPortTest, WriteSaysWhatBecameOfTheFrame) {
    const std::vector<std::uint8_t> frame = {0xF5, 0xAA, 0x04, 0x00, 0x01, 0x01, 0x04};
    CSerialPort::WriteResult closed;
    owner.Run([&] { closed = WriteOnOwnersThread(frame); });  // never initialised
    EXPECT_EQ(closed.status, CSerialPort::WriteStatus::Closed);
    EXPECT_EQ(closed.sent, 0u);

    Pty& pty = NewPty();
    ASSERT_EQ(Open(7, pty, 115200), 1);
    CSerialPort::WriteResult written;
    owner.Run([&] { written = WriteOnOwnersThread(frame); });
    EXPECT_EQ(written.status, CSerialPort::WriteStatus::Written);
    EXPECT_EQ(written.sent, frame.size());
    EXPECT_EQ(pty.Receive(frame.size()), frame);

    // More than the port's buffer holds: what fits goes out, and the rest is a failure the
    // caller can see.
    const std::vector<std::uint8_t> tooLong(WRITE_BUFFER_SIZE + 1, 0x11);
    CSerialPort::WriteResult cut;
    owner.Run([&] { cut = WriteOnOwnersThread(tooLong); });
    EXPECT_EQ(cut.status, CSerialPort::WriteStatus::Failed);
    EXPECT_EQ(cut.sent, WRITE_BUFFER_SIZE);
    EXPECT_EQ(pty.Receive(WRITE_BUFFER_SIZE).size(), WRITE_BUFFER_SIZE);
}

TEST_F(SerialPortTest, WriteOnAClosedPortSendsNothingAndReportsNothing) {
    owner.Run([&] { WriteOnOwnersThread({0x01, 0x02}); });  // never initialised
    ports.ShadowTable();
    owner.Run([&] {
        EXPECT_EQ(port->Initialise(&owner, 5, 9600), 0);
        WriteOnOwnersThread({0x01, 0x02});
    });
    EXPECT_EQ(owner.ReportCount(), 0u);
}

// --- shutdown -----------------------------------------------------------------------------------

TEST_F(SerialPortTest, AfterShutdownIsOpenStaysTrueUntilTheReaderClosesAndPendingDataLoses) {
    Pty& pty = NewPty();
    ASSERT_EQ(Open(2, pty), 1);
    StartReader();

    std::atomic<bool> openAfterSignal{false};
    std::atomic<bool> signalled{false};
    owner.SetByteHook([&](std::uint8_t) {
        if (signalled) {
            return;
        }
        signalled = true;
        // Two more bytes wait in the queue while the reader waits for this hand-off.
        pty.Send({0x20, 0x30});
        EXPECT_TRUE(WaitUntil([&] { return pty.Queued() >= 2; }));
        port->SignalShutdown();
        openAfterSignal = port->IsOpen();
    });
    pty.Send({0x10});
    ASSERT_TRUE(WaitUntil([&] { return signalled.load(); }));
    const pid_t reader = ReaderTid();
    ASSERT_TRUE(WaitUntil([&] { return !port->IsOpen(); }));
    ASSERT_TRUE(WaitUntil([&] { return !ThreadAlive(reader); }));
    owner.Settle();

    EXPECT_TRUE(openAfterSignal) << "closed before the reader took the shutdown";
    EXPECT_EQ(owner.ByteValues(), (std::vector<std::uint8_t>{0x10}));
    EXPECT_EQ(owner.ReportCount(), 0u);
}

TEST_F(SerialPortTest, IdleReaderTakesTheShutdownAndEnds) {
    Pty& pty = NewPty();
    ASSERT_EQ(Open(2, pty), 1);
    StartReader();
    ASSERT_EQ(ThreadCount(), Baseline() + 1);
    owner.Run([&] { port->SignalShutdown(); });
    ASSERT_TRUE(WaitUntil([&] { return !port->IsOpen(); }));
    EXPECT_TRUE(WaitUntil([&] { return ThreadCount() == Baseline(); }));
    int error = 0;
    const int again = OpenComDevice(pty.path, &error);
    EXPECT_GE(again, 0) << std::strerror(error);
    CloseComDevice(again);
}

TEST_F(SerialPortTest, InitialiseWhileAReaderRunsEndsItFirstAndNeverRunsTwo) {
    Pty& first = NewPty();
    Pty& second = NewPty();
    ports.Link(2, second.path);
    ASSERT_EQ(Open(1, first), 1);
    StartReader();
    first.Send({0x11});
    ASSERT_TRUE(WaitUntil([&] { return owner.ByteCount() == 1; }));
    const pid_t oldReader = ReaderTid();
    ASSERT_NE(oldReader, 0);

    owner.Run([&] { EXPECT_EQ(port->Initialise(&owner, 2, 9600), 1); });
    EXPECT_TRUE(WaitUntil([&] { return !ThreadAlive(oldReader); }));
    EXPECT_EQ(ThreadCount(), Baseline()) << "Initialise started a reader";

    StartReader();
    StartReader();  // a second start while one runs is no second reader
    first.Send({0xEE});
    second.Send({0x22, 0x33});
    ASSERT_TRUE(WaitUntil([&] { return owner.ByteCount() == 3; }));
    owner.Settle();
    EXPECT_EQ(owner.ByteValues(), (std::vector<std::uint8_t>{0x11, 0x22, 0x33}));
    EXPECT_EQ(ThreadCount(), Baseline() + 1);
    EXPECT_NE(ReaderTid(), oldReader);
    for (const ReceivedByte& b : owner.Bytes()) {
        EXPECT_EQ(b.com, b.byte == 0x11 ? 1u : 2u);
    }
}

// --- stopping with a hand-off in flight ---------------------------------------------------------

enum class Stop { Reinitialise, Destroy };
enum class InFlight { PendingByte, ByteBeingHandled, PendingReport };

struct StopRow {
    Stop stop;
    InFlight inFlight;
    const char* name;
};

class StopTest : public SerialPortTest, public ::testing::WithParamInterface<StopRow> {};

TEST_P(StopTest, StopReturnsAndAGivenUpHandOffDoesNothing) {
    const StopRow& row = GetParam();
    Pty& pty = NewPty();
    Pty& next = NewPty();
    ports.Link(8, next.path);
    ASSERT_EQ(Open(7, pty), 1);
    StartReader();

    std::atomic<bool> stopped{false};
    // On the owner's thread; the bounded wait of Run turns a deadlock into a failed program.
    auto stopPort = [&] {
        if (row.stop == Stop::Reinitialise) {
            EXPECT_EQ(port->Initialise(&owner, 8, 9600), 1);
        } else {
            port->SignalShutdown();
            port.reset();
        }
        stopped = true;
    };

    std::atomic<pid_t> reader{0};
    switch (row.inFlight) {
        case InFlight::PendingByte:
        case InFlight::PendingReport:
            // The owner is busy elsewhere when the reader posts its hand-off.
            owner.Run([&] {
                const std::size_t before = owner.PostedCount();
                if (row.inFlight == InFlight::PendingByte) {
                    pty.Send({0x41, 0x42});
                } else {
                    pty.CloseMaster();
                }
                ASSERT_TRUE(WaitUntil([&] { return owner.PostedCount() > before; }));
                reader = ReaderTid();
                stopPort();
            });
            break;
        case InFlight::ByteBeingHandled:
            owner.SetByteHook([&](std::uint8_t) {
                if (!stopped) {
                    reader = ReaderTid();
                    stopPort();
                }
            });
            pty.Send({0x41, 0x42});
            ASSERT_TRUE(WaitUntil([&] { return stopped.load(); }));
            break;
    }
    owner.Settle();  // the given-up task, if any, has run by now

    EXPECT_TRUE(stopped);
    ASSERT_NE(reader, 0);
    EXPECT_TRUE(WaitUntil([&] { return !ThreadAlive(reader); })) << "the reader kept running";
    const std::vector<std::uint8_t> expected = row.inFlight == InFlight::ByteBeingHandled
                                                   ? std::vector<std::uint8_t>{0x41}
                                                   : std::vector<std::uint8_t>{};
    EXPECT_EQ(owner.ByteValues(), expected);
    EXPECT_EQ(owner.ReportCount(), 0u);
    if (row.stop == Stop::Reinitialise) {
        EXPECT_TRUE(port->IsOpen());
        EXPECT_EQ(port->ComNumber(), 8u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Stops, StopTest,
    ::testing::Values(
        StopRow{Stop::Reinitialise, InFlight::PendingByte, "ReinitialisePending"},
        StopRow{Stop::Reinitialise, InFlight::ByteBeingHandled, "ReinitialiseFromTheHandOff"},
        StopRow{Stop::Reinitialise, InFlight::PendingReport, "ReinitialisePendingReport"},
        StopRow{Stop::Destroy, InFlight::PendingByte, "DestroyPending"},
        StopRow{Stop::Destroy, InFlight::ByteBeingHandled, "DestroyFromTheHandOff"},
        StopRow{Stop::Destroy, InFlight::PendingReport, "DestroyPendingReport"}),
    [](const ::testing::TestParamInfo<StopRow>& info) { return std::string(info.param.name); });

// --- the device going away ----------------------------------------------------------------------

TEST_F(SerialPortTest, FarEndClosingMidStreamGivesOneReportAClosedPortAndAnEndedReader) {
    constexpr unsigned COM = 5;
    Pty& pty = NewPty();
    Pty& next = NewPty();
    ASSERT_EQ(Open(COM, pty), 1);
    StartReader();
    // A slow owner, so the far end goes while bytes are still on their way.
    owner.SetByteHook(
        [](std::uint8_t) { std::this_thread::sleep_for(std::chrono::microseconds(200)); });

    const std::vector<std::uint8_t> sent = Burst(2000);
    pty.Send(sent);
    pty.CloseMaster();

    ASSERT_TRUE(WaitUntil([&] { return owner.ReportCount() >= 1; }));
    EXPECT_FALSE(port->IsOpen()) << "the device was still held when the fault was reported";
    ASSERT_TRUE(SettleAfterTheReaderEnds()) << "the reader did not end";

    const std::vector<Report> reports = owner.Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].text, FailureReport("ReadFile()", EIO, COM));
    EXPECT_TRUE(reports[0].onOwnerThread);
    EXPECT_EQ(ThreadCount(), Baseline()) << "a thread is still running";
    const std::vector<std::uint8_t> got = owner.ByteValues();
    ASSERT_LE(got.size(), sent.size());
    EXPECT_TRUE(std::equal(got.begin(), got.end(), sent.begin())) << "not a prefix of the stream";

    // What a running transfer then does: resend into the closed port, and later open again.
    owner.Run([&] { WriteOnOwnersThread({0x01}); });
    EXPECT_EQ(owner.ReportCount(), 1u);
    ASSERT_EQ(Open(COM, next), 1);
    StartReader();
    next.Send({0x99});
    ASSERT_TRUE(WaitUntil([&] { return owner.ByteCount() == got.size() + 1; }));
    owner.Settle();
    EXPECT_EQ(owner.ByteValues().back(), 0x99);
    EXPECT_EQ(ThreadCount(), Baseline() + 1);
}

TEST_F(SerialPortTest, ALineThatDiesDuringAWriteInsideAHandOffIsReportedOnce) {
    // The owner answers a byte by writing (as a transfer answers a reply), and the far end is gone
    // by then: the write fails, and the reader, which waits for this very hand-off, finds the
    // hang-up afterwards. One fault, one report; later writes stay quiet.
    constexpr unsigned COM = 6;
    Pty& pty = NewPty();
    ASSERT_EQ(Open(COM, pty), 1);
    StartReader();
    // The far end is closed by this thread while the owner waits inside the hand-off, so the
    // two threads never touch the pseudo-terminal at once.
    std::atomic<bool> handOffReached{false};
    std::promise<void> farEndClosed;
    std::shared_future<void> closed = farEndClosed.get_future().share();
    bool wrote = false;
    owner.SetByteHook([&](std::uint8_t) {
        if (wrote) {
            return;
        }
        wrote = true;
        handOffReached = true;
        closed.wait();
        WriteOnOwnersThread({0xF5, 0xAA, 0x04, 0x00, 0x01, 0x01, 0x04});
        WriteOnOwnersThread({0xF5, 0xAA, 0x04, 0x00, 0x01, 0x01, 0x04});
    });
    pty.Send({0x41});
    ASSERT_TRUE(WaitUntil([&] { return handOffReached.load(); }));
    pty.CloseMaster();
    farEndClosed.set_value();
    ASSERT_TRUE(WaitUntil([&] { return !port->IsOpen(); }));
    ASSERT_TRUE(SettleAfterTheReaderEnds()) << "the reader did not end";
    const std::vector<Report> reports = owner.Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].text, FailureReport("WriteFile()", EIO, COM));
    owner.Run([&] { WriteOnOwnersThread({0x01}); });
    EXPECT_EQ(owner.ReportCount(), 1u);
}

}  // namespace
}  // namespace tarvex::test
