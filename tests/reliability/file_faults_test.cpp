// Saving and opening schedule files when the file system misbehaves: a full disk, a short write, a
// device in place of a file, read-only and vanished folders, directories, FIFOs, unreadable files
// and files that change length while they are read. Each case must give its message, leave the
// table as it was and leave any old file intact; afterwards a plain save and open still work.
// And the other way round: whatever a plain create-or-truncate save could write (a writable file
// in a folder that is not, a hard link, a dangling link, another user's file) is saved.
//
// Run without arguments as root, the cases that depend on permissions run first in a child that
// has dropped to uid 65534 (root may read and write everything); the rest run as root, in a
// private mount namespace where a tiny tmpfs can stand in for a full disk.
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMetaMethod>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <random>

#include "mounts.h"
#include "schedule/program_table.h"
#include "support/file_bytes.h"
#include "support/random_table.h"
#include "support/test_window.h"

// The schedule file code is linked with --wrap=read, so a test can act at the moment the file is
// read: after its length was checked and before its bytes arrive.
extern "C" ssize_t __real_read(int fd, void* buffer, size_t count);

namespace {

// Runs once, at the next read, then disarms itself. Returns an errno to fail that read with, or 0
// to let the real read go ahead.
std::function<int(int fd)> g_beforeRead;

const QString SAVE_FAILED = QStringLiteral("保存文件失败");
const QString OPEN_FAILED = QStringLiteral("打开文件失败");

// Cases that only mean something for a user without root's powers.
const QStringList PERMISSION_CASES = {"saveIntoReadOnlyFolder", "saveOverReadOnlyFile",
                                      "saveWritableFileInReadOnlyFolder", "saveSucceeds",
                                      "openUnreadableFile"};

}  // namespace

extern "C" ssize_t __wrap_read(int fd, void* buffer, size_t count) {
    if (g_beforeRead) {
        const std::function<int(int)> hook = std::move(g_beforeRead);
        g_beforeRead = nullptr;
        if (const int error = hook(fd); error != 0) {
            errno = error;
            return -1;
        }
    }
    return __real_read(fd, buffer, count);
}

class FileFaultsTest : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void saveFails_data();
    void saveFails();
    void saveToAFullDisk();
    void saveIntoReadOnlyFolder();
    void saveOverReadOnlyFile();
    void saveWritableFileInReadOnlyFolder();
    void saveSucceeds_data();
    void saveSucceeds();
    void saveOverAnotherUsersFile();

    void openFails_data();
    void openFails();
    void openAFifoNobodyWritesTo();
    void openUnreadableFile();

  private:
    // Saves through the window into `path` and checks the failure: one plain box "保存文件失败",
    // result 0, table unchanged, no temporary file left beside the target.
    void ExpectSaveFailure(const QString& path);
    // Opens `path` through the window and checks the result, one plain box "打开文件失败" and an
    // unchanged table.
    void ExpectOpenFailure(const QString& path, int result);
    // Saves through the window into `path` and checks the success: result 1, no box, the table
    // unchanged and `file` (the path itself, or where its links lead) holding exactly the table.
    void ExpectSaveSuccess(const QString& path, const QString& file);
    // A plain save and open afterwards still work and give the table back.
    void ExpectSaveAndOpenStillWork();
    QStringList Leftovers(const QString& dir, const QStringList& expected) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestWindow> m_window;
    QByteArray m_before;
};

void FileFaultsTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_window = std::make_unique<TestWindow>();
    m_window->Open();
    unittest::FillRandom(m_window->dlg->m_table, 4242);
    m_before = TableBytes(m_window->dlg->m_table);
}

void FileFaultsTest::cleanup() {
    g_beforeRead = nullptr;
    m_window.reset();
    if (m_dir) {
        // Hand every folder back to its owner so the temporary directory can go.
        ::chmod(QFile::encodeName(m_dir->path() + "/ro").constData(), 0700);
        m_dir.reset();
    }
}

QStringList FileFaultsTest::Leftovers(const QString& dir, const QStringList& expected) const {
    QStringList names =
        QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : expected) {
        names.removeAll(name);
    }
    return names;
}

