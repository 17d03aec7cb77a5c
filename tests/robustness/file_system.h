// SPDX-License-Identifier: GPL-3.0-or-later
// File-system situations for the fault tests that a plain folder cannot
// make: a small tmpfs that can be filled or made read-only, and a socket
// where a file is expected.
#pragma once

#include <filesystem>
#include <string>

namespace corvane::testing {

// A tmpfs of `bytes` mounted on `where` (created), unmounted on destruction.
// Mounting needs privileges the test machine may not grant: check Mounted().
class SmallTmpfs {
public:
    SmallTmpfs(const std::filesystem::path& where, std::size_t bytes);
    ~SmallTmpfs();
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    bool Mounted() const { return mounted_; }
    const std::filesystem::path& Path() const { return path_; }
    // Fills the free space with a file until a write fails, then frees
    // `leave` bytes again (rounded to whole pages by the file system).
    void Fill(std::size_t leave = 0);
    bool RemountReadOnly();

private:
    std::filesystem::path path_;
    bool mounted_ = false;
};

// A listening Unix socket bound at `path`; kept open for the object's life.
class BoundSocket {
public:
    explicit BoundSocket(const std::string& path);
    ~BoundSocket();
    BoundSocket(const BoundSocket&) = delete;
    BoundSocket& operator=(const BoundSocket&) = delete;

    bool Bound() const { return bound_; }

private:
    int fd_ = -1;
    bool bound_ = false;
};

// True when this process can read a file whose mode forbids it (root can).
bool IgnoresFileModes();

}  // namespace corvane::testing
