// SPDX-License-Identifier: GPL-3.0-or-later
// The inspector's table: one row per frame of a frame index, built when the
// view asks for it. Columns that need the frame's bytes (port, command,
// calls, PID) read it back from the log; the rest come from the index.
//
// Filtering and sorting keep a vector of frame numbers (4 bytes a frame);
// without either, rows are the frames themselves and nothing is held.
// A filter or sort that needs the frames' bytes reads the log once, in
// order; sorting counts its keys where they take few values.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "decode/ax25_header.h"
#include "decode/frame_index.h"
#include "runs/frame_log.h"

namespace corvane {

struct TelemetryStore;

enum class FrameColumn {
    Frame,
    Offset,
    Time,
    Port,
    Command,
    Length,
    Destination,
    Source,
    Pid,
    Verdict,
    Record,
};
inline constexpr int kFrameColumnCount = 11;

// What the rows are filtered by: all frames, frames with one fact, or frames
// with one reason.
struct FrameFilter {
    std::uint8_t Fact = 0;              // 0: any
    std::optional<FrameReason> Reason;  // nothing: any
    std::string CallSign;               // part of the destination or source; empty: any

    bool operator==(const FrameFilter&) const = default;
};

class FrameTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    FrameTableModel(const FrameIndex& index, const TelemetryStore& store,
                    QObject* parent = nullptr);

    // The store the index's timestamp texts and records are in.
    void SetStore(const TelemetryStore& store) { store_ = &store; }
    const TelemetryStore& Store() const { return *store_; }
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
    std::size_t TotalRows() const { return mapped_ ? rows_.size() : knownFrames_; }
    // Shows the page that holds row `position` of all rows.
    void ShowPageOf(std::size_t position);

    // The frame's bytes as read back, for the dump; nothing when unreadable.
    std::optional<ReadBackFrame> ReadFrame(std::size_t frame) const;
    // True when the last read failed (the log changed or went away).
    bool ReadFailed() const { return readFailed_; }

signals:
    void PageChanged();

private:
    static constexpr std::size_t kDefaultPageRows = 1'000'000;

    struct HeaderFields {
        std::optional<std::uint8_t> Command;
        std::optional<Ax25HeaderFields> Header;
    };
    class HeaderScan;
    class RowFrames;

    const HeaderFields& FieldsOf(std::size_t frame) const;
    QVariant CellText(std::size_t frame, FrameColumn column) const;
    bool PassesVerdict(std::size_t frame) const;
    bool Filtering() const;
    // The view is told the rows change as a whole, and the first page shows.
    template <typename ChangeRows>
    void ResetRows(ChangeRows changeRows);
    void Rebuild();
    // The rows stay those the filter passed; only their order changes.
    void Reorder();
    // Frames from `first` on that pass the filter, appended to `rows`.
    void AppendFilteredFrames(std::vector<std::uint32_t>& rows, std::size_t first) const;
    // Rows of `totalRows` on the page shown.
    int RowsOnPage(std::size_t totalRows) const;
    // By the sort column, if any. `allFrames`: nothing was filtered out and
    // the rows are not held yet.
    void SortShownRows(bool allFrames);
    void SortRows(FrameColumn column, bool ascending, bool allFrames);
    void SortByTime(bool ascending, const RowFrames& frames);
    void SortByCall(FrameColumn column, bool ascending, const RowFrames& frames);
    // Key of every row for the columns read back or looked up per frame.
    std::vector<std::uint16_t> SmallKeys(FrameColumn column, const RowFrames& frames) const;

    const FrameIndex& index_;
    const TelemetryStore* store_;
    mutable FrameLog log_;
    std::string logPath_;
    FrameFilter filter_;
    bool mapped_ = false;              // rows_ holds the frames shown
    std::vector<std::uint32_t> rows_;  // when mapped_
    std::size_t knownFrames_ = 0;      // frames of the index the rows were chosen from
    std::size_t pageRows_ = kDefaultPageRows;
    std::size_t pageStart_ = 0;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    mutable std::size_t cachedFrame_ = SIZE_MAX;
    mutable HeaderFields cachedFields_;
    mutable bool readFailed_ = false;
};

// "2 timestamp, 1 status, ..., 5 not a status frame" for the header line.
QString FrameCountsText(const FrameIndex& index);
// The facts, or else the reason, of one frame.
QString VerdictText(std::uint8_t facts, FrameReason reason);

}  // namespace corvane
