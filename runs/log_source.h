// SPDX-License-Identifier: GPL-3.0-or-later
// Where a decode run's bytes come from: a log file read block by block, or
// a buffer in memory. A source says its size, hands out blocks and keeps the
// operating system's error of a failed open or read.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>

namespace corvane {

class LogSource {
public:
    virtual ~LogSource() = default;
    virtual std::uint64_t Size() const = 0;
    // The next block; empty at the end of the log or on a read error.
    virtual std::span<const std::uint8_t> NextBlock() = 0;
    virtual bool Failed() const = 0;
    // The operating system's error of a failed open or read; 0 when none.
    virtual int Error() const { return 0; }
    // The run has read what it needs: the output files may replace the log.
    virtual void Close() {}
};

// Only a regular file is a log: a folder, a device or a pipe could fail at
// once, block, or never end.
class FileSource final : public LogSource {
public:
    explicit FileSource(const std::string& path);
    ~FileSource() override { Close(); }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    bool IsOpen() const { return file_ != nullptr; }
    void Close() override;
    std::uint64_t Size() const override { return size_; }
    std::span<const std::uint8_t> NextBlock() override;
    bool Failed() const override { return readFailed_; }
    int Error() const override { return error_; }

private:
    std::FILE* file_ = nullptr;
    int error_ = 0;
    bool readFailed_ = false;
    std::uint64_t size_ = 0;
    std::unique_ptr<std::uint8_t[]> block_;
};

class MemorySource final : public LogSource {
public:
    explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint64_t Size() const override { return bytes_.size(); }
    std::span<const std::uint8_t> NextBlock() override;
    bool Failed() const override { return false; }

private:
    std::span<const std::uint8_t> bytes_;
};

}  // namespace corvane
