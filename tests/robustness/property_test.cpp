// SPDX-License-Identifier: GPL-3.0-or-later
// Two properties of the decode run: it depends on nothing but the log (the
// same log twice gives the same tables and files), and bytes between frames
// are skipped (noise between a closing FEND and the next opening FEND
// changes nothing).
#include <gtest/gtest.h>

#include <filesystem>

#include "decode/kiss_frame_reader.h"
#include "run_checks.h"

namespace corvane::testing {
namespace {

struct OutputFiles {
    std::optional<std::string> Tlm;
    std::optional<std::string> Info;
    bool operator==(const OutputFiles&) const = default;
};

OutputFiles ReadOutputs(const ScratchDir& dir)
{
    return {TryReadFile(dir.File("pass.csv")), TryReadFile(dir.File("pass.info"))};
}

struct Decoded {
    RunOutcome Outcome;
    RunSnapshot Tables;
    OutputFiles Files;
    std::string Address;
};

Decoded DecodeOnce(TelemetryStore& store, const ScratchDir& dir, const Bytes& log)
{
    RecordingHost host;
    const RunResult result = DecodeBytes(store, host, dir, log);
    return {result.Outcome, Snapshot(store), ReadOutputs(dir), host.address};
}

void ExpectSame(const Decoded& a, const Decoded& b)
{
    EXPECT_EQ(a.Outcome, b.Outcome);
    EXPECT_EQ(a.Tables.Counters, b.Tables.Counters);
    EXPECT_EQ(a.Tables.Records, b.Tables.Records);
    EXPECT_EQ(a.Tables.Samples, b.Tables.Samples);
    EXPECT_EQ(a.Tables.SampleTimestamps, b.Tables.SampleTimestamps);
    EXPECT_TRUE(a.Files == b.Files) << "output files differ";
    EXPECT_EQ(a.Address, b.Address);
}

std::optional<Bytes> ReadLog(const std::filesystem::path& path)
{
    const auto text = TryReadFile(path.string());
    if (!text) {
        return std::nullopt;
    }
    return BytesOf(*text);
}

struct NamedLog {
    std::string name;
    Bytes log;
};

// The fixtures of this folder, the shipped example and the real logs beside
// the checkout, whichever are there.
std::vector<NamedLog> Logs()
{
    std::vector<NamedLog> logs{
        {"mixed", MixedLog()},
        {"stale_copies", Concat({StatusFrame(), Bytes{FEND, FEND, FEND, FEND}, DataFrame(1, 7)})},
        {"cut_off", Concat({MixedLog(), Bytes{FEND, 0x00, 0x05}})},
        {"truncated", Repeat(DataFrame(5, 99), kTableCapacity + 3)},
    };
    if (auto example = ReadLog(CORVANE_EXAMPLE_LOG)) {
        logs.push_back({"example", std::move(*example)});
    }
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(CORVANE_REAL_LOGS, error)) {
        if (entry.path().extension() == ".kss") {
            if (auto log = ReadLog(entry.path())) {
                logs.push_back({entry.path().filename().string(), std::move(*log)});
            }
        }
    }
    return logs;
}

// Decoding twice in one process with one store, as the window does: the
// second run must not see anything of the first. A third run compares runs
// that start from the same stale frame buffer, which holds for any log; the
// first and second agree for logs whose first frame reads no stale byte,
// which holds for every log here.
TEST(Property, SameLogTwiceGivesTheSameResult)
{
    for (const NamedLog& named : Logs()) {
        SCOPED_TRACE(named.name);
        ScratchDir dir;
        const auto store = NewStore();
        const Decoded first = DecodeOnce(*store, dir, named.log);
        const Decoded second = DecodeOnce(*store, dir, named.log);
        const Decoded third = DecodeOnce(*store, dir, named.log);
        ExpectSame(first, second);
        ExpectSame(second, third);
    }
}

// Another log in between leaves no trace either.
TEST(Property, AnotherLogInBetweenLeavesNoTrace)
{
    ScratchDir dir;
    const auto store = NewStore();
    const Decoded alone = DecodeOnce(*store, dir, MixedLog());
    DecodeOnce(*store, dir,
               Concat({TimestampFrame(std::string(400, 'z'), "QX7ZB", "CQ"),
                       Repeat(DataFrame(4, 200), 50), StatusFrame()}));
    ExpectSame(alone, DecodeOnce(*store, dir, MixedLog()));
}

// Frames of a well-formed log, each with its opening and closing FEND.
std::vector<Bytes> FramesOf(const Bytes& log)
{
    std::vector<Bytes> frames;
    Bytes current;
    for (const std::uint8_t b : log) {
        current.push_back(b);
        if (b == FEND && current.size() > 1) {
            frames.push_back(std::move(current));
            current.clear();
        }
    }
    return frames;
}

// Noise with every byte but FEND, weighted towards the escape bytes and the
// bytes the decoder looks for, so a skipped FESC that leaked into the escape
// state or a skipped 0x09 that counted would show.
Bytes Noise(std::uint32_t& state, std::size_t length)
{
    static constexpr std::uint8_t kLikely[] = {FESC, TFEND, TFESC, 0x00, 0x09, 0xF0, 0x0D, 0x0A};
    Bytes noise;
    while (noise.size() < length) {
        state = state * 1664525u + 1013904223u;
        const std::uint8_t b = (state >> 31) != 0 ? kLikely[(state >> 8) % std::size(kLikely)]
                                                  : static_cast<std::uint8_t>(state >> 16);
        if (b != FEND) {
            noise.push_back(b);
        }
    }
    return noise;
}

TEST(Property, NoiseBetweenFramesChangesNothing)
{
    const Bytes clean =
        Concat({MixedLog(), StatusFrame(), KissFrame({0x00, 0x02, FESC}), MixedLog()});
    const std::vector<Bytes> frames = FramesOf(clean);
    ASSERT_GT(frames.size(), 30u);
    ScratchDir cleanDir;
    const auto cleanStore = NewStore();
    const Decoded expected = DecodeOnce(*cleanStore, cleanDir, clean);

    std::uint32_t state = 2008;
    for (const std::size_t longest : {1u, 4u, 40u, 600u}) {
        SCOPED_TRACE("noise up to " + std::to_string(longest) + " bytes");
        Bytes noisy = Noise(state, state % longest);  // before the first frame too
        for (const Bytes& frame : frames) {
            noisy = Concat({noisy, frame, Noise(state, (state >> 4) % (longest + 1))});
        }
        ScratchDir dir;
        const auto store = NewStore();
        ExpectSame(expected, DecodeOnce(*store, dir, noisy));
    }
}

}  // namespace
}  // namespace corvane::testing
