// Small pieces the end-to-end window benchmarks share, beside the Qt-free ones: pseudo-terminals
// published as COM ports in a private directory, and window services that record boxes instead of
// showing them.
#pragma once

#include <fcntl.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <QString>
#include <QStringList>

#include "app/window_services.h"
#include "bench_process.h"
#include "full_schedule.h"
#include "schedule/program_table.h"
#include "serial/com_ports.h"

namespace bench {

// COM links live in a directory of this process alone, so a benchmark never meets a port that a
// test or another benchmark published at the same time; so does the record of what went where,
// which the benchmark's downloads would otherwise add to the user's own (and a longer record
// costs more to read).
class PrivatePortDir {
  public:
    PrivatePortDir() {
        char pattern[] = "/tmp/tarvex-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        m_root = pattern;
        setenv("XDG_RUNTIME_DIR", m_root.c_str(), 1);
        setenv("XDG_STATE_HOME", (m_root + "/state").c_str(), 1);
        m_dir = tarvex::VirtualPortDir();
        mkdir(m_dir.c_str(), 0700);
    }
    ~PrivatePortDir() {
        for (const std::string& link : m_links) {
            unlink(link.c_str());
        }
        rmdir(m_dir.c_str());
        std::error_code ignored;
        std::filesystem::remove_all(m_root + "/state", ignored);
        rmdir(m_root.c_str());
    }
    PrivatePortDir(const PrivatePortDir&) = delete;
    PrivatePortDir& operator=(const PrivatePortDir&) = delete;

    // Makes COM `number` open `device`.
    void Publish(unsigned number, const std::string& device) {
        const std::string link = m_dir + "/COM" + std::to_string(number);
        unlink(link.c_str());
        if (symlink(device.c_str(), link.c_str()) != 0) {
            throw std::runtime_error("cannot publish " + link);
        }
        m_links.push_back(link);
    }
    const std::string& Dir() const { return m_dir; }

  private:
    std::string m_root;
    std::string m_dir;
    std::vector<std::string> m_links;
};

// A kernel pseudo-terminal: the benchmark holds the controller side, the port opens the other.
struct Pty {
    int controller = -1;
    std::string device;

    Pty() {
        int peripheral = -1;
        char name[256];
        if (openpty(&controller, &peripheral, name, nullptr, nullptr) != 0) {
            throw std::runtime_error("openpty failed");
        }
        device = name;
        // The port opens the device itself; holding no second descriptor on it keeps its
        // exclusive open honest.
        close(peripheral);
    }
    ~Pty() {
        if (controller >= 0) {
            close(controller);
        }
    }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;
};

// The production services (real blocking pauses), except that boxes are recorded and handed to a
// callback instead of blocking on a modal box nobody can close.
class BenchServices : public CQtWindowServices {
  public:
    void ShowMessage(QWidget*, const QString&, const QString& text, MessageIcon) override {
        messages.push_back(text);
        if (onMessage) {
            onMessage(text);
        }
    }
    // The file the open chooser answers with; none answers "cancelled".
    std::optional<QString> ChooseOpenFile(QWidget*) override { return openPath; }
    // Quitting closes the window, which asks whether to keep a changed schedule: a benchmark's
    // table is nobody's work, so "不保存", instead of a modal box nobody can answer offscreen.
    int Ask(QWidget*, const QString&, const QString&, const QStringList& buttons) override {
        return static_cast<int>(buttons.indexOf(QStringLiteral("不保存")));
    }

    std::vector<QString> messages;
    std::function<void(const QString&)> onMessage;
    std::optional<QString> openPath;
};

}  // namespace bench
