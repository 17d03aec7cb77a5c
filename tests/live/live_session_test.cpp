// SPDX-License-Identifier: GPL-3.0-or-later
// The live session driven block by block: what it decodes, what it records,
// and that a file run of its recording gives exactly its records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>

#include "decode/kiss_frame_reader.h"
#include "model/telemetry_store.h"
#include "runs/arrival_stamp.h"
#include "runs/live_recording.h"
#include "runs/live_session.h"
#include "tests/live/live_test_support.h"
#include "tests/support/scratch_files.h"

namespace corvane::testing {
namespace {

// 2026-12-13 02:00:00 UTC
constexpr std::int64_t kStartMs = 1'797'127'200'000;

std::vector<int> EdacsOf(const std::string& report)
{
    std::vector<int> edacs;
    const auto parsed = nlohmann::json::parse(report);
    for (const auto& record : parsed["records"]) {
        if (record["hex_line"].get<std::string>().find("status") != std::string::npos) {
            edacs.push_back(record["edac"].get<int>());
        }
    }
    return edacs;
}

Bytes ReadBytes(const std::string& path)
{
    const std::string text = ReadFileText(path);
    return Bytes(text.begin(), text.end());
}

Bytes Status(int edac, int status1 = 1, int status2 = 2)
{
    StatusFields fields;
    fields.edac = edac;
    fields.status1 = status1;
    fields.status2 = status2;
    return StatusFrame(fields);
}

class LiveSessionTest : public ::testing::Test {
protected:
    // Every session's report equals a file run of its recording, and the
    // records it streamed are its records.
    void ExpectRecordingsDecodeAsSessions() const
    {
        ASSERT_EQ(host.reports.size(), host.results.size());
        for (std::size_t s = 0; s < host.reports.size(); ++s) {
            SCOPED_TRACE("session " + std::to_string(s + 1));
            EXPECT_EQ(FileDecodeReport(host.results[s].RecordingPath), host.reports[s]);
            EXPECT_EQ(host.streamed[s], RecordLinesOf(host.reports[s]));
        }
    }

