// The serial settings page's word on devices it found but could not open: for real over virtual
// COM ports, as root and as a user without rights (a child dropped to nobody, since root opens
// everything), and the wording rules over facts given directly.
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QDataStream>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "app/tarvex_dlg.h"
#include "support/combo_items.h"
#include "support/recording_services.h"
#include "support/virtual_ports.h"
#include "ui/serial/page3.h"

// POSIX leaves this declaration to the program. RunAsNobody walks the list to build the child's
// environment, copying every entry but HOME.
extern char** environ;

namespace {

// Used in three roles: the uid the child drops to, the user that HandTo gives the ports to, and
// the owner in the OwnedPty rows. The last works only while it equals the child's uid.
constexpr uid_t NOBODY = 65534;
// Bounds two waits: the child's wait for tarvex-cli and each poll of the parent on the pipe. The
// child writes nothing until the end, so the window and the tool together must finish within one
// such poll.
constexpr int CHILD_WAIT_MS = 30000;
// main looks for this as the first of exactly two arguments; the second is the number of the
// pipe's write end.
const char* const CHILD_FLAG = "--page-as-nobody";

// A device node published as a COM number for one case.
enum class NodeKind {
    Pty,      // a pseudo-terminal with the given group and mode
    Held,     // a pseudo-terminal open to all that the test holds as another program would
    DevNull,  // /dev/null: opens, but is no terminal
    Locked,   // a pseudo-terminal whose slave was never unlocked: EIO
    Gone,     // a link to a pseudo-terminal that does not exist
};

// An empty group decides more than ownership: the test bodies then open the node to all and read
// neither mode nor owner. With a group set, all three go to SetNode, which needs root.
struct Node {
    int com = 0;
    NodeKind kind = NodeKind::Pty;
    QString group;  // Pty only; none: open to all, whoever owns it
    int mode = 0;   // Pty only
    uid_t owner = 0;
};

Node Pty(int com, const QString& group, int mode) {
    return {com, NodeKind::Pty, group, mode};
}
// Unix checks one class of permission bits only, the owner's first. Making the child the owner
// therefore lets a row shut it out even when the group bits would admit it.
Node OwnedPty(int com, uid_t owner, const QString& group, int mode) {
    return {com, NodeKind::Pty, group, mode, owner};
}
// The empty group is what makes the port free. The mode given here is not applied, since OpenToAll
// takes the place of SetNode.
Node Free(int com) {
    return {com, NodeKind::Pty, QString(), 0666};
}
Node Of(int com, NodeKind kind) {
    return {com, kind, {}, 0};
}

// What the operator sees on the serial settings page.
struct PageView {
    QStringList items;
    QString hint;
    bool shown = false;
    bool fits = false;
    QString accessibleName;
    int messages = 0;
    // What `tarvex-cli ports` said in the same run, as the same user: its exit code and its advice
    // sentences (stderr, without the tool's prefix).
    int cliExit = -1;
    QStringList cliAdvice;
};

// The stream carries no field names, so the reader must take the fields in exactly this order.
// Swapping two of one type, such as shown and fits, would still leave the stream status Ok and
// only mix up the values.
QDataStream& operator<<(QDataStream& out, const PageView& view) {
    return out << view.items << view.hint << view.shown << view.fits << view.accessibleName
               << view.messages << view.cliExit << view.cliAdvice;
}
QDataStream& operator>>(QDataStream& in, PageView& view) {
    return in >> view.items >> view.hint >> view.shown >> view.fits >> view.accessibleName >>
           view.messages >> view.cliExit >> view.cliAdvice;
}

// Runs `tarvex-cli ports` as this process's user, with this process's virtual ports.
void ReadCommandLine(PageView* view) {
    // The tool inherits this process's uid and environment, so called from the child it meets the
    // same devices with the same rights as the window did.
    QProcess cli;
    cli.start(QStringLiteral(TARVEX_CLI_PATH), {QStringLiteral("ports")});
    if (!cli.waitForFinished(CHILD_WAIT_MS) || cli.exitStatus() != QProcess::NormalExit) {
        // cliExit stays at -1 when the tool did not start, took too long or crashed, which the
        // comparison with 0 in theCommandLineGivesTheSameAdvice reports as a failure.
        return;
    }
    view->cliExit = cli.exitCode();
    const QString prefix = QStringLiteral("tarvex-cli: ");
    for (const QString& line : QString::fromUtf8(cli.readAllStandardError()).split('\n')) {
        // Lines without the prefix are dropped, and so is the empty piece that split leaves after
        // the last newline.
        if (line.startsWith(prefix)) {
            view->cliAdvice << line.mid(prefix.size());
        }
    }
}

// The hint stays inside the page and the window at their fixed sizes, and its wrapped text needs
// no more height than the label has.
bool HintFits(const CTarvexDlg& dlg, const CPage3& page) {
    // geometry() is relative to the label's parent, so the window check needs the label's corner
    // mapped into the dialog's own coordinates first.
    const QLabel* label = page.HintLabel();
    const QRect inWindow(label->mapTo(&dlg, QPoint(0, 0)), label->size());
    // The width check comes first because a label that was never laid out has no width, and its
    // rectangles would say nothing about fitting.
    return label->width() > 0 && page.rect().contains(label->geometry()) &&
           dlg.rect().contains(inWindow) &&
           label->heightForWidth(label->width()) <= label->height();
}

// Builds the window, brings up the serial settings page and reads it.
PageView ReadPage() {
    // Declared before the dialog so that it is destroyed after it; the dialog works with these
    // services for its whole life.
    RecordingServices services;
    CTarvexDlg dlg(services);
    dlg.show();
    // isVisible() is true only when every ancestor is shown too, so the page must be the current
    // tab or view.shown would be false whatever the hint says.
    dlg.Tabs()->setCurrentIndex(2);
    (void)QTest::qWaitForWindowExposed(&dlg);
    const CPage3& page = *dlg.m_page3;

    PageView view;
    view.items = Items(page.m_portCombo);
    view.hint = page.HintLabel()->text();
    view.shown = page.HintLabel()->isVisible();
    view.fits = HintFits(dlg, page);
    view.accessibleName = page.HintLabel()->accessibleName();
    // Counts what was recorded from building the window up to here, so a message box asked for
    // while the page came up is noticed as well.
    view.messages = static_cast<int>(services.messages.size());
    return view;
}

// write may take fewer bytes than it was offered, so the loop goes on from where the last call
// stopped. An interrupted call is repeated; a result of 0 counts as failure, since repeating it
// could loop forever.
bool WriteAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += n;
    }
    return true;
}

