/*
 * Turns a TelemetryStore's counts into coloured text pieces for the statistics window. The first
 * piece is a title in kTitleColour. The rest are lines in kTextColour for decoded frames, status
 * frames, each channel's samples and time frames, joined by CRLF breaks.
 */
#include "decode/statistics_report.h"

#include "decode/telemetry_store.h"

namespace corvane {

std::vector<ReportPiece> StatisticsReport(const TelemetryStore& store)
{
    const std::string lineBreak = "\r\n";
    std::vector<ReportPiece> pieces;
    pieces.push_back({"Statistics" + lineBreak + lineBreak, kTitleColour});
    pieces.push_back(
        {std::to_string(store.RecordCount) + " Telemetry Frames decoded" + lineBreak + lineBreak,
         kTextColour});
    pieces.push_back(
        {"Status Frames:" + std::to_string(store.StatusFrameCount) + lineBreak + lineBreak,
         kTextColour});
    for (int c = 0; c < kChannelCount; ++c) {
        // Only the last channel's line gets a second break, which leaves a blank line between the
        // channel block and the time-frame line.
        const bool last = c == kChannelCount - 1;
        pieces.push_back({"Data Ch #" + std::to_string(c) + " :" +
                              std::to_string(store.SampleCount[c]) + lineBreak +
                              (last ? lineBreak : ""),
                          kTextColour});
    }
    // The final piece has no line break after it.
    pieces.push_back({"Time Frames :" + std::to_string(store.TimeFrameCount), kTextColour});
    return pieces;
}

}  // namespace corvane
