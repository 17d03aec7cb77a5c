// SPDX-License-Identifier: GPL-3.0-or-later
// The KISS frame reader: positions, escapes (well-formed and not), the
// 512-position limit, and the same frames for any way the stream is split
// into blocks.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "decode/kiss_frame_reader.h"
#include "decode/telemetry_decoder.h"
#include "tests/core/test_support.h"
#include "tests/support/decode_bytes.h"
#include "tests/support/frame_feed.h"

namespace corvane {
namespace {

using testing::Bytes;
using testing::Concat;

// A frame as the decoder sees it: positions 1..FramePos-1, FramePos, and
// whether the end of the stream cut it off.
struct SeenFrame {
    Bytes content;
    int framePos = 0;
    bool endOfFile = false;

    bool operator==(const SeenFrame&) const = default;
};

struct ReadResult {
    std::vector<SeenFrame> frames;
    bool aborted = false;
    bool escapePendingAtEnd = false;

    bool operator==(const ReadResult&) const = default;
};

void PrintTo(const SeenFrame& frame, std::ostream* out)
{
    *out << "{pos " << frame.framePos << (frame.endOfFile ? " eof" : "") << ":";
    for (const auto b : frame.content) {
        *out << ' ' << std::hex << int(b) << std::dec;
    }
    *out << "}";
}

void PrintTo(const ReadResult& result, std::ostream* out)
{
    *out << result.frames.size() << " frames";
    for (const auto& frame : result.frames) {
        *out << ' ';
        PrintTo(frame, out);
    }
    *out << (result.aborted ? " aborted" : "") << (result.escapePendingAtEnd ? " escape" : "");
}

SeenFrame Snapshot(const KissFrameReader& reader, bool endOfFile)
{
    SeenFrame frame;
    frame.framePos = reader.FramePos();
    frame.endOfFile = endOfFile;
    for (int p = 1; p < reader.FramePos(); ++p) {
        frame.content.push_back(reader.At(p));
    }
    return frame;
}

// Feeds `stream` to the decoder's reader in blocks of the given sizes (the
// rest as one last block), then ends the stream.
ReadResult ReadInBlocks(TelemetryDecoder& decoder, const Bytes& stream,
                        const std::vector<std::size_t>& blockSizes)
{
    ReadResult result;
    std::size_t block = 0;
    result.aborted = testing::FeedInBlocks(
        decoder, stream,
        [&] { return block < blockSizes.size() ? blockSizes[block++] : stream.size(); },
        [&](const KissFrameReader& reader, bool endOfStream) {
            result.frames.push_back(Snapshot(reader, endOfStream));
        });
    result.escapePendingAtEnd = decoder.Reader().EscapePending();
    return result;
}

// A decoder whose reader starts with a zeroed buffer; the store it fills is
// shared, as no test here reads it.
struct FreshReader {
    explicit FreshReader(bool wideScan = true) : decoder(Store())
    {
        reader.Reset();
        reader.SetWideScan(wideScan);
    }
    static TelemetryStore& Store()
    {
        static const auto store = testing::NewStore();
        return *store;
    }
    TelemetryDecoder decoder;
    KissFrameReader& reader = decoder.Reader();
};

ReadResult ReadWhole(const Bytes& stream, bool wideScan)
{
    FreshReader fresh(wideScan);
    return ReadInBlocks(fresh.decoder, stream, {});
}

ReadResult ReadByteByByte(const Bytes& stream, bool wideScan)
{
    FreshReader fresh(wideScan);
    return ReadInBlocks(fresh.decoder, stream, std::vector<std::size_t>(stream.size(), 1));
}

Bytes Repeated(std::uint8_t b, std::size_t count) { return Bytes(count, b); }

struct StreamCase {
    const char* name;
    Bytes stream;
    ReadResult expected;
};

void PrintTo(const StreamCase& c, std::ostream* out) { *out << c.name; }

// Every case runs on both reader paths: runs of ordinary bytes copied 16 at
// a time, and every byte taken one at a time.
class KissStreamTest : public ::testing::TestWithParam<std::tuple<StreamCase, bool>> {
protected:
    const StreamCase& Case() const { return std::get<0>(GetParam()); }
    bool WideScan() const { return std::get<1>(GetParam()); }
};

TEST_P(KissStreamTest, InOneBlock)
{
    EXPECT_EQ(ReadWhole(Case().stream, WideScan()), Case().expected);
}

TEST_P(KissStreamTest, ByteByByte)
{
    EXPECT_EQ(ReadByteByByte(Case().stream, WideScan()), Case().expected);
}

TEST_P(KissStreamTest, SplitInTwoAtEveryPoint)
{
    const Bytes& stream = Case().stream;
    for (std::size_t split = 1; split < stream.size(); ++split) {
        FreshReader fresh(WideScan());
        EXPECT_EQ(ReadInBlocks(fresh.decoder, stream, {split}), Case().expected)
            << "split after " << split << " bytes";
    }
}

const std::vector<StreamCase>& StreamCases()
{
    static const std::vector<StreamCase> cases = {
        {"PlainFrame", {0xC0, 0x01, 0x02, 0xC0}, {{{{0x01, 0x02}, 3, false}}}},
        {"EscapedFendIsOnePosition",
         {0xC0, 0x00, 0xDB, 0xDC, 0x05, 0xC0},
         {{{{0x00, 0xC0, 0x05}, 4, false}}}},
        {"EscapedFescIsOnePosition", {0xC0, 0x00, 0xDB, 0xDD, 0xC0}, {{{{0x00, 0xDB}, 3, false}}}},
        {"BareTfescIsContent", {0xC0, 0x00, 0xDD, 0xC0}, {{{{0x00, 0xDD}, 3, false}}}},
        {"BareTfendIsContent", {0xC0, 0x00, 0xDC, 0xC0}, {{{{0x00, 0xDC}, 3, false}}}},
        {"BytesBeforeTheFirstFendAreSkipped",
         {0x0D, 0x0A, 'k', 'i', 's', 's', 0xC0, 0x01, 0xC0},
         {{{{0x01}, 2, false}}}},
        {"NoFendNoFrame", {0x01, 0xDB, 0xDC, 0x02}, {}},
        {"FendPairsSeparateFrames",
         {0xC0, 0x0A, 0xC0, 0xC0, 0x0B, 0xC0},
         {{{{0x0A}, 2, false}, {{0x0B}, 2, false}}}},
        // A closing FEND never opens the next frame: 0B is skipped and the
        // FEND after it opens a frame of its own.
        {"FramesSharingOneFend",
         {0xC0, 0x0A, 0xC0, 0x0B, 0xC0, 0x0C, 0xC0},
         {{{{0x0A}, 2, false}, {{0x0C}, 2, false}}}},
        {"TwoFendsAfterAClosingFendMakeAnEmptyFrame",
         {0xC0, 0x01, 0x02, 0xC0, 0xC0, 0xC0},
         {{{{0x01, 0x02}, 3, false}, {{}, 1, false}}}},
        // FESC before an ordinary byte: its position keeps the older byte
        // (0x22 of the first frame) and the escape stays pending.
        {"FescBeforeOrdinaryByteLeavesAGap",
         {0xC0, 0x11, 0x22, 0x33, 0xC0, 0xC0, 0x00, 0xDB, 0x41, 0xC0},
         {{{{0x11, 0x22, 0x33}, 4, false}, {{0x00, 0x22, 0x41}, 4, false}}, false, true}},
        // The pending escape is completed later and overwrites the byte stored last.
        {"LateTfendOverwritesTheLastByte",
         {0xC0, 0x11, 0x22, 0x33, 0xC0, 0xC0, 0x00, 0xDB, 0x41, 0xDC, 0xC0},
         {{{{0x11, 0x22, 0x33}, 4, false}, {{0x00, 0x22, 0xC0}, 4, false}}}},
        {"LateTfescOverwritesTheLastByte",
         {0xC0, 0x11, 0x22, 0x33, 0xC0, 0xC0, 0x00, 0xDB, 0x41, 0xDD, 0xC0},
         {{{{0x11, 0x22, 0x33}, 4, false}, {{0x00, 0x22, 0xDB}, 4, false}}}},
        // The escape survives the end of a frame and completes in the next one.
        {"EscapePendingAcrossFrames",
         {0xC0, 0x00, 0xDB, 0xC0, 0xC0, 0x05, 0xDC, 0xC0},
         {{{{0x00, 0x00}, 3, false}, {{0xC0}, 2, false}}}},
        // At position 1 there is no earlier position to complete: ordinary content.
        {"PendingEscapeThenTfendAtPositionOne",
         {0xC0, 0x00, 0xDB, 0xC0, 0xC0, 0xDC, 0x07, 0xC0},
         {{{{0x00, 0x00}, 3, false}, {{0xDC, 0x07}, 3, false}}}},
        {"PendingEscapeThenTfescAtPositionOne",
         {0xC0, 0x00, 0xDB, 0xC0, 0xC0, 0xDD, 0x07, 0xDC, 0xC0},
         {{{{0x00, 0x00}, 3, false}, {{0xDD, 0x07, 0xDC}, 4, false}}}},
        {"EndOfFileInsideAFrame", {0xC0, 0x00, 0x02, 0x40}, {{{{0x00, 0x02, 0x40}, 4, true}}}},
        {"EndOfFileRightAfterTheOpeningFend", {0xC0}, {{{{}, 1, true}}}},
        {"EndOfFileAfterAFesc",
         {0xC0, 0x11, 0x22, 0xC0, 0xC0, 0x00, 0xDB},
         {{{{0x11, 0x22}, 3, false}, {{0x00, 0x22}, 3, true}}, false, true}},
        {"LastByteIsTheClosingFend", {0xC0, 0x01, 0xC0, 0x55}, {{{{0x01}, 2, false}}}},
        {"ContentOf511BytesFits",
         Concat({{0xC0}, Repeated(0x41, 511), {0xC0}}),
         {{{Repeated(0x41, 511), 512, false}}}},
        {"ContentOf512BytesAborts", Concat({{0xC0}, Repeated(0x41, 512), {0xC0}}), {{}, true}},
        {"ContentOf511BytesCutOffFits",
         Concat({{0xC0}, Repeated(0x41, 511)}),
         {{{Repeated(0x41, 511), 512, true}}}},
        {"ContentOf512BytesCutOffAborts", Concat({{0xC0}, Repeated(0x41, 512)}), {{}, true}},
        // Escapes take one position each, so a long escaped stream still fits.
        {"EscapedContentCountsUnescaped",
         Concat({{0xC0, 0x00},
                 Concat({Repeated(0xDB, 1), Repeated(0xDC, 1)}),
                 Repeated(0x42, 509),
                 {0xC0}}),
         {{{Concat({{0x00, 0xC0}, Repeated(0x42, 509)}), 512, false}}}},
        {"EscapeCompletingPosition512ThenMoreAborts",
         Concat({{0xC0}, Repeated(0x41, 511), {0xDB, 0xDC, 0xC0}}),
         {{}, true}},
        // Long runs, so that the special bytes fall inside and at the edges
        // of the 16-byte lanes of the wide path.
        {"SpecialBytesAtLaneEdges",
         Concat({{0xC0},
                 Repeated(0x41, 15),
                 {0xDB, 0xDC},
                 Repeated(0x42, 16),
                 {0xDB, 0xDD},
                 Repeated(0x43, 14),
                 {0xC0}}),
         {{{Concat({Repeated(0x41, 15), {0xC0}, Repeated(0x42, 16), {0xDB}, Repeated(0x43, 14)}),
            48, false}}}},
        // Without a pending escape TFEND and TFESC are ordinary inside a run;
        // with one, the first of them completes it.
        {"TfendInALongRunWithAndWithoutAPendingEscape",
         Concat({{0xC0},
                 Repeated(0x41, 20),
                 {0xDC},
                 Repeated(0x42, 4),
                 {0xDB},
                 Repeated(0x43, 20),
                 {0xDD, 0xDC},
                 Repeated(0x44, 3),
                 {0xC0}}),
         {{{Concat({Repeated(0x41, 20),
                    {0xDC},
                    Repeated(0x42, 4),
                    {0x00},
                    Repeated(0x43, 19),
                    {0xDB, 0xDC},
                    Repeated(0x44, 3)}),
            51, false}}}},
        {"FrameEndsRightAfterAFullLane",
         Concat({{0xC0}, Repeated(0x41, 32), {0xC0, 0xC0}, Repeated(0x42, 17), {0xC0}}),
         {{{Repeated(0x41, 32), 33, false}, {Repeated(0x42, 17), 18, false}}}},
        // Frames collected before an overlong one stay; nothing after it is read.
        {"AbortStopsTheStream",
         Concat({{0xC0, 0x01, 0xC0}, {0xC0}, Repeated(0x41, 600), {0xC0, 0xC0, 0x02, 0xC0}}),
         {{{{0x01}, 2, false}}, true}},
    };
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Streams, KissStreamTest,
                         ::testing::Combine(::testing::ValuesIn(StreamCases()), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_Wide" : "_OneByteAtATime");
                         });

TEST(KissFrameReaderTest, StaysAbortedUntilReset)
{
    FreshReader fresh;
    KissFrameReader& reader = fresh.reader;
    const Bytes overlong = Concat({{0xC0}, Repeated(0x41, 600), {0xC0}});
    const Bytes good = {0xC0, 0x07, 0xC0};
    EXPECT_TRUE(ReadInBlocks(fresh.decoder, overlong, {}).aborted);

    std::size_t consumed = 0;
    EXPECT_EQ(reader.Feed(good.data(), good.size(), consumed), KissFrameReader::Event::Abort);
    EXPECT_EQ(reader.Finish(), KissFrameReader::Event::Abort);

    reader.Reset();
    const ReadResult after = ReadInBlocks(fresh.decoder, good, {});
    EXPECT_FALSE(after.aborted);
    ASSERT_EQ(after.frames.size(), 1u);
    EXPECT_EQ(after.frames[0].content, Bytes{0x07});
}

TEST(KissFrameReaderTest, ResetClearsTheEscapeButKeepsTheBuffer)
{
    FreshReader fresh;
    KissFrameReader& reader = fresh.reader;
    ReadInBlocks(fresh.decoder, {0xC0, 0x11, 0x22, 0x33, 0xC0, 0xC0, 0x00, 0xDB}, {});
    EXPECT_TRUE(reader.EscapePending());

    reader.Reset();
    EXPECT_FALSE(reader.EscapePending());
    EXPECT_FALSE(reader.InFrame());
    // With the escape cleared, TFEND is an ordinary byte again; position 3
    // still holds the first frame's byte.
    const ReadResult next = ReadInBlocks(fresh.decoder, {0xC0, 0xDC, 0xC0}, {});
    ASSERT_EQ(next.frames.size(), 1u);
    EXPECT_EQ(next.frames[0].content, (Bytes{0xDC}));
    EXPECT_EQ(reader.At(3), 0x33);
}

TEST(KissFrameReaderTest, ShortFrameLeavesOlderBytesBeyondItsEnd)
{
    FreshReader fresh;
    KissFrameReader& reader = fresh.reader;
    const Bytes long21 = testing::KissFrame(testing::StatusContent());
    ReadInBlocks(fresh.decoder, Concat({long21, {0xC0, 0xC0}}), {});
    EXPECT_EQ(reader.FramePos(), 1);
    EXPECT_EQ(reader.At(1), 0xC0);  // the empty frame's terminator
    const Bytes content = testing::StatusContent();
    for (int p = 2; p <= 21; ++p) {
        EXPECT_EQ(reader.At(p), content[static_cast<std::size_t>(p - 1)]) << "position " << p;
    }
}

TEST(KissFrameReaderTest, FeedStopsRightAfterTheClosingFend)
{
    FreshReader fresh;
    KissFrameReader& reader = fresh.reader;
    const Bytes stream = {0x99, 0xC0, 0x01, 0xC0, 0xC0, 0x02, 0xC0};
    std::size_t consumed = 0;
    EXPECT_EQ(reader.Feed(stream.data(), stream.size(), consumed),
              KissFrameReader::Event::FrameEnded);
    EXPECT_EQ(consumed, 4u);
    EXPECT_EQ(reader.Feed(stream.data() + 4, stream.size() - 4, consumed),
              KissFrameReader::Event::FrameEnded);
    EXPECT_EQ(consumed, 3u);
    EXPECT_EQ(reader.At(1), 0x02);
}

}  // namespace
}  // namespace corvane