// The child's side: by now it runs as nobody; it reports what it saw through the pipe.
int RunPageChild(int argc, char** argv) {
    // The descriptor was opened by the parent and is still open after execve; only its number has
    // to be passed, as text.
    const int fd = std::atoi(argv[2]);
    QApplication app(argc, argv);
    QByteArray bytes;
    // The whole report is gathered in memory and sent in one go after the window and the tool have
    // both been read, so a child that dies midway sends no half view.
    QDataStream out(&bytes, QIODevice::WriteOnly);
    PageView view = ReadPage();
    ReadCommandLine(&view);
    out << view;
    const bool written = WriteAll(fd, bytes);
    close(fd);
    // The parent requires exit status 0, so a failed write is reported there as 2 instead of
    // passing as a short but plausible view.
    return written ? 0 : 2;
}

// "{3}" in an expected text stands for COM 3's device as the page names it (or, given the
// command line's form, as tarvex-cli names it).
QString Expand(const QString& expected, const VirtualPorts& ports,
               const QString& form = QStringLiteral("%1（Com%2）")) {
    // Compiled once and kept for all calls. The braces are escaped because a bare brace opens a
    // repeat count in a regular expression.
    static const QRegularExpression token(QStringLiteral("\\{([0-9]+)\\}"));
    QString text = expected;
    QRegularExpressionMatch match;
    // Matching starts again from the front after each replacement, because the captured offsets
    // hold only for the text they were found in. "{0}、{10}" takes two rounds, and the third finds
    // no token and ends the loop.
    while ((match = token.match(text)).hasMatch()) {
        const unsigned n = match.captured(1).toUInt();
        text.replace(match.capturedStart(), match.capturedLength(),
                     form.arg(ports.Device(n)).arg(n));
    }
    return text;
}

// The result 0 is also the real id of root's group, so callers must look at found and not at the
// returned number to learn whether the group exists.
gid_t GroupId(const QString& name, bool* found) {
    const struct group* entry = getgrnam(name.toUtf8().constData());
    *found = entry != nullptr;
    return entry != nullptr ? entry->gr_gid : 0;
}

// The group defaults to dialout even for busy or unusable ports, so the wording rows also show
// that a group name alone brings no advice to join it.
tarvex::PortInfo Info(unsigned com, const char* device, tarvex::PortState state, int error = 0,
                      const char* group = "dialout") {
    tarvex::PortInfo info;
    info.comNumber = com;
    info.device = device;
    info.state = state;
    info.error = error;
    info.group = group;
    return info;
}

// With the defaults the problem has no remedy by group and is worth telling. Placeholders are
// built only by passing true explicitly.
PortProblem Problem(tarvex::PortInfo info, GroupRemedy remedy = GroupRemedy::None,
                    bool placeholder = false) {
    return {std::move(info), remedy, placeholder};
}

}  // namespace

using NodeList = QList<Node>;
using ProblemList = std::vector<PortProblem>;
// Test columns need types known to Qt's meta-object system. A QList of a declared type is
// registered by Qt itself, so Node is enough for NodeList.
Q_DECLARE_METATYPE(Node)
Q_DECLARE_METATYPE(ProblemList)

