// SPDX-License-Identifier: GPL-3.0-or-later
// The live framing: every FEND ends a frame and opens the next, a FEND
// clears an escape, empty frames are skipped, bytes before a connection's
// first FEND and frames a connection or the end cuts off are dropped, and
// too-long frames are handed to the reject sink whole.
#include <gtest/gtest.h>

#include "decode/resync_framer.h"
#include "tests/support/kiss_log.h"

namespace corvane::testing {
namespace {

struct Framed {
    std::vector<Bytes> frames;
    std::vector<std::uint64_t> offsets;
    FramingCounts counts;
    Bytes rejects;
};

// Appends rather than replaces, so every call the framer makes to the sink adds to one run of
// bytes that a test can compare with the whole rejected frame.
void CollectReject(void* context, std::span<const std::uint8_t> bytes)
{
    auto& rejects = *static_cast<Bytes*>(context);
    rejects.insert(rejects.end(), bytes.begin(), bytes.end());
}

// Feeds `stream` in pieces of `chunk` bytes (0: in one piece), starting a
// new connection before each offset in `breaks`, then ends the stream.
Framed Frame(const Bytes& stream, std::size_t chunk, const std::vector<std::size_t>& breaks = {})
{
    Framed out;
    ResyncFramer framer;
    framer.SetRejectSink(&CollectReject, &out.rejects);
    std::size_t at = 0;
    while (at < stream.size()) {
        // The piece ends `chunk` bytes past `at`, or at the stream's end for chunk 0. A break
        // inside the piece then shortens it, so every break falls at the start of some piece and
        // StartConnection runs before that byte is fed. E.g. chunk 3 with break 6 gives pieces
        // 0–2, 3–5, then StartConnection, then 6–8.
        std::size_t end = chunk == 0 ? stream.size() : std::min(stream.size(), at + chunk);
        for (const std::size_t b : breaks) {
            if (b == at) {
                framer.StartConnection();
            }
            if (b > at && b < end) {
                end = b;
            }
        }
        std::size_t used = 0;
        // Feed reports in `used` how many bytes it took, which may be fewer than were offered.
        // `at` advances by `used` only, so the rest is offered again on the next pass.
        const auto event = framer.Feed(stream.data() + at, end - at, used);
        at += used;
        // A finished frame's content and offset are copied right after the Frame event, before the
        // framer is fed again.
        if (event == ResyncFramer::Event::Frame) {
            out.frames.emplace_back(framer.Content().begin(), framer.Content().end());
            out.offsets.push_back(framer.FrameOffset());
        }
    }
    // Ending the stream is a StartConnection, so a frame still open at the end is counted as cut,
    // as the FrameOpenAtTheEnd case expects.
    framer.StartConnection();
    out.counts = framer.Counts();
    return out;
}

struct FramingCase {
    const char* name;
    Bytes stream;
    std::vector<Bytes> frames;
    std::uint64_t empty = 0;
    std::uint64_t cut = 0;
    std::uint64_t tooLong = 0;
    std::uint64_t dropped = 0;
    std::vector<std::size_t> breaks = {};
};

class ResyncFramerTest : public ::testing::TestWithParam<FramingCase> {};

TEST_P(ResyncFramerTest, GivesTheFramesAndCountsInAnyPieces)
{
    const FramingCase& c = GetParam();
    // The same stream fed in one piece, byte by byte, and three bytes at a time must give the same
    // frames and counts. So no result may depend on where a Feed call begins or ends.
    for (const std::size_t chunk : {std::size_t{0}, std::size_t{1}, std::size_t{3}}) {
        SCOPED_TRACE("pieces of " + std::to_string(chunk));
        const Framed framed = Frame(c.stream, chunk, c.breaks);
        EXPECT_EQ(framed.frames, c.frames);
        EXPECT_EQ(framed.counts.EmptyFrames, c.empty);
        EXPECT_EQ(framed.counts.CutFrames, c.cut);
        EXPECT_EQ(framed.counts.TooLongFrames, c.tooLong);
        EXPECT_EQ(framed.counts.DroppedBytes, c.dropped);
    }
}

// Two-byte contents with no FEND or FESC in them, so they pass through the framer unchanged.
const Bytes A{0x00, 0x41}, B{0x00, 0x42};

// In DoubledFends, the two leading FENDs give one empty frame and the three between A and B give
// two, 3 in all. 511 content bytes fit and 512 are counted as too long. In the last case the break
// at 6 falls on the DC after a FESC. The open frame 01 DB is cut there, and the new connection
// drops DC 02 before its first FEND, 2 bytes, rather than reading DC as an escaped FEND.
INSTANTIATE_TEST_SUITE_P(
    Streams, ResyncFramerTest,
    ::testing::Values(
        FramingCase{"OneFrame", {0xC0, 0x01, 0x02, 0xC0}, {{0x01, 0x02}}},
        FramingCase{"FramesSharingAFend", Concat({{0xC0}, A, {0xC0}, B, {0xC0}}), {A, B}},
        FramingCase{"DoubledFendsAreEmptyFrames",
                    Concat({{0xC0, 0xC0}, A, {0xC0, 0xC0, 0xC0}, B, {0xC0}}),
                    {A, B},
                    3},
        FramingCase{"StartInMidFrameDropsUpToTheFirstFend",
                    Concat({{0x41, 0x42, 0xC0}, A, {0xC0}}),
                    {A},
                    0,
                    0,
                    0,
                    2},
        FramingCase{"EscapesAreUndone",
                    {0xC0, 0x00, 0xDB, 0xDC, 0x05, 0xDB, 0xDD, 0xDC, 0xDD, 0xC0},
                    {{0x00, 0xC0, 0x05, 0xDB, 0xDC, 0xDD}}},
        FramingCase{
            "FendClearsAPendingEscape", {0xC0, 0x01, 0xDB, 0xC0, 0xDC, 0xC0}, {{0x01}, {0xDC}}},
        FramingCase{
            "FescBeforeAnOrdinaryByteIsDropped", {0xC0, 0x01, 0xDB, 0x41, 0xC0}, {{0x01, 0x41}}},
        FramingCase{"ContentOf511BytesFits",
                    Concat({{0xC0}, Bytes(511, 0x41), {0xC0}}),
                    {Bytes(511, 0x41)}},
        FramingCase{"ContentOf512BytesIsDroppedAndFramingGoesOn",
                    Concat({{0xC0}, Bytes(512, 0x41), {0xC0}, A, {0xC0}}),
                    {A},
                    0,
                    0,
                    1},
        FramingCase{"FrameOpenAtTheEndIsCut", Concat({{0xC0}, A, {0xC0, 0x41, 0x42}}), {A}, 0, 1},
        FramingCase{"NewConnectionCutsTheOpenFrameAndDropsItsTail",
                    Concat({{0xC0}, A, {0xC0, 0x01, 0xDB}, {0xDC, 0x02, 0xC0}, B, {0xC0}}),
                    {A, B},
                    0,
                    1,
                    0,
                    2,
                    {6}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ResyncFramerRejectTest, TooLongFrameGoesToTheSinkWholeAndOffsetsAreTheStreams)
{
    // 1 + 3000 + 3 = 3004 bytes. The sink must receive exactly these, both FENDs and the raw DB DC
    // included.
    const Bytes tooLong = Concat({{0xC0}, Bytes(3000, 0x55), {0xDB, 0xDC, 0xC0}});
    // The leading 0x13 comes before any FEND and is dropped, so A's frame opens at stream offset
    // 1.
    const Bytes stream = Concat({{0x13}, KissFrame(A), tooLong, B, {0xC0}});
    for (const std::size_t chunk : {std::size_t{0}, std::size_t{7}}) {
        const Framed framed = Frame(stream, chunk);
        EXPECT_EQ(framed.frames, (std::vector<Bytes>{A, B}));
        // Offsets are stream positions of each frame's opening FEND. A's is at 1. tooLong starts
        // at 5, and B opens on its last FEND at 5 + 3004 − 1 = 3008, so the rejected bytes still
        // count toward the offsets.
        EXPECT_EQ(framed.offsets, (std::vector<std::uint64_t>{1, 5 + tooLong.size() - 1}));
        EXPECT_EQ(framed.rejects, tooLong);
    }
}

TEST(KissFramedTest, EscapesFendAndFescBetweenFends)
{
    // FEND becomes DB DC and FESC becomes DB DD, while a bare DC stays as it is; the whole is
    // wrapped in FENDs.
    EXPECT_EQ(KissFramed(Bytes{0x00, 0xC0, 0xDB, 0xDC}),
              (Bytes{0xC0, 0x00, 0xDB, 0xDC, 0xDB, 0xDD, 0xDC, 0xC0}));
}

}  // namespace
}  // namespace corvane::testing