    ScratchDir dir;
    CapturingHost host;
};

TEST_F(LiveSessionTest, RecordingFileNames)
{
    EXPECT_EQ(RecordingFileName(0, 1), "corvane-19700101-000000.kss");
    EXPECT_EQ(RecordingFileName(kStartMs + 59'999, 1), "corvane-20261213-020059.kss");
    EXPECT_EQ(RecordingFileName(kStartMs, 3), "corvane-20261213-020000-3.kss");
    // A name that is taken moves on to the next number. The file appears
    // with the session's first byte.
    LiveSession first(host, dir.Path().string(), kStartMs);
    LiveSession second(host, dir.Path().string(), kStartMs + 500);
    EXPECT_EQ(first.RecordingPath(), "");
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
    first.Receive(Status(1), kStartMs + 2000);
    second.Receive(Status(2), kStartMs + 2000);
    EXPECT_EQ(first.RecordingPath(), dir.File("corvane-20261213-020000.kss"));
    EXPECT_EQ(second.RecordingPath(), dir.File("corvane-20261213-020000-2.kss"));
}

TEST_F(LiveSessionTest, ArrivalStampsDateFramesOfANewSecondUntilTheStreamDatesItsOwn)
{
    LiveSession session(host, dir.Path().string(), kStartMs);
    const Bytes a = Status(1), b = Status(2), c = Status(3), d = Status(4);
    const Bytes own = TimestampFrame("2026-12-13 02:00:05");
    session.Receive(a, kStartMs + 200);
    session.Receive(b, kStartMs + 700);
    session.Receive(c, kStartMs + 1100);
    session.Receive(own, kStartMs + 2100);
    session.Receive(d, kStartMs + 3100);
    session.End(SessionEnd::Stopped);
    EXPECT_EQ(ReadBytes(session.RecordingPath()),
              Concat({ArrivalStampFrame(kStartMs + 200), a, b, ArrivalStampFrame(kStartMs + 1100),
                      c, ArrivalStampFrame(kStartMs + 2100), own, d}));
    EXPECT_EQ(host.results.at(0).Live.StampsInserted, 3u);
    ExpectRecordingsDecodeAsSessions();
}

TEST_F(LiveSessionTest, StampBytesAreBigEndianMillisecondsEscaped)
{
    EXPECT_EQ(
        ArrivalStampFrame(0x0102030405C0DB06),
        (Bytes{FEND, 0x09, 0x01, 0x02, 0x03, 0x04, 0x05, FESC, TFEND, FESC, TFESC, 0x06, FEND}));
}

// A frame the link cut off is neither decoded nor recorded, and its bytes
// never reach the frame buffer: a short status frame after the reconnect
// reads its last fields from the frame before the cut.
TEST_F(LiveSessionTest, FrameCutOffByTheLinkIsDropped)
{
    LiveSession session(host, dir.Path().string(), kStartMs);
    const Bytes before = Status(0x1111, 0x21, 0x22);
    const Bytes cut = Status(0x2222, 0x33, 0x44);
    Bytes shortStatus = StatusContent();
    shortStatus.resize(18);  // position 18 is its own, 19 its FEND, 20 and 21 stale
    session.Receive(before, kStartMs);
    session.Receive({cut.data(), cut.size() - 1}, kStartMs);
    session.ConnectionLost();
    session.Receive(KissFrame(shortStatus), kStartMs);
    session.End(SessionEnd::Stopped);

    const auto records = nlohmann::json::parse(host.reports.at(0))["records"];
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1]["status1"], "33");  // 0x21, from the frame before the cut
    EXPECT_EQ(records[1]["status2"], "34");
    EXPECT_EQ(host.results.at(0).Live.Framing.CutFrames, 1u);
    ExpectRecordingsDecodeAsSessions();
}

// A new connection starts outside any frame with no escape pending, and the
// recording says so too.
TEST_F(LiveSessionTest, NewConnectionStartsWithNoEscapePending)
{
    LiveSession session(host, dir.Path().string(), kStartMs);
    session.Receive(Bytes{FEND, 0x41, FESC, FEND}, kStartMs);
    session.ConnectionLost();
    session.Receive(Bytes{FEND, 0x00, 0x01, TFEND, FEND}, kStartMs);
    session.End(SessionEnd::Stopped);
    const auto records = nlohmann::json::parse(host.reports.at(0))["records"];
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["hex_line"], "01 DC              [data frame channel #1]");
    ExpectRecordingsDecodeAsSessions();
}

// A too-long frame never reaches the recording: its wire bytes go to the
// side file, and the FEND that ends it opens the next frame.
TEST_F(LiveSessionTest, TooLongFrameIsDroppedIntoTheSideFileAndDecodingGoesOn)
{
    LiveSession session(host, dir.Path().string(), kStartMs);
    const Bytes tooLong = KissFrame(Bytes(600, 0x55));
    const Bytes endless = Concat({Bytes{FEND}, Bytes(5000, 0x41)});
    session.Receive(Status(1), kStartMs);
    session.Receive({tooLong.data(), 300}, kStartMs);
    session.Receive({tooLong.data() + 300, tooLong.size() - 300}, kStartMs);
    session.Receive(Concat({Status(2), DataFrame(3, 0x80)}), kStartMs);
    // A stream without any FEND for a long time is no reason to hold bytes.
    session.Receive(endless, kStartMs);
    session.Receive(Status(3), kStartMs);
    session.End(SessionEnd::Stopped);
    EXPECT_EQ(EdacsOf(host.reports.at(0)), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(host.results.at(0).Live.Framing.TooLongFrames, 2u);
    EXPECT_EQ(host.results.at(0).Counts.Records, 4);
    EXPECT_EQ(ReadBytes(RejectsPath(session.RecordingPath())),
              Concat({tooLong, endless, Bytes{FEND}}));
    ExpectRecordingsDecodeAsSessions();
}

TEST_F(LiveSessionTest, FullTableRotatesToANewSessionWithoutLosingAFrame)
{
    CapturingHost writing(true);
    LiveSession session(writing, dir.Path().string(), kStartMs);
    Bytes stream;
    for (int k = 0; k < kTableCapacity + 3; ++k) {
        const Bytes frame = DataFrame(k % 2 == 0 ? 0 : 5, k % 256);
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    for (std::size_t at = 0; at < stream.size(); at += 4096) {
        const std::size_t size = std::min<std::size_t>(4096, stream.size() - at);
        session.Receive({stream.data() + at, size}, kStartMs);
    }
    session.End(SessionEnd::EndOfInput);

    ASSERT_EQ(writing.results.size(), 2u);
    EXPECT_EQ(writing.results[0].End, SessionEnd::Rotation);
    EXPECT_EQ(writing.results[1].End, SessionEnd::EndOfInput);
    EXPECT_EQ(writing.results[0].Counts.Records, kTableCapacity);
    EXPECT_EQ(writing.results[1].Counts.Records, 3);
    EXPECT_EQ(writing.results[1].RecordingPath, dir.File("corvane-20261213-020000-2.kss"));
    for (const auto& result : writing.results) {
        EXPECT_TRUE(result.AllWritten());
        const std::string base = result.RecordingPath.substr(0, result.RecordingPath.size() - 4);
        EXPECT_TRUE(std::filesystem::exists(base + ".csv"));
        EXPECT_TRUE(std::filesystem::exists(base + ".info"));
    }
    // The frame that found the table full opens the new session's records.
    const auto first = nlohmann::json::parse(writing.reports[1])["records"][0];  // a copy
    EXPECT_EQ(first["hex_line"], "05 FF              [data frame channel #5]");
    for (std::size_t s = 0; s < 2; ++s) {
        EXPECT_EQ(FileDecodeReport(writing.results[s].RecordingPath), writing.reports[s]);
    }
}

// A part after a full table goes on with the limit states where they
// stood: a channel already red gives no second change to red, and a change
// pending at the split completes in the next part.
TEST_F(LiveSessionTest, LimitStatesCarryOverAFullTable)
{
    SessionPlace place;
    place.RecordFolder = dir.Path().string();
    place.Definition.Channels[0].Limit = Limits{{}, {}, {}, -1e6, 2};
    place.Definition.Channels[5].Limit = Limits{{}, {}, {}, -1e6, 3};
    LiveSession session(host, std::move(place), kStartMs);
    // Channel 0 is red from its second sample on; channel 5's only two
    // samples before the split leave a change pending that its third,
    // after the split, completes.
    Bytes stream;
    for (int k = 0; k < kTableCapacity - 2; ++k) {
        const Bytes frame = DataFrame(0, 0xFF);
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    stream = Concat(
        {stream, DataFrame(5, 0xFF), DataFrame(5, 0xFF), DataFrame(5, 0xFF), DataFrame(0, 0xFF)});
    session.Receive(stream, kStartMs);
    session.End(SessionEnd::Stopped);

    ASSERT_EQ(host.reports.size(), 2u);
    const auto first = nlohmann::json::parse(host.reports[0])["limit_events"];
    const auto second = nlohmann::json::parse(host.reports[1])["limit_events"];
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0]["channel"], 0);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0]["channel"], 5);
    EXPECT_EQ(second[0]["sample"], 1);
}

