// SPDX-License-Identifier: GPL-3.0-or-later
// The words a run's outcome and counts are shown in, the same in the window
// and the batch command: the address-box texts and the statistics report.
// Front ends add only colour and layout.
#pragma once

#include <string>
#include <vector>

namespace corvane {

struct RunResult;
struct TelemetryStore;
struct FramingCounts;
struct LiveCounts;

inline constexpr const char* kStatusAddressText = "PACSAT -> MBLCTL";
inline constexpr const char* kNoKissFileText = "no kiss file";
inline constexpr const char* kCannotOpenLogText = "cannot open log";
inline constexpr const char* kCannotReadLogText = "cannot read log";
inline constexpr const char* kCannotWriteText = "cannot write ";  // followed by the path
inline constexpr const char* kLogTruncatedText = "log truncated";

// "cannot write " and the path.
std::string CannotWriteText(const std::string& path);

// What the address box says about a run's end; empty for a complete run
// and for one the host stopped.
std::string OutcomeText(const RunResult& result);
// The outcome's words with the operating system's error where one is known:
// "cannot open log: No such file or directory".
std::string OutcomeWithErrorText(const RunResult& result);

// The statistics report: a title, then the frame counts.
enum class ReportPieceKind { Title, Text };

struct ReportPiece {
    std::string Text;
    ReportPieceKind Kind;
};

// The frame counts of the store; then, when the paired framing skipped a
// stretch with room for a frame, a line that says how many bytes it
// skipped; then, for each channel (and the EDAC count) with limits, how
// many of its values were yellow and red; then, for a live session, the
// counts of its framing.
std::vector<ReportPiece> StatisticsReport(const TelemetryStore& store);
std::vector<ReportPiece> StatisticsReport(const TelemetryStore& store, const FramingCounts& framing,
                                          const LiveCounts* live = nullptr);

// "N bytes between frames were skipped; --resync decodes them", or empty
// when no skipped stretch had room for a frame.
std::string SkippedBytesText(const FramingCounts& framing);

}  // namespace corvane
