// SPDX-License-Identifier: GPL-3.0-or-later
// The run taken a slice at a time, as the window feeds it: slices of any
// size decode and write what the whole run does, a stop between slices ends
// it without files, and a log that cannot be opened ends it at once.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "runs/file_run.h"
#include "tests/core/test_support.h"

namespace corvane {
namespace {

using testing::Bytes;
using testing::Concat;
using testing::DataFrame;
using testing::StatusFrame;
using testing::TimestampFrame;

// Frames that a slice boundary can cut anywhere: FESC escapes in a status
// frame's EDAC count, an empty frame, noise between frames.
Bytes MixedPass()
{
    Bytes log;
    for (int k = 0; k < 40; ++k) {
        log =
            Concat({log, TimestampFrame("Time 2008-03-28 12:00:" + std::to_string(10 + k) + " UTC"),
                    StatusFrame({.edac = 0xC0DB, .status1 = 0xDB, .status2 = 0xC0}),
                    DataFrame(k % kChannelCount, 0xC0 + k % 2), testing::BytesOf("\xC0\xC0noise")});
    }
    return log;
}

struct WholeRun {
    std::string Tlm;
    RunResult Result;
};

class FileRunTest : public ::testing::Test {
protected:
    std::string WriteLog(const Bytes& log)
    {
        const std::string path = dir.File("pass.kss");
        testing::WriteFileBytes(path, log);
        return path;
    }

    testing::ScratchDir dir;
    std::unique_ptr<TelemetryStore> store = testing::NewStore();
    testing::RecordingHost host{/*writeTlm=*/true};
};

TEST_F(FileRunTest, SlicesOfAnySizeDecodeAndWriteWhatTheWholeRunDoes)
{
    const std::string path = WriteLog(MixedPass());
    const RunResult whole = DecodeLogFile(testing::DecoderFor(*store), host, path);
    ASSERT_EQ(whole.Outcome, RunOutcome::Complete);
    const std::string wholeTlm = testing::ReadFileText(dir.File("pass.csv"));
    const std::string wholeInfo = testing::ReadFileText(dir.File("pass.info"));

    for (const std::size_t slice :
         {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
        SCOPED_TRACE(slice);
        auto sliced = testing::NewStore();
        testing::RecordingHost slicedHost{/*writeTlm=*/true};
        const auto run = FileRun::OfFile(testing::DecoderFor(*sliced), slicedHost, path);
        int steps = 0;
        while (run->Step(slice)) {
            EXPECT_LE(run->BytesDone(), run->BytesTotal());
            ++steps;
        }
        EXPECT_TRUE(run->Ended());
        EXPECT_FALSE(run->Step(slice));
        EXPECT_EQ(run->BytesDone(), run->BytesTotal());
        EXPECT_GE(steps, static_cast<int>(run->BytesTotal() / std::max<std::size_t>(slice, 1)));
        EXPECT_EQ(run->Result().Outcome, RunOutcome::Complete);
        EXPECT_EQ(run->Result().Counts.Frames, whole.Counts.Frames);
        EXPECT_EQ(run->Result().Counts.Records, whole.Counts.Records);
        EXPECT_EQ(run->Result().Counts.Samples, whole.Counts.Samples);
        EXPECT_EQ(testing::ReadFileText(dir.File("pass.csv")), wholeTlm);
        EXPECT_EQ(testing::ReadFileText(dir.File("pass.info")), wholeInfo);
        EXPECT_EQ(slicedHost.address, "PACSAT -> MBLCTL");
        EXPECT_EQ(slicedHost.refreshes, 1);
    }
}

TEST_F(FileRunTest, AStopBetweenSlicesEndsTheRunWithoutFiles)
{
    const std::string path = WriteLog(MixedPass());
    const auto run = FileRun::OfFile(testing::DecoderFor(*store), host, path);
    ASSERT_TRUE(run->Step(100));
    ASSERT_TRUE(run->Step(100));
    run->Stop();
    EXPECT_FALSE(run->Step(100));
    EXPECT_EQ(run->Result().Outcome, RunOutcome::Stopped);
    EXPECT_TRUE(run->Result().Began);
    EXPECT_FALSE(run->Result().LogDecoded);
    EXPECT_EQ(run->BytesDone(), 200u);
    EXPECT_EQ(host.busyOff, 1);
    EXPECT_FALSE(std::filesystem::exists(dir.File("pass.csv")));
}

TEST_F(FileRunTest, ALogThatCannotBeOpenedEndsTheRunAtOnce)
{
    const auto run = FileRun::OfFile(testing::DecoderFor(*store), host, dir.File("missing.kss"));
    EXPECT_TRUE(run->Ended());
    EXPECT_EQ(host.busyOff, 1);
    EXPECT_FALSE(run->Step(100));
    EXPECT_EQ(host.busyOff, 1);
    EXPECT_EQ(run->Result().Outcome, RunOutcome::CannotOpenLog);
    EXPECT_EQ(run->Result().Error, ENOENT);
    EXPECT_FALSE(run->Result().Began);
}

// A window closed during a run drops it: the decoder, used alone later,
// no longer reports to the dropped run.
TEST_F(FileRunTest, ARunDroppedBeforeItsEndLeavesTheDecoderFree)
{
    const Bytes log = MixedPass();
    const std::string path = WriteLog(log);
    TelemetryDecoder& decoder = testing::DecoderFor(*store);
    {
        const auto run = FileRun::OfFile(decoder, host, path);
        ASSERT_TRUE(run->Step(100));
    }
    const long eventsOfTheDroppedRun = host.events;
    decoder.Begin();
    EXPECT_EQ(decoder.Push(log), PushStatus::Continue);
    EXPECT_GT(decoder.FrameCount(), 100u);
    EXPECT_EQ(host.events, eventsOfTheDroppedRun);
}

}  // namespace
}  // namespace corvane
