// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/common/timestamp_views.h"

#include "model/timestamp_text.h"

namespace corvane {
namespace {

// These positions count characters of the whole stored text, with the "Time " prefix included.
constexpr std::size_t kRecordViewLength = 28;
constexpr std::size_t kTimeOfDayStart = 16;
constexpr std::size_t kTimeOfDayLength = 8;

}  // namespace

std::string_view RecordViewTimestamp(std::string_view text)
{
    // The slice starts right after the prefix, so the record view's box never shows it.
    return TextSlice(text, kTimestampPrefix.size(), kRecordViewLength);
}

std::string_view ChartTimeLabel(std::string_view text)
{
    // Position 16 counts from the first character of the text, not from the end of the prefix.
    return TextSlice(text, kTimeOfDayStart, kTimeOfDayLength);
}

}  // namespace corvane
