// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chart/chart_series.h"

#include "model/telemetry_store.h"
#include "ui/common/cp1252_text.h"

namespace corvane {
namespace {

// Lamps count from the top bit down: lamp 0 reads mask 0x80 and lamp 2 reads 1 << 5 = 32.
constexpr int kTopBit = 7;

// A timestamp the store cannot turn into an instant still yields a point, marked kNoInstant, so
// InstantMs stays in step with Values.
std::int64_t InstantOf(const TelemetryStore& store, TimestampRef timestamp)
{
    return store.InstantOf(timestamp).value_or(kNoInstant);
}

// Only trailing spaces are chopped; leading ones stay, and a name of spaces alone becomes empty.
QString WithoutTrailingSpaces(QString text)
{
    while (text.endsWith(' ')) {
        text.chop(1);
    }
    return text;
}

// Status series read the records that carry both status bytes, in order.
template <typename ValueOf>
ChartSeries StatusSeries(const TelemetryStore& store, ChartSeries series, ValueOf valueOf)
{
    std::vector<TimestampRef> timestamps;
    // Records are numbered from 1, so slot 0 is never read. A negative status byte marks a record
    // without status, and such a record gives no point in any status series.
    for (int n = 1; n <= store.RecordCount; ++n) {
        const FrameRecord& record = store.Records[static_cast<std::size_t>(n)];
        if (record.Status1 < 0 || record.Status2 < 0) {
            continue;
        }
        series.Values.push_back(valueOf(record));
        series.InstantMs.push_back(InstantOf(store, record.Timestamp));
        timestamps.push_back(record.Timestamp);
    }
    // The closure keeps its own list of timestamp references, one per point, but reads their text
    // from the store on each call. The store must therefore outlive the series.
    series.TimestampOf = [&store, timestamps = std::move(timestamps)](std::size_t i) {
        return i < timestamps.size() ? FromCp1252(store.Text(timestamps[i])) : QString();
    };
    return series;
}

}  // namespace

ChartSeries ChannelSeries(const TelemetryStore& store, int channel)
{
    const ChannelInfo& info = store.Channels[static_cast<std::size_t>(channel)];
    ChartSeries series;
    series.Key = SeriesKey::OfChannel(channel);
    series.Name = WithoutTrailingSpaces(FromCp1252(info.Name));
    series.Unit = FromCp1252(info.Unit);
    series.Limit = store.Definition.Channels[static_cast<std::size_t>(channel)].Limit;
    const auto count =
        static_cast<std::size_t>(store.SampleCount[static_cast<std::size_t>(channel)]);
    const auto& samples = store.SampleTable[static_cast<std::size_t>(channel)];
    const auto& timestamps = store.ChannelSampleTimestamp[static_cast<std::size_t>(channel)];
    // The sample table is 1-based. With count 3, Values takes slots 1, 2 and 3, and point i sits
    // at slot i + 1.
    series.Values.assign(samples.begin() + 1,
                         samples.begin() + 1 + static_cast<std::ptrdiff_t>(count));
    series.InstantMs.reserve(count);
    for (std::size_t n = 1; n <= count; ++n) {
        series.InstantMs.push_back(InstantOf(store, timestamps[n]));
    }
    // This reads the channel's timestamp table as it stands at call time, not a copy. An index
    // past its end gives an empty text.
    series.TimestampOf = [&store, channel](std::size_t i) {
        const auto& own = store.ChannelSampleTimestamp[static_cast<std::size_t>(channel)];
        return i + 1 < own.size() ? FromCp1252(store.Text(own[i + 1])) : QString();
    };
    return series;
}

ChartSeries EdacSeries(const TelemetryStore& store)
{
    ChartSeries series;
    series.Key = SeriesKey::OfEdac();
    series.Name = "EDAC";
    series.Limit = store.Definition.EdacLimit;
    return StatusSeries(store, std::move(series),
                        [](const FrameRecord& record) { return double(record.Edac); });
}

ChartSeries StatusBitSeries(const TelemetryStore& store, StatusBit bit, const QString& name)
{
    ChartSeries series;
    series.Key = SeriesKey::OfStatusBit(bit);
    series.Name = name;
    // Each status bit is drawn as steps between 0 and 1.
    series.Steps = true;
    const int mask = 1 << (kTopBit - bit.Lamp);
    return StatusSeries(store, std::move(series), [&bit, mask](const FrameRecord& record) {
        // Byte 1 reads Status1; any other value reads Status2.
        const int status = bit.Byte == 1 ? record.Status1 : record.Status2;
        return (status & mask) != 0 ? 1.0 : 0.0;
    });
}

}  // namespace corvane
