// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chart/chart_export.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSvgGenerator>

#include "model/timestamp_text.h"
#include "output/text_file.h"
#include "output/tlm_file.h"
#include "ui/chart/channel_chart.h"

namespace corvane {
namespace {

constexpr const char* kCsvHeader = "utc,series,sample,value,unit";

bool SaveSvg(ChannelChart& chart, const QString& path)
{
    QSvgGenerator drawing;
    drawing.setFileName(path);
    // Drawn in the chart's pixels, as large on paper as on the screen.
    drawing.setSize(chart.size());
    drawing.setViewBox(chart.rect());
    drawing.setResolution(chart.logicalDpiX());
    drawing.setTitle(chart.window()->windowTitle());
    QCPPainter painter;
    if (!painter.begin(&drawing)) {
        return false;
    }
    painter.setMode(QCPPainter::pmVectorized);
    chart.toPainter(&painter, chart.width(), chart.height());
    return painter.end() && QFileInfo(path).size() > 0;
}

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

}  // namespace

bool SaveChartPicture(ChannelChart& chart, const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    bool saved = false;
    chart.DrawAsShown([&] {
        if (suffix == "svg") {
            saved = SaveSvg(chart, path);
        } else if (suffix == "pdf") {
            saved = chart.savePdf(path, chart.width(), chart.height());
        } else {
            saved = chart.savePng(path, chart.width(), chart.height());
        }
    });
    return saved;
}

QByteArray ShownPointsCsv(const ChannelChart& chart)
{
    const QString lineEnd = QString::fromUtf8(kLineEnd.data(), kLineEnd.size());
    QString csv = kCsvHeader + lineEnd;
    for (const ShownPoint& shown : chart.ShownPoints()) {
        const ChartSeries& series = chart.Series()[static_cast<std::size_t>(shown.Series)];
        const auto p = static_cast<std::size_t>(shown.Point);
        const QStringList fields{
            UtcField(series.InstantMs[p]), QuotedField(series.Name),
            QString::number(shown.Point + 1),
            QString::number(series.Values[p], 'g', QLocale::FloatingPointShortest),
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