class Page3HintsTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test pairs a slot with the one of the same name ending in _data and runs it once per row
    // that the latter adds.
    void hintsOnThePage_data();
    void hintsOnThePage();
    void hintText_data();
    void hintText();
    void onBoardNodesWithoutUartSayNothing();
    void theCommandLineGivesTheSameAdvice_data();
    void theCommandLineGivesTheSameAdvice();

  private:
    // Kept out of the slots so that Qt Test does not run it as a case. A failed QVERIFY inside it
    // returns from it alone, so each caller must check currentTestFailed() before using the view.
    void RunAsNobody(gid_t gid, PageView* view);
};

void Page3HintsTest::hintsOnThePage_data() {
    QTest::addColumn<NodeList>("nodes");
    QTest::addColumn<bool>("asNobody");
    QTest::addColumn<QString>("childGroup");  // nobody's group for the run
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<QString>("expected");

    const QString noGroup = QStringLiteral("nogroup");
    const QString dialout = QStringLiteral("dialout");
    const QString root = QStringLiteral("root");
    // Filled in two steps: the row puts a token such as "{3}" in for %1, and Expand later puts in
    // the device, whose name is known only once the port is published.
    const QString join = QStringLiteral(
        "无权打开 %1：请把用户加入 dialout 组：sudo usermod -aG dialout $USER，然后重新登录。");
    const QString askAdmin = QStringLiteral("无权打开 %1：请让管理员为本用户开放读写权限。");

    // As a user without rights.
    QTest::newRow("a device of a group the user may join")
        << NodeList{Pty(3, dialout, 0660), Free(5)} << true << noGroup << QStringList{"Com5"}
        << join.arg("{3}");
    // The nodes are given as 10 and then 0, while the sentence must name 0 first: the order comes
    // from the COM number, not from the order of publishing.
    QTest::newRow("two devices of one group named together")
        << NodeList{Pty(10, dialout, 0660), Pty(0, dialout, 0660)} << true << noGroup
        << QStringList{} << join.arg("{0}、{10}");
    QTest::newRow("root's group is not worth joining")
        << NodeList{Pty(4, root, 0660)} << true << noGroup << QStringList{} << askAdmin.arg("{4}");
    // Mode 0640 lets the group read but not write. Joining it would leave the port just as closed,
    // so the sentence must not suggest it.
    QTest::newRow("a group that may not write it either")
        << NodeList{Pty(4, dialout, 0640)} << true << noGroup << QStringList{}
        << askAdmin.arg("{4}");
    QTest::newRow("only its owner may open it") << NodeList{Pty(4, dialout, 0600)} << true
                                                << noGroup << QStringList{} << askAdmin.arg("{4}");
    // The child runs with dialout as its only group, while the expected sentence takes nobody to
    // be a member of nogroup in the system's user database. That gap between the account and the
    // process is what a login from before joining looks like.
    QTest::newRow("joined, but not in this login")
        << NodeList{Pty(2, noGroup, 0660)} << true << dialout << QStringList{}
        << QStringLiteral(
               "无权打开 {2}：用户已加入 nogroup 组，但本次登录还没有生效，请注销后重新登录。");
    QTest::newRow("the user's own group opens it")
        << NodeList{Pty(2, noGroup, 0660)} << true << noGroup << QStringList{"Com2"} << QString();
    // The owner's bits rule their owner: being in the group does not help, nor would joining it.
    QTest::newRow("already in the group, and still kept out")
        << NodeList{OwnedPty(5, NOBODY, dialout, 0060)} << true << dialout << QStringList{}
        << askAdmin.arg("{5}");
    QTest::newRow("held, as a user") << NodeList{Of(1, NodeKind::Held)} << true << noGroup
                                     << QStringList{} << QStringLiteral("{1}被其他程序占用。");
    // Sentences are ordered by their lowest COM number: 1, 2, then 3 together with 9, then 6 and
    // 7. Number 9 moves up because it shares its remedy with 3. Number 8 opens and 11 leads
    // nowhere, so neither is mentioned.
    QTest::newRow("one sentence per remedy, in COM order")
        << NodeList{Pty(3, dialout, 0660),    Pty(1, root, 0600),      Of(2, NodeKind::Held),
                    Of(6, NodeKind::DevNull), Of(7, NodeKind::Locked), Free(8),
                    Pty(9, dialout, 0660),    Of(11, NodeKind::Gone)}
        << true << noGroup << QStringList{"Com8"}
        << QStringList{askAdmin.arg("{1}"), QStringLiteral("{2}被其他程序占用。"),
                       join.arg("{3}、{9}"), QStringLiteral("无法打开 {6}：它不是串口设备。"),
                       QStringLiteral("无法打开 {7}：设备没有响应（输入/输出错误）。")}
               .join("\n\n");

    // As root, who opens whatever exists and is not held.
    QTest::newRow("an available port says nothing")
        << NodeList{Free(3)} << false << QString() << QStringList{"Com3"} << QString();
    // With no nodes in the row, MaskTheRest alone decides what the page finds.
    QTest::newRow("dangling links say nothing")
        << NodeList{} << false << QString() << QStringList{} << QString();
    QTest::newRow("a link to a terminal that has gone says nothing")
        << NodeList{Of(3, NodeKind::Gone), Free(4)} << false << QString() << QStringList{"Com4"}
        << QString();
    QTest::newRow("a port another program holds")
        << NodeList{Of(4, NodeKind::Held), Free(5)} << false << QString() << QStringList{"Com5"}
        << QStringLiteral("{4}被其他程序占用。");
    QTest::newRow("a device that is no terminal")
        << NodeList{Of(6, NodeKind::DevNull)} << false << QString() << QStringList{}
        << QStringLiteral("无法打开 {6}：它不是串口设备。");
    QTest::newRow("a device with nothing behind it")
        << NodeList{Of(7, NodeKind::Locked)} << false << QString() << QStringList{}
        << QStringLiteral("无法打开 {7}：设备没有响应（输入/输出错误）。");
    QTest::newRow("root is not kept out by the mode")
        << NodeList{Pty(3, dialout, 0600)} << false << QString() << QStringList{"Com3"}
        << QString();

    // Thirty ports in trouble still fit the page at the window's fixed size.
    NodeList many;
    QStringList held, devNull, locked;
    // Each round adds one node of each kind: n = 3 gives 3 held, 13 as /dev/null and 23 locked.
    // The kinds thus fill 0 to 9, 10 to 19 and 20 to 29, which makes three sentences of ten names
    // each, in that order.
    for (int n = 0; n < 10; ++n) {
        many << Of(n, NodeKind::Held) << Of(n + 10, NodeKind::DevNull)
             << Of(n + 20, NodeKind::Locked);
        held << QStringLiteral("{%1}").arg(n);
        devNull << QStringLiteral("{%1}").arg(n + 10);
        locked << QStringLiteral("{%1}").arg(n + 20);
    }
    // This is the longest text in the table, and what matters most here is the view.fits check:
    // all thirty names must show without growing the label.
    QTest::newRow("thirty ports in trouble")
        << many << false << QString() << QStringList{}
        << QStringList{QStringLiteral("%1被其他程序占用。").arg(held.join("、")),
                       QStringLiteral("无法打开 %1：它不是串口设备。").arg(devNull.join("、")),
                       QStringLiteral("无法打开 %1：设备没有响应（输入/输出错误）。")
                           .arg(locked.join("、"))}
               .join("\n\n");
}

