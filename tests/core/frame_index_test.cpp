// SPDX-License-Identifier: GPL-3.0-or-later
// The frame index and the read-back of a frame from its log: the bytes read
// back are the decoder's own, escapes undone the same way, on real logs and
// on escape-heavy fixtures; the index counts facts and reasons, grows by
// appended verdicts and starts afresh; its capture file is the batch
// command's.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "decode/ax25_header.h"
#include "decode/frame_index.h"
#include "decode/frame_read_back.h"
#include "runs/decode_run.h"
#include "runs/frame_log.h"
#include "test_support.h"
#include "tests/support/frame_verdicts.h"
#include "tests/support/recording_host.h"
#include "tests/support/scratch_files.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;

// Reads a frame back from its offset without any earlier reader state. The window is capped at
// kMaxRawFrameBytes, or shorter near the log's end, and uses the verdict's escape state and
// length. Positions that depend on earlier frames come back marked Unwritten.
ReadBackFrame ReadBackAt(const Bytes& log, const FrameVerdict& verdict)
{
    const auto raw = std::span(log).subspan(static_cast<std::size_t>(verdict.Offset));
    return ReadFrameBack(raw.first(std::min<std::size_t>(raw.size(), kMaxRawFrameBytes)),
                         verdict.EscapeAtStart, verdict.Length);
}

// A frame's first bytes taken straight from the log are the decoder's,
// however many are wanted, and give its header wherever they hold it.
void ExpectPlainStartsMatch(const Bytes& log, const FrameVerdict& verdict, const Bytes& content)
{
    const auto raw = std::span(log).subspan(static_cast<std::size_t>(verdict.Offset));
    const auto window = raw.first(std::min<std::size_t>(raw.size(), kMaxRawFrameBytes));
    // The requested prefix sizes are one byte, the shortest AX.25 frame, the longest header and
    // the whole frame capacity.
    for (const std::size_t wanted :
         {std::size_t{1}, kMinAx25FrameLength, kMaxAx25HeaderLength, std::size_t{kFrameCapacity}}) {
        const auto start = PlainFrameStart(window, verdict.EscapeAtStart, verdict.Length, wanted);
        // The start is never longer than what was wanted or than the frame, and it must be a
        // prefix of the decoder's content.
        ASSERT_LE(start.size(), std::min(wanted, content.size()));
        ASSERT_TRUE(std::ranges::equal(start, std::span(content).first(start.size())))
            << "offset " << verdict.Offset << ", " << wanted << " bytes wanted";
        // Whenever the prefix already holds a whole header, parsing it must give the same source
        // and PID as parsing the full content.
        if (Ax25HeaderWithin(start)) {
            const auto fromStart = ReadAx25HeaderFields(start);
            const auto fromFrame = ReadAx25HeaderFields(content);
            ASSERT_EQ(fromStart.has_value(), fromFrame.has_value()) << "offset " << verdict.Offset;
            if (fromStart) {
                EXPECT_EQ(fromStart->Source.View(), fromFrame->Source.View());
                EXPECT_EQ(fromStart->Pid, fromFrame->Pid);
            }
        }
    }
}

