// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/reading_records.h"

namespace corvane {
namespace {

// The n-th record whose hex line shows a frame of the kind `carries` picks.
// A frame cut off at the end of a log goes into the last record and takes
// over its hex line, so a reading counted in the store but not found by its
// hex line is the one that frame hid: it is in the last record.
template <typename Carries>
int NthRecord(const TelemetryStore& store, int n, int stored, Carries carries)
{
    if (n < 1 || n > stored) {
        return 0;
    }
    int seen = 0;
    for (int r = 1; r <= store.RecordCount; ++r) {
        if (carries(store.Records[static_cast<std::size_t>(r)]) && ++seen == n) {
            return r;
        }
    }
    return store.RecordCount;
}

}  // namespace

int RecordOfSample(const TelemetryStore& store, int channel, int sample)
{
    if (channel < 0 || channel >= kChannelCount) {
        return 0;
    }
    return NthRecord(store, sample, store.SampleCount[static_cast<std::size_t>(channel)],
                     [channel](const FrameRecord& record) {
                         return record.HexKind == HexLineKind::Data &&
                                record.HexBytes[0] == channel;
                     });
}

int RecordOfStatusFrame(const TelemetryStore& store, int statusFrame)
{
    return NthRecord(store, statusFrame, store.StatusFrameCount, [](const FrameRecord& record) {
        return record.HexKind == HexLineKind::Status;
    });
}

int RecordOfLimitEvent(const TelemetryStore& store, const LimitEvent& event)
{
    return event.Channel == kEdacLimitIndex ? RecordOfStatusFrame(store, event.Sample)
                                            : RecordOfSample(store, event.Channel, event.Sample);
}

}  // namespace corvane