void Page3HintsTest::hintsOnThePage() {
    QFETCH(NodeList, nodes);
    QFETCH(bool, asNobody);
    QFETCH(QString, childGroup);
    QFETCH(QStringList, offered);
    QFETCH(QString, expected);

    VirtualPorts ports;
    QVERIFY(ports.Valid());
    for (const Node& node : nodes) {
        const unsigned n = static_cast<unsigned>(node.com);
        switch (node.kind) {
            case NodeKind::Pty: {
                // An open port needs no change of owner, so rows made only of these and the other
                // kinds without a group can run without root.
                if (node.group.isEmpty()) {
                    QVERIFY(ports.Publish(n));
                    QVERIFY(ports.OpenToAll(n));
                    break;
                }
                if (geteuid() != 0) {
                    QSKIP("giving a device node another owner and group needs root, as in CI");
                }
                bool known = false;
                const gid_t gid = GroupId(node.group, &known);
                if (!known) {
                    QSKIP(
                        qPrintable(QStringLiteral("this system has no group %1").arg(node.group)));
                }
                // The node must be published before SetNode can give it an owner, a group and a
                // mode. The group was looked up first, so a system without it skips the row before
                // publishing this node.
                QVERIFY(ports.Publish(n));
                QVERIFY(ports.SetNode(n, gid, static_cast<mode_t>(node.mode), node.owner));
                break;
            }
            case NodeKind::Held:
                QVERIFY(ports.Publish(n));
                QVERIFY(ports.OpenToAll(n));
                QVERIFY(ports.Hold(n));
                break;
            case NodeKind::DevNull:
                QVERIFY(ports.LinkTo(n, QStringLiteral("/dev/null")));
                break;
            case NodeKind::Locked:
                QVERIFY(ports.PublishLocked(n));
                QVERIFY(ports.OpenToAll(n));
                break;
            case NodeKind::Gone:
                QVERIFY(ports.PublishGone(n));
                break;
        }
    }
    // Comes after the loop, when the row has claimed its numbers. The offered ports are compared
    // as a complete list, so one extra port from the machine would fail the row.
    ports.MaskTheRest();

    PageView view;
    if (asNobody) {
        if (geteuid() != 0) {
            QSKIP("dropping to another user needs root, as in CI");
        }
        bool known = false;
        const gid_t gid = GroupId(childGroup, &known);
        if (!known) {
            QSKIP(qPrintable(QStringLiteral("this system has no group %1").arg(childGroup)));
        }
        // Must follow the setup above and precede the start of the child, which no longer has
        // root's rights to reach the ports.
        QVERIFY(ports.HandTo(NOBODY));
        RunAsNobody(gid, &view);
        // A failure in RunAsNobody has already been recorded. Going on would compare an empty view
        // and add misleading failures to the real one.
        if (QTest::currentTestFailed()) {
            return;
        }
    } else {
        // Runs in the test's own process with whatever user started it, without the child and
        // without asking tarvex-cli, so cliExit stays at -1 here.
        view = ReadPage();
    }

    QCOMPARE(view.items, offered);
    QCOMPARE(view.hint, Expand(expected, ports));
    QCOMPARE(view.shown, !expected.isEmpty());
    // A hidden label has no layout worth measuring, so the fit is checked only when there is a
    // hint. The text goes into the failure message to show what was too long.
    if (view.shown) {
        QVERIFY2(view.fits, qPrintable(view.hint));
    }
    QCOMPARE(view.accessibleName, QStringLiteral("串口提示"));
    // The page must tell of these ports in its label alone; finding a port it cannot open may not
    // raise a message.
    QCOMPARE(view.messages, 0);
}

