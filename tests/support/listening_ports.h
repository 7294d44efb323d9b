// The loopback TCP ports a process listens on with sockets of its own, from /proc: a server
// started for a test or a benchmark is up once they include its ports, and a port another
// program took does not count. Plain POSIX.
#pragma once

#include <dirent.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace unittest {

inline std::set<int> ListeningPorts(pid_t pid) {
    std::set<std::string> inodes;
    const std::string fdDir = "/proc/" + std::to_string(pid) + "/fd";
    if (DIR* dir = ::opendir(fdDir.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            char target[256] = {};
            const std::string link = fdDir + "/" + entry->d_name;
            const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
            const std::string text(target, n > 0 ? static_cast<std::size_t>(n) : 0);
            if (text.rfind("socket:[", 0) == 0) {
                inodes.insert(text.substr(8, text.size() - 9));
            }
        }
        ::closedir(dir);
    }
    std::set<int> ports;
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);  // the heading
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
        fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >>
            timeout >> inode;
        const std::size_t colon = local.find(':');
        if (colon != std::string::npos && state == "0A" &&
            inodes.count(inode) != 0) {  // 0A: listening
            ports.insert(std::stoi(local.substr(colon + 1), nullptr, 16));
        }
    }
    return ports;
}

}  // namespace unittest
