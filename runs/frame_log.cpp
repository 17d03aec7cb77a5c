// SPDX-License-Identifier: GPL-3.0-or-later
#include "runs/frame_log.h"

#include <sys/types.h>

#include <algorithm>
#include <span>

#include "decode/telemetry_decoder.h"
#include "output/pcap_file.h"
#include "runs/decode_run.h"
#include "runs/run_host.h"

namespace corvane {
namespace {

// The window holds 1 MiB (1 << 20 bytes).
constexpr std::size_t kWindowBytes = std::size_t{1} << 20;

}  // namespace

FrameLog::~FrameLog() { Close(); }

bool FrameLog::Open(const std::string& path)
{
    // Opening drops any earlier file and its window.
    Close();
    file_ = std::fopen(path.c_str(), "rb");
    return file_ != nullptr;
}

void FrameLog::Close()
{
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    window_.clear();
    windowStart_ = 0;
    windowAtEnd_ = false;
}

bool FrameLog::LoadWindow(std::uint64_t offset)
{
    // The buffer is sized to a full window for the read and then cut to what was read.
    window_.resize(kWindowBytes);
    if (fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0) {
        window_.clear();
        return false;
    }
    const std::size_t got = std::fread(window_.data(), 1, window_.size(), file_);
    // A short read with no error is the end of the file. On an error the flag is cleared so later
    // reads can try again.
    if (got < window_.size() && std::ferror(file_) != 0) {
        std::clearerr(file_);
        window_.clear();
        return false;
    }
    window_.resize(got);
    windowStart_ = offset;
    // A window shorter than kWindowBytes reached the end of the file when it was loaded; FileGrew
    // clears it so that end is read again.
    windowAtEnd_ = got < kWindowBytes;
    return true;
}

std::optional<ReadBackFrame> FrameLog::Read(const FrameIndexEntry& entry)
{
    KissFrameReader reader;
    return Read(entry, reader);
}

std::span<const std::uint8_t> FrameLog::RawBytes(std::uint64_t offset, std::size_t size)
{
    if (file_ == nullptr) {
        return {};
    }
    // The window is reused when the offset lies inside it and the range fits or the window ends at
    // the file's end. With a window at 0 holding 1048576 bytes, a request for 1000 bytes at
    // 1048000 passes the window's end, so the window is reloaded from 1048000.
    const bool inWindow = !window_.empty() && offset >= windowStart_ &&
                          offset - windowStart_ < window_.size() &&
                          (offset + size <= windowStart_ + window_.size() || windowAtEnd_);
    if (!inWindow && !LoadWindow(offset)) {
        return {};
    }
    const auto at = static_cast<std::size_t>(offset - windowStart_);
    // The span is clipped to what the window holds past the offset, so a request near the end of
    // the file returns fewer bytes.
    return std::span(window_).subspan(at, std::min(size, window_.size() - at));
}

std::optional<ReadBackFrame> FrameLog::Read(const FrameIndexEntry& entry, KissFrameReader& reader)
{
    // Up to the longest raw frame is read. The bytes must start with FEND, otherwise the file no
    // longer matches the index.
    const auto raw = RawBytes(entry.Offset, kMaxRawFrameBytes);
    if (raw.empty() || raw[0] != FEND) {
        return std::nullopt;
    }
    return ReadFrameBack(reader, raw, entry.EscapeAtStart, entry.Length);
}

namespace {

// A run that only fills the store and the index: no files, no progress.
class IndexingHost final : public RunHost {
public:
    bool WriteTlm() const override { return false; }
    std::string CallSign() const override { return {}; }
    bool WantsFrameProgress() const override { return false; }
};

}  // namespace

bool IndexLogFile(const std::string& logPath, TelemetryStore& store, FrameIndex& index)
{
    TelemetryDecoder decoder(store);
    index.Reset();
    // The decoder adds each frame to the index while it is attached, and it is detached before the
    // decoder goes.
    decoder.SetFrameIndex(&index);
    IndexingHost host;
    const RunResult result = DecodeLogFile(decoder, host, logPath);
    decoder.SetFrameIndex(nullptr);
    // Stopped, truncated and too-long runs still count as indexed. Only a log that cannot be
    // opened or read gives false.
    return result.Outcome != RunOutcome::CannotOpenLog &&
           result.Outcome != RunOutcome::CannotReadLog;
}

FrameExportOutcome ExportFrames(const FrameIndex& index, const TelemetryStore& store,
                                const std::string& logPath, const std::string& capturePath)
{
    FrameLog log;
    if (!log.Open(logPath)) {
        return FrameExportOutcome::CannotReadLog;
    }
    PcapFile capture;
    // The log is checked first, so an unreadable log creates no capture file.
    if (!capture.Open(capturePath)) {
        return FrameExportOutcome::CannotWrite;
    }
    // One reader for all frames in order keeps the bytes an escape left
    // unwritten as the decoder had them.
    KissFrameReader reader;
    for (std::size_t row = 0; row < index.Size(); ++row) {
        const FrameIndexEntry entry = index.At(row);
        const auto frame = log.Read(entry, reader);
        if (!frame) {
            // The capture is closed on a failed read, and the frames written so far stay in it.
            capture.Close();
            return FrameExportOutcome::CannotReadLog;
        }
        // Each frame is dated by the store's instant for the entry's timestamp.
        capture.Write(frame->Bytes, store.InstantOf(entry.Timestamp));
    }
    // The outcome rests on Close's result.
    return capture.Close() ? FrameExportOutcome::Written : FrameExportOutcome::CannotWrite;
}

}  // namespace corvane
