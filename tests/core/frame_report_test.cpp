// SPDX-License-Identifier: GPL-3.0-or-later
// corvane-decode --frames: one JSON line per frame with its place, bytes,
// AX.25 addresses and verdict, then the log's object; on small logs built
// here and on the real logs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/core/test_support.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;
using testing::Bytes;
using testing::Concat;
using testing::KissFrame;

const std::vector<std::string> kFrameKeys{"frame", "offset",    "length", "command",     "port",
                                          "facts", "reason",    "record", "destination", "source",
                                          "pid",   "timestamp", "hex"};

// The frame lines of one log's output and its closing object.
struct FrameList {
    // The frame lines, in the order they appear in the output.
    std::vector<json> frames;
    // The last JSON line of the output. It stays a default json value when the output had no
    // lines.
    json log;
};

// Takes the last JSON line of stdout as the log's object and keeps every line before it as a frame
// line. This assumes one log per run, with its object written after its frames.
FrameList FramesOf(const testing::CommandOutput& result)
{
    auto lines = testing::JsonLines(result.out);
    FrameList list;
    // Guards back() and pop_back(), which would be undefined on an empty vector if the command
    // printed nothing.
    if (!lines.empty()) {
        list.log = lines.back();
        lines.pop_back();
    }
    list.frames = std::move(lines);
    return list;
}

FrameList ListFrames(const testing::ScratchDir& dir, const Bytes& log)
{
    const std::string path = dir.File("pass.kss");
    testing::WriteFileBytes(path, log);
    return FramesOf(testing::RunCommand({"--no-tlm", "--frames", path}));
}

// Every key of `expected` has its value in `actual`.
void ExpectFields(const json& actual, const json& expected, std::size_t frame)
{
    // Only the keys present in `expected` are checked, so each case lists just the fields it cares
    // about. at() throws if the command left a key out, and gtest reports that as a failure.
    // `frame` is the 1-based number used in the failure message.
    for (const auto& [key, value] : expected.items()) {
        EXPECT_EQ(actual.at(key), value) << "frame " << frame << " key " << key;
    }
}

Bytes OtherStationFrame()
{
    return Concat({{0x00},
                   testing::Address("QST", 1, false),
                   testing::Address("PFS3", 11, true),
                   {0x03, 0xBD, 0x41}});
}

// One small log, and the fields expected on each of its frame lines in output order. The number of
// entries in `frames` is also the number of lines the log must produce.
struct FrameCase {
    const char* name;
    Bytes log;
    std::vector<json> frames;  // the fields each frame's line must show
};

// gtest prints the case name instead of dumping the byte vector when a parameterised test fails.
void PrintTo(const FrameCase& c, std::ostream* out) { *out << c.name; }

// Each parameter instance gets its own scratch directory, so the pass.kss files of different cases
// never meet.
class FrameLinesTest : public ::testing::TestWithParam<FrameCase> {
protected:
    testing::ScratchDir dir;
};

// For each case, checks the line count, the key order, numbering from 1, the case's chosen fields,
// and that the closing object names the file that was read.
TEST_P(FrameLinesTest, ListsEveryFrameWithItsVerdict)
{
    const FrameList list = ListFrames(dir, GetParam().log);
    // ASSERT rather than EXPECT, because the loop below indexes GetParam().frames by the listed
    // count.
    ASSERT_EQ(list.frames.size(), GetParam().frames.size());
    for (std::size_t i = 0; i < list.frames.size(); ++i) {
        std::vector<std::string> keys;
        for (const auto& [key, value] : list.frames[i].items()) {
            keys.push_back(key);
        }
        EXPECT_EQ(keys, kFrameKeys);
        // Frame numbers are 1-based, so the first line holds 1.
        EXPECT_EQ(list.frames[i]["frame"], i + 1);
        ExpectFields(list.frames[i], GetParam().frames[i], i + 1);
    }
    EXPECT_EQ(list.log["log"], dir.File("pass.kss"));
}