TEST_F(LiveSessionTest, UnwritableRecordingIsReportedAndDecodingGoesOn)
{
    CapturingHost writing(true);
    LiveSession session(writing, dir.File("missing-folder"), kStartMs);
    session.Receive(Status(7), kStartMs);
    session.End(SessionEnd::Stopped);
    ASSERT_EQ(writing.results.size(), 1u);
    EXPECT_FALSE(writing.results[0].AllWritten());
    EXPECT_FALSE(session.AllWritten());
    EXPECT_EQ(writing.results[0].FailedPaths.front(), writing.results[0].RecordingPath);
    EXPECT_EQ(EdacsOf(writing.reports[0]), (std::vector<int>{7}));
}

// A recording that cannot be made is said at once with the system's
// reason; decoding goes on; every 5 s a new recording is tried, and the
// first that takes its opening frame goes on as a new part, whose
// recording decodes as the part.
TEST_F(LiveSessionTest, FailingRecordingIsSaidAtOnceAndTakenUpAgainInANewPart)
{
    CapturingHost writing(true);
    const std::string folder = dir.File("later");
    LiveSession session(writing, folder, kStartMs);
    session.Receive(Status(1), kStartMs + 100);
    ASSERT_EQ(writing.failures.size(), 1u);
    EXPECT_EQ(writing.failures[0].error, ENOENT);
    EXPECT_EQ(writing.failures[0].atMs, kStartMs + 100);
    EXPECT_EQ(session.Health().RecordingFails, true);

    std::filesystem::create_directory(folder);
    session.Receive(Status(2), kStartMs + 5000);  // not yet 5 s since the failure
    EXPECT_TRUE(writing.gaps.empty());
    session.Receive(Status(3), kStartMs + 5100);
    session.Receive(Status(4), kStartMs + 5200);
    session.End(SessionEnd::Stopped);

    ASSERT_EQ(writing.failures.size(), 1u);
    ASSERT_EQ(writing.gaps.size(), 1u);
    EXPECT_EQ(writing.gaps[0].FromMs, kStartMs + 100);
    EXPECT_EQ(writing.gaps[0].ToMs, kStartMs + 5100);
    ASSERT_EQ(writing.results.size(), 2u);
    EXPECT_EQ(writing.results[0].End, SessionEnd::Resumed);
    EXPECT_EQ(writing.results[0].FailedPaths.front(), writing.gaps[0].FailedPath);
    EXPECT_EQ(EdacsOf(writing.reports[0]), (std::vector<int>{1, 2}));
    const LiveSessionResult& resumed = writing.results[1];
    EXPECT_EQ(resumed.RecordingPath, writing.gaps[0].ResumedPath);
    EXPECT_EQ(resumed.RecordingPath, dir.File("later/corvane-20261213-020005.kss"));
    EXPECT_TRUE(resumed.AllWritten());
    EXPECT_EQ(EdacsOf(writing.reports[1]), (std::vector<int>{3, 4}));
    // The new part opens with the arrival stamp of its first frame.
    EXPECT_EQ(ReadBytes(resumed.RecordingPath),
              Concat({ArrivalStampFrame(kStartMs + 5100), Status(3), Status(4)}));
    EXPECT_EQ(FileDecodeReport(resumed.RecordingPath), writing.reports[1]);
    EXPECT_TRUE(std::filesystem::exists(dir.File("later/corvane-20261213-020005.csv")));
    EXPECT_FALSE(session.AllWritten());
}

