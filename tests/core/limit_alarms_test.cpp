// SPDX-License-Identifier: GPL-3.0-or-later
// --on-limit: a real script started for each limit event with the event in
// its environment, no more than four at once, all ended before the command
// returns; a program that cannot start is said once. And the channels that
// go stale when their samples stop.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/batch_command.h"
#include "runs/stale_channels.h"
#include "tests/core/test_support.h"

namespace corvane {
namespace {

using testing::Bytes;
using testing::Concat;

class OnLimitTest : public ::testing::Test {
protected:
    // Channel 2 reads its raw byte and is red above 200, at once.
    std::string Definition()
    {
        const std::string path = dir.File("limits.yaml");
        testing::WriteFileText(path,
                               "name: Alarm test\n"
                               "channels:\n"
                               "  - channel: 2\n"
                               "    name: Base Temp\n"
                               "    unit: \"\xC2\xB0\x43\"\n"
                               "    poly: [0, 1]\n"
                               "    limits: {red_high: 200}\n");
        return path;
    }

    // A script in the scratch folder that writes what it was started with
    // into a file of its own there.
    std::string Script(const std::string& body)
    {
        const std::string path = dir.File("alarm.sh");
        testing::WriteFileText(path, "#!/bin/sh\nout=\"$(dirname \"$0\")/ran\"\n" + body);
        ::chmod(path.c_str(), 0755);
        std::filesystem::create_directory(dir.File("ran"));
        return path;
    }

    std::string Log(const Bytes& bytes)
    {
        const std::string path = dir.File("pass.kss");
        testing::WriteFileBytes(path, bytes);
        return path;
    }

    int Run(const std::string& program, const std::string& log)
    {
        std::ostringstream out;
        return RunBatchCommand(
            {"--definition", Definition(), "--no-tlm", "--on-limit", program, log}, out, err);
    }

    std::vector<std::string> Ran() const
    {
        std::vector<std::string> texts;
        for (const auto& entry : std::filesystem::directory_iterator(dir.File("ran"))) {
            texts.push_back(testing::ReadFileText(entry.path().string()));
        }
        std::sort(texts.begin(), texts.end());
        return texts;
    }

    testing::ScratchDir dir;
    std::ostringstream err;
};

// The event's fields, texts as UTF-8 with control characters of the
// timestamp (from the air) replaced; an event raised per change.
TEST_F(OnLimitTest, ScriptSeesTheEventInItsEnvironment)
{
    const std::string script = Script("env | grep '^CORVANE_' | sort > \"$out/$$\"\n");
    const std::string log = Log(Concat({testing::TimestampFrame("2008-03-28 12:00:00\n UTC"),
                                        testing::DataFrame(2, 210), testing::DataFrame(2, 100)}));
    ASSERT_EQ(Run(script, log), 0) << err.str();
    EXPECT_EQ(Ran(), (std::vector<std::string>{"CORVANE_CHANNEL=2\n"
                                               "CORVANE_NAME=Base Temp\n"
                                               "CORVANE_PREVIOUS=green\n"
                                               "CORVANE_STATE=red_high\n"
                                               "CORVANE_TIMESTAMP=2008-03-28 12:00:00? UTC\n"
                                               "CORVANE_UNIT=\xC2\xB0\x43\n"
                                               "CORVANE_VALUE=210\n",
                                               "CORVANE_CHANNEL=2\n"
                                               "CORVANE_NAME=Base Temp\n"
                                               "CORVANE_PREVIOUS=red_high\n"
                                               "CORVANE_STATE=green\n"
                                               "CORVANE_TIMESTAMP=2008-03-28 12:00:00? UTC\n"
                                               "CORVANE_UNIT=\xC2\xB0\x43\n"
                                               "CORVANE_VALUE=100\n"}));
    EXPECT_EQ(err.str(), "");
}

// Ten events at once: never more than four programs run together, and all
// ten have ended when the command returns.
TEST_F(OnLimitTest, AtMostFourRunAtOnceAndAllEndBeforeTheCommand)
{
    const std::string script =
        Script("start=$(date +%s%N)\nsleep 0.3\necho \"$start $(date +%s%N)\" > \"$out/$$\"\n");
    Bytes stream;
    for (int k = 0; k < 10; ++k) {
        stream = Concat({stream, testing::DataFrame(2, k % 2 == 0 ? 210 : 100)});
    }
    ASSERT_EQ(Run(script, Log(stream)), 0) << err.str();

    const std::vector<std::string> ran = Ran();
    ASSERT_EQ(ran.size(), 10u);
    std::vector<std::pair<long long, int>> edges;  // (time, +1 start / -1 end)
    for (const std::string& text : ran) {
        std::istringstream times(text);
        long long start = 0;
        long long end = 0;
        times >> start >> end;
        edges.emplace_back(start, 1);
        edges.emplace_back(end, -1);
    }
    std::sort(edges.begin(), edges.end());
    int running = 0;
    int most = 0;
    for (const auto& [time, step] : edges) {
        running += step;
        most = std::max(most, running);
    }
    EXPECT_LE(most, 4);
    EXPECT_GE(most, 2);  // they do run side by side
}

TEST_F(OnLimitTest, ProgramThatCannotStartIsSaidOnce)
{
    const std::string missing = dir.File("no-such-program");
    const std::string log = Log(Concat(
        {testing::DataFrame(2, 210), testing::DataFrame(2, 100), testing::DataFrame(2, 210)}));
    EXPECT_EQ(Run(missing, log), 0);
    EXPECT_EQ(err.str(), "corvane-decode: cannot start the on-limit program " + missing +
                             ": No such file or directory\n");
}

TEST(StaleChannelsTest, ChannelIsStaleOnceAfterItsSamplesStop)
{
    StaleChannels stale(300);
    EXPECT_TRUE(stale.BecameStale(10'000).empty());  // never sampled: nothing to miss
    stale.Sampled(2, 1000);
    stale.Sampled(5, 1100);
    EXPECT_TRUE(stale.BecameStale(1299).empty());
    const auto first = stale.BecameStale(1300);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].Channel, 2);
    EXPECT_EQ(first[0].SinceMs, 1000);
    EXPECT_TRUE(stale.IsStale(2));
    const auto second = stale.BecameStale(5000);  // channel 2 is said once
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].Channel, 5);
    stale.Sampled(2, 6000);  // fresh again, and stale again later
    EXPECT_FALSE(stale.IsStale(2));
    EXPECT_EQ(stale.BecameStale(6300).size(), 1u);
}

}  // namespace
}  // namespace corvane