// Runs this program again as uid 65534 with `gid` and no supplementary groups, and reads back
// what its window showed.
void Page3HintsTest::RunAsNobody(gid_t gid, PageView* view) {
    // Everything the child needs is made before fork: after it only system calls run.
    const QByteArray program = QCoreApplication::applicationFilePath().toLocal8Bit();
    QTemporaryDir home;
    QVERIFY(home.isValid());
    // QTemporaryDir creates its directory for the owner only, and the child is another user who
    // must be able to write there.
    QVERIFY(chmod(home.path().toUtf8().constData(), 0777) == 0);
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        // The old HOME is left out rather than followed by a second one, because a lookup commonly
        // returns the first match, which would still be the home of the user running the test.
        if (std::strncmp(*e, "HOME=", 5) != 0) {
            env.emplace_back(*e);
        }
    }
    env.push_back("HOME=" + home.path().toStdString());
    // The pointers are collected only after env has stopped growing. A vector that grows moves its
    // strings, and a short string keeps its characters inside the object, so pointers taken
    // earlier could dangle.
    std::vector<char*> envp;
    for (std::string& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);

    int pipeFds[2];
    // pipe() sets no close-on-exec flag, which is why the write end survives execve and its number
    // still means something in the new program.
    QVERIFY(pipe(pipeFds) == 0);
    std::string fdText = std::to_string(pipeFds[1]);
    std::string flag = CHILD_FLAG;
    std::string path = program.toStdString();
    char* argv[] = {path.data(), flag.data(), fdText.data(), nullptr};

    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        close(pipeFds[0]);
        // The order matters: clearing the groups and setting the gid need root's rights, and
        // setuid from root gives those up for good. Done first, it would make the other two fail.
        if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(NOBODY) != 0 ||
            getuid() != NOBODY) {
            // _exit ends the copy without running the parent's exit handlers or flushing buffers
            // inherited from it. Status 126 means the rights could not be dropped, 127 that the
            // program could not be started.
            _exit(126);
        }
        execve(argv[0], argv, envp.data());
        _exit(127);
    }
    // The parent's copy of the write end has to go, or read would never report the end of the data
    // and every run would last until the timeout.
    close(pipeFds[1]);

    QByteArray bytes;
    pollfd pfd{pipeFds[0], POLLIN, 0};
    bool timedOut = false;
    for (;;) {
        // The time limit starts anew with each call, so it bounds silence and not the whole
        // transfer. When the child closes its end, poll returns at once and read gives 0, the
        // normal way out of the loop.
        const int ready = poll(&pfd, 1, CHILD_WAIT_MS);
        if (ready == 0) {
            timedOut = true;
            kill(child, SIGKILL);
            break;
        }
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        char buffer[4096];
        // A poll that failed for a reason other than a signal is turned into -1 here, so it leaves
        // the loop by the same exit as a failed read.
        const ssize_t got = ready > 0 ? read(pipeFds[0], buffer, sizeof buffer) : -1;
        if (got <= 0) {
            break;
        }
        bytes.append(buffer, static_cast<qsizetype>(got));
    }
    close(pipeFds[0]);
    int status = 0;
    // Waits on every path out of the loop, after a kill too, so no finished child is left behind.
    // The checks come after it because a failing one returns at once.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Checked before the exit status because a child killed for its silence also fails WIFEXITED,
    // and would then be reported as having died by itself.
    QVERIFY2(!timedOut, "the child's window did not report");
    QVERIFY2(WIFEXITED(status), "the child died");
    QCOMPARE(WEXITSTATUS(status), 0);
    QDataStream in(bytes);
    in >> *view;
    // Reading past the end of a cut-off report sets another status, so missing fields cannot pass
    // as empty ones.
    QCOMPARE(in.status(), QDataStream::Ok);
}

