// SPDX-License-Identifier: GPL-3.0-or-later
// Exports of the operator's chart: the chart as shown, as a PNG picture, an
// SVG drawing or a PDF document (by the file's suffix), and the points of
// the shown key range as CSV in long form.
//
// A picture carries a title above the chart, which the window's chart does
// not: the log's file name and the range shown within the series' points,
// "2008-03-28 12:00:00 - 13:30:00 UTC" on the time scale (both dates when
// it spans days) or "samples 1-3" on the sample scale.
#pragma once

#include <QByteArray>
#include <QString>

namespace corvane {

class ChannelChart;

// False when the file could not be written. `logPath` names the log the
// chart shows; empty when there is none.
bool SaveChartPicture(ChannelChart& chart, const QString& path, const QString& logPath);

// One row per shown point, "utc,series,sample,value,unit" with a header
// row, ordered by key and then by legend order; RFC 4180 quoting, CR LF
// line ends, UTF-8. utc is "YYYY-MM-DDTHH:MM:SS.mmmZ" or empty, value the
// shortest text of the value rounded to 15 significant digits ("21.7819"
// for 21.781900000000007; "5", "0.1" and "1e-07" as they are).
QByteArray ShownPointsCsv(const ChannelChart& chart);
bool SaveShownPointsCsv(const ChannelChart& chart, const QString& path);

}  // namespace corvane
