// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/reading_records.h"

namespace corvane {

// The decoder notes each reading's record as it stores it; a frame cut
// off at the end of a log goes into the last record, and so does its
// reading.
int RecordOfSample(const TelemetryStore& store, int channel, int sample)
{
    if (channel < 0 || channel >= kChannelCount || sample < 1 ||
        sample > store.SampleCount[static_cast<std::size_t>(channel)]) {
        return 0;
    }
    return store.SampleRecord[static_cast<std::size_t>(channel)][static_cast<std::size_t>(sample)];
}

int RecordOfStatusFrame(const TelemetryStore& store, int statusFrame)
{
    if (statusFrame < 1 || statusFrame > store.StatusFrameCount) {
        return 0;
    }
    return store.StatusRecord[static_cast<std::size_t>(statusFrame)];
}

int RecordOfLimitEvent(const TelemetryStore& store, const LimitEvent& event)
{
    return event.Channel == kEdacLimitIndex ? RecordOfStatusFrame(store, event.Sample)
                                            : RecordOfSample(store, event.Channel, event.Sample);
}

}  // namespace corvane
