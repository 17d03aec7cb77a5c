// SPDX-License-Identifier: GPL-3.0-or-later
// The frame query behind the inspector's table: the call filter finds a
// call whatever its case, as Unicode's case folding does; time sorts by
// instant and then by the texts' characters; frames without a value stay
// last in either order; frames appended to the index add rows after the
// others.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decode/frame_index.h"
#include "decode/telemetry_decoder.h"
#include "runs/frame_log.h"
#include "runs/frame_query.h"
#include "tests/core/test_support.h"

namespace corvane {
namespace {

using testing::Bytes;
using testing::Concat;
using testing::DataFrame;
using testing::StatusFrame;
using testing::TimestampFrame;

// Frames 0 to 7: four timestamps (two with an instant, the later first;
// two texts without one, 0xFF and 0x80 first, U+00FF and U+20AC), status
// frames to MBLCTL from three sources, and a data frame. Only the status
// frames carry an AX.25 header.
Bytes MixedLog()
{
    return Concat({
        TimestampFrame("Time 2008-03-28 12:00:00 UTC"),
        StatusFrame({.source = "PACSAT"}),
        TimestampFrame("Time 2008-03-28 11:00:00 UTC"),
        StatusFrame({.source = "KILO"}),
        TimestampFrame("\xFF no time"),
        DataFrame(1, 10),
        TimestampFrame("\x80 no time"),
        StatusFrame({.source = "SKYWAV"}),
    });
}

FrameFilter CallFilter(std::string call)
{
    FrameFilter filter;
    filter.CallSign = std::move(call);
    return filter;
}

class FrameQueryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        log = MixedLog();
        path = dir.File("pass.kss");
        testing::WriteFileBytes(path, log);
        ASSERT_TRUE(IndexLogFile(path, *store, index));
        ASSERT_EQ(index.Size(), 8u);
        ASSERT_TRUE(query.SetLog(path));
        query.Rebuild();
    }

    std::vector<std::size_t> Rows() const
    {
        std::vector<std::size_t> frames;
        for (std::size_t row = 0; row < query.RowCount(); ++row) {
            frames.push_back(query.FrameAt(row));
        }
        return frames;
    }

    testing::ScratchDir dir;
    std::unique_ptr<TelemetryStore> store = testing::NewStore();
    FrameIndex index;
    FrameQuery query{index, *store};
    Bytes log;
    std::string path;
};

TEST_F(FrameQueryTest, CallFilterFindsACallWhateverItsCase)
{
    const struct {
        const char* wanted;
        std::vector<std::size_t> frames;
    } cases[] = {
        {"", {0, 1, 2, 3, 4, 5, 6, 7}},
        {"kilo", {3}},
        {"\xE2\x84\xAA"
         "ILO",
         {3}},  // KELVIN SIGN folds to "k"
        {"pac\xC5\xBF"
         "at",
         {1}},  // LONG S folds to "s"
        {"Sky", {7}},
        {"mblctl", {1, 3, 7}},
        {"\xC3\xA9", {}},  // folds to no ASCII letter: no call holds it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wanted);
        query.SetFilter(CallFilter(c.wanted));
        EXPECT_EQ(Rows(), c.frames);
        EXPECT_EQ(query.RowOf(3).has_value(),
                  std::find(c.frames.begin(), c.frames.end(), 3u) != c.frames.end());
    }
}

TEST_F(FrameQueryTest, SortsInEitherOrderWithFramesWithoutAValueLast)
{
    const struct {
        FrameColumn column;
        bool ascending;
        std::vector<std::size_t> frames;
    } cases[] = {
        // Instants first, then texts by their characters: U+00FF before U+20AC.
        {FrameColumn::Time, true, {2, 3, 0, 1, 4, 5, 6, 7}},
        {FrameColumn::Time, false, {6, 7, 4, 5, 0, 1, 2, 3}},
        // Only the status frames have an AX.25 header, and so a source.
        {FrameColumn::Source, true, {3, 1, 7, 0, 2, 4, 5, 6}},
        {FrameColumn::Source, false, {7, 1, 3, 0, 2, 4, 5, 6}},
        {FrameColumn::Frame, false, {7, 6, 5, 4, 3, 2, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.column) * 2 + c.ascending);
        query.SetSort(FrameSort{c.column, c.ascending});
        EXPECT_EQ(Rows(), c.frames);
    }
    // A sort keeps the rows a filter passed.
    query.SetFilter(CallFilter("mblctl"));
    query.SetSort(FrameSort{FrameColumn::Time, false});
    EXPECT_EQ(Rows(), (std::vector<std::size_t>{7, 1, 3}));
    query.SetSort(std::nullopt);
    EXPECT_EQ(Rows(), (std::vector<std::size_t>{1, 3, 7}));
}

TEST_F(FrameQueryTest, FramesAppendedToTheIndexAddRowsAfterTheOthers)
{
    TelemetryDecoder decoder(*store);
    decoder.SetFrameIndex(&index);
    index.Reset();
    decoder.Begin();
    const std::size_t half = MixedLog().size() / 2;
    decoder.Push(std::span(log).first(half));
    query.SetFilter(CallFilter("mblctl"));
    EXPECT_EQ(Rows(), std::vector<std::size_t>{1});
    EXPECT_FALSE(query.HasNewFrames());

    decoder.Push(std::span(log).subspan(half));
    decoder.Finish();
    ASSERT_TRUE(query.HasNewFrames());
    const FrameQuery::NewRows added = query.FindNewRows();
    EXPECT_EQ(added.RowCount, 3u);
    EXPECT_EQ(Rows(), std::vector<std::size_t>{1});
    query.TakeNewRows(added);
    EXPECT_FALSE(query.HasNewFrames());
    EXPECT_EQ(Rows(), (std::vector<std::size_t>{1, 3, 7}));
}

}  // namespace
}  // namespace corvane
