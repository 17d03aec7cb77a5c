// SPDX-License-Identifier: GPL-3.0-or-later
// The inspector's table: one row per frame of a frame index, built when the
// view asks for it. Columns that need the frame's bytes (port, command,
// calls, PID) read it back from the log; the rest come from the index.
//
// The rows, their filter and their order are a FrameQuery's; the model
// shows them a page at a time and words their cells.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>

#include "runs/frame_query.h"

namespace corvane {

struct TelemetryStore;

class FrameTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    FrameTableModel(const FrameIndex& index, const TelemetryStore& store,
                    QObject* parent = nullptr);

    // The store the index's timestamp texts and records are in.
    void SetStore(const TelemetryStore& store) { query_.SetStore(store); }
    const TelemetryStore& Store() const { return query_.Store(); }
    // The log the frames are read back from; ReadFailed() tells when it
    // cannot be opened.
    void SetLog(const std::string& path);
    // The index was reset or filled anew: every row is built again.
    void Reload();
    // Frames were appended to the index (a live session).
    void FramesAppended();

    void SetFilter(FrameFilter filter);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Frame number (from 0) shown in `row`, and the row showing `frame`
    // (-1 when filtered out); the page that holds the frame is shown first.
    std::size_t FrameAt(int row) const;
    int RowOf(std::size_t frame);

    // A view measures every row it is given, so the rows come in pages.
    void SetPageRows(std::size_t rows);
    std::size_t PageStart() const { return pageStart_; }
    std::size_t PageRows() const { return pageRows_; }
    std::size_t TotalRows() const { return query_.RowCount(); }
    // Shows the page that holds row `position` of all rows.
    void ShowPageOf(std::size_t position);

    // The frame's bytes as read back, for the dump; nothing when unreadable.
    std::optional<ReadBackFrame> ReadFrame(std::size_t frame) const
    {
        return query_.ReadFrame(frame);
    }
    // True when the last read failed (the log changed or went away).
    bool ReadFailed() const { return query_.ReadFailed(); }

signals:
    void PageChanged();

private:
    static constexpr std::size_t kDefaultPageRows = 1'000'000;

    QVariant CellText(std::size_t frame, FrameColumn column) const;
    // The view is told the rows change as a whole, and the first page shows.
    template <typename ChangeRows>
    void ResetRows(ChangeRows changeRows);
    // Rows of `totalRows` on the page shown.
    int RowsOnPage(std::size_t totalRows) const;

    FrameQuery query_;
    std::size_t pageRows_ = kDefaultPageRows;
    std::size_t pageStart_ = 0;
};

// "2 timestamp, 1 status, ..., 5 not a status frame" for the header line.
QString FrameCountsText(const FrameIndex& index);
// The facts, or else the reason, of one frame.
QString VerdictText(std::uint8_t facts, FrameReason reason);

}  // namespace corvane
