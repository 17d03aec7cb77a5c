// SPDX-License-Identifier: GPL-3.0-or-later
#include "runs/live_recording.h"

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <utility>

namespace corvane {
namespace {

constexpr std::int64_t kMsPerSecond = 1000;
// Sessions started in one second get -2, -3 ...; past this many the folder
// is taken to be unusable.
constexpr int kLargestNumber = 10000;
// sizeof a string literal counts its closing null, so this is the pattern's length plus one; the
// buffer adds one more.
constexpr std::size_t kNameSize = sizeof "corvane-YYYYMMDD-HHMMSS";

}  // namespace

std::string RecordingFileName(std::int64_t startMs, int number)
{
    // Milliseconds are cut to whole seconds: 5999 ms gives second 5.
    const std::time_t seconds = static_cast<std::time_t>(startMs / kMsPerSecond);
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    char name[kNameSize + 1] = {};
    std::strftime(name, sizeof name, "corvane-%Y%m%d-%H%M%S", &utc);
    std::string text = name;
    // Number 1 gives the plain name; 3 gives "corvane-YYYYMMDD-HHMMSS-3.kss".
    if (number > 1) {
        text += '-';
        text += std::to_string(number);
    }
    return text + ".kss";
}

LiveRecording::~LiveRecording() { Close(); }

LiveRecording::LiveRecording(LiveRecording&& other) noexcept { *this = std::move(other); }

LiveRecording& LiveRecording::operator=(LiveRecording&& other) noexcept
{
    if (this != &other) {
        // Closing our own file first keeps it from being lost; exchange leaves `other` with no
        // file, so its destructor closes nothing.
        Close();
        file_ = std::exchange(other.file_, nullptr);
        path_ = std::move(other.path_);
        failed_ = std::exchange(other.failed_, false);
        error_ = std::exchange(other.error_, 0);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

void LiveRecording::Fail(int error)
{
    // The first error is kept: a later failure, such as the close after a failed write, does not
    // replace it.
    if (!failed_) {
        error_ = error;
    }
    failed_ = true;
}

bool LiveRecording::OpenAt(const std::string& path)
{
    Close();
    size_ = 0;
    failed_ = false;
    error_ = 0;
    path_ = path;
    // "x" makes fopen fail when the file exists, so an existing file is never overwritten.
    file_ = std::fopen(path_.c_str(), "wbx");
    if (file_ == nullptr) {
        Fail(errno);
    }
    return !failed_;
}

bool LiveRecording::Open(const std::string& folder, std::int64_t startMs)
{
    Close();
    failed_ = false;
    error_ = 0;
    size_ = 0;
    for (int number = 1; number <= kLargestNumber; ++number) {
        path_ = (std::filesystem::path(folder) / RecordingFileName(startMs, number)).string();
        // "x": never replaces a file, so a taken name moves on to the next.
        file_ = std::fopen(path_.c_str(), "wbx");
        if (file_ != nullptr) {
            return true;
        }
        // Only a taken name moves on to the next number; any other error ends the search. When all
        // numbers are taken, errno is EEXIST and path_ names the last one tried.
        if (errno != EEXIST) {
            break;
        }
    }
    Fail(errno);
    return false;
}

void LiveRecording::Write(std::span<const std::uint8_t> bytes)
{
    // Size counts bytes even when nothing is written, so offsets taken from Size() match what was
    // handed over.
    size_ += bytes.size();
    if (file_ == nullptr || failed_ || bytes.empty()) {
        return;
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
        Fail(errno);
    }
}

void LiveRecording::Flush()
{
    if (file_ != nullptr && !failed_ && std::fflush(file_) != 0) {
        Fail(errno);
    }
}

bool LiveRecording::Close()
{
    if (file_ != nullptr) {
        Flush();
        if (std::fclose(file_) != 0) {
            Fail(errno);
        }
        file_ = nullptr;
    }
    // A recording that never opened returns false when Open failed, and true otherwise.
    return !failed_;
}

void LiveRecording::Discard()
{
    // Only a file this object made is removed; after a failed Open, path_ names a file that was
    // never created.
    const bool made = file_ != nullptr;
    Close();
    if (made) {
        std::remove(path_.c_str());
    }
}

}  // namespace corvane