void Page3HintsTest::hintText_data() {
    using tarvex::PortState;
    QTest::addColumn<ProblemList>("problems");
    QTest::addColumn<QString>("expected");

    // usb0 and acm0 share dialout while usb1 belongs to plugdev, so the rows can tell grouping by
    // group from grouping by state.
    const auto usb0 = Info(0, "/dev/ttyUSB0", PortState::NoPermission, EACCES);
    const auto usb1 = Info(1, "/dev/ttyUSB1", PortState::NoPermission, EACCES, "plugdev");
    const auto acm0 = Info(10, "/dev/ttyACM0", PortState::NoPermission, EACCES);
    const auto busy2 = Info(2, "/dev/ttyUSB2", PortState::Busy, EBUSY);
    const auto busy3 = Info(3, "/dev/ttyUSB3", PortState::Busy, EBUSY);

    QTest::newRow("nothing found") << ProblemList{} << QString();
    QTest::newRow("join the device's group")
        << ProblemList{Problem(usb0, GroupRemedy::Join)}
        << QStringLiteral(
               "无权打开 /dev/ttyUSB0（Com0）：请把用户加入 dialout 组：sudo usermod -aG dialout "
               "$USER，然后重新登录。");
    // Given as 10, 1 and 0. The dialout sentence comes first for its port 0 and takes 10 along, so
    // 10 is named before 1.
    QTest::newRow("one sentence per group, in COM order")
        << ProblemList{Problem(acm0, GroupRemedy::Join), Problem(usb1, GroupRemedy::Join),
                       Problem(usb0, GroupRemedy::Join)}
        << QStringLiteral(
               "无权打开 /dev/ttyUSB0（Com0）、/dev/ttyACM0（Com10）：请把用户加入 dialout 组："
               "sudo usermod -aG dialout $USER，然后重新登录。\n\n"
               "无权打开 /dev/ttyUSB1（Com1）：请把用户加入 plugdev 组：sudo usermod -aG "
               "plugdev $USER，然后重新登录。");
    QTest::newRow("joined but not yet in this login")
        << ProblemList{Problem(usb0, GroupRemedy::NextLogin)}
        << QStringLiteral(
               "无权打开 /dev/ttyUSB0（Com0）：用户已加入 dialout 组，但本次登录还没有生效，请注销"
               "后重新登录。");
    // Without a remedy the group plays no part, so a dialout port and a plugdev port share one
    // sentence.
    QTest::newRow("no group to join, whatever the groups are called")
        << ProblemList{Problem(usb0), Problem(usb1)}
        << QStringLiteral(
               "无权打开 /dev/ttyUSB0（Com0）、/dev/ttyUSB1（Com1）：请让管理员为本用户开放读写权限"
               "。");
    QTest::newRow("held ports together")
        << ProblemList{Problem(busy3), Problem(busy2)}
        << QStringLiteral("/dev/ttyUSB2（Com2）、/dev/ttyUSB3（Com3）被其他程序占用。");
    // Ports 4 and 6 fail with the same error and share a sentence although 5 lies between them;
    // the key is the error number, not only the state.
    QTest::newRow("unusable ports grouped by reason")
        << ProblemList{Problem(Info(4, "/dev/ttyUSB4", PortState::Unusable, EIO)),
                       Problem(Info(5, "/dev/ttyUSB5", PortState::Unusable, ENOTTY)),
                       Problem(Info(6, "/dev/ttyUSB6", PortState::Unusable, EIO)),
                       Problem(Info(7, "/dev/ttyUSB7", PortState::Unusable, ENXIO))}
        << QStringLiteral(
               "无法打开 "
               "/dev/ttyUSB4（Com4）、/dev/ttyUSB6（Com6）：设备没有响应（输入/输出错误）。\n\n"
               "无法打开 /dev/ttyUSB5（Com5）：它不是串口设备。\n\n"
               "无法打开 /dev/ttyUSB7（Com7）：设备已不存在。");
    // The expected text takes strerror's answer at run time, since its wording depends on the
    // system and the locale.
    QTest::newRow("another reason in the system's words")
        << ProblemList{Problem(Info(4, "/dev/ttyUSB4", PortState::Unusable, ENOMEM))}
        << QStringLiteral("无法打开 /dev/ttyUSB4（Com4）：%1。")
               .arg(QString::fromLocal8Bit(std::strerror(ENOMEM)));
    // The second entry carries a Join remedy as well, to show that the placeholder mark silences a
    // port whatever advice it would have had.
    QTest::newRow("placeholders and available ports say nothing")
        << ProblemList{Problem(Info(20, "/dev/ttyS0", PortState::Unusable, EIO), GroupRemedy::None,
                               true),
                       Problem(Info(21, "/dev/ttyS1", PortState::NoPermission, EACCES),
                               GroupRemedy::Join, true),
                       Problem(Info(22, "/dev/ttyS2", PortState::Available))}
        << QString();
    QTest::newRow("kinds in the order of their first port")
        << ProblemList{Problem(Info(9, "/dev/ttyUSB9", PortState::Unusable, EIO)), Problem(busy3),
                       Problem(usb1, GroupRemedy::Join), Problem(busy2)}
        << QStringLiteral(
               "无权打开 /dev/ttyUSB1（Com1）：请把用户加入 plugdev 组：sudo usermod -aG plugdev "
               "$USER，然后重新登录。\n\n"
               "/dev/ttyUSB2（Com2）、/dev/ttyUSB3（Com3）被其他程序占用。\n\n"
               "无法打开 /dev/ttyUSB9（Com9）：设备没有响应（输入/输出错误）。");
}

