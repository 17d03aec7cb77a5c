// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chart/plot_picture.h"

#include <qcustomplot.h>
#include <QFileInfo>
#include <QSvgGenerator>
#include <functional>

#include "ui/common/window_style.h"

namespace corvane {
namespace {

bool SaveSvg(QCustomPlot& plot, const QString& path)
{
    QSvgGenerator drawing;
    drawing.setFileName(path);
    // Drawn in the chart's pixels, as large on paper as on the screen.
    drawing.setSize(plot.size());
    drawing.setViewBox(plot.rect());
    drawing.setResolution(plot.logicalDpiX());
    drawing.setTitle(plot.window()->windowTitle());
    QCPPainter painter;
    if (!painter.begin(&drawing)) {
        return false;
    }
    painter.setMode(QCPPainter::pmVectorized);
    plot.toPainter(&painter, plot.width(), plot.height());
    return painter.end() && QFileInfo(path).size() > 0;
}

bool SaveInFormatOfSuffix(QCustomPlot& plot, const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == "svg") {
        return SaveSvg(plot, path);
    }
    if (suffix == "pdf") {
        return plot.savePdf(path, plot.width(), plot.height());
    }
    return plot.savePng(path, plot.width(), plot.height());
}

// The title takes a row above the chart while `draw` runs; the chart is
// laid out again without it.
void DrawUnderTitle(QCustomPlot& plot, const QString& title, const std::function<void()>& draw)
{
    if (title.isEmpty()) {
        draw();
        return;
    }
    QCPLayoutGrid* layout = plot.plotLayout();
    layout->insertRow(0);
    auto* element = new QCPTextElement(&plot, title, SansFont(kLargePointSize, true));
    layout->addElement(0, 0, element);
    draw();
    layout->remove(element);
    layout->simplify();
    plot.replot();
}

}  // namespace

bool SavePlotPicture(QCustomPlot& plot, const QString& path, const QString& title)
{
    bool saved = false;
    DrawUnderTitle(plot, title, [&] { saved = SaveInFormatOfSuffix(plot, path); });
    return saved;
}

}  // namespace corvane
