// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/follow_source.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "io/fd_read.h"
#include "io/fd_wait.h"

namespace corvane {
namespace {

// The check for appended bytes where no change notice comes.
constexpr int kPollIntervalMs = 250;
// The watch follows the file opened, not its name, so a new file taking the name is found by the
// stat check in ChangeOnDisk() rather than by a notice.
constexpr std::uint32_t kWatchedChanges =
    IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVE_SELF | IN_DELETE_SELF;

}  // namespace

bool FollowSource::Connect(int /*timeoutMs*/) { return Open(); }

bool FollowSource::Open()
{
    // Closes the old descriptor and watch first, so reopening after a truncation or replacement
    // leaves nothing open behind.
    Close();
    file_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (file_ < 0) {
        error_ = std::strerror(errno);
        return false;
    }
    struct stat info {};
    ::fstat(file_, &info);
    // Device and inode together tell the file being read apart from another file later placed
    // under the same name.
    device_ = info.st_dev;
    inode_ = info.st_ino;
    // A fresh open reads from byte 0, which is why a shrunk or replaced log is read again from its
    // start.
    offset_ = 0;
    deletedSaid_ = false;
    // Without a watch the periodic check still finds every change.
    watch_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch_ >= 0 && ::inotify_add_watch(watch_, path_.c_str(), kWatchedChanges) < 0) {
        ::close(watch_);
        watch_ = -1;
    }
    return true;
}

SourceChange FollowSource::ChangeOnDisk() const
{
    struct stat onDisk {};
    if (::stat(path_.c_str(), &onDisk) != 0) {
        // A missing name is Deleted; any other stat failure counts as no change, and reading goes
        // on from the open descriptor.
        return errno == ENOENT ? SourceChange::Deleted : SourceChange::None;
    }
    if (onDisk.st_dev != device_ || onDisk.st_ino != inode_) {
        return SourceChange::Replaced;
    }
    struct stat open {};
    // The open file's size is compared with what was read: with 1000 bytes read and the file now
    // 200 long, 200 < 1000 gives Truncated.
    if (::fstat(file_, &open) == 0 && open.st_size < offset_) {
        return SourceChange::Truncated;
    }
    return SourceChange::None;
}

void FollowSource::WaitForChange(int timeoutMs)
{
    // Waits at most 250 ms even when the caller allows longer, so a change that sends no notice is
    // looked for again soon.
    const int wait = std::min(timeoutMs, kPollIntervalMs);
    if (watch_ < 0) {
        SleepMs(wait);
        return;
    }
    if (WaitReadable(watch_, wait) == FdWait::Ready) {
        std::array<char, 4096> events{};
        // Drains every pending event, so old notices do not wake the next wait at once; the
        // non-blocking watch ends the loop when none are left.
        while (::read(watch_, events.data(), events.size()) > 0) {
        }
    }
}

ReadResult FollowSource::Read(std::span<std::uint8_t> buffer, int timeoutMs)
{
    // Reads at most twice: once now and, after one wait, once more; a second empty read gives
    // NoData.
    for (bool waited = false;; waited = true) {
        const SourceChange change = ChangeOnDisk();
        if (change == SourceChange::Replaced || change == SourceChange::Truncated) {
            if (!Open()) {
                return {ReadStatus::Lost, 0, change};
            }
            // Replaced carries no bytes; the caller has to start decoding afresh, because the next
            // Read() begins at the file's first byte.
            return {ReadStatus::Replaced, 0, change};
        }
        if (change == SourceChange::Deleted && !deletedSaid_) {
            deletedSaid_ = true;
            // The deletion is reported once, as NoData with the change; later reads go on from the
            // open descriptor, which still holds the contents.
            return {ReadStatus::NoData, 0, change};
        }
        // At the end of the file read() gives End, which here only means nothing has been appended
        // yet, so it falls through to waiting.
        const FdRead read = ReadNow(file_, buffer);
        if (read.Status == FdReadStatus::Data) {
            offset_ += static_cast<off_t>(read.Size);
            return {ReadStatus::Data, read.Size};
        }
        if (read.Status == FdReadStatus::Failed) {
            error_ = read.Error;
            Close();
            return {ReadStatus::Lost, 0};
        }
        if (waited) {
            return {ReadStatus::NoData, 0};
        }
        WaitForChange(timeoutMs);
    }
}

void FollowSource::Disconnect() { Close(); }

void FollowSource::Close()
{
    if (watch_ >= 0) {
        ::close(watch_);
        watch_ = -1;
    }
    if (file_ >= 0) {
        ::close(file_);
        file_ = -1;
    }
}

}  // namespace corvane
