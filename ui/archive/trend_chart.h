// SPDX-License-Identifier: GPL-3.0-or-later
// The Archive window's trend chart: for each chosen channel (or the EDAC
// count) each bucket's min to max as a band and its mean as a line, on a
// UTC time axis, with the channel's limit lines. The bucket (pass, day or
// week) follows the zoom, so the range in view never holds more buckets
// than the chart has pixels; lines break where there were no passes.
// Moving over a bucket reads it out; a click on one names its passes.
#pragma once

#include <qcustomplot.h>
#include <QList>
#include <array>
#include <optional>
#include <vector>

#include "archive/pass_archive.h"
#include "model/spacecraft_definition.h"

namespace corvane {

// One charted channel: its buckets in each bucketing (indexed by
// TrendBucket).
struct TrendSeries {
    int Channel = 0;  // 0..6, or the EDAC count
    QString Name;
    QString Unit;
    std::optional<Limits> Limit;
    std::array<std::vector<TrendRow>, 3> Buckets;
};

class TrendChart : public QCustomPlot {
    Q_OBJECT
public:
    explicit TrendChart(QWidget* parent = nullptr);

    // The passes the buckets are made of: for the choice of bucketing and
    // the passes a bucket names.
    void SetPasses(std::vector<PassRow> passes);
    // The series to chart; the zoom stays unless `showAll`.
    void SetSeries(std::vector<TrendSeries> series, bool showAll);
    const std::vector<TrendSeries>& Series() const { return series_; }
    // Every bucket of every series in view.
    void ShowAll();

    TrendBucket Bucketing() const { return bucketing_; }
    // The buckets shown of series `k`, as its graphs hold them.
    const std::vector<TrendRow>& ShownBuckets(std::size_t k) const;
    // What the chart reads out for the bucket nearest `key` (seconds since
    // 1970), and the passes in it; empty without one.
    QString ReadoutAt(double key) const;
    QList<qint64> PassesAt(double key) const;
    // The key (seconds since 1970) where a bucket is drawn.
    double KeyOf(std::int64_t bucketMs) const;

    // "bucket,bucketing,series,count,min,mean,max,yellow,red,unit" with a
    // header row, one row per shown bucket; RFC 4180 quoting, CR LF, UTF-8.
    QByteArray BucketsCsv() const;
    // PNG, SVG or PDF by the suffix; false when it could not be written.
    bool SavePicture(const QString& path);

signals:
    void ReadoutChanged(const QString& text);
    void BucketClicked(const QList<qint64>& passes);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Nearest {
        std::size_t Series = 0;
        std::size_t Bucket = 0;
    };
    std::optional<Nearest> NearestBucket(double key) const;
    void OnKeyRangeChanged();
    void ChooseBucketing();
    void Draw();
    void DrawSeries(std::size_t k, QCPAxis* valueAxis);
    void PlaceLimitLines(const TrendSeries& series, QCPAxis* valueAxis);
    QCPAxis* ValueAxisFor(const QString& unit, std::vector<QString>& units,
                          std::vector<QCPAxis*>& axes);
    void RemoveExtraAxes();
    void FitValueAxes();

    std::vector<PassRow> passes_;
    std::vector<std::int64_t> passStarts_;
    std::vector<TrendSeries> series_;
    TrendBucket bucketing_ = TrendBucket::Pass;
    QPoint pressedAt_;
    bool drawing_ = false;
};

}  // namespace corvane
