// SPDX-License-Identifier: GPL-3.0-or-later
// Exports of the operator's chart: the chart as shown, as a PNG picture, an
// SVG drawing or a PDF document (by the file's suffix), and the points of
// the shown key range as CSV in long form.
#pragma once

#include <QByteArray>
#include <QString>

namespace corvane {

class ChannelChart;

// False when the file could not be written.
bool SaveChartPicture(ChannelChart& chart, const QString& path);

// One row per shown point, "utc,series,sample,value,unit" with a header
// row, ordered by key and then by legend order; RFC 4180 quoting, CR LF
// line ends, UTF-8. utc is "YYYY-MM-DDTHH:MM:SS.mmmZ" or empty, value the
// shortest text that reads back as the same double.
QByteArray ShownPointsCsv(const ChannelChart& chart);
bool SaveShownPointsCsv(const ChannelChart& chart, const QString& path);

}  // namespace corvane