// Every frame read back equals the decoder's bytes wherever the frame's own
// bytes say what the decoder stored.
void ExpectReadBackMatches(const Bytes& log, TooLongFrame tooLong = TooLongFrame::EndsStream)
{
    const auto store = testing::NewStore();
    TelemetryDecoder decoder(*store);
    // Decodes once, collecting each frame's verdict together with the content bytes the decoder
    // held for it.
    const auto seen = testing::DecodeVerdicts(decoder, log, tooLong);
    // Declared outside the loop so its state carries from one frame to the next, just as the
    // decoder's did.
    KissFrameReader inOrder;
    for (std::size_t k = 0; k < seen.size(); ++k) {
        const FrameVerdict& verdict = seen[k].Verdict;
        const ReadBackFrame frame = ReadBackAt(log, verdict);
        // Lengths must agree even where some positions are unwritten.
        ASSERT_EQ(frame.Bytes.size(), seen[k].Content.size()) << "frame " << k + 1;
        for (std::size_t i = 0; i < frame.Bytes.size(); ++i) {
            // Only positions the frame's own bytes wrote are compared, since the rest hold
            // whatever earlier frames left there.
            if (frame.Places[i] != BytePlace::Unwritten) {
                ASSERT_EQ(frame.Bytes[i], seen[k].Content[i])
                    << "frame " << k + 1 << " position " << i + 1;
            }
        }
        ExpectPlainStartsMatch(log, verdict, seen[k].Content);
        // Read in order with one reader, even unwritten positions match.
        const auto raw = std::span(log).subspan(static_cast<std::size_t>(verdict.Offset));
        const ReadBackFrame exact =
            ReadFrameBack(inOrder, raw.first(std::min<std::size_t>(raw.size(), kMaxRawFrameBytes)),
                          verdict.EscapeAtStart, verdict.Length);
        ASSERT_EQ(exact.Bytes, seen[k].Content) << "frame " << k + 1;
    }
}

// The example log is always included, plus every .kss file in the real-logs directory when that
// directory exists.
std::vector<fs::path> RealLogs()
{
    std::vector<fs::path> logs{fs::path(CORVANE_EXAMPLE_LOG)};
    if (fs::exists(CORVANE_REAL_LOGS)) {
        for (const auto& file : fs::directory_iterator(CORVANE_REAL_LOGS)) {
            if (file.path().extension() == ".kss") {
                logs.push_back(file.path());
            }
        }
    }
    return logs;
}

Bytes FileBytes(const fs::path& path)
{
    // The text is copied one char per byte into the Bytes buffer.
    const std::string text = testing::ReadFileText(path.string());
    return {text.begin(), text.end()};
}

TEST(FrameReadBackTest, RealLogsReadBackAsDecoded)
{
    for (const fs::path& path : RealLogs()) {
        SCOPED_TRACE(path.string());
        const Bytes log = FileBytes(path);
        // Each log is checked under both policies for frames that are too long.
        ExpectReadBackMatches(log);
        ExpectReadBackMatches(log, TooLongFrame::IsDropped);
    }
}

// One escape scenario: the log, the zero-based frame to inspect, and the BytePlace expected for
// each content position, starting with the command byte.
struct EscapeCase {
    const char* name;
    Bytes log;
    std::size_t frame;  // counting from 0
    std::vector<BytePlace> places;
};

TEST(FrameReadBackTest, EscapesAreUndoneAndMarkedAsTheReaderDid)
{
    using enum BytePlace;
    const std::uint8_t fend = FEND;
    const std::uint8_t fesc = FESC;
    const std::vector<EscapeCase> cases = {
        {"escaped FEND and FESC",
         {fend, 0x00, fesc, TFEND, fesc, TFESC, fend},
         0,
         {Plain, Escaped, Escaped}},
        // The FESC before the closing FEND leaves its position unwritten and
        // stays pending into the next frame, whose leading TFEND is content.
        {"escape pending at the next frame",
         {fend, 0x00, 0x01, fesc, fend, fend, TFEND, 0x05, fend},
         1,
         {Plain, Plain}},
        {"escape left unwritten",
         {fend, 0x00, 0x01, fesc, fend, fend, TFEND, 0x05, fend},
         0,
         {Plain, Plain, Unwritten}},
        {"two escapes, one completed",
         {fend, 0x07, fesc, fesc, TFEND, 0x09, fend},
         0,
         {Plain, Unwritten, Escaped, Plain}},
        {"TFEND without escape is plain",
         {fend, 0x07, TFEND, TFESC, fend},
         0,
         {Plain, Plain, Plain}},
    };
    // Each case must also pass the full read-back comparison before its places are checked.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectReadBackMatches(c.log);
        const auto store = testing::NewStore();
        TelemetryDecoder decoder(*store);
        const auto seen = testing::DecodeVerdicts(decoder, c.log);
        // Guards the index into seen for the case's frame.
        ASSERT_GT(seen.size(), c.frame);
        EXPECT_EQ(ReadBackAt(c.log, seen[c.frame].Verdict).Places, c.places);
    }
}

