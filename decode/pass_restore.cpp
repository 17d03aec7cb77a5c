// SPDX-License-Identifier: GPL-3.0-or-later
#include "decode/pass_restore.h"

#include <algorithm>

namespace corvane {
namespace {

// Tables are filled at positions 1..count, so a count equal to kTableCapacity is still accepted.
bool WithinTable(std::size_t count) { return count <= static_cast<std::size_t>(kTableCapacity); }

// Checks every count and cross-reference in the pass before anything is written, so RestorePass
// either restores all of it or leaves the store as ResetRun() left it.
bool Fits(const ArchivedPass& pass)
{
    const std::size_t timestamps = pass.Timestamps.size();
    // A frame reference must name a record in 1..RecordCount and a timestamp index from 0 to the
    // number of archived timestamps.
    const auto fitsFrame = [&](int record, std::uint32_t timestamp) {
        return record >= 1 && record <= pass.RecordCount && timestamp <= timestamps;
    };
    // RecordCount is tested for a negative value first, so the size_t cast after it cannot turn a
    // negative count into a huge one.
    if (pass.RecordCount < 0 || !WithinTable(static_cast<std::size_t>(pass.RecordCount)) ||
        !WithinTable(pass.StatusFrames.size()) || !WithinTable(timestamps)) {
        return false;
    }
    for (const auto& samples : pass.Samples) {
        if (!WithinTable(samples.size()) ||
            !std::all_of(samples.begin(), samples.end(), [&](const ArchivedSample& sample) {
                return fitsFrame(sample.Record, sample.Timestamp);
            })) {
            return false;
        }
    }
    if (!std::all_of(pass.StatusFrames.begin(), pass.StatusFrames.end(),
                     [&](const ArchivedStatus& status) {
                         return fitsFrame(status.Record, status.Timestamp);
                     })) {
        return false;
    }
    // A limit event's Sample is a 1-based index into the status frames when its channel is
    // kEdacLimitIndex, and into that channel's samples otherwise.
    return std::all_of(
        pass.LimitEvents.begin(), pass.LimitEvents.end(), [&](const LimitEvent& event) {
            const std::size_t count =
                event.Channel == kEdacLimitIndex
                    ? pass.StatusFrames.size()
                    : pass.Samples[static_cast<std::size_t>(event.Channel)].size();
            return event.Channel >= 0 && event.Channel <= kEdacLimitIndex && event.Sample >= 1 &&
                   static_cast<std::size_t>(event.Sample) <= count &&
                   event.Timestamp.Index <= timestamps;
        });
}

// Archived samples are 0-based and the store's tables are 1-based, so sample n-1 goes to position
// n.
void RestoreSamples(const ArchivedPass& pass, TelemetryStore& store)
{
    for (std::size_t c = 0; c < pass.Samples.size(); ++c) {
        const auto& samples = pass.Samples[c];
        for (std::size_t n = 1; n <= samples.size(); ++n) {
            const ArchivedSample& sample = samples[n - 1];
            store.SampleTable[c][n] = sample.Value;
            store.ChannelSampleTimestamp[c][n] = {sample.Timestamp};
            store.SampleRecord[c][n] = static_cast<std::int16_t>(sample.Record);
            store.SampleRaw[c][n] = sample.Raw;
            store.SampleLimit[c][n] = sample.State;
        }
        store.SampleCount[c] = static_cast<std::int16_t>(samples.size());
    }
}

// The shared sample timestamps: the n-th sample's of whichever channel
// stored its n-th sample last, as the decode leaves them.
void RestoreSharedSampleTimestamps(const ArchivedPass& pass, TelemetryStore& store)
{
    std::size_t longest = 0;
    for (const auto& samples : pass.Samples) {
        longest = std::max(longest, samples.size());
    }
    // For each position n, the channel whose n-th sample has the highest record wins, and ties go
    // to the later channel because of >=. For example, if channels 0, 1 and 2 have records 10, 7
    // and 10 at n = 3, channel 2's timestamp is kept. Fits() allows records of 1 or more only, so
    // the first channel with an n-th sample always writes.
    for (std::size_t n = 1; n <= longest; ++n) {
        int lastRecord = 0;
        for (const auto& samples : pass.Samples) {
            if (n <= samples.size() && samples[n - 1].Record >= lastRecord) {
                lastRecord = samples[n - 1].Record;
                store.SampleTimestamp[n] = {samples[n - 1].Timestamp};
            }
        }
    }
}

void RestoreStatusFrames(const ArchivedPass& pass, TelemetryStore& store)
{
    for (std::size_t n = 1; n <= pass.StatusFrames.size(); ++n) {
        store.StatusRecord[n] = static_cast<std::int16_t>(pass.StatusFrames[n - 1].Record);
        store.EdacLimit[n] = pass.StatusFrames[n - 1].State;
    }
    store.StatusFrameCount = static_cast<std::int16_t>(pass.StatusFrames.size());
}

// Each record as its frames left it. Every frame opens a record but one
// cut off by the end of the log, which joins the last; there the status
// frame is taken as the later one.
void RestoreRecords(const ArchivedPass& pass, TelemetryStore& store)
{
    // Samples are written before status frames. A record shared by both therefore ends with the
    // status frame's timestamp, hex kind and hex bytes, while its sample values stay.
    for (std::size_t c = 0; c < pass.Samples.size(); ++c) {
        for (const ArchivedSample& sample : pass.Samples[c]) {
            FrameRecord& record = store.Records[static_cast<std::size_t>(sample.Record)];
            record.Timestamp = {sample.Timestamp};
            record.Value[c] = sample.Value;
            record.HexKind = HexLineKind::Data;
            // A data hex line holds the channel number and the raw byte, with two zero bytes after
            // them.
            record.HexBytes = {static_cast<std::uint8_t>(c), sample.Raw, 0, 0};
        }
    }
    for (const ArchivedStatus& status : pass.StatusFrames) {
        FrameRecord& record = store.Records[static_cast<std::size_t>(status.Record)];
        record.Timestamp = {status.Timestamp};
        record.Edac = status.Edac;
        record.Status1 = status.Status1;
        record.Status2 = status.Status2;
        record.HexKind = HexLineKind::Status;
        record.HexBytes = status.Payload;
    }
    store.RecordCount = static_cast<std::int16_t>(pass.RecordCount);
}

}  // namespace

RestoreOutcome RestorePass(const ArchivedPass& pass, TelemetryStore& store)
{
    // The store is reset before the check, so a pass that does not fit leaves the store empty
    // rather than holding the previous run.
    store.ResetRun();
    if (!Fits(pass)) {
        return RestoreOutcome::DoesNotFit;
    }
    store.Definition = pass.Definition;
    store.Channels = pass.Channels;
    // Timestamps are added in archive order, the order the timestamp indices in samples, status
    // frames and events refer to.
    for (const ArchivedTimestamp& timestamp : pass.Timestamps) {
        store.AddTimestamp(timestamp.Text, timestamp.Form, timestamp.InstantMs);
    }
    RestoreSamples(pass, store);
    RestoreSharedSampleTimestamps(pass, store);
    RestoreStatusFrames(pass, store);
    RestoreRecords(pass, store);
    store.TimeFrameCount = static_cast<std::int16_t>(pass.TimeFrameCount);
    store.LimitEvents = pass.LimitEvents;
    return RestoreOutcome::Restored;
}

}  // namespace corvane
