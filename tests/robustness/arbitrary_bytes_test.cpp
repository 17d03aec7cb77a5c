// SPDX-License-Identifier: GPL-3.0-or-later
// Logs come from the air: any byte sequence of any length must decode
// without a crash, an access outside a table or a hang, and end in a clean
// run with the outcome the framing rules give.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli/json_report.h"
#include "decode/kiss_frame_reader.h"
#include "model/cp1252.h"
#include "run_checks.h"

namespace corvane::testing {
namespace {

struct StreamCase {
    const char* name;
    Bytes log;
    RunOutcome outcome;
    int records;
    int statusFrames;
    int timeFrames;
};

void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }

Bytes Filled(std::size_t count, std::uint8_t byte) { return Bytes(count, byte); }

// A frame of `content` positions: command 0x07 (no frame kind) and filler.
Bytes ContentOf(std::size_t content) { return Concat({{0x07}, Filled(content - 1, 0x55)}); }

Bytes EveryCommandByte()
{
    Bytes log;
    for (int b = 0; b < 256; ++b) {
        log = Concat({log, KissFrame(StatusContent({.command = static_cast<std::uint8_t>(b)}))});
    }
    return log;
}

// Only bits 1..4 carry the SSID: 16 of the 256 byte values mean SSID 0.
Bytes EverySsidByte(bool destination)
{
    Bytes log;
    for (int b = 0; b < 256; ++b) {
        log = Concat(
            {log, KissFrame(StatusContent(destination ? StatusFields{.destinationSsidByte = b}
                                                      : StatusFields{.sourceSsidByte = b}))});
    }
    return log;
}

Bytes ZeroFramesOfEveryLength()
{
    Bytes log;
    for (std::size_t length = 0; length <= 40; ++length) {
        log = Concat({log, RawFrame(Filled(length, 0x00))});
    }
    return log;
}

// The shortest header a timestamp frame can have: command, then the 0xF0.
Bytes BareTimestampFrame(std::string_view text)
{
    return KissFrame(Concat({{0x09, 0xF0}, BytesOf(text)}));
}

Bytes AllChannels()
{
    Bytes log;
    for (int c = 0; c < kChannelCount; ++c) {
        log = Concat({log, DataFrame(c, 40 + c)});
    }
    return log;
}

using O = RunOutcome;

std::vector<StreamCase> StreamCases()
{
    return {
        {"Empty", {}, O::Complete, 0, 0, 0},
        {"SingleFend", {FEND}, O::Complete, 0, 0, 0},
        {"MillionsOfFends", Filled(2'000'001, FEND), O::Complete, 0, 0, 0},
        // Every empty frame after a status frame decodes as that frame again.
        {"StatusThenMillionsOfFends", Concat({StatusFrame(), Filled(2'000'000, FEND)}),
         O::Truncated, kTableCapacity, kTableCapacity, 0},
        {"Frame511Positions", RawFrame(ContentOf(510)), O::Complete, 0, 0, 0},
        {"Frame512Positions", RawFrame(ContentOf(511)), O::Complete, 0, 0, 0},
        {"Frame513Positions", RawFrame(ContentOf(512)), O::NoKissFile, 0, 0, 0},
        {"CutOffAt512Positions", Concat({{FEND}, ContentOf(511)}), O::Complete, 0, 0, 0},
        {"CutOffAt513Positions", Concat({{FEND}, ContentOf(512)}), O::NoKissFile, 0, 0, 0},
        {"StatusBeforeTooLongFrame", Concat({StatusFrame(), RawFrame(ContentOf(600))}),
         O::NoKissFile, 1, 1, 0},
        {"EscapeAtEndOfFile", {FEND, 0x00, FESC}, O::Complete, 0, 0, 0},
        {"EscapeBeforeClosingFend", {FEND, 0x07, FESC, FEND}, O::Complete, 0, 0, 0},
        {"EscapesOnlyFillingTheFrame", RawFrame(Filled(511, FESC)), O::Complete, 0, 0, 0},
        {"EscapesOnlyPastTheFrame", RawFrame(Filled(512, FESC)), O::NoKissFile, 0, 0, 0},
        {"ThousandsOfEscapesToTheEnd", Concat({{FEND}, Filled(5000, FESC)}), O::NoKissFile, 0, 0,
         0},
        {"EscapeLongRunThenTfend", RawFrame(Concat({Filled(300, FESC), {TFEND, 0x01}})),
         O::Complete, 0, 0, 0},
        {"EscapePendingIntoNextFrame",
         Concat({RawFrame({0x07, FESC}), RawFrame({TFEND, 0x01}), RawFrame({FESC}),
                 RawFrame({TFESC})}),
         O::Complete, 0, 0, 0},
        {"TransposedEscapes", Repeat(RawFrame({0x00, TFEND, FESC, TFESC, FESC, 0x01, TFEND}), 50),
         O::Complete, 0, 0, 0},
        {"EveryCommandByte", EveryCommandByte(), O::Complete, 256, 256, 1},
        {"EveryDestinationSsidByte", EverySsidByte(true), O::Complete, 16, 16, 0},
        {"EverySourceSsidByte", EverySsidByte(false), O::Complete, 16, 16, 0},
        {"ZerosEverywhere", Filled(100'000, 0x00), O::Complete, 0, 0, 0},
        {"FfEverywhere", Filled(100'000, 0xFF), O::Complete, 0, 0, 0},
        {"ZeroDataFrames", Repeat(RawFrame({0x00, 0x00, 0x00}), 1000), O::Complete, 1000, 0, 0},
        {"FfFrames", Repeat(RawFrame({0xFF, 0xFF, 0xFF}), 1000), O::Complete, 0, 0, 0},
        {"FfFramesOfFullLength", Repeat(RawFrame(Filled(511, 0xFF)), 20), O::Complete, 0, 0, 0},
        {"ZeroFramesOfEveryLength", ZeroFramesOfEveryLength(), O::Complete, 1, 0, 0},
        {"TimestampOf500Bytes", Concat({BareTimestampFrame(std::string(500, 'x')), AllChannels()}),
         O::Complete, 7, 0, 1},
        {"TimestampOfOnlyControls",
         Concat({TimestampFrame("\r\n\r\n\x01\x02\x1b\x7f,\"\r\n", "QX7ZB", "CQ"), AllChannels()}),
         O::Complete, 7, 0, 1},
        {"TimestampWithoutPid", Concat({RawFrame({0x09, 0x41, 0x42}), AllChannels()}), O::Complete,
         7, 0, 1},
        {"TimestampCutOffWithoutContent", {FEND, 0x09}, O::Complete, 0, 0, 1},
        {"DataFrameCutOffFirst", {FEND, 0x00, 0x03, 0x80}, O::Complete, 1, 0, 0},
    };
}

class StreamTest : public ::testing::TestWithParam<StreamCase> {};

TEST_P(StreamTest, DecodesToTheOutcomeOfTheFramingRules)
{
    const StreamCase& c = GetParam();
    ScratchDir dir;
    RecordingHost host;
    const auto store = NewStore();
    const RunResult result = DecodeBytes(*store, host, dir, c.log);
    EXPECT_EQ(result.Outcome, c.outcome);
    EXPECT_EQ(store->RecordCount, c.records);
    EXPECT_EQ(store->StatusFrameCount, c.statusFrames);
    EXPECT_EQ(store->TimeFrameCount, c.timeFrames);
    if (c.outcome == RunOutcome::NoKissFile) {
        EXPECT_EQ(host.address, kNoKissFileText);
    }
    ExpectCleanRun(result, host, *store, dir, c.log);
}

INSTANTIATE_TEST_SUITE_P(Logs, StreamTest, ::testing::ValuesIn(StreamCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// An escaped FEND or FESC, at every position a frame has, still takes one
// position: the 511-byte frame stays within the buffer and holds the byte.
TEST(Escapes, AtEveryPositionOfAFullFrame)
{
    const auto store = NewStore();
    ScratchDir dir;
    for (int position = 1; position <= kFrameCapacity - 1; ++position) {
        for (const std::uint8_t escaped : {FEND, FESC}) {
            Bytes content = ContentOf(kFrameCapacity - 1);
            content[static_cast<std::size_t>(position - 1)] = escaped;
            const Bytes log = KissFrame(content);
            RecordingHost host(false);
            const RunResult result = DecodeBytes(*store, host, dir, log);
            ASSERT_EQ(result.Outcome, RunOutcome::Complete) << "position " << position;
            ASSERT_EQ(testing::ReaderOf(*store).FramePos(), kFrameCapacity);
            ASSERT_EQ(testing::ReaderOf(*store).At(position), escaped) << "position " << position;
            ASSERT_FALSE(testing::ReaderOf(*store).EscapePending());
        }
    }
}

// A FESC as the last byte of the log, after every possible frame length.
TEST(Escapes, AtTheEndOfTheFileAfterEveryLength)
{
    const auto store = NewStore();
    ScratchDir dir;
    for (std::size_t length = 0; length <= kFrameCapacity; ++length) {
        const Bytes log = Concat({{FEND}, Filled(length, 0x33), {FESC}});
        RecordingHost host(false);
        const RunResult result = DecodeBytes(*store, host, dir, log);
        // FESC takes position length + 1 and the end of the file the next.
        const bool fits = length + 2 <= kFrameCapacity;
        ASSERT_EQ(result.Outcome, fits ? RunOutcome::Complete : RunOutcome::NoKissFile) << length;
        ExpectCleanRun(result, host, *store, dir, log);
    }
}

// Byte soup weighted towards the bytes the reader and decoder look at; the
// same seeds every time, so a failure reproduces.
TEST(Soup, NoSeedBreaksARun)
{
    static constexpr std::uint8_t kInteresting[] = {FEND, FESC, TFEND, TFESC, 0x00, 0x09, 0xF0,
                                                    0x60, 0x61, 0x9A,  0xA0,  0xFF, 0x03};
    ScratchDir dir;
    std::uint32_t state = 12345;
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return state >> 16;
    };
    for (int seed = 0; seed < 300; ++seed) {
        Bytes log(next() % 3000);
        for (auto& b : log) {
            const auto r = next();
            b = (r & 1) != 0 ? kInteresting[(r >> 1) % std::size(kInteresting)]
                             : static_cast<std::uint8_t>(r >> 3);
        }
        // A fresh store: the model starts from an empty buffer too.
        const auto store = NewStore();
        RecordingHost host;
        const RunResult result = DecodeBytes(*store, host, dir, log);
        ASSERT_NO_FATAL_FAILURE(ExpectCleanRun(result, host, *store, dir, log)) << "seed " << seed;
    }
}

// Timestamp texts are received over the air: commas, quotes, CR LF and
// control bytes must stay inside their one TLM field and one JSON string.
TEST(TimestampText, ControlCharactersStayInTheirField)
{
    const std::string text =
        std::string("12345") + "A,\"B\"\r\nC\x01\x1b\x7f\xff\x81;D" + "\r\n" + "tail";
    const Bytes log = Concat({TimestampFrame(text, "QX7ZB", "CQ"), AllChannels()});
    ScratchDir dir;
    RecordingHost host(true, "QX7ZB,\"x\"");
    const auto store = NewStore();
    const RunResult result = DecodeBytes(*store, host, dir, log);
    ASSERT_EQ(result.Outcome, RunOutcome::Complete);
    ExpectCleanRun(result, host, *store, dir, log);

    const auto rows = ParseCsv(TryReadFile(dir.File("pass.csv")).value());
    ASSERT_EQ(rows.size(), 2u);
    for (const auto& row : rows) {
        EXPECT_EQ(row.size(), 9u);
    }
    EXPECT_EQ(rows[1][0], text.substr(5, 23));
    EXPECT_EQ(rows[1][1], "QX7ZB,\"x\"");

    const auto report =
        nlohmann::json::parse(JsonReport(*store, dir.File("pass.kss"), true, host.address));
    EXPECT_EQ(report["records"][0]["timestamp"].get<std::string>(), Cp1252ToUtf8(text));
    EXPECT_EQ(report["sample_timestamps"][0].get<std::string>(), Cp1252ToUtf8(text));
}

TEST(TimestampText, FiveHundredBytesGoWhole)
{
    const std::string text(500, 'T');
    const Bytes log = Concat({BareTimestampFrame(text), AllChannels()});
    ScratchDir dir;
    RecordingHost host;
    const auto store = NewStore();
    ASSERT_EQ(DecodeBytes(*store, host, dir, log).Outcome, RunOutcome::Complete);
    EXPECT_EQ(store->Text(store->Records[1].Timestamp), text);
    const auto rows = ParseCsv(TryReadFile(dir.File("pass.csv")).value());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1][0], std::string(23, 'T'));
}

}  // namespace
}  // namespace corvane::testing