TEST(FrameReadBackTest, EscapeHeavyStreamsReadBackAsDecoded)
{
    // Frames of every special byte in every order, including frames that
    // overflow, so escapes stand at frame starts and ends everywhere.
    Bytes log;
    const std::array<std::uint8_t, 6> alphabet{FEND, FESC, TFEND, TFESC, 0x00, 0x41};
    // A fixed seed and a linear congruential step make the same 20000-byte stream every run; bits
    // 16 and up choose one of the six bytes.
    std::uint32_t state = 12345;
    for (int k = 0; k < 20000; ++k) {
        state = state * 1103515245 + 12345;
        log.push_back(alphabet[(state >> 16) % alphabet.size()]);
    }
    ExpectReadBackMatches(log, TooLongFrame::IsDropped);
    // FEND and 0x00 followed by kFrameCapacity FESC bytes: each FESC follows another FESC, so the
    // frame never closes and overflows the capacity.
    Bytes tooLong(2 + kFrameCapacity, FESC);
    tooLong[0] = FEND;
    tooLong[1] = 0x00;
    ExpectReadBackMatches(tooLong, TooLongFrame::IsDropped);
}

// Builds a minimal verdict with the length fixed at 3 and every other field left at its default.
FrameVerdict Verdict(std::uint64_t offset, std::uint8_t facts, FrameReason reason, int record)
{
    FrameVerdict verdict;
    verdict.Offset = offset;
    verdict.Facts = facts;
    verdict.Reason = reason;
    verdict.Record = static_cast<std::int16_t>(record);
    verdict.Length = 3;
    return verdict;
}

TEST(FrameIndexTest, AppendedVerdictsAreCountedAndResetStartsAfresh)
{
    FrameIndex index;
    constexpr std::size_t kFrames = 200000;  // beyond one chunk
    for (std::size_t k = 0; k < kFrames; ++k) {
        // Every fourth frame is a data frame, which gives 50000 data frames and 150000
        // NotStatusFrame reasons; records cycle from 0 to 999.
        const bool data = k % 4 == 0;
        index.Append(Verdict(k * 5, data ? kFactData : 0,
                             data ? FrameReason::None : FrameReason::NotStatusFrame,
                             static_cast<int>(k % 1000)));
    }
    index.Append(Verdict(kFrames * 5, kFactTimestamp | kFactStatus, FrameReason::None, 7));
    ASSERT_EQ(index.Size(), kFrames + 1);
    EXPECT_EQ(index.At(kFrames - 1).Offset, (kFrames - 1) * 5);
    EXPECT_EQ(index.At(kFrames).Facts, kFactTimestamp | kFactStatus);
    EXPECT_EQ(index.At(kFrames).Record, 7);
    EXPECT_EQ(index.FactCount(kFactData), kFrames / 4);
    EXPECT_EQ(index.FactCount(kFactTimestamp), 1U);
    EXPECT_EQ(index.FactCount(kFactStatus), 1U);
    EXPECT_EQ(index.ReasonCount(FrameReason::NotStatusFrame), kFrames - kFrames / 4);
    // The packed storage must average at most 32 bytes per frame.
    EXPECT_LE(index.MemoryBytes() / index.Size(), 32U);

    // Reset must clear the fact counts as well as the entries, and appending afterwards starts
    // again at row 0.
    index.Reset();
    EXPECT_EQ(index.Size(), 0U);
    EXPECT_EQ(index.FactCount(kFactData), 0U);
    index.Append(Verdict(9, kFactStatus, FrameReason::None, 1));
    EXPECT_EQ(index.At(0).Offset, 9U);
    EXPECT_EQ(index.FactCount(kFactStatus), 1U);
}