// Needs no devices, no window and no rights: PortHintText gets its facts from the row, so these
// cases do not skip for any user.
void Page3HintsTest::hintText() {
    QFETCH(ProblemList, problems);
    QFETCH(QString, expected);
    QCOMPARE(PortHintText(problems), expected);
}

// Every PC has a row of /dev/ttyS* nodes, most with no UART behind them; the kernel marks those
// type 0. Their failures must not bury the one hint that matters.
void Page3HintsTest::onBoardNodesWithoutUartSayNothing() {
    using tarvex::PortState;
    QTemporaryDir sys;
    QVERIFY(sys.isValid());
    const auto writeType = [&](const QString& tty, const QByteArray& type) {
        QVERIFY(QDir(sys.path()).mkpath(tty));
        QFile file(sys.path() + '/' + tty + QStringLiteral("/type"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(type);
    };
    std::vector<tarvex::PortInfo> ports;
    ports.push_back(Info(0, "/tmp/no-such-tarvex-node", PortState::NoPermission, EACCES));
    // Device i gets COM 20 + i, so ttyS4 becomes COM 24. It is even and therefore Unusable with
    // EIO, which puts it in the last sentence expected below.
    for (unsigned i = 0; i < 20; ++i) {
        const std::string device = "/dev/ttyS" + std::to_string(i);
        // Root sees EIO from them, a user outside dialout EACCES; neither is worth a word.
        ports.push_back(Info(20 + i, device.c_str(),
                             i % 2 == 0 ? PortState::Unusable : PortState::NoPermission,
                             i % 2 == 0 ? EIO : EACCES));
        if (i == 4) {
            writeType(QStringLiteral("ttyS4"), "4\n");  // a 16550A: a real port
        } else if (i == 6) {
            // Text that is no number does not make a port real: ttyS6 is missing from the expected
            // list below, just like ttyS8, for which no type can be read at all.
            writeType(QStringLiteral("ttyS6"), "junk\n");
        } else if (i != 8) {  // ttyS8 has no entry at all
            writeType(QStringLiteral("ttyS%1").arg(i), "0\n");
        }
    }
    // The trailing letter takes this name out of the on-board pattern, so it is reported although
    // it has no type file.
    ports.push_back(Info(1, "/dev/ttyS12345x", PortState::Unusable, EIO));  // not a ttyS node
    ports.push_back(Info(2, "/dev/ttyS1", PortState::Available));

    const std::vector<PortProblem> problems = FindPortProblems(ports, sys.path().toStdString());
    // One missing node, twenty ttyS nodes and the oddly named one make 22. Placeholders are
    // counted too: they are marked, not removed, and PortHintText is what passes over them.
    QCOMPARE(problems.size(), std::size_t{22});  // all but the available one
    QStringList real;
    for (const PortProblem& problem : problems) {
        if (!problem.placeholder) {
            real << QString::fromStdString(problem.info.device);
        }
        // A node that cannot be seen has no group to join.
        QCOMPARE(problem.remedy, GroupRemedy::None);
    }
    // FindPortProblems keeps the order of its input, so ttyS4 stands before ttyS12345x here, while
    // the hint text sorts by COM number and names COM 1 before COM 24.
    QCOMPARE(real, (QStringList{"/tmp/no-such-tarvex-node", "/dev/ttyS4", "/dev/ttyS12345x"}));
    QCOMPARE(
        PortHintText(problems),
        QStringLiteral("无权打开 /tmp/no-such-tarvex-node（Com0）：请让管理员为本用户开放读写"
                       "权限。\n\n"
                       "无法打开 /dev/ttyS12345x（Com1）、/dev/ttyS4（Com24）：设备没有响应（输"
                       "入/输出错误）。"));
}

void Page3HintsTest::theCommandLineGivesTheSameAdvice_data() {
    QTest::addColumn<NodeList>("nodes");
    QTest::addColumn<QString>("childGroup");
    QTest::addColumn<QStringList>("hints");   // the page's sentences
    QTest::addColumn<QStringList>("advice");  // tarvex-cli's, for the same verdicts

    const QString dialout = QStringLiteral("dialout");
    const QString noGroup = QStringLiteral("nogroup");
    const QString root = QStringLiteral("root");
    const QString join = QStringLiteral(
        "无权打开 %1：请把用户加入 dialout 组：sudo usermod -aG dialout $USER，然后重新登录。");
    // The tokens work as in the page's sentences, but the test expands them in the tool's form,
    // and several devices are joined by a comma and a space.
    const QString joinCli = QStringLiteral(
        "no permission to open %1: add this user to the group \"dialout\": sudo usermod -aG "
        "dialout $USER, then log in again");
    const QString askAdmin = QStringLiteral("无权打开 %1：请让管理员为本用户开放读写权限。");
    const QString askAdminCli = QStringLiteral(
        "no permission to open %1: ask the administrator to let this user read and write it");

    QTest::newRow("a group to join")
        << NodeList{Pty(3, dialout, 0660)} << noGroup << QStringList{join.arg("{3}")}
        << QStringList{joinCli.arg("{3}")};
    QTest::newRow("joined, but not in this login")
        << NodeList{Pty(2, noGroup, 0660)} << dialout
        << QStringList{QStringLiteral(
               "无权打开 {2}：用户已加入 nogroup 组，但本次登录还没有生效，请注销后重新登录。")}
        << QStringList{QStringLiteral(
               "no permission to open {2}: this user is in the group \"nogroup\", but this login "
               "started before joining it: log out and in again")};
    QTest::newRow("root's group is not worth joining")
        << NodeList{Pty(4, root, 0660)} << noGroup << QStringList{askAdmin.arg("{4}")}
        << QStringList{askAdminCli.arg("{4}")};
    QTest::newRow("in the group and still kept out")
        << NodeList{OwnedPty(5, NOBODY, dialout, 0060)} << dialout
        << QStringList{askAdmin.arg("{5}")} << QStringList{askAdminCli.arg("{5}")};
    QTest::newRow("held") << NodeList{Of(1, NodeKind::Held)} << noGroup
                          << QStringList{QStringLiteral("{1}被其他程序占用。")}
                          << QStringList{QStringLiteral(
                                 "{1}: another program holds it; close that program")};
    // Both lists must come out as 0 with 9, then 6, then 7, though the nodes are given in another
    // order. Port 8 opens and is in neither list.
    QTest::newRow("several, in the same order")
        << NodeList{Pty(9, dialout, 0660), Of(6, NodeKind::Held), Pty(0, dialout, 0660),
                    Pty(7, root, 0600), Free(8)}
        << noGroup
        << QStringList{join.arg("{0}、{9}"), QStringLiteral("{6}被其他程序占用。"),
                       askAdmin.arg("{7}")}
        << QStringList{joinCli.arg("{0}, {9}"),
                       QStringLiteral("{6}: another program holds it; close that program"),
                       askAdminCli.arg("{7}")};
}

// The window and the command line decide from one diagnosis: for the same devices, seen by the
// same unprivileged user, they give the same advice, each in its own words.
void Page3HintsTest::theCommandLineGivesTheSameAdvice() {
    QFETCH(NodeList, nodes);
    QFETCH(QString, childGroup);
    QFETCH(QStringList, hints);
    QFETCH(QStringList, advice);
    // Unlike hintsOnThePage, every row here reads through the dropped child, so the whole test
    // needs root and can skip before creating any port.
    if (geteuid() != 0) {
        QSKIP("giving device nodes other groups and dropping to another user need root, as in CI");
    }

    VirtualPorts ports;
    QVERIFY(ports.Valid());
    for (const Node& node : nodes) {
        const unsigned n = static_cast<unsigned>(node.com);
        QVERIFY(ports.Publish(n));
        // Only held ports and pseudo-terminals are told apart here. A row with any other kind
        // would be published as a plain port open to all, so the table above must not use them.
        if (node.kind == NodeKind::Held) {
            QVERIFY(ports.OpenToAll(n));
            QVERIFY(ports.Hold(n));
        } else if (node.group.isEmpty()) {
            QVERIFY(ports.OpenToAll(n));
        } else {
            bool known = false;
            const gid_t gid = GroupId(node.group, &known);
            if (!known) {
                QSKIP(qPrintable(QStringLiteral("this system has no group %1").arg(node.group)));
            }
            QVERIFY(ports.SetNode(n, gid, static_cast<mode_t>(node.mode), node.owner));
        }
    }
    ports.MaskTheRest();
    bool known = false;
    const gid_t gid = GroupId(childGroup, &known);
    if (!known) {
        QSKIP(qPrintable(QStringLiteral("this system has no group %1").arg(childGroup)));
    }
    QVERIFY(ports.HandTo(NOBODY));

    PageView view;
    RunAsNobody(gid, &view);
    if (QTest::currentTestFailed()) {
        return;
    }
    QStringList expectedAdvice;
    for (const QString& sentence : advice) {
        // Only the form differs from the page's: COM 3 becomes the device followed by " (COM3)",
        // with plain brackets and capitals.
        expectedAdvice << Expand(sentence, ports, QStringLiteral("%1 (COM%2)"));
    }
    // The page parts its sentences with a blank line, while the tool prints each on a line of its
    // own, hence one joined text here and a list below.
    QCOMPARE(view.hint, Expand(hints.join(QStringLiteral("\n\n")), ports));
    // Ports that cannot be opened are findings and not a failure of the tool, so it must still
    // exit with 0.
    QCOMPARE(view.cliExit, 0);
    QCOMPARE(view.cliAdvice, expectedAdvice);
}

int main(int argc, char** argv) {
    // Decided before Qt Test sees the arguments, as it would take the flag and the descriptor
    // number for its own options and test names. The child's exit status goes straight back to
    // RunAsNobody.
    if (argc == 3 && std::strcmp(argv[1], CHILD_FLAG) == 0) {
        return RunPageChild(argc, argv);
    }
    QApplication app(argc, argv);
    Page3HintsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "page3_hints_test.moc"
