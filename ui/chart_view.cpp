// The view of ChannelChart: what follows a change of the key range, and the
// markers that are drawn only while points stand apart.
#include <algorithm>
#include <cmath>

#include "ui/channel_chart.h"

namespace corvane {
namespace {

constexpr double kMarkerSize = 5.0;
// Markers closer than this, in pixels, would merge into a solid band.
constexpr double kMarkerSpacing = 2 * kMarkerSize;

// Whether most neighbouring points of `graph` within the key range lie at
// least kMarkerSpacing pixels apart.
bool PointsStandApart(const QCPGraph& graph, double plotWidth)
{
    const QCPAxis* keys = graph.keyAxis();
    const auto data = graph.data();
    const auto begin = data->findBegin(keys->range().lower, false);
    const auto end = data->findEnd(keys->range().upper, false);
    const auto shown = static_cast<double>(end - begin);
    // The gaps between n points sum to at most the plot's width, so when n
    // is large more than half of them must be narrow.
    if (shown < 2 || shown > 2 * plotWidth / kMarkerSpacing + 1) {
        return shown == 1;
    }
    std::vector<double> gaps;
    for (auto it = begin + 1; it != end; ++it) {
        if (!std::isnan(it->value) && !std::isnan((it - 1)->value)) {
            gaps.push_back(
                std::abs(keys->coordToPixel(it->key) - keys->coordToPixel((it - 1)->key)));
        }
    }
    if (gaps.empty()) {
        return true;
    }
    const auto middle = gaps.begin() + static_cast<std::ptrdiff_t>(gaps.size() / 2);
    std::nth_element(gaps.begin(), middle, gaps.end());
    return *middle >= kMarkerSpacing;
}

}  // namespace

void ChannelChart::UpdateMarkers()
{
    const double plotWidth = std::max(1, axisRect()->width() > 0 ? axisRect()->width() : width());
    for (QCPGraph* graph : graphs_) {
        const bool marked = PointsStandApart(*graph, plotWidth);
        graph->setScatterStyle(marked ? QCPScatterStyle(QCPScatterStyle::ssDisc, kMarkerSize)
                                      : QCPScatterStyle(QCPScatterStyle::ssNone));
    }
}

void ChannelChart::OnKeyRangeChanged()
{
    UpdateMarkers();
    UpdateTimeAxisLabel();
}

}  // namespace corvane