// Each field survives the packing into one word and the side tables: offsets
// past 4 GiB (and back, as after a rotated recording), the longest frame,
// every stale position, the escape state, timestamps that change now and
// then, and several frames going to one record.
TEST(FrameIndexTest, EveryFieldComesBackAsAppended)
{
    constexpr std::uint64_t k4GiB = std::uint64_t{1} << 32;
    struct Case {
        std::uint64_t Offset;
        int Length;
        std::uint8_t Facts;
        FrameReason Reason;
        int StaleFrom;
        bool Escape;
        TimestampRef Timestamp;
        int Record;
    };
    // Record numbers by row are 0, 1, 1, 2, 3, 0, 4, 0, 0.
    const std::vector<Case> cases{
        {0, 0, 0, FrameReason::Empty, 0, false, {}, 0},
        {7, 22, kFactStatus, FrameReason::None, 0, true, {}, 1},
        {k4GiB - 1, 4, kFactData, FrameReason::None, 0, false, {1}, 1},
        {k4GiB, 3, kFactStatus, FrameReason::None, kStatusFieldsFirst, false, {1}, 2},
        {k4GiB + 9, 19, kFactStatus, FrameReason::None, 19, true, {2}, 3},
        {3 * k4GiB + 5, 20, kFactStatus | kFactTableFull, FrameReason::None, 20, false, {2}, 0},
        {3 * k4GiB + 40,
         21,
         kFactStatus | kFactCutOff,
         FrameReason::None,
         kStatusFieldsLast,
         false,
         {3},
         4},
        {11, kFrameCapacity, kFactTooLong | kFactCutOff, FrameReason::None, 0, true, {3}, 0},
        {12, 4, 0, FrameReason::ChannelOutOfRange, 0, false, {}, 0},
    };
    FrameIndex index;
    for (const Case& c : cases) {
        FrameVerdict verdict;
        verdict.Offset = c.Offset;
        verdict.Length = c.Length;
        verdict.Facts = c.Facts;
        verdict.Reason = c.Reason;
        verdict.StaleFrom = c.StaleFrom;
        verdict.EscapeAtStart = c.Escape;
        verdict.Timestamp = c.Timestamp;
        verdict.Record = static_cast<std::int16_t>(c.Record);
        index.Append(verdict);
    }
    ASSERT_EQ(index.Size(), cases.size());
    for (std::size_t row = 0; row < cases.size(); ++row) {
        SCOPED_TRACE(row);
        const Case& c = cases[row];
        const FrameIndexEntry entry = index.At(row);
        EXPECT_EQ(entry.Offset, c.Offset);
        EXPECT_EQ(entry.Length, c.Length);
        EXPECT_EQ(index.LengthAt(row), c.Length);
        EXPECT_EQ(entry.Facts, c.Facts);
        EXPECT_EQ(index.FactsAt(row), c.Facts);
        EXPECT_EQ(entry.Reason, c.Reason);
        EXPECT_EQ(index.ReasonAt(row), c.Reason);
        EXPECT_EQ(entry.StaleFrom, c.StaleFrom);
        EXPECT_EQ(entry.EscapeAtStart, c.Escape);
        EXPECT_EQ(entry.Timestamp, c.Timestamp);
        EXPECT_EQ(entry.Record, c.Record);
    }
    // FirstFrameOfRecord returns the earliest row for that record: record 1 first appears at row
    // 1, record 2 at row 3 and record 4 at row 6. Record 0 and the absent record 5 return no row.
    EXPECT_EQ(index.FirstFrameOfRecord(1), 1U);
    EXPECT_EQ(index.FirstFrameOfRecord(2), 3U);
    EXPECT_EQ(index.FirstFrameOfRecord(4), 6U);
    EXPECT_FALSE(index.FirstFrameOfRecord(0).has_value());
    EXPECT_FALSE(index.FirstFrameOfRecord(5).has_value());
}

