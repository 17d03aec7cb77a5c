// The frame counts of the last run as the statistics window shows them:
// eleven pieces of text, each with its colour.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corvane {

struct TelemetryStore;

inline constexpr std::uint32_t kTitleColour = 0x0000FF;  // RGB
inline constexpr std::uint32_t kTextColour = 0x000000;

struct ReportPiece {
    std::string Text;
    std::uint32_t Colour;  // RGB
};

std::vector<ReportPiece> StatisticsReport(const TelemetryStore& store);

}  // namespace corvane
