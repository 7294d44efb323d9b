// One ser2net (Debian's serial-to-network server) in front of many serial devices, as a site's
// gateway is: every device on a loopback TCP port of its own, raw (the server keeps the line
// settings), all served by the one process. Plain POSIX.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench_process.h"
#include "support/listening_ports.h"

namespace bench {

class Ser2netGateway {
  public:
    // Serves `devices`, each set to `lineSettings` (e.g. "115200n81") when a client connects, with
    // ser2net's default options, as an installer's gateway has them. Throws, with ser2net's own
    // words, when it does not come up listening on every port.
    Ser2netGateway(const ScratchDir& dir, const std::vector<std::string>& devices,
                   const std::string& lineSettings)
        : m_log(dir.File("ser2net.log")) {
        for (const std::string& device : devices) {
            SetRaw(device, lineSettings);
        }
        const std::string config = dir.File("ser2net.yaml");
        // Another program may take one of the free ports between the asking and ser2net's bind.
        for (int attempt = 0; attempt < 3; ++attempt) {
            m_ports = FreePorts(devices.size());
            WriteConfig(config, devices, lineSettings);
            // -d keeps it in the foreground and its messages on stdout, into the log with the rest.
            m_process = ChildProcess({"ser2net", "-n", "-d", "-u", "-c", config}, m_log, m_log);
            if (AllListening()) {
                return;
            }
            m_process.Stop();
        }
        throw std::runtime_error("ser2net did not listen on every port: " + Log());
    }

    std::string Address(std::size_t k) const {
        return "tcp://127.0.0.1:" + std::to_string(m_ports.at(k));
    }
    bool Running() { return m_process.Running(); }
    std::string Log() const {
        std::ifstream in(m_log);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

  private:
    // ser2net puts back the settings it found on a device whenever a client leaves, and a new
    // pseudo-terminal's are a terminal's: echo and line editing on. A unit still answering the
    // frame a client sent just before leaving would then read its own reply echoed back, as the
    // start of a frame that swallows the next client's handshakes. A serial line never echoes,
    // so the device is made one before ser2net first opens it.
    static void SetRaw(const std::string& device, const std::string& lineSettings) {
        const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        termios line{};
        if (fd < 0 || ::tcgetattr(fd, &line) != 0) {
            if (fd >= 0) {
                ::close(fd);
            }
            throw std::runtime_error("cannot set up " + device);
        }
        ::cfmakeraw(&line);
        line.c_cflag |= CLOCAL | CREAD;
        const int baud = std::atoi(lineSettings.c_str());
        const speed_t speed = baud == 9600     ? B9600
                              : baud == 19200  ? B19200
                              : baud == 115200 ? B115200
                                               : cfgetospeed(&line);
        ::cfsetspeed(&line, speed);
        const bool set = ::tcsetattr(fd, TCSANOW, &line) == 0;
        ::close(fd);
        if (!set) {
            throw std::runtime_error("cannot set up " + device);
        }
    }

    // `count` loopback ports nobody listens on: all bound at once, so they differ, then let go.
    static std::vector<int> FreePorts(std::size_t count) {
        std::vector<int> fds;
        std::vector<int> ports;
        for (std::size_t k = 0; k < count; ++k) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            socklen_t length = sizeof address;
            if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
                ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
                throw std::runtime_error("no free loopback port");
            }
            fds.push_back(fd);
            ports.push_back(ntohs(address.sin_port));
        }
        for (const int fd : fds) {
            ::close(fd);
        }
        return ports;
    }

    void WriteConfig(const std::string& path, const std::vector<std::string>& devices,
                     const std::string& lineSettings) const {
        std::ofstream out(path);
        out << "%YAML 1.1\n---\n";
        for (std::size_t k = 0; k < devices.size(); ++k) {
            out << "connection: &unit" << k << "\n"
                << "  accepter: tcp,127.0.0.1," << m_ports[k] << "\n"
                << "  connector: serialdev," << devices[k] << "," << lineSettings << ",local\n";
        }
    }

    // Waits until the server listens on every port with sockets of its own (a port another
    // program took does not count), or has ended, or ten seconds have passed.
    bool AllListening() {
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
        while (m_process.Running() && Clock::now() < deadline) {
            const std::set<int> listening = unittest::ListeningPorts(m_process.Pid());
            if (std::all_of(m_ports.begin(), m_ports.end(),
                            [&](int port) { return listening.count(port) != 0; })) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    std::string m_log;
    std::vector<int> m_ports;
    ChildProcess m_process;
};

}  // namespace bench
