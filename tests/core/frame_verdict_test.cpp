// SPDX-License-Identifier: GPL-3.0-or-later
// The decoder's verdict on every frame: what it counted the frame as, which
// record it went to, or why it did nothing; where the frame stood and which
// status positions it read from earlier frames.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "decode/frame_decoder.h"
#include "tests/core/test_support.h"
#include "tests/support/frame_verdicts.h"

namespace corvane {
namespace {

using testing::Bytes;
using testing::Concat;

// The verdict fields a case expects, in aggregate order. Trailing fields left out of a case take
// these zero defaults, so most cases list only facts, reason, record and length. A record of 0 is
// what cases expect when the frame went to no record.
struct ExpectedVerdict {
    std::uint8_t facts = 0;
    FrameReason reason = FrameReason::None;
    int record = 0;
    int length = 0;
    std::uint64_t offset = 0;
    // Compared with FrameVerdict::StaleFrom. In the stale-positions case, a status frame cut to 19
    // positions expects 20.
    int staleFrom = 0;
    // True only in the case whose previous frame ended with FESC just before the closing FEND.
    bool escapeAtStart = false;
};

struct VerdictCase {
    const char* name;
    Bytes log;
    std::vector<ExpectedVerdict> expected;
    // Most cases decode as a file. Only the live-stream case passes IsDropped, which lets decoding
    // continue past a too-long frame.
    TooLongFrame tooLong = TooLongFrame::EndsStream;
};

// Prints the case name instead of the log bytes in gtest failure output.
void PrintTo(const VerdictCase& c, std::ostream* out) { *out << c.name; }

// The length a complete status frame from testing::StatusFrame() reaches, as the StatusFrame case
// expects.
constexpr int kStatusLength = 21;

Bytes Repeated(std::uint8_t b, std::size_t count) { return Bytes(count, b); }

// Concatenates `times` copies of one encoded frame. Used to fill the record table one frame past
// its capacity.
Bytes RepeatedFrame(const Bytes& frame, std::size_t times)
{
    Bytes log;
    for (std::size_t i = 0; i < times; ++i) {
        log.insert(log.end(), frame.begin(), frame.end());
    }
    return log;
}

// A status frame whose content stops after `positions` positions.
Bytes ShortStatusFrame(std::size_t positions)
{
    // resize() cuts the unescaped content to `positions` bytes before KissFrame escapes and frames
    // it again.
    Bytes content = testing::StatusContent();
    content.resize(positions);
    return testing::KissFrame(content);
}

// Worked numbers. In OffsetsCountNoiseAndEscapes, two noise bytes put the first frame at offset 2,
// and value 0xC0 escapes to DB DC, making it 6 bytes, so the next frame starts at 2 + 6 = 8. In
// EscapePendingAtTheOpeningFend, FEND 00 FESC FEND is 4 bytes, so the next frame is at offset 4.
// In the dropped too-long case, the next frame sits at overlong.size(), which is 602.
std::vector<VerdictCase> VerdictCases()
{
    // 1 + 600 + 1 = 602 bytes. The 600 content bytes exceed kFrameCapacity, so the frame is too
    // long.
    const Bytes overlong = Concat({{FEND}, Repeated(0x41, 600), {FEND}});
    return {
        {"DataFrame", testing::DataFrame(2, 50), {{kFactData, FrameReason::None, 1, 3, 0}}},
        {"StatusFrame",
         testing::StatusFrame(),
         {{kFactStatus, FrameReason::None, 1, kStatusLength}}},
        {"TimestampFrame",
         testing::TimestampFrame("2018-12-11 17:05:31"),
         {{kFactTimestamp, FrameReason::None, 0, 36}}},
        {"EmptyFrame", {FEND, FEND}, {{0, FrameReason::Empty, 0, 0}}},
        {"OtherFrame",
         testing::KissFrame({0x00, 'h', 'e', 'l', 'l', 'o'}),
         {{0, FrameReason::NotStatusFrame, 0, 6}}},
        {"ChannelOutOfRange",
         testing::DataFrame(7, 1),
         {{0, FrameReason::ChannelOutOfRange, 0, 3}}},
        {"TimestampFrameThatIsAlsoAStatusFrame",
         testing::KissFrame(Concat(
             {{0x09}, testing::Address("MBLCTL", 0, false), testing::Address("PACSAT", 0, true)})),
         {{kFactTimestamp | kFactStatus, FrameReason::None, 1, 15, 0, 18}}},
        {"CutOffFirstFrameOpensRecordOne",
         {FEND, 0x00, 0x02, 0x32},
         {{kFactData | kFactCutOff, FrameReason::None, 1, 3}}},
        {"CutOffLaterFrameGoesToTheCurrentRecord",
         Concat({testing::DataFrame(1, 10), {FEND, 0x00, 0x02, 0x32}}),
         {{kFactData, FrameReason::None, 1, 3},
          {kFactData | kFactCutOff, FrameReason::None, 1, 3, 5}}},
        {"CutOffEmptyFrame", {FEND}, {{kFactCutOff, FrameReason::Empty, 0, 0}}},
        {"StatusFrameReadsStalePositions",
         Concat({testing::StatusFrame(), ShortStatusFrame(19)}),
         {{kFactStatus, FrameReason::None, 1, kStatusLength},
          {kFactStatus, FrameReason::None, 2, 19, 23, 20}}},
        {"OffsetsCountNoiseAndEscapes",
         Concat({{0x41, 0x42}, testing::DataFrame(1, 0xC0), testing::DataFrame(2, 2)}),
         {{kFactData, FrameReason::None, 1, 3, 2}, {kFactData, FrameReason::None, 2, 3, 8}}},
        {"EscapePendingAtTheOpeningFend",
         Concat({{FEND, 0x00, FESC, FEND}, testing::DataFrame(1, 1)}),
         {{0, FrameReason::NotStatusFrame, 0, 2},
          {kFactData, FrameReason::None, 1, 3, 4, 0, true}}},
        {"TooLongFrameEndsAFile",
         Concat({overlong, testing::DataFrame(1, 1)}),
         {{kFactTooLong, FrameReason::None, 0, kFrameCapacity}}},
        {"TooLongFrameIsDroppedFromALiveStream",
         Concat({overlong, testing::DataFrame(1, 1)}),
         {{kFactTooLong, FrameReason::None, 0, kFrameCapacity},
          {kFactData, FrameReason::None, 1, 3, overlong.size()}},
         TooLongFrame::IsDropped},
        // 512 positions and no closing FEND: the end of the file leaves no
        // position for the FEND the frame still needs.
        {"FullBufferCutOffByTheEnd",
         Concat({{FEND}, Repeated(0x41, kFrameCapacity)}),
         {{kFactCutOff | kFactTooLong, FrameReason::None, 0, kFrameCapacity}}},
    };
}

class FrameVerdictTest : public ::testing::TestWithParam<VerdictCase> {};

// Decodes each case's log and compares every field of every verdict in order.
TEST_P(FrameVerdictTest, SaysWhatTheDecoderDidWithEachFrame)
{
    // A fresh decoder: its frame buffer holds zeros, as in a new process.
    static const auto store = testing::NewStore();
    // A new decoder per case, so no record, timestamp or pending escape carries over from another
    // case.
    TelemetryDecoder decoder(*store);
    // Decodes with the case's too-long mode, EndsStream unless the case sets another.
    const auto seen = testing::DecodeVerdicts(decoder, GetParam().log, GetParam().tooLong);
    const auto& expected = GetParam().expected;
    // ASSERT, because the loop indexes `expected` by the decoded count.
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const FrameVerdict& v = seen[i].Verdict;
        const ExpectedVerdict& e = expected[i];
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        EXPECT_EQ(v.Facts, e.facts);
        EXPECT_EQ(v.Reason, e.reason);
        EXPECT_EQ(v.Record, e.record);
        EXPECT_EQ(v.Length, e.length);
        EXPECT_EQ(v.Offset, e.offset);
        EXPECT_EQ(v.StaleFrom, e.staleFrom);
        EXPECT_EQ(v.EscapeAtStart, e.escapeAtStart);
    }
}

INSTANTIATE_TEST_SUITE_P(Verdicts, FrameVerdictTest, ::testing::ValuesIn(VerdictCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The table's kTableCapacity records fill up, then one data frame and one status frame follow.
// Both keep their kind in Facts and add kFactTableFull, both get record 0, and the decoder marks
// its state truncated.
TEST(FrameVerdictTableTest, AFullTableDropsTheFrameAndSaysSo)
{
    const auto store = testing::NewStore();
    TelemetryDecoder decoder(*store);
    const Bytes log = Concat(
        {RepeatedFrame(testing::DataFrame(5, 99), kTableCapacity + 1), testing::StatusFrame()});
    const auto seen = testing::DecodeVerdicts(decoder, log);
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(kTableCapacity + 2));
    // The last frame to fit takes record kTableCapacity, since records count from 1.
    EXPECT_EQ(seen[kTableCapacity - 1].Verdict.Record, kTableCapacity);
    // Iterates over copies of the two verdicts after the table filled.
    for (const auto& last : {seen[kTableCapacity].Verdict, seen[kTableCapacity + 1].Verdict}) {
        EXPECT_EQ(last.Facts & kFactTableFull, kFactTableFull);
        EXPECT_EQ(last.Record, 0);
    }
    EXPECT_EQ(seen[kTableCapacity].Verdict.Facts, kFactData | kFactTableFull);
    EXPECT_EQ(seen[kTableCapacity + 1].Verdict.Facts, kFactStatus | kFactTableFull);
    EXPECT_TRUE(decoder.State().Truncated);
}

// The frame content holds 0xC0 and 0xDB, which KissFrame must escape. The verdict's Content must
// come back as the unescaped bytes.
TEST(FrameVerdictTableTest, BytesAreTheUnescapedFrame)
{
    const auto store = testing::NewStore();
    TelemetryDecoder decoder(*store);
    const Bytes content = {0x00, 0xC0, 0xDB, 0x41, 0xDC, 0xDD};
    const auto seen = testing::DecodeVerdicts(decoder, testing::KissFrame(content));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Content, content);
}

// The real logs decode to no record; their verdicts must still account for
// every frame the ground station recorded.
struct RealVerdictCase {
    const char* file;
    // The count of verdicts DecodeVerdicts returns, including the one for the cut-off or too-long
    // frame.
    int frames;       // frames the decoder ends, the cut-off or too-long one included
    int emptyFrames;  // the README counts only non-empty frames
    int timestamps;
    // 21 is kStatusLength; empty frames are counted separately and not here.
    int shorterThan21;  // non-empty frames with fewer than 21 positions
    int longest;
    bool cutOffLast;
    // Whether the last verdict carries kFactTooLong; the satnogs log is the only one expected to.
    bool tooLongLast;
};

void PrintTo(const RealVerdictCase& c, std::ostream* out) { *out << c.file; }

class RealLogVerdictTest : public ::testing::TestWithParam<RealVerdictCase> {};

// Decodes a real log and tallies empty, timestamp, short and longest frames. It is skipped when
// the log is absent.
TEST_P(RealLogVerdictTest, AccountsForEveryFrame)
{
    const auto path = std::filesystem::path(CORVANE_REAL_LOGS) / GetParam().file;
    if (!std::filesystem::exists(path)) {
        GTEST_SKIP() << "real logs not present: " << path;
    }
    // The file is read as text and copied into bytes, so the decoder sees the same bytes as on
    // disk.
    const auto text = testing::ReadFileText(path.string());
    const auto store = testing::NewStore();
    TelemetryDecoder decoder(*store);
    const auto seen = testing::DecodeVerdicts(decoder, Bytes(text.begin(), text.end()));
    const RealVerdictCase& c = GetParam();
    ASSERT_EQ(static_cast<int>(seen.size()), c.frames);
    int empty = 0;
    int timestamps = 0;
    int shorter = 0;
    int longest = 0;
    std::map<FrameReason, int> reasons;
    for (const auto& s : seen) {
        const FrameVerdict& v = s.Verdict;
        empty += v.Length == 0 ? 1 : 0;
        timestamps += (v.Facts & kFactTimestamp) != 0 ? 1 : 0;
        shorter += v.Length > 0 && v.Length < 21 ? 1 : 0;
        // A too-long frame's length is the buffer size, not the frame's, so it is left out of the
        // longest. That is why the satnogs case expects 271, not 512.
        if ((v.Facts & kFactTooLong) == 0) {
            longest = std::max(longest, v.Length);
        }
        // The real logs are expected to produce no status or data fact, so every verdict goes to
        // no record.
        EXPECT_EQ(v.Facts & (kFactStatus | kFactData), 0);
        EXPECT_EQ(v.Record, 0);
        ++reasons[v.Reason];
    }
    EXPECT_EQ(empty, c.emptyFrames);
    EXPECT_EQ(timestamps, c.timestamps);
    EXPECT_EQ(shorter, c.shorterThan21);
    EXPECT_EQ(longest, c.longest);
    EXPECT_EQ((seen.back().Verdict.Facts & kFactCutOff) != 0, c.cutOffLast);
    EXPECT_EQ((seen.back().Verdict.Facts & kFactTooLong) != 0, c.tooLongLast);
    // Every frame that counted as nothing says why.
    EXPECT_EQ(reasons[FrameReason::None], c.timestamps + (c.tooLongLast ? 1 : 0));
}

// Fields in order: file, frames, empty, timestamps, shorter than 21, longest, cut off last, too
// long last.
INSTANTIATE_TEST_SUITE_P(
    Logs, RealLogVerdictTest,
    ::testing::Values(
        RealVerdictCase{"fs3-pacsat-2018-03-25.kss", 4261, 0, 0, 63, 272, false, false},
        RealVerdictCase{"fs3-pacsat-2018-06-12-cut-off-end.kss", 570, 0, 0, 17, 272, true, false},
        RealVerdictCase{"csim-2018-12-11-timestamped.kss", 1422, 0, 711, 0, 273, false, false},
        RealVerdictCase{"csim-2019-01-31-timestamped-noisy.kss", 116, 0, 58, 15, 273, false, false},
        RealVerdictCase{"qb50-se01-2017-05-21-unshifted-calls.kss", 138, 0, 0, 10, 82, false,
                        false},
        RealVerdictCase{"csim-satnogs-concatenated-not-kiss.kss", 10, 0, 0, 0, 271, false, true}),
    [](const auto& info) { return testing::TestNameOfLog(info.param.file); });

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

// The first address that is not a status frame's is named, with its SSID.
TEST(NotStatusFrameDetailTest, NamesTheFirstAddressThatIsWrong)
{
    using testing::StatusContent;
    // The frame content, and the text NotStatusFrameDetail must return for it; empty means nothing
    // is wrong.
    const struct {
        testing::Bytes frame;
        std::string detail;
    } cases[] = {
        {StatusContent(), ""},
        {StatusContent({.destinationSsid = 3}), "destination MBLCTL-3, not MBLCTL"},
        {StatusContent({.destination = "CQ"}), "destination CQ, not MBLCTL"},
        {StatusContent({.source = "PACSAT", .sourceSsid = 1}), "source PACSAT-1, not PACSAT"},
        {StatusContent({.destination = "QST", .source = "DK0XX"}), "destination QST, not MBLCTL"},
        {testing::Bytes{0x00, 'A', 'B'}, "3 bytes, too short for two addresses"},
    };
    // Each case is checked on its own; the function takes only the frame bytes.
    for (const auto& c : cases) {
        EXPECT_EQ(NotStatusFrameDetail(c.frame), c.detail);
    }
}

}  // namespace
}  // namespace corvane