// Worked examples. DataFrame(2, 100) lists hex 000264: command 0, channel 2, value 0x64. Its
// length is 3. In the escaped case, "kiss on\r" takes 8 bytes, so the frame starts at offset 8,
// and DB DC and DB DD unescape to c0 and db. In the too-long case, DataFrame(1, 5) takes 5 bytes,
// so the 600 bytes of 0x41 start at offset 5. Command 0x41 shows as 65 with port 4, and the frame
// after it is never listed. Likewise 0x35 gives command 53 and port 3.
INSTANTIATE_TEST_SUITE_P(
    Logs, FrameLinesTest,
    ::testing::Values(
        FrameCase{"DataFrame",
                  testing::DataFrame(2, 100),
                  {json::parse(R"({"offset":0,"length":3,"command":0,"port":0,"facts":["data"],
                    "reason":null,"record":1,"destination":null,"source":null,"pid":null,
                    "timestamp":"","hex":"000264"})")}},
        FrameCase{"TimestampFrameDatesItselfAndWhatFollows",
                  Concat({testing::TimestampFrame("Time 2008-03-28 12:00:00 \xB0"
                                                  "C"),
                          testing::DataFrame(0, 1)}),
                  {json::parse(R"({"offset":0,"command":9,"port":0,"facts":["timestamp"],
                    "reason":null,"record":null,"destination":null,"source":null,"pid":null,
                    "timestamp":"Time 2008-03-28 12:00:00 °C"})"),
                   json::parse(R"({"facts":["data"],"record":1,
                    "timestamp":"Time 2008-03-28 12:00:00 °C"})")}},
        FrameCase{"StatusFrame",
                  testing::StatusFrame(),
                  {json::parse(R"({"length":21,"facts":["status"],"reason":null,"record":1,
                    "destination":"MBLCTL","source":"PACSAT","pid":240})")}},
        FrameCase{"TimestampCommandWithStatusAddresses",
                  testing::StatusFrame({.command = 0x09}),
                  {json::parse(R"({"command":9,"facts":["timestamp","status"],"reason":null,
                    "record":1,"destination":null,"source":null})")}},
        FrameCase{"EmptyFrame",
                  Bytes{0xC0, 0xC0},
                  {json::parse(R"({"offset":0,"length":0,"command":null,"port":null,"facts":[],
                    "reason":"empty","record":null,"destination":null,"hex":""})")}},
        FrameCase{"OtherStation",
                  KissFrame(OtherStationFrame()),
                  {json::parse(R"({"length":18,"facts":[],"reason":"not a status frame",
                    "record":null,"destination":"QST-1","source":"PFS3-11","pid":189})")}},
        FrameCase{"ChannelOutOfRange",
                  testing::DataFrame(7, 1),
                  {json::parse(R"({"facts":[],"reason":"channel out of range","record":null,
                    "hex":"000701"})")}},
        FrameCase{"PortInTheHighNibble",
                  KissFrame({0x35, 0x02, 0x64}),
                  {json::parse(R"({"command":53,"port":3,"facts":[],
                    "reason":"not a status frame"})")}},
        FrameCase{"EscapesUndoneAfterTncText",
                  Concat({testing::BytesOf("kiss on\r"),
                          Bytes{0xC0, 0x00, 0xDB, 0xDC, 0xDB, 0xDD, 0x41, 0xC0}}),
                  {json::parse(R"({"offset":8,"length":4,"hex":"00c0db41",
                    "reason":"not a status frame"})")}},
        FrameCase{"CutOffDataFrame",
                  Concat({testing::DataFrame(1, 5), Bytes{0xC0, 0x00, 0x02, 0x64}}),
                  {json::parse(R"({"facts":["data"],"record":1})"),
                   json::parse(R"({"offset":5,"length":3,"facts":["data","cut off"],
                    "reason":null,"record":1,"hex":"000264"})")}},
        FrameCase{"LoneFendAtTheEnd",
                  Concat({testing::DataFrame(1, 5), Bytes{0xC0}}),
                  {json::parse(R"({"facts":["data"]})"),
                   json::parse(R"({"offset":5,"length":0,"command":null,"facts":["cut off"],
                    "reason":"empty","record":null})")}},
        FrameCase{"TooLongFrameEndsTheLog",
                  Concat({testing::DataFrame(1, 5), Bytes{0xC0}, Bytes(600, 0x41), Bytes{0xC0},
                          testing::DataFrame(2, 5)}),
                  {json::parse(R"({"facts":["data"]})"),
                   json::parse(R"({"offset":5,"length":512,"command":65,"port":4,
                    "facts":["too long"],"reason":null,"record":null})")}},
        FrameCase{"FullBufferCutOffByTheEnd",
                  Concat({Bytes{0xC0}, Bytes(kFrameCapacity, 0x41)}),
                  {json::parse(R"({"offset":0,"length":512,"facts":["cut off","too long"],
                    "reason":null})")}}),
    [](const auto& info) { return std::string(info.param.name); });

// A status frame goes through KissFrame escaping, then a 600-byte frame follows. The first line's
// hex must equal the raw content. The second holds only the bytes the buffer kept.
TEST(FrameLinesBytesTest, HexHoldsTheUnescapedFrameAndTheTooLongFramesStoredPositions)
{
    testing::ScratchDir dir;
    const FrameList list = ListFrames(dir, Concat({KissFrame(testing::StatusContent()), Bytes{0xC0},
                                                   Bytes(600, 0x41), Bytes{0xC0}}));
    ASSERT_EQ(list.frames.size(), 2u);
    std::string statusHex;
    // Lowercase hex, two digits per byte, high nibble first; for example 0xBD gives "bd".
    for (const std::uint8_t b : testing::StatusContent()) {
        static constexpr char kDigits[] = "0123456789abcdef";
        statusHex += kDigits[b >> 4];
        statusHex += kDigits[b & 0x0F];
    }
    EXPECT_EQ(list.frames[0]["hex"], statusHex);
    std::string stored;
    // 512 copies of "41": the positions stored before the frame became too long, matching the
    // length 512 in the FrameLinesTest cases.
    for (int i = 0; i < 512; ++i) {
        stored += "41";
    }
    EXPECT_EQ(list.frames[1]["hex"], stored);
    // The too-long frame ends the log, so the log's object reports it as incomplete.
    EXPECT_EQ(list.log["complete"], false);
}

// Writes one data frame more than the table holds. The last one keeps its "data" fact, adds "table
// full", and gets no record.
TEST(FrameLinesTableTest, AFullTableIsListedWithTheKindTheFrameWouldHaveBeen)
{
    testing::ScratchDir dir;
    Bytes log;
    // `n <= kTableCapacity` gives kTableCapacity + 1 frames. `n % 256` keeps the value within one
    // byte.
    for (int n = 0; n <= kTableCapacity; ++n) {
        const Bytes frame = testing::DataFrame(3, n % 256);
        log.insert(log.end(), frame.begin(), frame.end());
    }
    const FrameList list = ListFrames(dir, log);
    ASSERT_EQ(list.frames.size(), static_cast<std::size_t>(kTableCapacity) + 1);
    // Frame number kTableCapacity, at index kTableCapacity - 1, is expected to get record 32767,
    // the last record the table accepts.
    ExpectFields(list.frames[kTableCapacity - 1],
                 json::parse(R"({"facts":["data"],"record":32767})"), kTableCapacity);
    ExpectFields(list.frames.back(),
                 json::parse(R"({"facts":["data","table full"],"reason":null,"record":null})"),
                 kTableCapacity + 1);
    // The log's object reports the full table through its "address" field.
    EXPECT_EQ(list.log["address"], "log truncated");
}

// Runs one command over a good log, a missing file, and a second log. This checks that numbering
// and the current timestamp restart with each log, and that the missing file still gets an object.
TEST(FrameLinesLogsTest, EachLogsFramesCountFromOneBeforeItsObject)
{
    testing::ScratchDir dir;
    const std::string first = dir.File("first.kss");
    const std::string second = dir.File("second.kss");
    testing::WriteFileBytes(first, Concat({testing::TimestampFrame("Time 2008-03-28 12:00:00"),
                                           testing::DataFrame(0, 1)}));
    testing::WriteFileBytes(second, Concat({testing::BytesOf("x"), testing::DataFrame(1, 2)}));
    const auto result =
        testing::RunCommand({"--no-tlm", "--frames", first, dir.File("missing.kss"), second});
    // Exit status 1 is expected when one of the named files does not exist; the other logs are
    // still listed.
    EXPECT_EQ(result.status, 1);
    const auto lines = testing::JsonLines(result.out);
    // Six lines: two frames and an object for the first log, an object alone for the missing file,
    // and one frame and an object for the second log.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0]["frame"], 1);
    EXPECT_EQ(lines[1]["frame"], 2);
    EXPECT_EQ(lines[2]["log"], first);
    EXPECT_EQ(lines[3]["log"], dir.File("missing.kss"));
    // A new log has no current timestamp: the second log's frame has none.
    ExpectFields(lines[4], json::parse(R"({"frame":1,"offset":1,"timestamp":"","record":1})"), 1);
    EXPECT_EQ(lines[5]["log"], second);
    EXPECT_EQ(lines[5]["record_count"], 1);
}

// --pcap given last, with no value after it: exit status 2, the message on stderr, and nothing on
// stdout.
TEST(FrameLinesOptionsTest, PcapNeedsAFile)
{
    const auto result = testing::RunCommand({"x.kss", "--pcap"});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("--pcap needs a file"), std::string::npos);
    EXPECT_EQ(result.out, "");
}

// What the README of the real logs says about each one's frames.
struct RealFramesCase {
    const char* file;
    std::size_t frames;  // listed, the cut-off and the too-long one included
    // Shortest and longest length over every listed frame, including the cut-off and too-long
    // ones.
    int shortest;
    int longest;
    // Source and destination of the complete frames with a PID (I and UI
    // frames), the frames the README counts as addressed.
    std::map<std::pair<std::string, std::string>, int> pairs;
};

// Names a failing instance by its file rather than printing the map.
void PrintTo(const RealFramesCase& c, std::ostream* out) { *out << c.file; }

// No fixture state; each instance reads its log from CORVANE_REAL_LOGS.
class RealLogFramesTest : public ::testing::TestWithParam<RealFramesCase> {};

// For each real log, checks the frame count, the length range and the source/destination counts
// against the case. It is skipped when the log is not on disk.
TEST_P(RealLogFramesTest, MatchesTheReadme)
{
    const fs::path path = fs::path(CORVANE_REAL_LOGS) / GetParam().file;
    if (!fs::exists(path)) {
        GTEST_SKIP() << "real logs not present: " << path;
    }
    const FrameList list = FramesOf(testing::RunCommand({"--no-tlm", "--frames", path.string()}));
    ASSERT_EQ(list.frames.size(), GetParam().frames);
    // Starts at kFrameCapacity because no listed length exceeds it; a too-long frame is listed at
    // the stored 512.
    int shortest = kFrameCapacity;
    int longest = 0;
    std::map<std::pair<std::string, std::string>, int> pairs;
    for (const json& frame : list.frames) {
        const auto facts = frame["facts"].get<std::vector<std::string>>();
        // Cut-off frames are left out of the pairs because the case counts only complete frames,
        // even when the addresses were read before the end.
        const bool cutOff = std::ranges::count(facts, "cut off") > 0;
        shortest = std::min(shortest, frame["length"].get<int>());
        longest = std::max(longest, frame["length"].get<int>());
        if (!frame["pid"].is_null() && !cutOff) {
            // The key is (source, destination), the order the case tables use, for example
            // {"PFS3-11", "QST-1"}.
            ++pairs[{frame["source"], frame["destination"]}];
        }
        // The frames without a PID that still have calls are connected-mode
        // supervisory and unnumbered frames: addresses and a control byte.
        if (frame["pid"].is_null() && !frame["source"].is_null()) {
            // 16 = KISS command byte + two 7-byte addresses + one control byte.
            EXPECT_EQ(frame["length"], 16) << frame.dump();
        }
    }
    EXPECT_EQ(shortest, GetParam().shortest);
    EXPECT_EQ(longest, GetParam().longest);
    EXPECT_EQ(pairs, GetParam().pairs);
}

// Expected values per real log. In the last case, the tenth frame overflows the buffer, so its
// listed length is the full 512. In the cut-off case, 570 = 569 complete frames + 1.
INSTANTIATE_TEST_SUITE_P(
    Logs, RealLogFramesTest,
    ::testing::Values(
        RealFramesCase{"fs3-pacsat-2018-03-25.kss",
                       4261,
                       1,
                       272,
                       {{{"PFS3-11", "QST-1"}, 1645}, {{"PFS3-11", "PBLIST"}, 890},
                        {{"PFS3-1", "LSTAT"}, 357},   {{"PFS3-1", "TIME-1"}, 319},
                        {{"PFS3-12", "BBSTAT"}, 129}, {{"PFS3-11", "AC2CZ"}, 127},
                        {{"PFS3-11", "STATUS"}, 110}, {{"PFS3-11", "N8MH"}, 96},
                        {{"PFS3-1", "TLMC-1"}, 89},   {{"PFS3-1", "TLMS-1"}, 77},
                        {{"PFS3-1", "BCR-1"}, 61},    {{"PFS3-1", "TLM2-1"}, 56},
                        {{"PFS3-1", "TLMI-1"}, 47},   {{"PFS3-1", "USAFA-1"}, 37},
                        {{"PFS3-11", "KB2M"}, 36},    {{"PFS3-11", "KE0LX"}, 30},
                        {{"PFS3-11", "K4KDR"}, 21},   {{"KG5GJT-7", "APK003"}, 18},
                        {{"PFS3-12", "K4KDR"}, 14},   {{"W9EXP-7", "R6SU1T"}, 10},
                        {{"PFS3-11", "KC9ELU"}, 9},   {{"PFS3-12", "AC2CZ"}, 5},
                        {{"PFS3-12", "KC9ELU"}, 5},   {{"W9EXP-7", "R6SU1U"}, 3},
                        {{"K4KDR-6", "CQ"}, 3},       {{"KG5GJT-7", "S0RS0T"}, 2},
                        {{"KG5GJT-7", "S0RS0X"}, 1},  {{"KG5GJT-7", "S0RS0V"}, 1},
                        {{"KG5GJT-7", "S0RS0Y"}, 1}}},
        // 569 complete frames and the one the end of the file cut off.
        RealFramesCase{"fs3-pacsat-2018-06-12-cut-off-end.kss",
                       570,
                       9,
                       272,
                       {{{"PFS3-11", "PBLIST"}, 147},
                        {{"PFS3-11", "QST-1"}, 80},
                        {{"PFS3-1", "LSTAT"}, 77},
                        {{"PFS3-1", "TIME-1"}, 77},
                        {{"PFS3-12", "BBSTAT"}, 25},
                        {{"PFS3-11", "STATUS"}, 23},
                        {{"PFS3-1", "TLMC-1"}, 22},
                        {{"PFS3-11", "N8MH"}, 18},
                        {{"PFS3-1", "TLMS-1"}, 17},
                        {{"PFS3-1", "BCR-1"}, 16},
                        {{"PFS3-1", "TLMI-1"}, 13},
                        {{"PFS3-1", "TLM2-1"}, 13},
                        {{"PFS3-1", "USAFA-1"}, 8},
                        {{"PFS3-12", "KC9ELU"}, 8},
                        {{"N1RCN", "APK101"}, 6},
                        {{"N1RCN", "RWPR0P"}, 3}}},
        RealFramesCase{"csim-2018-12-11-timestamped.kss", 1422, 28, 273, {{{"CSIM", "BCT"}, 711}}},
        // The noise frame the README decodes to printable characters has
        // extension bits no AX.25 station sets: it has no calls here.
        RealFramesCase{"csim-2019-01-31-timestamped-noisy.kss",
                       116,
                       7,
                       273,
                       {{{"CSIM", "BCT"}, 20}, {{"BCT", "CSIM"}, 1}}},
        // Unshifted calls set the extension bit in every call byte.
        RealFramesCase{"qb50-se01-2017-05-21-unshifted-calls.kss", 138, 7, 82, {}},
        // Nine frames, then the one that overflows the buffer.
        RealFramesCase{"csim-satnogs-concatenated-not-kiss.kss", 10, 146, 512, {}}),
    [](const auto& info) { return testing::TestNameOfLog(info.param.file); });

// Even though the file ends inside the last frame, the addresses and PID are read from the bytes
// that arrived. So the frame shows QST-1, PFS3-11 and pid 189, with "cut off" as its only fact.
TEST(RealLogFramesCutOffTest, TheLastFrameIsTheOneTheFileCutOff)
{
    const fs::path path = fs::path(CORVANE_REAL_LOGS) / "fs3-pacsat-2018-06-12-cut-off-end.kss";
    if (!fs::exists(path)) {
        GTEST_SKIP() << "real logs not present: " << path;
    }
    const FrameList list = FramesOf(testing::RunCommand({"--no-tlm", "--frames", path.string()}));
    ASSERT_FALSE(list.frames.empty());
    // 46974 is the byte offset of that frame's opening in the file.
    ExpectFields(list.frames.back(), json::parse(R"({"offset":46974,"facts":["cut off"],
                   "reason":"not a status frame","destination":"QST-1","source":"PFS3-11",
                   "pid":189})"),
                 list.frames.size());
}

}  // namespace
}  // namespace corvane
