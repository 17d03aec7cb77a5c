// SPDX-License-Identifier: GPL-3.0-or-later
// The slices of a stored timestamp text ("Time " and what follows) that the
// window shows: the record view's box and the chart's time-of-day label.
#pragma once

#include <string_view>

namespace corvane {

// The record view's box: the 28 characters after the prefix.
std::string_view RecordViewTimestamp(std::string_view text);
// The chart label: the time of day, 8 characters from position 16.
std::string_view ChartTimeLabel(std::string_view text);

}  // namespace corvane
