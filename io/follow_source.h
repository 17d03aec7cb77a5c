// SPDX-License-Identifier: GPL-3.0-or-later
// A log that another program is still writing, as a live source: what the
// log holds is read first, then what is appended. A file-system watch
// (inotify) wakes the reader when the log changes, and a check every quarter
// second covers file systems that send no notice. A log that shrinks or is
// replaced by another file starts over from its first byte; a log whose
// name is deleted is said so once, and what it held is still read.
#pragma once

#include <sys/types.h>

#include <string>

#include "io/byte_source.h"

namespace corvane {

class FollowSource final : public ByteSource {
public:
    explicit FollowSource(std::string path) : path_(std::move(path)) {}
    ~FollowSource() override { Disconnect(); }
    FollowSource(const FollowSource&) = delete;
    FollowSource& operator=(const FollowSource&) = delete;

    bool Connect(int timeoutMs) override;
    ReadResult Read(std::span<std::uint8_t> buffer, int timeoutMs) override;
    void Disconnect() override;
    std::string LastError() const override { return error_; }
    std::string Name() const override { return path_; }
    std::string InPlaceLog() const override { return path_; }
    bool CanReconnect() const override { return false; }

private:
    bool Open();
    // How the log on disk differs from the one being read.
    SourceChange ChangeOnDisk() const;
    void WaitForChange(int timeoutMs);
    void Close();

    std::string path_;
    int file_ = -1;
    int watch_ = -1;
    off_t offset_ = 0;  // the bytes read so far, where the descriptor stands
    dev_t device_ = 0;
    ino_t inode_ = 0;
    bool deletedSaid_ = false;
    std::string error_;
};

}  // namespace corvane
