// SPDX-License-Identifier: GPL-3.0-or-later
// A live session's recording: a new .kss file in the recording folder,
// named after the session's start in UTC (corvane-YYYYMMDD-HHMMSS.kss, then
// -2, -3 ... when the name is taken), holding the frames the session decoded.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

namespace corvane {

// The file name for a session started at `startMs` (Unix milliseconds);
// `number` 1 gives the plain name, 2 and on add "-2", "-3" ...
std::string RecordingFileName(std::int64_t startMs, int number);

class LiveRecording {
public:
    LiveRecording() = default;
    ~LiveRecording();
    LiveRecording(const LiveRecording&) = delete;
    LiveRecording& operator=(const LiveRecording&) = delete;
    LiveRecording(LiveRecording&& other) noexcept;
    LiveRecording& operator=(LiveRecording&& other) noexcept;

    // Creates the recording in `folder`; false when no file could be made
    // (Path() then names the one tried).
    bool Open(const std::string& folder, std::int64_t startMs);
    // Creates the file at `path`, which must not exist yet; false when it
    // could not be made.
    bool OpenAt(const std::string& path);
    // A failed write is remembered: Failed() stays true and writing stops.
    void Write(std::span<const std::uint8_t> bytes);
    // Hands what is written to the file system.
    void Flush();
    // Flushes and closes; false when anything of the recording was lost.
    bool Close();
    // Closes and deletes the file: a recording that never took its bytes.
    void Discard();

    const std::string& Path() const { return path_; }
    bool IsOpen() const { return file_ != nullptr; }
    // Bytes handed to Write() since Open(), lost ones included.
    std::uint64_t Size() const { return size_; }
    bool Failed() const { return failed_; }
    // The operating system's error (an errno value) that failed the
    // recording; 0 while it works.
    int Error() const { return error_; }

private:
    void Fail(int error);

    std::FILE* file_ = nullptr;
    std::string path_;
    bool failed_ = false;
    int error_ = 0;
    std::uint64_t size_ = 0;
};

}  // namespace corvane
