// SPDX-License-Identifier: GPL-3.0-or-later
#include "runs/run_texts.h"

#include <cstring>

#include "model/telemetry_store.h"
#include "runs/decode_run.h"
#include "runs/live_session.h"

namespace corvane {
namespace {

// All report and count text uses CRLF line breaks.
const std::string kLineBreak = "\r\n";

std::string WithoutTrailingSpaces(std::string text)
{
    // For an empty or all-space name, find_last_not_of gives npos, and npos + 1 wraps to 0, so
    // everything is erased. "Base Temp  " becomes "Base Temp".
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// "Base Temp: 3 yellow, 1 red": the values of the first `count` entries of
// `states` (from [1]) out of limits.
std::string LimitCountLine(const std::string& name,
                           const std::vector<std::optional<LimitState>>& states, int count)
{
    int yellow = 0;
    int red = 0;
    // Entry 0 is never read, so `states` must hold at least count + 1 entries. A sample with no
    // state counts as neither colour.
    for (int n = 1; n <= count; ++n) {
        if (const auto& state = states[static_cast<std::size_t>(n)]) {
            yellow += IsYellow(*state) ? 1 : 0;
            red += IsRed(*state) ? 1 : 0;
        }
    }
    return kLineBreak + WithoutTrailingSpaces(name) + ": " + std::to_string(yellow) + " yellow, " +
           std::to_string(red) + " red";
}

// One line for each channel with limits, and for the EDAC count with limits;
// empty when nothing has limits.
std::string LimitCountsText(const TelemetryStore& store)
{
    std::string lines;
    // Only channels whose definition carries a limit get a line; the others are left out entirely.
    for (int c = 0; c < kChannelCount; ++c) {
        const auto channel = static_cast<std::size_t>(c);
        if (store.Definition.Channels[channel].Limit) {
            lines += LimitCountLine(store.Channels[channel].Name, store.SampleLimit[channel],
                                    store.SampleCount[channel]);
        }
    }
    if (store.Definition.EdacLimit) {
        // EDAC values are counted over the status frames, one value per status frame.
        lines += LimitCountLine("EDAC", store.EdacLimit, store.StatusFrameCount);
    }
    // The heading and its two line breaks are added only when at least one line exists, so a store
    // without limits adds nothing.
    return lines.empty() ? lines : kLineBreak + kLineBreak + "Samples out of limits:" + lines;
}

}  // namespace

std::string CannotWriteText(const std::string& path) { return kCannotWriteText + path; }

std::string OutcomeText(const RunResult& result)
{
    // Complete and Stopped both leave the address box empty.
    switch (result.Outcome) {
        case RunOutcome::Complete:
        case RunOutcome::Stopped: return {};
        case RunOutcome::Truncated: return kLogTruncatedText;
        case RunOutcome::NoKissFile: return kNoKissFileText;
        case RunOutcome::CannotOpenLog: return kCannotOpenLogText;
        case RunOutcome::CannotReadLog: return kCannotReadLogText;
        case RunOutcome::CannotWrite: return CannotWriteText(result.FailedPath);
    }
    // Reached only by a value outside the listed outcomes.
    return {};
}

std::string OutcomeWithErrorText(const RunResult& result)
{
    const std::string words = OutcomeText(result);
    // An Error of 0 means none is known, so only the words are shown; otherwise the strerror text
    // follows a colon.
    return result.Error == 0 ? words : words + ": " + std::strerror(result.Error);
}

std::vector<ReportPiece> StatisticsReport(const TelemetryStore& store)
{
    std::vector<ReportPiece> pieces;
    pieces.push_back({"Statistics" + kLineBreak + kLineBreak, ReportPieceKind::Title});
    pieces.push_back(
        {std::to_string(store.RecordCount) + " Telemetry Frames decoded" + kLineBreak + kLineBreak,
         ReportPieceKind::Text});
    pieces.push_back(
        {"Status Frames:" + std::to_string(store.StatusFrameCount) + kLineBreak + kLineBreak,
         ReportPieceKind::Text});
    // The last channel line gets a second break, which leaves a blank line before the time frames
    // count.
    for (int c = 0; c < kChannelCount; ++c) {
        const bool last = c == kChannelCount - 1;
        pieces.push_back({"Data Ch #" + std::to_string(c) + " :" +
                              std::to_string(store.SampleCount[c]) + kLineBreak +
                              (last ? kLineBreak : ""),
                          ReportPieceKind::Text});
    }
    pieces.push_back(
        {"Time Frames :" + std::to_string(store.TimeFrameCount), ReportPieceKind::Text});
    return pieces;
}

std::string SkippedBytesText(const FramingCounts& framing)
{
    // Bytes skipped in stretches with no room for a frame give no text, however many there were.
    if (!framing.SkippedRoomForFrame) {
        return {};
    }
    return std::to_string(framing.SkippedBytes) +
           " bytes between frames were skipped; --resync decodes them";
}

std::vector<ReportPiece> StatisticsReport(const TelemetryStore& store, const FramingCounts& framing,
                                          const LiveCounts* live)
{
    std::vector<ReportPiece> pieces = StatisticsReport(store);
    const std::string skipped = SkippedBytesText(framing);
    // Pieces follow a fixed order: counts, skipped bytes, limit counts, live framing.
    if (!skipped.empty()) {
        pieces.push_back({kLineBreak + kLineBreak + skipped, ReportPieceKind::Text});
    }
    if (std::string limits = LimitCountsText(store); !limits.empty()) {
        pieces.push_back({std::move(limits), ReportPieceKind::Text});
    }
    if (live != nullptr) {
        // Each line starts with its own CRLF, and the label runs straight into the number, as in
        // "Cut frames:3".
        const auto line = [](const char* label, std::uint64_t count) {
            return kLineBreak + label + std::to_string(count);
        };
        // The extra break in front leaves a blank line between the earlier pieces and the live
        // counts.
        pieces.push_back({kLineBreak + line("Frames received:", live->Frames) +
                              line("Empty frames:", live->Framing.EmptyFrames) +
                              line("Cut frames:", live->Framing.CutFrames) +
                              line("Too long frames:", live->Framing.TooLongFrames) +
                              line("Bytes before a first FEND:", live->Framing.DroppedBytes) +
                              line("Bytes skipped between frames:", live->Framing.SkippedBytes),
                          ReportPieceKind::Text});
    }
    return pieces;
}

}  // namespace corvane
