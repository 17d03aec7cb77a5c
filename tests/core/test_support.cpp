#include "tests/core/test_support.h"

namespace corvane::testing {

std::string TextOf(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string TimestampOf(const TelemetryStore& store, int record)
{
    return std::string(store.Text(store.Records[static_cast<std::size_t>(record)].Timestamp));
}

std::string SampleTimestampOf(const TelemetryStore& store, int sample)
{
    return std::string(store.Text(store.SampleTimestamp[static_cast<std::size_t>(sample)]));
}

}  // namespace corvane::testing
