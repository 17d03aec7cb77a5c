// SPDX-License-Identifier: GPL-3.0-or-later
// Folders and files for tests that run the decoder on real paths: a scratch
// folder removed with its contents, whole-file writes and reads, and a
// current folder put back afterwards.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "tests/support/kiss_log.h"

namespace corvane::testing {

// A folder under the system's temporary folder, removed with its contents.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::string File(std::string_view name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Changes the current folder and changes back on destruction, even when
// the folder it was in has gone meanwhile.
class CurrentDirectoryGuard {
public:
    CurrentDirectoryGuard();
    explicit CurrentDirectoryGuard(const std::filesystem::path& directory);
    ~CurrentDirectoryGuard();
    CurrentDirectoryGuard(const CurrentDirectoryGuard&) = delete;
    CurrentDirectoryGuard& operator=(const CurrentDirectoryGuard&) = delete;

    void ChangeTo(const std::filesystem::path& directory);

private:
    std::filesystem::path saved_;
};

// Both throw when the file cannot be written.
void WriteFileBytes(const std::string& path, const Bytes& bytes);
void WriteFileText(const std::string& path, std::string_view text);
// Throws when the file cannot be read.
std::string ReadFileText(const std::string& path);
// For tests where a missing or unreadable file is an outcome, not a failure.
std::optional<std::string> TryReadFile(const std::string& path);

}  // namespace corvane::testing