void FileFaultsTest::ExpectSaveFailure(const QString& path) {
    m_window->services.messages.clear();
    m_window->services.savePaths.push_back(path);
    QCOMPARE(m_window->dlg->SaveScheduleFile(), 0);
    QCOMPARE(m_window->services.Texts(), QStringList{SAVE_FAILED});
    QCOMPARE(m_window->services.messages.front().icon, MessageIcon::Plain);
    QVERIFY(m_window->services.messages.front().owned);
    QCOMPARE(TableBytes(m_window->dlg->m_table), m_before);
    m_window->services.messages.clear();
}

void FileFaultsTest::ExpectSaveSuccess(const QString& path, const QString& file) {
    m_window->services.messages.clear();
    m_window->services.savePaths.push_back(path);
    QCOMPARE(m_window->dlg->SaveScheduleFile(), 1);
    QCOMPARE(m_window->services.Texts(), QStringList());
    QCOMPARE(TableBytes(m_window->dlg->m_table), m_before);
    QCOMPARE(ReadFile(file), m_before);
}

void FileFaultsTest::ExpectOpenFailure(const QString& path, int result) {
    m_window->services.openPaths.push_back(path);
    QCOMPARE(m_window->dlg->OpenScheduleFile(), result);
    QCOMPARE(m_window->services.Texts(), QStringList{OPEN_FAILED});
    QCOMPARE(m_window->services.messages.front().icon, MessageIcon::Plain);
    QVERIFY(m_window->services.messages.front().owned);
    QCOMPARE(TableBytes(m_window->dlg->m_table), m_before);
    m_window->services.messages.clear();
}

void FileFaultsTest::ExpectSaveAndOpenStillWork() {
    const QString path = m_dir->path() + "/afterwards.tvx";
    m_window->services.savePaths.push_back(path);
    QCOMPARE(m_window->dlg->SaveScheduleFile(), 1);
    QCOMPARE(ReadFile(path), m_before);
    unittest::FillRandom(m_window->dlg->m_table, 1);
    m_window->services.openPaths.push_back(path);
    QCOMPARE(m_window->dlg->OpenScheduleFile(), 1);
    QCOMPARE(TableBytes(m_window->dlg->m_table), m_before);
    QVERIFY(m_window->services.messages.empty());
}

// --- saving ---------------------------------------------------------------------------------

enum class SaveCase { FileSizeLimit, DeviceNode, VanishedFolder, OverADirectory, FifoTarget };

void FileFaultsTest::saveFails_data() {
    QTest::addColumn<SaveCase>("which");
    QTest::newRow("short write (file size limit)") << SaveCase::FileSizeLimit;
    QTest::newRow("a device node (full)") << SaveCase::DeviceNode;
    QTest::newRow("a vanished folder") << SaveCase::VanishedFolder;
    QTest::newRow("over a directory") << SaveCase::OverADirectory;
    QTest::newRow("over a FIFO") << SaveCase::FifoTarget;
}

