// SPDX-License-Identifier: GPL-3.0-or-later
// Who and what Corvane is, as the About window and the summary file say it.
#pragma once

namespace corvane {

inline constexpr const char* kProductName = "Corvane";
inline constexpr const char* kVersionText = "1.3";
inline constexpr const char* kReleaseDateText = "Mar 28, 2008";
inline constexpr const char* kMakerCallSign = "QX7ZB";
inline constexpr const char* kCreditText = "PACSAT MBL telemetry decoder by QX7ZB";
inline constexpr const char* kLicenceText = "Free software under the GNU GPL, version 3 or later";

}  // namespace corvane