// A full table that opens a new part while the recording fails ends the gap
// when the new recording takes its first frame; no retry splits it later.
TEST_F(LiveSessionTest, NewPartAfterAFullTableEndsAGap)
{
    const std::string folder = dir.File("later");
    LiveSession session(host, folder, kStartMs);
    session.Receive(Status(1), kStartMs);
    ASSERT_EQ(host.failures.size(), 1u);
    std::filesystem::create_directory(folder);
    Bytes fill;
    for (int k = 1; k < kTableCapacity; ++k) {
        const Bytes frame = DataFrame(0, k % 256);
        fill.insert(fill.end(), frame.begin(), frame.end());
    }
    session.Receive(fill, kStartMs + 1000);       // the table is full
    session.Receive(Status(2), kStartMs + 2000);  // the next part's first frame
    session.Receive(Status(3), kStartMs + 7000);  // a retry would be due now
    session.End(SessionEnd::Stopped);

    ASSERT_EQ(host.gaps.size(), 1u);
    EXPECT_EQ(host.gaps[0].FromMs, kStartMs);
    EXPECT_EQ(host.gaps[0].ToMs, kStartMs + 2000);
    ASSERT_EQ(host.results.size(), 2u);
    EXPECT_EQ(host.results[0].End, SessionEnd::Rotation);
    EXPECT_EQ(host.results[1].End, SessionEnd::Stopped);
    EXPECT_FALSE(session.Health().RecordingFails);
    EXPECT_EQ(EdacsOf(host.reports[1]), (std::vector<int>{2, 3}));
    EXPECT_EQ(FileDecodeReport(host.results[1].RecordingPath), host.reports[1]);
}