void FileFaultsTest::saveFails() {
    QFETCH(SaveCase, which);
    const QString dir = m_dir->path();
    const QString target = dir + "/target.tvx";
    const QByteArray old(static_cast<int>(tarvex::TABLE_SIZE), '\x5C');
    QStringList kept;

    switch (which) {
        case SaveCase::FileSizeLimit: {
            // The kernel cuts the write short at the limit and refuses the rest with EFBIG: the
            // same short write and error a disk that fills up mid-write gives.
            QVERIFY(WriteFile(target, old));
            kept << "target.tvx";
            rlimit saved{};
            QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
            rlimit small = saved;
            small.rlim_cur = 4096;
            const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
            QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
            m_window->services.savePaths.push_back(target);
            const int result = m_window->dlg->SaveScheduleFile();
            ::setrlimit(RLIMIT_FSIZE, &saved);
            ::signal(SIGXFSZ, oldHandler);
            m_window->services.savePaths.clear();
            QCOMPARE(result, 0);
            QCOMPARE(m_window->services.Texts(), QStringList{SAVE_FAILED});
            QCOMPARE(TableBytes(m_window->dlg->m_table), m_before);
            m_window->services.messages.clear();
            QCOMPARE(ReadFile(target), old);
            break;
        }
        case SaveCase::DeviceNode: {
            // A node of the kernel's always-full device; as non-root a link to /dev/full.
            const QByteArray node = QFile::encodeName(dir + "/full.tvx");
            if (::mknod(node.constData(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
                QVERIFY(QFile::link("/dev/full", dir + "/full.tvx"));
            }
            kept << "full.tvx";
            ExpectSaveFailure(dir + "/full.tvx");
            struct stat st {};
            QCOMPARE(::stat(node.constData(), &st), 0);
            QVERIFY2(S_ISCHR(st.st_mode), "the device must not be replaced by a regular file");
            break;
        }
        case SaveCase::VanishedFolder: {
            // The chooser offered a folder that was removed before the save.
            QVERIFY(QDir(dir).mkdir("gone"));
            QVERIFY(QDir(dir).rmdir("gone"));
            ExpectSaveFailure(dir + "/gone/target.tvx");
            QVERIFY(!QFileInfo::exists(dir + "/gone"));
            break;
        }
        case SaveCase::OverADirectory:
            QVERIFY(QDir(dir).mkdir("target.tvx"));
            kept << "target.tvx";
            ExpectSaveFailure(target);
            QVERIFY(QFileInfo(target).isDir());
            break;
        case SaveCase::FifoTarget:
            QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
            kept << "target.tvx";
            ExpectSaveFailure(target);
            {
                struct stat st {};
                QCOMPARE(::stat(QFile::encodeName(target).constData(), &st), 0);
                QVERIFY2(S_ISFIFO(st.st_mode), "the FIFO must not be replaced by a regular file");
            }
            break;
    }
    QCOMPARE(Leftovers(dir, kept), QStringList());
    ExpectSaveAndOpenStillWork();
}

void FileFaultsTest::saveToAFullDisk() {
    if (::geteuid() != 0) {
        QSKIP(
            "mounting the small tmpfs needs root; the file size limit row covers the short write");
    }
    const QString mountPoint = m_dir->path() + "/disk";
    QVERIFY(QDir().mkpath(mountPoint));
    const QByteArray point = QFile::encodeName(mountPoint);
    // Four pages: the old file takes three, so the new one gets one page and then ENOSPC.
    std::string error;
    if (!MountSmallTmpfs(point.toStdString(), 16384, &error)) {
        QSKIP(qPrintable(
            QStringLiteral("tmpfs cannot be mounted here: %1").arg(QString::fromStdString(error))));
    }
    struct Unmounter {
        std::string point;
        ~Unmounter() { Unmount(point); }
    } unmount{point.toStdString()};

    const QString target = mountPoint + "/target.tvx";
    const QByteArray old(static_cast<int>(tarvex::TABLE_SIZE), '\x77');
    QVERIFY(WriteFile(target, old));
    ExpectSaveFailure(target);
    QCOMPARE(ReadFile(target), old);
    QCOMPARE(Leftovers(mountPoint, {"target.tvx"}), QStringList());

    // Once there is room again the same save succeeds.
    QVERIFY(QFile::remove(target));
    m_window->services.savePaths.push_back(target);
    QCOMPARE(m_window->dlg->SaveScheduleFile(), 1);
    QCOMPARE(ReadFile(target), m_before);
    QVERIFY(m_window->services.messages.empty());
}

void FileFaultsTest::saveIntoReadOnlyFolder() {
    if (::geteuid() == 0) {
        QSKIP("root writes into read-only folders; run without arguments to run this as uid 65534");
    }
    const QString folder = m_dir->path() + "/ro";
    QVERIFY(QDir().mkpath(folder));
    const QByteArray old(static_cast<int>(tarvex::TABLE_SIZE), '\x11');
    QVERIFY(WriteFile(folder + "/target.tvx", old));
    // The old file is read-only too: a writable one in this folder is saved (below).
    QCOMPARE(::chmod(QFile::encodeName(folder + "/target.tvx").constData(), 0444), 0);
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    ExpectSaveFailure(folder + "/target.tvx");
    ExpectSaveFailure(folder + "/new.tvx");
    QCOMPARE(ReadFile(folder + "/target.tvx"), old);
    QCOMPARE(Leftovers(folder, {"target.tvx"}), QStringList());
    ExpectSaveAndOpenStillWork();
}

void FileFaultsTest::saveOverReadOnlyFile() {
    if (::geteuid() == 0) {
        QSKIP("root writes read-only files; run without arguments to run this as uid 65534");
    }
    const QString target = m_dir->path() + "/locked.tvx";
    const QByteArray old(static_cast<int>(tarvex::TABLE_SIZE), '\x22');
    QVERIFY(WriteFile(target, old));
    QCOMPARE(::chmod(QFile::encodeName(target).constData(), 0444), 0);
    ExpectSaveFailure(target);
    QCOMPARE(ReadFile(target), old);
    QCOMPARE(QFileInfo(target).permissions() & QFileDevice::WriteOwner, QFileDevice::Permissions());
    QCOMPARE(Leftovers(m_dir->path(), {"locked.tvx"}), QStringList());
    ExpectSaveAndOpenStillWork();
}

void FileFaultsTest::saveWritableFileInReadOnlyFolder() {
    if (::geteuid() == 0) {
        QSKIP("root writes into read-only folders; run without arguments to run this as uid 65534");
    }
    // A shared folder: the file may be written, the folder may not, so no temporary file can be
    // made beside it; the file itself is written, longer and shorter old files alike.
    const QString folder = m_dir->path() + "/ro";
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(WriteFile(folder + "/longer.tvx", QByteArray(20000, '\x33')));
    QVERIFY(WriteFile(folder + "/shorter.tvx", QByteArray(100, '\x34')));
    QCOMPARE(::chmod(QFile::encodeName(folder + "/shorter.tvx").constData(), 0620), 0);
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    ExpectSaveSuccess(folder + "/longer.tvx", folder + "/longer.tvx");
    ExpectSaveSuccess(folder + "/shorter.tvx", folder + "/shorter.tvx");
    QCOMPARE(QFileInfo(folder + "/shorter.tvx").permissions() & 0x7777,
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                 QFileDevice::WriteUser | QFileDevice::WriteGroup);
    QCOMPARE(Leftovers(folder, {"longer.tvx", "shorter.tvx"}), QStringList());
    // A new file still cannot be made there.
    ExpectSaveFailure(folder + "/new.tvx");
    QCOMPARE(Leftovers(folder, {"longer.tvx", "shorter.tvx"}), QStringList());
    ExpectSaveAndOpenStillWork();
}

enum class SaveOkCase {
    HardLink,
    DanglingLink,
    DanglingRelativeLink,
    LinkToAFile,
    LinkChain,
    LongName
};

void FileFaultsTest::saveSucceeds_data() {
    QTest::addColumn<SaveOkCase>("which");
    QTest::newRow("a file with a second hard link") << SaveOkCase::HardLink;
    QTest::newRow("a dangling link") << SaveOkCase::DanglingLink;
    QTest::newRow("a dangling relative link") << SaveOkCase::DanglingRelativeLink;
    QTest::newRow("a link to a file") << SaveOkCase::LinkToAFile;
    QTest::newRow("a link to a link to a file") << SaveOkCase::LinkChain;
    QTest::newRow("a name of 255 bytes") << SaveOkCase::LongName;
}

void FileFaultsTest::saveSucceeds() {
    QFETCH(SaveOkCase, which);
    const QString dir = m_dir->path();
    QVERIFY(QDir(dir).mkdir("real"));
    const QString real = dir + "/real/schedule.tvx";
    const QByteArray old(5000, '\x66');
    const auto isLink = [](const QString& path) {
        struct stat st {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
    };

    switch (which) {
        case SaveOkCase::HardLink: {
            // Both names are one file: both must show the new bytes.
            QVERIFY(WriteFile(real, old));
            QCOMPARE(::link(QFile::encodeName(real).constData(),
                            QFile::encodeName(dir + "/other.tvx").constData()),
                     0);
            ExpectSaveSuccess(dir + "/other.tvx", real);
            QCOMPARE(ReadFile(dir + "/other.tvx"), m_before);
            struct stat a {
            }, b{};
            QCOMPARE(::stat(QFile::encodeName(real).constData(), &a), 0);
            QCOMPARE(::stat(QFile::encodeName(dir + "/other.tvx").constData(), &b), 0);
            QCOMPARE(a.st_ino, b.st_ino);
            QCOMPARE(a.st_nlink, nlink_t{2});
            QCOMPARE(Leftovers(dir, {"real", "other.tvx"}), QStringList());
            break;
        }
        case SaveOkCase::DanglingLink:
        case SaveOkCase::DanglingRelativeLink: {
            // The link names a file not made yet: the save makes it and keeps the link.
            const QString to = which == SaveOkCase::DanglingLink ? real : "real/schedule.tvx";
            QCOMPARE(::symlink(QFile::encodeName(to).constData(),
                               QFile::encodeName(dir + "/link.tvx").constData()),
                     0);
            ExpectSaveSuccess(dir + "/link.tvx", real);
            QVERIFY2(isLink(dir + "/link.tvx"), "the link must stay a link");
            QCOMPARE(QFileInfo(dir + "/link.tvx").symLinkTarget(), real);
            QCOMPARE(Leftovers(dir, {"real", "link.tvx"}), QStringList());
            break;
        }
        case SaveOkCase::LinkToAFile:
        case SaveOkCase::LinkChain: {
            QVERIFY(WriteFile(real, old));
            QString link = dir + "/link.tvx";
            QVERIFY(QFile::link(real, link));
            QStringList kept{"real", "link.tvx"};
            if (which == SaveOkCase::LinkChain) {
                QVERIFY(QFile::link("link.tvx", dir + "/chain.tvx"));
                link = dir + "/chain.tvx";
                kept << "chain.tvx";
            }
            ExpectSaveSuccess(link, real);
            QVERIFY(isLink(dir + "/link.tvx"));
            QVERIFY(isLink(link));
            QCOMPARE(Leftovers(dir, kept), QStringList());
            break;
        }
        case SaveOkCase::LongName: {
            // The longest name a plain save may use leaves no room to add to it for a temporary.
            const QString name = QString(251, QLatin1Char('n')) + ".tvx";
            QVERIFY(WriteFile(dir + "/" + name, old));
            ExpectSaveSuccess(dir + "/" + name, dir + "/" + name);
            ExpectSaveSuccess(dir + "/real/" + name, dir + "/real/" + name);
            QCOMPARE(Leftovers(dir, {"real", name}), QStringList());
            break;
        }
    }
    QCOMPARE(Leftovers(dir + "/real", {"schedule.tvx", QString(251, QLatin1Char('n')) + ".tvx"}),
             QStringList());
    ExpectSaveAndOpenStillWork();
}

void FileFaultsTest::saveOverAnotherUsersFile() {
    if (::geteuid() != 0) {
        QSKIP("giving a file to another user needs root");
    }
    // Replacing the file by a rename would make it ours: it is written in place, and stays theirs.
    const QString target = m_dir->path() + "/theirs.tvx";
    QVERIFY(WriteFile(target, QByteArray(9504, '\x55')));
    const QByteArray file = QFile::encodeName(target);
    QCOMPARE(::chown(file.constData(), 65534, 65534), 0);
    QCOMPARE(::chmod(file.constData(), 0664), 0);
    ExpectSaveSuccess(target, target);
    struct stat st {};
    QCOMPARE(::stat(file.constData(), &st), 0);
    QCOMPARE(st.st_uid, uid_t{65534});
    QCOMPARE(st.st_gid, gid_t{65534});
    QCOMPARE(st.st_mode & 07777, mode_t{0664});
    QCOMPARE(Leftovers(m_dir->path(), {"theirs.tvx"}), QStringList());
    ExpectSaveAndOpenStillWork();
}

// --- opening --------------------------------------------------------------------------------

enum class OpenCase { Directory, Missing, ShrinksWhileRead, GrowsWhileRead, ReadError, Device };

void FileFaultsTest::openFails_data() {
    QTest::addColumn<OpenCase>("which");
    QTest::addColumn<int>("result");  // the window's result: 0 only when nothing could be opened
    QTest::newRow("a directory") << OpenCase::Directory << 0;
    QTest::newRow("a missing file") << OpenCase::Missing << 0;
    QTest::newRow("a device") << OpenCase::Device << 0;
    QTest::newRow("shrinks while read") << OpenCase::ShrinksWhileRead << 1;
    QTest::newRow("grows while read") << OpenCase::GrowsWhileRead << 1;
    QTest::newRow("read error") << OpenCase::ReadError << 1;
}

void FileFaultsTest::openFails() {
    QFETCH(OpenCase, which);
    QFETCH(int, result);
    const QString path = m_dir->path() + "/schedule.tvx";
    QByteArray onDisk(static_cast<int>(tarvex::TABLE_SIZE), '\x3A');
    QVERIFY(WriteFile(path, onDisk));
    const QByteArray file = QFile::encodeName(path);
    QString open = path;
    bool hookRan = false;

    switch (which) {
        case OpenCase::Directory:
            open = m_dir->path();
            break;
        case OpenCase::Missing:
            open = m_dir->path() + "/missing.tvx";
            break;
        case OpenCase::Device:
            open = "/dev/zero";
            break;
        case OpenCase::ShrinksWhileRead:
            // Another program cuts the file after its length was found right.
            g_beforeRead = [&](int) {
                hookRan = true;
                return ::truncate(file.constData(), 5000) == 0 ? 0 : errno;
            };
            onDisk.truncate(5000);
            break;
        case OpenCase::GrowsWhileRead:
            g_beforeRead = [&](int) {
                hookRan = true;
                QFile grow(path);
                return grow.open(QIODevice::Append) && grow.write("more", 4) == 4 ? 0 : EIO;
            };
            onDisk.append("more");
            break;
        case OpenCase::ReadError:
            g_beforeRead = [&](int) {
                hookRan = true;
                return EIO;
            };
            break;
    }
    ExpectOpenFailure(open, result);
    if (QTest::currentTestFailed()) {
        return;
    }
    const bool hooked = which == OpenCase::ShrinksWhileRead || which == OpenCase::GrowsWhileRead ||
                        which == OpenCase::ReadError;
    QVERIFY2(hookRan == hooked, "the file must really have been read, after its length was taken");
    QCOMPARE(ReadFile(path), onDisk);
    ExpectSaveAndOpenStillWork();
}

void FileFaultsTest::openAFifoNobodyWritesTo() {
    const QString path = m_dir->path() + "/pipe.tvx";
    const QByteArray fifo = QFile::encodeName(path);
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
    m_window->services.openPaths.push_back(path);
    // The open runs on another thread only so that a hang fails the test instead of blocking it.
    std::future<int> opened =
        std::async(std::launch::async, [&] { return m_window->dlg->OpenScheduleFile(); });
    if (opened.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        const int unblock = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
        opened.wait();
        ::close(unblock);
        QFAIL("opening a FIFO nobody writes to blocked the window");
    }
    QCOMPARE(opened.get(), 0);
    QCOMPARE(m_window->services.Texts(), QStringList{OPEN_FAILED});
    QCOMPARE(TableBytes(m_window->dlg->m_table), m_before);
    m_window->services.messages.clear();
    ExpectSaveAndOpenStillWork();
}

void FileFaultsTest::openUnreadableFile() {
    if (::geteuid() == 0) {
        QSKIP("root reads every file; run without arguments to run this as uid 65534");
    }
    const QString path = m_dir->path() + "/secret.tvx";
    const QByteArray content(static_cast<int>(tarvex::TABLE_SIZE), '\x44');
    QVERIFY(WriteFile(path, content));
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0), 0);
    ExpectOpenFailure(path, 0);
    if (QTest::currentTestFailed()) {
        return;
    }
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0600), 0);
    QCOMPARE(ReadFile(path), content);
    ExpectSaveAndOpenStillWork();
}