TEST(FrameIndexTest, AttachedIndexHoldsEveryVerdictOfAFileRun)
{
    for (const fs::path& path : RealLogs()) {
        SCOPED_TRACE(path.string());
        const auto store = testing::NewStore();
        TelemetryDecoder decoder(*store);
        // The log is decoded once to collect verdicts, then again through DecodeLogFile with the
        // index attached, and the two results must match frame for frame.
        const auto seen = testing::DecodeVerdicts(decoder, FileBytes(path));

        FrameIndex index;
        decoder.SetFrameIndex(&index);
        testing::RecordingHost host{/*writeTlm=*/false};
        DecodeLogFile(decoder, host, path.string());
        // The index is declared after the decoder and so is destroyed first; detaching it here
        // leaves the decoder holding no pointer to it.
        decoder.SetFrameIndex(nullptr);

        ASSERT_EQ(index.Size(), seen.size());
        FrameLog log;
        ASSERT_TRUE(log.Open(path.string()));
        for (std::size_t k = 0; k < seen.size(); ++k) {
            const FrameIndexEntry entry = index.At(k);
            const FrameVerdict& verdict = seen[k].Verdict;
            ASSERT_EQ(entry.Offset, verdict.Offset);
            ASSERT_EQ(entry.Facts, verdict.Facts);
            ASSERT_EQ(entry.Reason, verdict.Reason);
            ASSERT_EQ(entry.Record, verdict.Record);
            ASSERT_EQ(entry.StaleFrom, verdict.StaleFrom);
            // The entry stores only a timestamp reference, which the store resolves back to the
            // text the verdict saw.
            ASSERT_EQ(store->Text(entry.Timestamp), seen[k].Timestamp);
            // FrameLog must be able to reopen each indexed frame from the file at the same length
            // the decoder saw.
            const auto frame = log.Read(entry);
            ASSERT_TRUE(frame.has_value());
            ASSERT_EQ(frame->Bytes.size(), seen[k].Content.size());
        }
    }
}

TEST(FrameIndexTest, ExportedCaptureIsTheBatchCommands)
{
    for (const fs::path& path : RealLogs()) {
        SCOPED_TRACE(path.string());
        testing::ScratchDir dir;
        const auto store = testing::NewStore();
        TelemetryDecoder decoder(*store);
        FrameIndex index;
        decoder.SetFrameIndex(&index);
        testing::RecordingHost host{/*writeTlm=*/false};
        DecodeLogFile(decoder, host, path.string());
        decoder.SetFrameIndex(nullptr);

        // The capture built from the index must match, byte for byte, the one the command line
        // writes with --no-tlm and --pcap for the same log.
        ASSERT_EQ(ExportFrames(index, *store, path.string(), dir.File("window.pcap")),
                  FrameExportOutcome::Written);
        const auto batch =
            testing::RunCommand({"--no-tlm", "--pcap", dir.File("batch.pcap"), path.string()});
        // A log that is no KISS log fails the command but still has its frames listed.
        ASSERT_TRUE(fs::exists(dir.File("batch.pcap"))) << batch.err;
        EXPECT_EQ(testing::ReadFileText(dir.File("window.pcap")),
                  testing::ReadFileText(dir.File("batch.pcap")));
    }
}

TEST(FrameIndexTest, ExportTellsAMissingLogFromAnUnwritableFile)
{
    testing::ScratchDir dir;
    const auto store = testing::NewStore();
    FrameIndex index;
    // A missing log is reported as CannotReadLog even when the index is empty, and an existing log
    // with an output path in a directory that does not exist is reported as CannotWrite.
    EXPECT_EQ(ExportFrames(index, *store, dir.File("gone.kss"), dir.File("out.pcap")),
              FrameExportOutcome::CannotReadLog);
    EXPECT_EQ(ExportFrames(index, *store, CORVANE_EXAMPLE_LOG, dir.File("no/such/out.pcap")),
              FrameExportOutcome::CannotWrite);
}

}  // namespace
}  // namespace corvane
