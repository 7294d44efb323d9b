/*
 * Turns the chosen ports into targets, refuses a device given twice, runs one transfer per target
 * on worker threads and reports the results. RunOnPorts leads through these steps; a single target
 * skips them and runs on the caller's thread. The workers share the error stream, its lock and a
 * counter that deals out targets, while each writes only its own outcome. The table and the
 * combined exit code are made after all workers have been joined.
 */
#include "multi_port.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <streambuf>
#include <thread>
#include <utility>

#include "serial/com_ports.h"

namespace tarvex {
namespace {

constexpr const char* PREFIX = "tarvex-cli: ";

// Collects what one transfer writes and hands it on a whole line at a time, led by the port's
// name, so that the lines of transfers running side by side never mix within a line.
class CPortLineBuffer : public std::streambuf {
  public:
    CPortLineBuffer(std::string lead, std::ostream& sink, std::mutex& sinkLock)
        : m_lead(std::move(lead)), m_sink(sink), m_sinkLock(sinkLock) {}
    // A last line left without a newline is ended and sent here, so that the next port's line does
    // not run on from it. The sink and its lock must therefore outlive the buffer.
    ~CPortLineBuffer() override {
        if (!m_line.empty()) {
            m_line.push_back('\n');
            Emit();
        }
    }
    CPortLineBuffer(const CPortLineBuffer&) = delete;
    CPortLineBuffer& operator=(const CPortLineBuffer&) = delete;

  protected:
    // The buffer sets up no put area, so a single character written to the stream lands here at
    // once. An eof is no data: it is answered with a value other than eof, which means success.
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) {
            return traits_type::not_eof(c);
        }
        Put(traits_type::to_char_type(c));
        return c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        for (std::streamsize i = 0; i < n; ++i) {
            Put(s[i]);
        }
        return n;
    }

  private:
    void Put(char c) {
        m_line.push_back(c);
        if (c == '\n') {
            Emit();
        }
    }
    void Emit() {
        // The lock covers the lead, the line and the flush together; m_line itself needs none, as
        // each buffer serves one transfer.
        const std::lock_guard<std::mutex> guard(m_sinkLock);
        m_sink << m_lead << m_line;
        m_sink.flush();
        m_line.clear();
    }

    const std::string m_lead;
    std::ostream& m_sink;
    std::mutex& m_sinkLock;
    std::string m_line;
};

}  // namespace

const char* OutcomeText(int exitCode) {
    switch (exitCode) {
        case EXIT_SUCCESS_CODE:
            return "completed";
        case EXIT_PORT_ERROR:
            return "not opened";
        case EXIT_STOPPED:
            return "stopped";
        default:
            return "failed";
    }
}

std::string PortLabel(const LinkTarget& target) {
    return target.device.empty() ? "COM" + std::to_string(target.comNumber) : target.device;
}

// Tells which device will be opened without opening it. If the links of a COM number's path cannot
// be resolved, for instance because nothing is there, the unresolved path is returned.
std::string DeviceOf(const LinkTarget& target) {
    if (!target.device.empty()) {
        return target.device;
    }
    const std::string path = ComDevicePath(target.comNumber);
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

std::vector<LinkTarget> TargetsOf(const CliOptions& options) {
    std::vector<LinkTarget> targets;
    for (const PortChoice& port : options.ports) {
        LinkTarget target;
        target.comNumber = port.comNumber;
        // An empty device marks a target given by COM number; PortLabel and DeviceOf choose by
        // that. Number 3 without a path is labelled "COM3".
        target.device = port.byPath ? port.device : std::string();
        target.baud = options.baud;
        targets.push_back(target);
    }
    return targets;
}

// Compares the device and inode numbers of the nodes, so two different paths to one node are
// caught. Each target is checked against the earlier ones and the first pair found is reported,
// the earlier one named first.
std::string SameDeviceTwice(const std::vector<LinkTarget>& targets) {
    struct Node {
        dev_t dev;
        ino_t ino;
    };
    std::vector<std::pair<Node, std::size_t>> seen;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        // A device that is not there cannot be opened twice; its opening will say so.
        struct stat st {};
        if (::stat(DeviceOf(targets[i]).c_str(), &st) != 0) {
            continue;
        }
        for (const auto& [node, first] : seen) {
            if (node.dev == st.st_dev && node.ino == st.st_ino) {
                return PortLabel(targets[first]) + " and " + PortLabel(targets[i]) +
                       " are the same device, " + DeviceOf(targets[first]) +
                       ": give each port once";
            }
        }
        seen.push_back({Node{st.st_dev, st.st_ino}, i});
    }
    return "";
}

