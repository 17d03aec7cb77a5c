// SPDX-License-Identifier: GPL-3.0-or-later
#include "runs/sids_spool.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "archive/sha256.h"
#include "model/timestamp_text.h"

namespace corvane {
namespace {

// A spool file is named by the first 16 hex digits of its URL's SHA-256.
constexpr std::size_t kNameHexDigits = 16;
// Each pread takes up to 64 KiB into a buffer on ReadNew's stack.
constexpr std::size_t kReadBlock = 1 << 16;
// Rewritten once spent lines take this much and most of the file.
constexpr std::uint64_t kCompactAfterBytes = 1 << 20;
// A key is 32 lowercase hex digits; a line with an uppercase digit is skipped.
constexpr std::size_t kKeyLength = 32;

bool IsKey(std::string_view key)
{
    if (key.size() != kKeyLength) {
        return false;
    }
    for (const char c : key) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

// A form body as this program writes it: printable, no spaces.
bool IsBody(std::string_view body)
{
    // Forbidding spaces and control bytes keeps "F KEY BODY" splittable at the second space and on
    // one line.
    for (const char c : body) {
        if (c <= ' ' || c > '~') {
            return false;
        }
    }
    return !body.empty();
}

// What a waiting frame takes in the file: its line and the line that
// settles it.
std::uint64_t WaitingCost(const std::string& body) { return body.size() + 2 * (kKeyLength + 3); }

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        // Short writes are continued from where they stopped; an error returns false with part of
        // the bytes possibly written.
        const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
        if (wrote < 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return true;
}

// The server's answer on one line of the refused file.
std::string OneLine(std::string_view text)
{
    std::string line;
    for (const char c : text) {
        // Each byte becomes one character, so a newline in the answer cannot split the record.
        line += (c >= ' ' && c <= '~') ? c : ' ';
    }
    return line;
}

std::int64_t NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

std::string SpoolFolder()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    // XDG_STATE_HOME counts only when it is absolute; otherwise HOME is used, and "." when HOME is
    // unset.
    if (state != nullptr && state[0] == '/') {
        return (std::filesystem::path(state) / "corvane").string();
    }
    const char* home = std::getenv("HOME");
    return (std::filesystem::path(home != nullptr ? home : ".") / ".local" / "state" / "corvane")
        .string();
}

SidsSpool::SidsSpool(std::string folder, const std::string& url, std::uint64_t limitBytes)
    : limitBytes_(limitBytes)
{
    // The same URL text always names the same files, so the window and the command meet in one
    // spool. Two spellings of one server get two spools.
    const std::string base =
        (std::filesystem::path(folder) / ("sids-" + Sha256Hex(url).substr(0, kNameHexDigits)))
            .string();
    spoolPath_ = base + ".spool";
    lockPath_ = base + ".lock";
    refusedPath_ = base + ".refused";
}

SidsSpool::~SidsSpool()
{
    if (spoolFd_ >= 0) {
        ::close(spoolFd_);
    }
    if (lockFd_ >= 0) {
        ::close(lockFd_);
    }
}

bool SidsSpool::Open()
{
    std::error_code ignored;
    // A failure here shows up as the lock or spool file failing to open.
    std::filesystem::create_directories(std::filesystem::path(spoolPath_).parent_path(), ignored);
    lockFd_ = ::open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd_ < 0) {
        return false;
    }
    // Lock's Reload opens the spool file; nothing is pending yet, so Unlock writes nothing.
    Lock();
    const bool opened = spoolFd_ >= 0;
    Unlock();
    return opened;
}

void SidsSpool::Lock()
{
    // The lock is retried after a signal. A full reload follows when there is no open file, the
    // path now names another inode (another holder compacted), or the file is shorter than what
    // was read; otherwise only the new tail is read.
    while (::flock(lockFd_, LOCK_EX) != 0 && errno == EINTR) {
    }
    struct stat now {};
    if (spoolFd_ < 0 || ::stat(spoolPath_.c_str(), &now) != 0 || now.st_ino != inode_ ||
        static_cast<std::uint64_t>(now.st_size) < readTo_) {
        Reload();
    } else {
        ReadNew();
    }
}

void SidsSpool::Unlock()
{
    // Lines are written before the lock is released, so the other holder reads them at its next
    // Lock.
    Flush();
    CompactIfSpent();
    ::flock(lockFd_, LOCK_UN);
}

// Another holder rewrote the file (or this is the first look): read it whole.
void SidsSpool::Reload()
{
    if (spoolFd_ >= 0) {
        ::close(spoolFd_);
    }
    // O_APPEND puts every write at the current end of the file, whatever the other holder
    // appended.
    spoolFd_ = ::open(spoolPath_.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    waiting_.clear();
    waitingByKey_.clear();
    settled_.clear();
    waitingBytes_ = 0;
    readTo_ = 0;
    tornTail_ = false;
    struct stat opened {};
    // An inode of 0 forces another reload at the next Lock.
    inode_ = spoolFd_ >= 0 && ::fstat(spoolFd_, &opened) == 0 ? opened.st_ino : 0;
    ReadNew();
}

void SidsSpool::ReadNew()
{
    if (spoolFd_ < 0) {
        return;
    }
    std::string text;
    char block[kReadBlock];
    for (;;) {
        // Reads from readTo_ to the end of the file.
        const ssize_t got =
            ::pread(spoolFd_, block, sizeof block, static_cast<off_t>(readTo_ + text.size()));
        if (got <= 0) {
            break;
        }
        text.append(block, static_cast<std::size_t>(got));
    }
    // A line without its end was cut short by a crash: it is passed over,
    // and the next append ends it, so that it reads as malformed.
    const std::size_t end = text.rfind('\n');
    const std::size_t complete = end == std::string::npos ? 0 : end + 1;
    std::string_view lines(text.data(), complete);
    while (!lines.empty()) {
        const std::size_t next = lines.find('\n');
        Apply(lines.substr(0, next));
        lines.remove_prefix(next + 1);
    }
    // readTo_ moves past the torn bytes as well, so they are not read again. Flush then ends them
    // with a newline; any later full read sees the fragment as one malformed line and skips it.
    tornTail_ = tornTail_ || complete < text.size();
    readTo_ += text.size();
}

void SidsSpool::Apply(std::string_view line)
{
    // The shortest valid line is "P " plus the key, 34 characters with nothing after.
    if (line.size() < 2 + kKeyLength || line[1] != ' ') {
        return;
    }
    const std::string_view key = line.substr(2, kKeyLength);
    const std::string_view rest = line.substr(2 + kKeyLength);
    if (!IsKey(key)) {
        return;
    }
    const auto state = static_cast<State>(line[0]);
    if (state == State::Waiting) {
        if (rest.size() < 2 || rest[0] != ' ' || !IsBody(rest.substr(1))) {
            return;
        }
        const std::string keyText(key);
        // The first F line for a key wins. A repeated F line, or one for a key already settled, is
        // ignored.
        if (!settled_.contains(keyText) && !waitingByKey_.contains(keyText)) {
            waiting_.push_back({keyText, std::string(rest.substr(1))});
            waitingBytes_ += WaitingCost(waiting_.back().Body);
            waitingByKey_[keyText] = std::prev(waiting_.end());
        }
    } else if ((state == State::Posted || state == State::Refused || state == State::Dropped) &&
               rest.empty()) {
        Settle(std::string(key), state);
    }
}

void SidsSpool::Settle(const std::string& key, State state)
{
    // Every settled key is remembered, including ones never seen waiting, so a frame once posted,
    // refused or dropped is never spooled again.
    settled_[key] = state;
    if (const auto found = waitingByKey_.find(key); found != waitingByKey_.end()) {
        waitingBytes_ -= WaitingCost(found->second->Body);
        waiting_.erase(found->second);
        waitingByKey_.erase(found);
    }
}

void SidsSpool::Append(State state, const std::string& key, const std::string& body)
{
    // Only buffers the line; it reaches the file at the next Flush.
    pending_ += static_cast<char>(state);
    pending_ += ' ';
    pending_ += key;
    if (!body.empty()) {
        pending_ += ' ';
        pending_ += body;
    }
    pending_ += '\n';
}

bool SidsSpool::Add(const SpooledFrame& frame)
{
    // A key that is known writes nothing and returns false.
    if (settled_.contains(frame.Key) || waitingByKey_.contains(frame.Key)) {
        return false;
    }
    Append(State::Waiting, frame.Key, frame.Body);
    waiting_.push_back(frame);
    waitingBytes_ += WaitingCost(frame.Body);
    waitingByKey_[frame.Key] = std::prev(waiting_.end());
    // The oldest frames go first, and the new frame itself can go. For example, with a 1000-byte
    // bound, 900 waiting and a new 200-byte body (cost 270), the total of 1170 drops the oldest
    // frames until the total is within the bound.
    while (waitingBytes_ > limitBytes_ && !waiting_.empty()) {
        const std::string oldest = waiting_.front().Key;
        Append(State::Dropped, oldest);
        Settle(oldest, State::Dropped);
        ++dropped_;
    }
    // False when the bound dropped the new frame.
    return waitingByKey_.contains(frame.Key);
}

std::optional<SpooledFrame> SidsSpool::Front() const
{
    if (waiting_.empty()) {
        return std::nullopt;
    }
    // Returns a copy, so the caller may keep it past a later Settle.
    return waiting_.front();
}

void SidsSpool::MarkPosted(const std::string& key)
{
    Append(State::Posted, key);
    Settle(key, State::Posted);
}

void SidsSpool::MarkRefused(const SpooledFrame& frame, long status, const std::string& answer)
{
    // The record is "time status body answer" on one line. It is synced at once, apart from
    // pending_. If the file cannot be opened the record is lost, but the frame is still settled as
    // Refused.
    const int fd = ::open(refusedPath_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0) {
        WriteAll(fd, IsoUtcText(NowMs(), /*withMs=*/true) + ' ' + std::to_string(status) + ' ' +
                         frame.Body + ' ' + OneLine(answer) + '\n');
        ::fsync(fd);
        ::close(fd);
    }
    Append(State::Refused, frame.Key);
    Settle(frame.Key, State::Refused);
}

bool SidsSpool::Flush()
{
    // With nothing pending this returns true. With no spool file it returns false and keeps the
    // lines.
    if (pending_.empty() || spoolFd_ < 0) {
        return pending_.empty();
    }
    if (tornTail_) {
        // Ends the torn line first, so the first new line starts on a line of its own.
        pending_ = std::string(1, '\n') + pending_;
        tornTail_ = false;
    }
    const bool written = WriteAll(spoolFd_, pending_) && ::fdatasync(spoolFd_) == 0;
    // Moves past this holder's own lines, so the next ReadNew does not apply them twice.
    readTo_ += pending_.size();
    pending_.clear();
    return written;
}

// Most of the file is spent lines: it is written afresh beside itself and
// renamed over it, so a crash leaves either the old file or the new one.
void SidsSpool::CompactIfSpent()
{
    // Estimates the live size: waiting costs plus 35 bytes per settled line. For example, a 1.5
    // MiB file with 0.5 MiB live is rewritten; a 0.9 MiB file never is.
    const std::uint64_t live = waitingBytes_ + settled_.size() * (kKeyLength + 3);
    if (readTo_ < kCompactAfterBytes || readTo_ < 2 * live) {
        return;
    }
    std::string text;
    for (const auto& [key, state] : settled_) {
        text += static_cast<char>(state);
        text += ' ' + key + '\n';
    }
    for (const SpooledFrame& frame : waiting_) {
        // "F" is the character of State::Waiting; waiting frames keep their order.
        text += "F " + frame.Key + ' ' + frame.Body + '\n';
    }
    const std::string fresh = spoolPath_ + ".new";
    const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return;
    }
    const bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
    ::close(fd);
    // On any failure the temporary file goes and the old spool stays as it was.
    if (!written || ::rename(fresh.c_str(), spoolPath_.c_str()) != 0) {
        ::unlink(fresh.c_str());
        return;
    }
    // Reading the new file resets readTo_ and inode_; the other holder sees the new inode at its
    // next Lock and reloads.
    Reload();
}

}  // namespace corvane