// A source never reached leaves no file behind.
TEST_F(LiveSessionTest, SessionWithoutAByteWritesNoFile)
{
    CapturingHost writing(true);
    LiveSession session(writing, dir.Path().string(), kStartMs);
    session.ConnectionLost();
    session.End(SessionEnd::Duration);
    ASSERT_EQ(writing.results.size(), 1u);
    EXPECT_TRUE(writing.results[0].AllWritten());
    EXPECT_EQ(writing.results[0].RecordingPath, "");
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

// After a full table the new recording opens with the stream's latest
// timestamp frame, so its records keep the stream's time, not the clock's.
TEST_F(LiveSessionTest, NewPartOpensWithTheStreamsLatestTimestamp)
{
    LiveSession session(host, dir.Path().string(), kStartMs);
    const Bytes early = TimestampFrame("2026-12-13 01:00:00");
    const Bytes latest = TimestampFrame("2026-12-13 01:30:00");
    Bytes stream = Concat({early, Status(1), latest});
    for (int k = 0; k < kTableCapacity; ++k) {
        const Bytes frame = DataFrame(0, k % 256);
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    session.Receive(stream, kStartMs + 60'000);
    session.End(SessionEnd::Stopped);

    ASSERT_EQ(host.results.size(), 2u);
    const Bytes second = ReadBytes(host.results[1].RecordingPath);
    ASSERT_GE(second.size(), latest.size());
    EXPECT_EQ(Bytes(second.begin(), second.begin() + static_cast<long>(latest.size())), latest);
    EXPECT_EQ(host.results[1].Live.StampsInserted, 0u);
    const auto records = nlohmann::json::parse(host.reports[1])["records"];
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["timestamp"], "2026-12-13 01:30:00");
    ExpectRecordingsDecodeAsSessions();
}

// A log decoded in place and split by a full table keeps each part's TLM
// table and summary: BASE.csv, then BASE-2.csv.
TEST_F(LiveSessionTest, LogSplitInPlaceWritesEachPartsFiles)
{
    CapturingHost writing(true);
    Bytes log;
    for (int k = 0; k < kTableCapacity + 100; ++k) {
        const Bytes frame = DataFrame(k % kChannelCount, k % 256);
        log.insert(log.end(), frame.begin(), frame.end());
    }
    const std::string path = dir.File("followed.kss");
    WriteFileBytes(path, log);
    LiveSession session(writing, SessionPlace{dir.Path().string(), path, false}, kStartMs);
    session.Receive(log, kStartMs);
    session.End(SessionEnd::Stopped);

    ASSERT_EQ(writing.results.size(), 2u);
    const auto lines = [](const std::string& file) {
        const std::string text = ReadFileText(file);
        return std::count(text.begin(), text.end(), '\n');
    };
    // A header line and a line for each sample of every channel.
    EXPECT_EQ(lines(dir.File("followed.csv")), 1 + kTableCapacity / kChannelCount);
    EXPECT_EQ(lines(dir.File("followed-2.csv")), 1 + 100 / kChannelCount);
    EXPECT_TRUE(std::filesystem::exists(dir.File("followed.info")));
    EXPECT_TRUE(std::filesystem::exists(dir.File("followed-2.info")));
}

// Damaged streams as a TNC link gives them. Each is fed in random pieces,
// with the connection starting over before each offset in `breaks`; the
// session gives the records it must (EDAC and first status byte of each
// status frame), a file run of its recording gives the same, and so does a
// --resync file run of the received bytes when no connection broke. The
// default file pairing keeps its own result where it is given.
struct DamagedStream {
    std::string name;
    Bytes stream;
    std::vector<std::size_t> breaks;
    std::vector<int> edacs;
    std::optional<std::vector<int>> pairedEdacs = std::nullopt;
};

std::vector<int> Edacs(std::initializer_list<int> values) { return values; }

std::vector<DamagedStream> DamagedStreams()
{
    const Bytes s1 = Status(1, 0x21), s2 = Status(2, 0x22), s3 = Status(3, 0x23);
    const Bytes fend{FEND};
    std::vector<DamagedStream> streams{
        {"Clean", Concat({s1, s2, s3}), {}, Edacs({1, 2, 3}), Edacs({1, 2, 3})},
        {"StrayFendBetweenFrames", Concat({s1, fend, s2, s3}), {}, Edacs({1, 2, 3})},
        {"StrayFendInsideAFrame",
         Concat(
             {s1, Bytes(s2.begin(), s2.begin() + 10), fend, Bytes(s2.begin() + 10, s2.end()), s3}),
         {},
         Edacs({1, 3})},
        {"DoubledFends", Concat({fend, s1, fend, fend, s2, fend, s3, fend}), {}, Edacs({1, 2, 3})},
        {"StartInMidFrame",
         Concat({Bytes(s1.begin() + 7, s1.end()), s2, s3}),
         {},
         Edacs({2, 3}),
         Edacs({})},
        {"FescBeforeTheClosingFend",
         Concat({s1, Bytes{FEND, 0x00, 0x05, FESC, FEND}, s2, s3}),
         {},
         Edacs({1, 2, 3})},
        {"FescAtTheCut",
         Concat({s1, Bytes{FEND, 0x00, 0x05, FESC}, Bytes{TFEND, 0x07, FEND}, s3}),
         {s1.size() + 4},
         Edacs({1, 3})},
        {"OverLongFrame",
         Concat({s1, KissFrame(Bytes(600, 0x55)), s2, s3}),
         {},
         Edacs({1, 2, 3}),
         Edacs({1})},
        {"OverLongFrameCutOff",
         Concat({s1, fend, Bytes(700, 0x55), s2, s3}),
         {s1.size() + 701},
         Edacs({1, 2, 3})},
    };
    // A cut by a new connection at every position of a frame drops that
    // frame, head and tail; a cut by the end drops it too.
    for (std::size_t k = 1; k < s2.size(); ++k) {
        streams.push_back(
            {"CutAt" + std::to_string(k), Concat({s1, s2, s3}), {s1.size() + k}, Edacs({1, 3})});
        streams.push_back({"EndsAt" + std::to_string(k),
                           Concat({s1, Bytes(s2.begin(), s2.begin() + k)}),
                           {},
                           Edacs({1})});
    }
    return streams;
}

std::vector<int> StatusFieldsOf(const std::string& report)
{
    std::vector<int> fields;
    const auto parsed = nlohmann::json::parse(report);
    for (const auto& record : parsed["records"]) {
        if (record["hex_line"].get<std::string>().find("status") != std::string::npos) {
            fields.push_back(record["edac"].get<int>());
            EXPECT_EQ(record["status1"], std::to_string(0x20 + record["edac"].get<int>()));
        }
    }
    return fields;
}

// A report without the session's arrival stamps, which a file of the
// received bytes does not have.
nlohmann::json Undated(const std::string& report)
{
    auto parsed = nlohmann::json::parse(report);
    parsed.erase("time_frame_count");
    parsed.erase("sample_timestamps");
    for (auto& record : parsed["records"]) {
        record.erase("timestamp");
    }
    return parsed;
}

TEST_F(LiveSessionTest, DamagedStreamsGiveEveryWholeFrame)
{
    std::mt19937 random(21);
    for (const DamagedStream& c : DamagedStreams()) {
        SCOPED_TRACE(c.name);
        CapturingHost caseHost;
        LiveSession session(caseHost, dir.Path().string(), kStartMs);
        for (std::size_t at = 0; at < c.stream.size();) {
            std::size_t end = std::min(c.stream.size(), at + 1 + random() % 40);
            for (const std::size_t b : c.breaks) {
                if (b == at) {
                    session.ConnectionLost();
                }
                if (b > at && b < end) {
                    end = b;
                }
            }
            session.Receive({c.stream.data() + at, end - at}, kStartMs);
            at = end;
        }
        session.End(SessionEnd::EndOfInput);
        ASSERT_EQ(caseHost.reports.size(), 1u);
        const std::string& report = caseHost.reports[0];
        EXPECT_EQ(StatusFieldsOf(report), c.edacs);
        EXPECT_EQ(FileDecodeReport(session.RecordingPath()), report);
        const std::string received = dir.File("received.kss");
        WriteFileBytes(received, c.stream);
        if (c.breaks.empty()) {
            EXPECT_EQ(Undated(FileDecodeReport(received, Framing::Resync)), Undated(report));
        }
        if (c.pairedEdacs) {
            EXPECT_EQ(StatusFieldsOf(FileDecodeReport(received)), *c.pairedEdacs);
        }
        std::filesystem::remove(session.RecordingPath());
        std::filesystem::remove(RejectsPath(session.RecordingPath()));
    }
}

// Many streams, chunked at random, with and without their own timestamp
// frames, with the link dropping anywhere: a file run of each recording
// gives exactly the session's records, values and timestamps.
TEST_F(LiveSessionTest, RecordingDecodesAsTheSessionForRandomStreams)
{
    constexpr int kStreams = 300;
    for (int seed = 0; seed < kStreams; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(static_cast<std::uint32_t>(seed));
        CapturingHost streamHost;
        LiveSession session(streamHost, dir.Path().string(), kStartMs);
        const bool ownTimestamps = random() % 2 == 0;
        std::int64_t now = kStartMs;
        const int connections = 1 + static_cast<int>(random() % 4);
        for (int c = 0; c < connections; ++c) {
            Bytes stream = RandomStream(random, 1 + static_cast<int>(random() % 60), ownTimestamps);
            // The link drops anywhere, often in mid-frame.
            stream.resize(stream.size() -
                          random() % (std::min<std::size_t>(stream.size(), 30) + 1));
            for (std::size_t at = 0; at < stream.size();) {
                const std::size_t size =
                    std::min<std::size_t>(1 + random() % 80, stream.size() - at);
                now += static_cast<std::int64_t>(random() % 700);
                session.Receive({stream.data() + at, size}, now);
                at += size;
            }
            if (c + 1 < connections) {
                session.ConnectionLost();
            }
        }
        session.End(SessionEnd::EndOfInput);
        ASSERT_EQ(streamHost.results.size(), 1u);
        EXPECT_EQ(FileDecodeReport(streamHost.results[0].RecordingPath), streamHost.reports[0]);
        EXPECT_EQ(streamHost.streamed[0], RecordLinesOf(streamHost.reports[0]));
        std::filesystem::remove(streamHost.results[0].RecordingPath);
    }
}

}  // namespace
}  // namespace corvane::testing