namespace {

int RunCases(int argc, char** argv, const QStringList& cases) {
    QApplication app(argc, argv);
    FileFaultsTest test;
    QStringList args{QString::fromLocal8Bit(argv[0])};
    args += cases;
    return QTest::qExec(&test, args);
}

// The test functions of the class, less the permission cases.
QStringList OtherCases() {
    QStringList names;
    const QMetaObject& meta = FileFaultsTest::staticMetaObject;
    for (int k = meta.methodOffset(); k < meta.methodCount(); ++k) {
        const QMetaMethod method = meta.method(k);
        const QString name = QString::fromLatin1(method.name());
        if (method.methodType() == QMetaMethod::Slot && !name.endsWith("_data") &&
            !name.startsWith("init") && !name.startsWith("cleanup") &&
            !PERMISSION_CASES.contains(name)) {
            names << name;
        }
    }
    return names;
}

}  // namespace

int main(int argc, char** argv) {
    if (::geteuid() != 0 || argc > 1) {
        QApplication app(argc, argv);
        FileFaultsTest test;
        return QTest::qExec(&test, argc, argv);
    }
    // Root: the permission cases first, in a child that is nobody; no thread exists yet.
    const pid_t child = ::fork();
    if (child == 0) {
        // Where uid 65534 does not exist (a user namespace without it), the cases run as root
        // and skip themselves, saying why.
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) {
            std::perror("dropping to uid 65534");
        }
        // A normal exit (the child is a whole program of its own, forked before anything ran), so
        // that a coverage build counts what the permission cases reached.
        std::exit(RunCases(argc, argv, PERMISSION_CASES));
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) {
        std::perror("running the permission cases");
        return 2;
    }
    const int childResult = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // A private mount namespace, so the small tmpfs never shows outside this process.
    EnterPrivateMountNamespace();
    const int result = RunCases(argc, argv, OtherCases());
    return result != 0 ? result : childResult;
}

#include "file_faults_test.moc"
