// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chart/chart_export.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <optional>

#include "model/timestamp_text.h"
#include "output/text_file.h"
#include "output/tlm_file.h"
#include "ui/chart/channel_chart.h"
#include "ui/chart/plot_picture.h"

namespace corvane {
namespace {

constexpr const char* kCsvHeader = "utc,series,sample,value,unit";
// A double holds 15 significant decimal digits faithfully; the digits past
// them are the rounding noise of the calibration's arithmetic.
constexpr int kCsvSignificantDigits = 15;

// The table's quoting rule; its special characters are ASCII, so the rule
// holds for the UTF-8 form of any text.
QString QuotedField(const QString& text)
{
    return QString::fromStdString(CsvField(text.toStdString()));
}

QString UtcField(std::int64_t instantMs)
{
    if (instantMs == kNoInstant) {
        return QString();
    }
    QString text = QString::fromStdString(UtcDateTimeText(instantMs));
    text.replace(' ', 'T');
    return text + "Z";
}

// Rounded to 15 significant digits first, a value that has no more keeps
// its shortest text, and one that has more loses only the noise.
QString ValueField(double value)
{
    const double rounded = QString::number(value, 'e', kCsvSignificantDigits - 1).toDouble();
    return QString::number(rounded, 'g', QLocale::FloatingPointShortest);
}

// The title names instants to the second: "YYYY-MM-DD HH:MM:SS".
constexpr qsizetype kDateLength = 10;
constexpr qsizetype kDateTimeLength = 19;
// Keys on the time scale are seconds since 1970.
constexpr double kMillisecondsPerSecond = 1000.0;

// The keys of every series' points (and of the breaks between them).
std::optional<QCPRange> DataKeys(const ChannelChart& chart)
{
    std::optional<QCPRange> keys;
    for (int i = 0; i < static_cast<int>(chart.Series().size()); ++i) {
        bool found = false;
        const QCPRange range = chart.SeriesGraph(i)->getKeyRange(found);
        if (found) {
            keys = keys ? QCPRange(std::min(keys->lower, range.lower),
                                   std::max(keys->upper, range.upper))
                        : range;
        }
    }
    return keys;
}

// The shown keys that the series cover: the room the full view leaves
// around the points, or a pan past them, names no time of the log.
std::optional<QCPRange> ShownDataKeys(const ChannelChart& chart)
{
    const std::optional<QCPRange> data = DataKeys(chart);
    const QCPRange shown = chart.xAxis->range();
    if (!data || shown.upper < data->lower || shown.lower > data->upper) {
        return std::nullopt;
    }
    return QCPRange(std::max(shown.lower, data->lower), std::min(shown.upper, data->upper));
}

QString SampleRangeText(const QCPRange& keys)
{
    const auto first = static_cast<long long>(std::ceil(keys.lower));
    const auto last = static_cast<long long>(std::floor(keys.upper));
    return first <= last ? QString("samples %1-%2").arg(first).arg(last) : QString();
}

QString DateTimeText(double key)
{
    const auto instantMs = static_cast<std::int64_t>(std::llround(key * kMillisecondsPerSecond));
    return QString::fromStdString(UtcDateTimeText(instantMs)).left(kDateTimeLength);
}

// The date is named once when the range lies within one day.
QString TimeRangeText(const QCPRange& keys)
{
    const QString from = DateTimeText(keys.lower);
    const QString to = DateTimeText(keys.upper);
    const bool oneDay = from.left(kDateLength) == to.left(kDateLength);
    return QString("%1 - %2 UTC").arg(from, oneDay ? to.mid(kDateLength + 1) : to);
}

QString ShownRangeText(const ChannelChart& chart)
{
    const std::optional<QCPRange> keys = ShownDataKeys(chart);
    if (!keys) {
        return QString();
    }
    return chart.Scale() == ChartScale::Time ? TimeRangeText(*keys) : SampleRangeText(*keys);
}

// A picture leaves the window and needs to say what it shows: the log's
// name and the range of the chart.
QString PictureTitle(const ChannelChart& chart, const QString& logPath)
{
    QStringList parts;
    if (!logPath.isEmpty()) {
        parts << QFileInfo(logPath).fileName();
    }
    const QString range = ShownRangeText(chart);
    if (!range.isEmpty()) {
        parts << range;
    }
    return parts.join(", ");
}

}  // namespace

bool SaveChartPicture(ChannelChart& chart, const QString& path, const QString& logPath)
{
    bool saved = false;
    chart.DrawAsShown([&] { saved = SavePlotPicture(chart, path, PictureTitle(chart, logPath)); });
    return saved;
}

QByteArray ShownPointsCsv(const ChannelChart& chart)
{
    const QString lineEnd = QString::fromUtf8(kLineEnd.data(), kLineEnd.size());
    QString csv = kCsvHeader + lineEnd;
    for (const ShownPoint& shown : chart.ShownPoints()) {
        const ChartSeries& series = chart.Series()[static_cast<std::size_t>(shown.Series)];
        const auto p = static_cast<std::size_t>(shown.Point);
        const QStringList fields{UtcField(series.InstantMs[p]), QuotedField(series.Name),
                                 QString::number(shown.Point + 1), ValueField(series.Values[p]),
                                 QuotedField(series.Unit)};
        csv += fields.join(',') + lineEnd;
    }
    return csv.toUtf8();
}

bool SaveShownPointsCsv(const ChannelChart& chart, const QString& path)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(ShownPointsCsv(chart)) >= 0 &&
           file.commit();
}

}  // namespace corvane
