// SPDX-License-Identifier: GPL-3.0-or-later
// The spool of one telemetry server: the frames that wait for it, and the
// keys of every frame it has taken, refused or lost to the spool's bound,
// in a file under the state folder named by a hash of the server's URL.
// The window and the command share it: every change happens under an
// exclusive flock of a lock file beside it, and each holder reads what the
// other appended before it acts. Lines are appended and synced, so a
// process killed at any moment loses nothing it was told was spooled, and
// a line a crash cut short is skipped when read. When most lines are
// spent, the file is rewritten beside itself and renamed over it.
//
// Lines: "F KEY BODY" a frame waits, "P KEY" posted, "R KEY" refused,
// "D KEY" dropped past the bound. Refused frames go, with the server's
// answer, to a file of their own beside the spool.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>

namespace corvane {

struct SpooledFrame {
    std::string Key;
    std::string Body;  // the post's form body
};

class SidsSpool {
public:
    // `folder` holds the spool of `url`; `limitBytes` bounds the waiting bodies.
    SidsSpool(std::string folder, const std::string& url, std::uint64_t limitBytes);
    ~SidsSpool();
    SidsSpool(const SidsSpool&) = delete;
    SidsSpool& operator=(const SidsSpool&) = delete;

    // False when the folder or files cannot be made.
    bool Open();

    // Holds the lock and reads what others wrote since; released by Unlock().
    void Lock();
    void Unlock();

    // Under the lock: spools a frame unless its key is known; true when
    // it now waits. Frames past the bound are dropped, oldest first.
    bool Add(const SpooledFrame& frame);
    // Under the lock: the oldest waiting frame.
    std::optional<SpooledFrame> Front() const;
    void MarkPosted(const std::string& key);
    // Kept aside with the server's answer, never tried again.
    void MarkRefused(const SpooledFrame& frame, long status, const std::string& answer);
    // Writes the lines appended since the last flush and syncs them.
    bool Flush();

    std::uint64_t Waiting() const { return waiting_.size(); }
    std::uint64_t Dropped() const { return dropped_; }
    const std::string& SpoolPath() const { return spoolPath_; }
    const std::string& RefusedPath() const { return refusedPath_; }

private:
    enum class State : char { Waiting = 'F', Posted = 'P', Refused = 'R', Dropped = 'D' };
    void ReadNew();
    void Reload();
    void Apply(std::string_view line);
    void Settle(const std::string& key, State state);
    void Append(State state, const std::string& key, const std::string& body = {});
    void CompactIfSpent();

    std::string spoolPath_;
    std::string lockPath_;
    std::string refusedPath_;
    std::uint64_t limitBytes_;
    int lockFd_ = -1;
    int spoolFd_ = -1;
    ino_t inode_ = 0;
    std::uint64_t readTo_ = 0;
    std::string pending_;    // lines appended, not yet written
    bool tornTail_ = false;  // the file ends in a line a crash cut short

    std::list<SpooledFrame> waiting_;
    std::uint64_t waitingBytes_ = 0;
    std::unordered_map<std::string, std::list<SpooledFrame>::iterator> waitingByKey_;
    std::unordered_map<std::string, State> settled_;
    std::uint64_t dropped_ = 0;
};

// $XDG_STATE_HOME/corvane (else ~/.local/state/corvane): where spools live.
std::string SpoolFolder();

}  // namespace corvane
