// A real ser2net (Debian's serial-to-network server) on a loopback port of its own in front of a
// serial device: raw TCP or telnet with RFC 2217. Each one writes its own configuration file,
// takes a port nobody listens on and checks that the listening socket on it is its own, so tests
// running side by side never share one. Plain POSIX, usable from GoogleTest and Qt Test alike.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/listening_ports.h"
#include "support/unit_process.h"

namespace unittest {

class Ser2net {
  public:
    enum class Mode { Raw, Rfc2217 };
    friend void PrintTo(Mode mode, std::ostream* os) {
        *os << (mode == Mode::Raw ? "raw TCP" : "RFC 2217");
    }

    Ser2net() = default;
    ~Ser2net() { Stop(); }
    Ser2net(const Ser2net&) = delete;
    Ser2net& operator=(const Ser2net&) = delete;

    // Serves `device` (set to `lineSettings`, e.g. "115200n81", whenever a client connects) on a
    // free loopback port. False with Error() saying why when ser2net did not come up.
    bool Start(const std::string& device, Mode mode, const std::string& lineSettings) {
        m_device = device;
        m_mode = mode;
        m_settings = lineSettings;
        for (int attempt = 0; attempt < 5; ++attempt) {
            const int port = FreePort();
            if (port > 0 && Launch(port)) {
                return true;
            }
        }
        return false;
    }

    // Starts it again on the port it had, as an operator restarting the gateway would.
    bool Restart() {
        Stop();
        return Launch(m_port);
    }

    // Ends it: SIGTERM, or SIGKILL for a gateway that dies where it stands.
    void Stop(int signal = SIGTERM) {
        if (m_pid <= 0) {
            return;
        }
        ::kill(m_pid, signal);
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (::waitpid(m_pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= deadline) {
                ::kill(m_pid, SIGKILL);
                ::waitpid(m_pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        m_pid = -1;
    }

    int Port() const { return m_port; }
    std::string Address() const {
        return std::string(m_mode == Mode::Raw ? "tcp" : "rfc2217") +
               "://127.0.0.1:" + std::to_string(m_port);
    }
    const std::string& Error() const { return m_error; }
    std::string Output() const { return ReadText(m_files.File("ser2net.out")); }

    // A loopback port with nothing listening on it at the time of asking, chosen below the
    // kernel's range for the local end of outgoing connections: a port the kernel hands out
    // there (to the clients of tests running beside this one) could take it while the gateway
    // is down between a Stop and a Restart.
    static int FreePort() {
        int low = 32768;
        std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range");
        range >> low;
        const int first = 10000;
        if (low <= first + 100) {
            low = 65536;  // an unusual range: any port not in use will do
        }
        std::random_device seed;
        std::mt19937 random(seed());
        std::uniform_int_distribution<int> pick(first, low - 1);
        for (int attempt = 0; attempt < 100; ++attempt) {
            const int port = pick(random);
            if (CanListenOn(port)) {
                return port;
            }
        }
        return -1;
    }

  private:
    static bool CanListenOn(int port) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            return false;
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        return free;
    }

    bool Launch(int port) {
        m_port = port;
        const std::string config = m_files.File("ser2net-" + std::to_string(port) + ".yaml");
        {
            std::ofstream out(config);
            out << "%YAML 1.1\n---\n"
                << "connection: &unit\n"
                << "  accepter: " << (m_mode == Mode::Raw ? "tcp" : "telnet(rfc2217),tcp")
                << ",127.0.0.1," << port << "\n"
                << "  connector: serialdev," << m_device << "," << m_settings << ",local\n"
                << "  options:\n"
                << "    kickolduser: true\n";
        }
        const std::string output = m_files.File("ser2net.out");
        m_error = SpawnWithOutputIn({"ser2net", "-n", "-d", "-u", "-c", config}, {output, "", true},
                                    m_pid);
        if (!m_error.empty()) {
            return false;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                m_error = "ser2net ended at once: " + Output();
                return false;
            }
            if (ListensOn(port)) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        m_error = "ser2net did not listen on port " + std::to_string(port) + ": " + Output();
        Stop(SIGKILL);
        return false;
    }

    // True when one of ser2net's own sockets listens on `port` (another program's does not count).
    bool ListensOn(int port) const { return ListeningPorts(m_pid).count(port) != 0; }

    TempDir m_files;
    std::string m_device;
    Mode m_mode = Mode::Raw;
    std::string m_settings;
    int m_port = 0;
    pid_t m_pid = -1;
    std::string m_error;
};

}  // namespace unittest
