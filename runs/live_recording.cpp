// SPDX-License-Identifier: GPL-3.0-or-later
#include "runs/live_recording.h"

#include <cerrno>
#include <ctime>
#include <filesystem>

namespace corvane {
namespace {

constexpr std::int64_t kMsPerSecond = 1000;
// Sessions started in one second get -2, -3 ...; past this many the folder
// is taken to be unusable.
constexpr int kLargestNumber = 10000;
constexpr std::size_t kNameSize = sizeof "corvane-YYYYMMDD-HHMMSS";

}  // namespace

std::string RecordingFileName(std::int64_t startMs, int number)
{
    const std::time_t seconds = static_cast<std::time_t>(startMs / kMsPerSecond);
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    char name[kNameSize + 1] = {};
    std::strftime(name, sizeof name, "corvane-%Y%m%d-%H%M%S", &utc);
    std::string text = name;
    if (number > 1) {
        text += '-';
        text += std::to_string(number);
    }
    return text + ".kss";
}

LiveRecording::~LiveRecording() { Close(); }

bool LiveRecording::OpenAt(const std::string& path)
{
    Close();
    size_ = 0;
    path_ = path;
    file_ = std::fopen(path_.c_str(), "wbx");
    failed_ = file_ == nullptr;
    return !failed_;
}

bool LiveRecording::Open(const std::string& folder, std::int64_t startMs)
{
    Close();
    failed_ = false;
    size_ = 0;
    for (int number = 1; number <= kLargestNumber; ++number) {
        path_ = (std::filesystem::path(folder) / RecordingFileName(startMs, number)).string();
        // "x": never replaces a file, so a taken name moves on to the next.
        file_ = std::fopen(path_.c_str(), "wbx");
        if (file_ != nullptr) {
            return true;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    failed_ = true;
    return false;
}

void LiveRecording::Write(std::span<const std::uint8_t> bytes)
{
    size_ += bytes.size();
    if (file_ == nullptr || failed_ || bytes.empty()) {
        return;
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
        failed_ = true;
    }
}

void LiveRecording::Flush()
{
    if (file_ != nullptr && !failed_ && std::fflush(file_) != 0) {
        failed_ = true;
    }
}

bool LiveRecording::Close()
{
    if (file_ != nullptr) {
        Flush();
        if (std::fclose(file_) != 0) {
            failed_ = true;
        }
        file_ = nullptr;
    }
    return !failed_;
}

}  // namespace corvane