std::vector<PortOutcome> RunOnEveryPort(const std::vector<LinkTarget>& targets, const PortRun& run,
                                        std::ostream& err) {
    // Zero jobs means one worker per target, and the empty label list makes every lead fall back
    // to PortLabel.
    return RunOnEveryPort(
        targets, [&](std::size_t i, std::ostream& portErr) { return run(targets[i], portErr); },
        err, 0, {});
}

std::vector<PortOutcome> RunOnEveryPort(const std::vector<LinkTarget>& targets,
                                        const IndexedPortRun& run, std::ostream& err, unsigned jobs,
                                        const std::vector<std::string>& labels) {
    // Sized before the threads start and never resized, so each worker can write the exit code of
    // its own element without a lock.
    std::vector<PortOutcome> outcomes(targets.size());
    for (std::size_t i = 0; i < targets.size(); ++i) {
        outcomes[i].target = targets[i];
        outcomes[i].device = DeviceOf(targets[i]);
    }
    std::mutex errLock;
    // Each worker takes the next target not yet taken, so that no more than `jobs` lines are
    // open at once and a slow unit holds up only its own worker.
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        // The atomic increment gives each index to one worker only. With 3 targets and 2 jobs, the
        // workers take 0 and 1, whichever is done first takes 2, and after that both draw 3 or
        // more and end.
        for (std::size_t i = next++; i < targets.size(); i = next++) {
            const std::string lead = i < labels.size() ? labels[i] : PortLabel(targets[i]);
            // Made anew for each target, so its destructor sends any unfinished line before the
            // worker takes another one.
            CPortLineBuffer buffer(lead + ": ", err, errLock);
            std::ostream portErr(&buffer);
            // `run` is called from several threads at once and must report failure by its return
            // value: an exception leaving a thread's function ends the whole program.
            outcomes[i].exitCode = run(i, portErr);
        }
    };
    // Never more workers than targets: 8 jobs for 3 targets start 3 threads.
    const std::size_t workers =
        jobs == 0 ? targets.size() : std::min<std::size_t>(jobs, targets.size());
    std::vector<std::thread> threads;
    threads.reserve(workers);
    for (std::size_t w = 0; w < workers; ++w) {
        threads.emplace_back(work);
    }
    // The workers hold references to locals of this function, so all must have ended before it
    // returns; joining also makes their exit codes visible here.
    for (std::thread& thread : threads) {
        thread.join();
    }
    return outcomes;
}

void PrintOutcomes(const std::vector<PortOutcome>& outcomes, std::ostream& out) {
    out << "PORT\tDEVICE\tOUTCOME\n";
    for (const PortOutcome& outcome : outcomes) {
        out << PortLabel(outcome.target) << '\t' << outcome.device << '\t'
            << OutcomeText(outcome.exitCode) << '\n';
    }
    out.flush();
}

// The order of the tests ranks the codes: one port completed, one not opened and one failed gives
// EXIT_PORT_ERROR, and a single stopped one outranks all of these.
int CombinedExitCode(const std::vector<PortOutcome>& outcomes) {
    const auto any = [&outcomes](int code) {
        return std::any_of(outcomes.begin(), outcomes.end(),
                           [code](const PortOutcome& o) { return o.exitCode == code; });
    };
    // A signal stops every transfer: what the operator did comes first.
    if (any(EXIT_STOPPED)) {
        return EXIT_STOPPED;
    }
    if (any(EXIT_PORT_ERROR)) {
        return EXIT_PORT_ERROR;
    }
    const bool all = std::all_of(outcomes.begin(), outcomes.end(), [](const PortOutcome& o) {
        return o.exitCode == EXIT_SUCCESS_CODE;
    });
    return all ? EXIT_SUCCESS_CODE : EXIT_TRANSFER_FAILED;
}

int RunOnPorts(const CliOptions& options, const PortRun& run, std::ostream& out,
               std::ostream& err) {
    const std::vector<LinkTarget> targets = TargetsOf(options);
    if (targets.size() == 1) {
        return run(targets.front(), err);
    }
    const std::string twice = SameDeviceTwice(targets);
    if (!twice.empty()) {
        err << PREFIX << twice << '\n';
        return EXIT_USAGE;
    }
    const std::vector<PortOutcome> outcomes = RunOnEveryPort(targets, run, err);
    const auto completed =
        std::count_if(outcomes.begin(), outcomes.end(),
                      [](const PortOutcome& o) { return o.exitCode == EXIT_SUCCESS_CODE; });
    err << PREFIX << completed << " of " << outcomes.size() << " ports completed\n";
    // Flushed before the table is printed, so that the summary comes first where both streams go
    // to one terminal.
    err.flush();
    PrintOutcomes(outcomes, out);
    return CombinedExitCode(outcomes);
}

}  // namespace tarvex
