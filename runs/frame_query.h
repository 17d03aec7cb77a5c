// SPDX-License-Identifier: GPL-3.0-or-later
// FrameQuery: the frames of a frame index as the rows of a table, filtered
// by a fact, a reason or part of a call, and sorted by any column. The
// header fields of a frame (KISS command, AX.25 calls and PID) are read
// back from its log.
//
// Rows are a vector of frame numbers (4 bytes a frame); without a filter or
// a sort the rows are the frames themselves and nothing is held. A filter
// or sort that needs the frames' bytes reads the log once, in order;
// sorting counts its keys where they take few values. Texts sort by their
// characters' code points.
#pragma once

#include <cstddef>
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
// with one reason; and part of a call.
struct FrameFilter {
    std::uint8_t Fact = 0;              // 0: any
    std::optional<FrameReason> Reason;  // nothing: any
    // UTF-8; found in the destination or the source whatever the case of
    // either (Unicode's simple case folding: "ſ" finds an "S"); empty: any.
    std::string CallSign;

    bool operator==(const FrameFilter&) const = default;
};

struct FrameSort {
    FrameColumn Column = FrameColumn::Frame;
    bool Ascending = true;

    bool operator==(const FrameSort&) const = default;
};

// A frame's header as read back: the KISS command byte, and the AX.25
// header when the frame holds one.
struct FrameHeaderFields {
    std::optional<std::uint8_t> Command;
    std::optional<Ax25HeaderFields> Header;
};

class FrameQuery {
public:
    FrameQuery(const FrameIndex& index, const TelemetryStore& store);

    // The store the index's timestamp texts are in.
    void SetStore(const TelemetryStore& store) { store_ = &store; }
    const TelemetryStore& Store() const { return *store_; }
    const FrameIndex& Index() const { return index_; }
    // The log the frames are read back from; false when it cannot be opened.
    bool SetLog(const std::string& path);
    // The log has grown (a live recording).
    void LogGrew();

    // The rows chosen afresh from every frame of the index.
    void Rebuild();
    // The rows stay when `filter` is the one in place.
    void SetFilter(FrameFilter filter);
    const FrameFilter& Filter() const { return filter_; }
    bool Filtering() const;
    // Nothing: frame order. The rows a filter passed stay; only their
    // order changes.
    void SetSort(std::optional<FrameSort> sort);
    const std::optional<FrameSort>& Sort() const { return sort_; }
    bool Sorted() const { return sort_.has_value(); }

    // Frames were appended to the index since the rows were chosen.
    bool HasNewFrames() const { return index_.Size() > knownFrames_; }
    // The rows that the new frames add after the others, and the count of
    // rows with them; for a query in frame order.
    struct NewRows {
        std::vector<std::uint32_t> Frames;
        std::size_t RowCount = 0;
    };
    NewRows FindNewRows() const;
    void TakeNewRows(const NewRows& rows);

    std::size_t RowCount() const { return mapped_ ? rows_.size() : knownFrames_; }
    // The frame number (from 0) of `row`, and the row of `frame` (nothing
    // when filtered out).
    std::size_t FrameAt(std::size_t row) const { return mapped_ ? rows_[row] : row; }
    std::optional<std::size_t> RowOf(std::size_t frame) const;

    // The frame's bytes as read back; nothing when unreadable.
    std::optional<ReadBackFrame> ReadFrame(std::size_t frame) const;
    // The header fields of `frame`, read back; the last one asked is kept.
    const FrameHeaderFields& FieldsOf(std::size_t frame) const;
    // True when the last read failed (the log changed or went away).
    bool ReadFailed() const { return readFailed_; }

private:
    class HeaderScan;
    class RowFrames;

    bool PassesVerdict(std::size_t frame) const;
    void AppendFilteredFrames(std::vector<std::uint32_t>& rows, std::size_t first) const;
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
    std::optional<FrameSort> sort_;
    bool mapped_ = false;              // rows_ holds the frames shown
    std::vector<std::uint32_t> rows_;  // when mapped_
    std::size_t knownFrames_ = 0;      // frames of the index the rows were chosen from
    mutable std::size_t cachedFrame_ = SIZE_MAX;
    mutable FrameHeaderFields cachedFields_;
    mutable bool readFailed_ = false;
};

}  // namespace corvane
