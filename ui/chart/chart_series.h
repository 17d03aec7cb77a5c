// SPDX-License-Identifier: GPL-3.0-or-later
// ChartSeries: one line of the operator's chart, taken from the telemetry
// store: a channel's samples, the EDAC count of the status records, or one
// status bit of them as 0/1. Each point keeps its number on the sample scale
// (its index + 1: sample number or status frame number), its value and its
// own instant, when its timestamp text gives one. A channel and the EDAC
// count carry their limits from the store's definition.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "model/spacecraft_definition.h"

namespace corvane {

struct TelemetryStore;

// A point without a parseable time.
inline constexpr std::int64_t kNoInstant = INT64_MIN;

// Which status byte a bit series reads: 1 or 2, and lamp 0..7 (bit 7 - lamp).
struct StatusBit {
    int Byte = 1;
    int Lamp = 0;

    auto operator<=>(const StatusBit&) const = default;
};

// Names a series among all that can be charted: a channel's samples, the
// EDAC count or one status bit.
struct SeriesKey {
    enum class Kind : std::uint8_t { Channel, Edac, StatusBit };

    Kind What = Kind::Channel;
    int Channel = 0;  // of Kind::Channel
    StatusBit Bit;    // of Kind::StatusBit

    static SeriesKey OfChannel(int channel) { return {Kind::Channel, channel, {}}; }
    static SeriesKey OfEdac() { return {Kind::Edac, 0, {}}; }
    static SeriesKey OfStatusBit(StatusBit bit) { return {Kind::StatusBit, 0, bit}; }

    auto operator<=>(const SeriesKey&) const = default;
};

// Where the chart places the points of a series: at their sample numbers,
// or at the instants of their timestamps.
enum class ChartScale { Samples, Time };

struct ChartSeries {
    SeriesKey Key;
    QString Name;  // as the legend and exports show it
    QString Unit;  // empty for the EDAC count and status bits
    bool Steps = false;
    std::vector<double> Values;
    std::vector<std::int64_t> InstantMs;  // milliseconds since 1970 UTC, or kNoInstant
    // The timestamp text of point i (0-based), read from the store on demand.
    std::function<QString(std::size_t)> TimestampOf;
    std::optional<Limits> Limit;

    int PointCount() const { return static_cast<int>(Values.size()); }
};

ChartSeries ChannelSeries(const TelemetryStore& store, int channel);
ChartSeries EdacSeries(const TelemetryStore& store);
ChartSeries StatusBitSeries(const TelemetryStore& store, StatusBit bit, const QString& name);

}  // namespace corvane
