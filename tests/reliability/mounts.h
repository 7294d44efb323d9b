// Mount helpers for the file-fault tests, kept in their own file: <sys/mount.h> defines macros
// (BLOCK_SIZE among them) that clash with the link layer's names.
#pragma once

#include <string>

// Moves this process into a mount namespace of its own whose mounts do not propagate, so that a
// mount made by a test never shows outside it. Call while the process has one thread only.
// Returns false when that is not allowed here.
bool EnterPrivateMountNamespace();

// Mounts a tmpfs of `bytes` bytes at `point`. Returns false with `*error` set on failure.
bool MountSmallTmpfs(const std::string& point, unsigned bytes, std::string* error);

// Detaches whatever is mounted at `point`.
void Unmount(const std::string& point);
