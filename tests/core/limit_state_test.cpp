// SPDX-License-Identifier: GPL-3.0-or-later
// Limits that act: each value's own state at and beside every threshold,
// the current state that changes only after `persistence` values agree, and
// the limit events of a run in frame order across channels and the EDAC
// count, each run starting green.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/batch_command.h"
#include "model/limit_state.h"
#include "tests/core/test_support.h"

namespace corvane {
namespace {

using nlohmann::json;
using testing::Bytes;
using testing::Concat;

constexpr double kNudge = 1e-9;

Limits AllFour() { return {-20.0, -10.0, 40.0, 50.0, 1}; }

struct StateCase {
    const char* name;
    std::optional<Limits> limits;
    double value;
    std::optional<LimitState> expected;
};

class StateOfTest : public ::testing::TestWithParam<StateCase> {};

TEST_P(StateOfTest, PlacesTheValueAgainstTheThresholds)
{
    EXPECT_EQ(StateOf(GetParam().limits, GetParam().value), GetParam().expected);
}

// A value on a threshold is still inside it; just beyond it is out.
INSTANTIATE_TEST_SUITE_P(
    EveryBoundary, StateOfTest,
    ::testing::Values(
        StateCase{"below_red_low", AllFour(), -20.0 - kNudge, LimitState::RedLow},
        StateCase{"on_red_low", AllFour(), -20.0, LimitState::YellowLow},
        StateCase{"below_yellow_low", AllFour(), -10.0 - kNudge, LimitState::YellowLow},
        StateCase{"on_yellow_low", AllFour(), -10.0, LimitState::Green},
        StateCase{"on_yellow_high", AllFour(), 40.0, LimitState::Green},
        StateCase{"above_yellow_high", AllFour(), 40.0 + kNudge, LimitState::YellowHigh},
        StateCase{"on_red_high", AllFour(), 50.0, LimitState::YellowHigh},
        StateCase{"above_red_high", AllFour(), 50.0 + kNudge, LimitState::RedHigh},
        StateCase{"red_high_alone", Limits{{}, {}, {}, 5.0, 1}, 6.0, LimitState::RedHigh},
        StateCase{"yellow_low_alone", Limits{{}, 1.0, {}, {}, 1}, 0.5, LimitState::YellowLow},
        StateCase{"no_limits", std::nullopt, 1e9, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

struct PersistenceCase {
    const char* name;
    int persistence;
    std::vector<LimitState> values;
    // For each value, the state it left when it completed a change.
    std::vector<std::optional<LimitState>> changes;
};

class PersistenceTest : public ::testing::TestWithParam<PersistenceCase> {};

TEST_P(PersistenceTest, ChangesAfterEnoughValuesInARow)
{
    const PersistenceCase& c = GetParam();
    LimitPersistence current;
    std::vector<std::optional<LimitState>> changes;
    for (const LimitState value : c.values) {
        changes.push_back(current.Take(value, c.persistence));
    }
    EXPECT_EQ(changes, c.changes);
}

constexpr LimitState G = LimitState::Green;
constexpr LimitState Y = LimitState::YellowHigh;
constexpr LimitState R = LimitState::RedHigh;
constexpr std::nullopt_t _ = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    OneTwoThree, PersistenceTest,
    ::testing::Values(
        PersistenceCase{"one_changes_at_once", 1, {Y, R, G}, {G, Y, R}},
        PersistenceCase{"two_needs_two_in_a_row", 2, {Y, Y, R, R, R}, {_, G, _, Y, _}},
        PersistenceCase{"two_ignores_a_flap", 2, {Y, G, Y, G, Y, Y}, {_, _, _, _, _, G}},
        PersistenceCase{"another_state_restarts_the_count", 2, {Y, R, Y, Y}, {_, _, _, G}},
        PersistenceCase{
            "three_flapping_changes_nothing", 3, {R, R, G, R, R, G}, {_, _, _, _, _, _}},
        PersistenceCase{"three_in_a_row", 3, {R, R, R, G, G, G}, {_, _, G, _, _, R}}),
    [](const auto& info) { return std::string(info.param.name); });

class LimitEventsTest : public ::testing::Test {
protected:
    json RunJson(const std::vector<std::string>& logs)
    {
        std::vector<std::string> arguments{"--definition", Definition(), "--json", "--no-tlm"};
        arguments.insert(arguments.end(), logs.begin(), logs.end());
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(RunBatchCommand(arguments, out, err), 0) << err.str();
        json reports = json::array();
        std::istringstream lines(out.str());
        for (std::string line; std::getline(lines, line);) {
            reports.push_back(json::parse(line));
        }
        return reports;
    }

    // Channel 2 reads its raw byte; its red high is above 200. EDAC goes
    // yellow above 1000.
    std::string Definition()
    {
        const std::string path = dir.File("limits.yaml");
        testing::WriteFileText(path,
                               "name: Limits test\n"
                               "channels:\n"
                               "  - channel: 2\n"
                               "    poly: [0, 1]\n"
                               "    limits: {red_high: 200, persistence: 2}\n"
                               "edac:\n"
                               "  limits: {yellow_high: 1000}\n");
        return path;
    }

    std::string Log(const std::string& name, const Bytes& bytes)
    {
        const std::string path = dir.File(name);
        testing::WriteFileBytes(path, bytes);
        return path;
    }

    testing::ScratchDir dir;
};

// Events come in frame order across a channel and the EDAC count; a value
// keeps its own state whatever the current state is.
TEST_F(LimitEventsTest, EventsComeInFrameOrderAcrossChannelsAndEdac)
{
    const std::string log =
        Log("pass.kss", Concat({testing::TimestampFrame("Time 2008-03-28 12:00:00 UTC"),
                                testing::DataFrame(2, 210), testing::StatusFrame({.edac = 1500}),
                                testing::DataFrame(2, 220), testing::DataFrame(1, 5),
                                testing::StatusFrame({.edac = 900}), testing::DataFrame(2, 100)}));
    const json report = RunJson({log})[0];
    EXPECT_EQ(report["sample_limits"][2], json({"red_high", "red_high", "green"}));
    EXPECT_EQ(report["sample_limits"][1], json({nullptr}));
    const json expected = json::array({
        {{"channel", "edac"},
         {"name", "EDAC"},
         {"sample", 1},
         {"timestamp", "Time 2008-03-28 12:00:00 UTC"},
         {"value", 1500.0},
         {"state", "yellow_high"},
         {"previous", "green"}},
        {{"channel", 2},
         {"name", "Base Temp          "},
         {"sample", 2},
         {"timestamp", "Time 2008-03-28 12:00:00 UTC"},
         {"value", 220.0},
         {"state", "red_high"},
         {"previous", "green"}},
        {{"channel", "edac"},
         {"name", "EDAC"},
         {"sample", 2},
         {"timestamp", "Time 2008-03-28 12:00:00 UTC"},
         {"value", 900.0},
         {"state", "green"},
         {"previous", "yellow_high"}},
    });
    EXPECT_EQ(report["limit_events"], expected);
}

// Every run starts green: the second log's first red value of a pair is no
// change of its own.
TEST_F(LimitEventsTest, EachRunStartsGreen)
{
    const std::string first =
        Log("first.kss", Concat({testing::DataFrame(2, 210), testing::DataFrame(2, 210)}));
    const std::string second = Log("second.kss", testing::DataFrame(2, 210));
    const json reports = RunJson({first, second});
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0]["limit_events"].size(), 1u);
    EXPECT_EQ(reports[1]["limit_events"], json::array());
    EXPECT_EQ(reports[1]["sample_limits"][2], json({"red_high"}));
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

// Statistics counts, for each channel with limits and the EDAC count, the
// values that were yellow and red, after the frame counts.
TEST_F(LimitEventsTest, StatisticsCountYellowAndRedValues)
{
    const std::string log =
        Log("pass.kss", Concat({testing::DataFrame(2, 210), testing::StatusFrame({.edac = 1500}),
                                testing::DataFrame(2, 220), testing::DataFrame(2, 100)}));
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(RunBatchCommand({"--definition", Definition(), "--no-tlm", log}, out, err), 0);
    const std::string text = out.str();
    const auto frames = text.find("Time Frames :0");
    const auto limits = text.find(
        "Samples out of limits:\nBase Temp: 0 yellow, 2 red\nEDAC: 1 "
        "yellow, 0 red");
    ASSERT_NE(limits, std::string::npos) << text;
    EXPECT_LT(frames, limits);
}

}  // namespace
}  // namespace corvane
