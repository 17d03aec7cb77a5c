// SPDX-License-Identifier: GPL-3.0-or-later
// corvane-decode --pcap: one packet per listed frame in a capture file of
// link type 202, dated by the frames' timestamps; read back with libpcap and
// with a real packet analyser (tshark) on the real logs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pcap/pcap.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/core/test_support.h"

// The process environment is declared so posix_spawn can hand it unchanged to tshark.
extern char** environ;

namespace corvane {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;
using testing::Bytes;
using testing::Concat;

// The capture must declare link type 202, the pcap type for AX.25 frames with a KISS header, so
// that readers dissect each packet as a KISS frame.
constexpr int kAx25KissLinkType = 202;
// These are milliseconds since 1970 in UTC. 1206705600 s is 2008-03-28 12:00:00. 1548910558730 is
// 2019-01-31 04:55:58.730, the ".73" of the AOS timestamp read as 730 ms.
constexpr std::int64_t kMarch28Noon2008Ms = 1206705600000;
constexpr std::int64_t kJanuary31Morning2019Ms = 1548910558730;

// instantMs is seconds · 1000 plus microseconds / 1000, truncated, and is compared with the
// instants a case expects. hex is lowercase, the same form as the frame lines' "hex".
struct Packet {
    std::int64_t instantMs = 0;
    std::uint32_t length = 0;
    std::string hex;
};

struct Capture {
    int linkType = -1;
    std::vector<Packet> packets;
};

// Each byte becomes two lowercase digits, high nibble first; for example 0xDB gives "db".
std::string HexOf(const u_char* bytes, std::uint32_t length)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (std::uint32_t i = 0; i < length; ++i) {
        hex += kDigits[bytes[i] >> 4];
        hex += kDigits[bytes[i] & 0x0F];
    }
    return hex;
}

// An open failure is recorded and yields nullopt, so callers ASSERT_TRUE before use. Reading stops
// at the first pcap_next_ex result other than 1, which covers both the end of file and a read
// error. caplen must equal len, so no packet may be stored cut short.
std::optional<Capture> ReadCapture(const std::string& path)
{
    char error[PCAP_ERRBUF_SIZE] = {};
    pcap_t* file = pcap_open_offline(path.c_str(), error);
    if (file == nullptr) {
        ADD_FAILURE() << error;
        return std::nullopt;
    }
    Capture capture;
    capture.linkType = pcap_datalink(file);
    pcap_pkthdr* header = nullptr;
    const u_char* bytes = nullptr;
    while (pcap_next_ex(file, &header, &bytes) == 1) {
        EXPECT_EQ(header->caplen, header->len);
        capture.packets.push_back(
            {std::int64_t{header->ts.tv_sec} * 1000 + header->ts.tv_usec / 1000, header->len,
             HexOf(bytes, header->caplen)});
    }
    pcap_close(file);
    return capture;
}

// The frame lines of a command's output, without the logs' objects.
std::vector<json> FrameLines(const std::string& out)
{
    // Only objects with a "frame" key are kept. Their order is the listing order, which the
    // capture packets must match index for index.
    std::vector<json> frames;
    for (json& line : testing::JsonLines(out)) {
        if (line.contains("frame")) {
            frames.push_back(std::move(line));
        }
    }
    return frames;
}

class FrameCaptureTest : public ::testing::Test {
protected:
    std::string Log(const std::string& name, const Bytes& bytes)
    {
        const std::string path = dir.File(name);
        testing::WriteFileBytes(path, bytes);
        return path;
    }

    testing::ScratchDir dir;
    // This member is initialised after dir because it is declared after it, and dir.File needs the
    // scratch directory to exist.
    const std::string capturePath = dir.File("frames.pcap");
};

TEST_F(FrameCaptureTest, HoldsOnePacketPerListedFrameWithItsBytes)
{
    const std::string log =
        Log("pass.kss",
            Concat({testing::TimestampFrame("Time 2008-03-28 12:00:00"), testing::StatusFrame(),
                    Bytes{0xC0, 0xC0}, Bytes{0xC0, 0x00, 0xDB, 0xDC, 0x41, 0xC0},
                    testing::DataFrame(2, 9), Bytes{0xC0}, Bytes(600, 0x41)}));
    // --no-tlm skips the telemetry files, and --frames lists each frame as a JSON line that the
    // capture is checked against.
    const auto result = testing::RunCommand({"--no-tlm", "--frames", "--pcap", capturePath, log});
    EXPECT_EQ(result.status, 1);  // the too-long frame ends the log
    const auto frames = FrameLines(result.out);
    ASSERT_EQ(frames.size(), 6u);
    const auto capture = ReadCapture(capturePath);
    ASSERT_TRUE(capture);
    EXPECT_EQ(capture->linkType, kAx25KissLinkType);
    ASSERT_EQ(capture->packets.size(), frames.size());
    // Packet i must carry exactly the bytes and length printed for frame i, with the KISS escapes
    // as the listing shows them.
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(capture->packets[i].hex, frames[i]["hex"]) << "frame " << i + 1;
        EXPECT_EQ(capture->packets[i].length, frames[i]["length"]) << "frame " << i + 1;
    }
    EXPECT_EQ(capture->packets[2].length, 0u);  // the empty frame
}

TEST_F(FrameCaptureTest, WithoutFramesTheStatisticsArePrinted)
{
    const std::string log = Log("pass.kss", testing::DataFrame(2, 9));
    // Without --frames the capture is still written; the single data frame gives the single
    // packet.
    const auto result = testing::RunCommand({"--no-tlm", "--pcap", capturePath, log});
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("Statistics"), std::string::npos);
    const auto capture = ReadCapture(capturePath);
    ASSERT_TRUE(capture);
    EXPECT_EQ(capture->packets.size(), 1u);
}

TEST_F(FrameCaptureTest, AFileThatCannotBeWrittenStopsBeforeAnyLog)
{
    const std::string log = Log("pass.kss", testing::DataFrame(2, 9));
    const std::string unwritable = dir.File("no-such-folder/frames.pcap");
    // The capture path is opened before any log is read. On failure the command ends with status
    // 1, writes one line to stderr and prints nothing on stdout.
    const auto result = testing::RunCommand({"--no-tlm", "--pcap", unwritable, log});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "corvane-decode: cannot write " + unwritable + "\n");
    EXPECT_EQ(result.out, "");
}

// Each entry in logs is written to its own file and named on the command line in order. The dating
// then runs over all packets of all logs in sequence.
struct DatingCase {
    const char* name;
    std::vector<Bytes> logs;
    std::vector<std::int64_t> instantsMs;  // one per packet
};

// GoogleTest prints a failing parameter with this overload, so a report names the case instead of
// dumping its bytes.
void PrintTo(const DatingCase& c, std::ostream* out) { *out << c.name; }

class CaptureDatingTest : public FrameCaptureTest,
                          public ::testing::WithParamInterface<DatingCase> {};

TEST_P(CaptureDatingTest, DatesEachPacket)
{
    std::vector<std::string> arguments{"--no-tlm", "--pcap", capturePath};
    for (std::size_t i = 0; i < GetParam().logs.size(); ++i) {
        arguments.push_back(Log("log" + std::to_string(i) + ".kss", GetParam().logs[i]));
    }
    EXPECT_EQ(testing::RunCommand(arguments).status, 0);
    const auto capture = ReadCapture(capturePath);
    ASSERT_TRUE(capture);
    std::vector<std::int64_t> instants;
    for (const Packet& packet : capture->packets) {
        instants.push_back(packet.instantMs);
    }
    EXPECT_EQ(instants, GetParam().instantsMs);
}

// The ".250" puts every packet dated by this frame at kMarch28Noon2008Ms + 250.
const Bytes kNoon = testing::TimestampFrame("Time 2008-03-28 12:00:00.250 UTC");

// Packets before any date get instant 0, and a timestamp frame is dated by its own date. A date
// written without a zone, like "2008-03-28 12:00:00", gives the same instant as noon UTC. Dates
// before 1970 or at or after 2³² seconds, which falls on 2106-02-07, are skipped for the last
// usable date. The date also carries over from one log to the next.
INSTANTIATE_TEST_SUITE_P(
    Timestamps, CaptureDatingTest,
    ::testing::Values(
        DatingCase{"UndatedUntilTheFirstDate",
                   {Concat({testing::DataFrame(0, 1), kNoon, testing::DataFrame(0, 1)})},
                   {0, kMarch28Noon2008Ms + 250, kMarch28Noon2008Ms + 250}},
        DatingCase{"TextWithoutADateKeepsTheLastDate",
                   {Concat({kNoon, testing::TimestampFrame("pass 12, no clock"),
                            testing::DataFrame(0, 1)})},
                   {kMarch28Noon2008Ms + 250, kMarch28Noon2008Ms + 250, kMarch28Noon2008Ms + 250}},
        DatingCase{"AnyTimestampForm",
                   {Concat({kNoon, testing::TimestampFrame("AOS 2019-01-31T04:55:58.73;166.9"),
                            testing::TimestampFrame("2008-03-28 12:00:00")})},
                   {kMarch28Noon2008Ms + 250, kJanuary31Morning2019Ms, kMarch28Noon2008Ms}},
        // A packet's seconds are an unsigned 32-bit count from 1970.
        DatingCase{"DatesTheFileCannotHoldKeepTheLastDate",
                   {Concat({kNoon, testing::TimestampFrame("Time 1969-12-31 23:59:59"),
                            testing::TimestampFrame("Time 2106-02-08 00:00:00")})},
                   {kMarch28Noon2008Ms + 250, kMarch28Noon2008Ms + 250, kMarch28Noon2008Ms + 250}},
        DatingCase{"TheNextLogStartsFromTheLastDate",
                   {Concat({kNoon, testing::DataFrame(0, 1)}), testing::DataFrame(1, 1)},
                   {kMarch28Noon2008Ms + 250, kMarch28Noon2008Ms + 250, kMarch28Noon2008Ms + 250}}),
    [](const auto& info) { return std::string(info.param.name); });

// tshark, when installed, bounded in time and ended by its pid.
std::optional<std::string> TsharkFields(const std::string& capture, const fs::path& scratch)
{
    // tshark's output and errors go to files in scratch rather than pipes. Only a missing
    // /usr/bin/tshark returns nullopt, which skips the test. A failed start or a timeout records a
    // failure and returns empty text, so the row count check still runs and fails.
    const fs::path tshark = "/usr/bin/tshark";
    if (!fs::exists(tshark)) {
        return std::nullopt;
    }
    const std::string outPath = (scratch / "tshark.out").string();
    const std::string errPath = (scratch / "tshark.err").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // -n turns off name resolution, and -T fields with two -e options prints one tab-separated
    // source and destination row per packet.
    std::vector<std::string> words{
        tshark.string(),      "-n", "-r", capture, "-T", "fields", "-e", "_ws.col.Source", "-e",
        "_ws.col.Destination"};
    // The pointers from word.data() point into words, which must outlive the posix_spawn call.
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, tshark.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start tshark";
        return std::string();
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    int status = 0;
    // The child is polled with WNOHANG every 20 ms. Past the two-minute deadline it is killed and
    // then reaped with a blocking waitpid, so no zombie is left.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ADD_FAILURE() << "tshark took longer than two minutes";
            return std::string();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A failed or signalled tshark shows its stderr, but its stdout is still returned for the
    // comparisons.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << testing::ReadFileText(errPath);
    return testing::ReadFileText(outPath);
}

class RealLogCaptureTest : public ::testing::TestWithParam<const char*> {};

TEST_P(RealLogCaptureTest, TsharkFindsEveryFrameWithTheSameCalls)
{
    // The logs are looked for under the CORVANE_REAL_LOGS directory, and a log that is absent
    // skips its case.
    const fs::path log = fs::path(CORVANE_REAL_LOGS) / GetParam();
    if (!fs::exists(log)) {
        GTEST_SKIP() << "real logs not present: " << log;
    }
    testing::ScratchDir dir;
    const std::string capture = dir.File("frames.pcap");
    const auto frames = FrameLines(
        testing::RunCommand({"--no-tlm", "--frames", "--pcap", capture, log.string()}).out);
    const auto fields = TsharkFields(capture, dir.Path());
    if (!fields) {
        GTEST_SKIP() << "tshark is not installed";
    }
    std::vector<std::string> rows;
    std::istringstream stream(*fields);
    for (std::string row; std::getline(stream, row);) {
        rows.push_back(row);
    }
    // There must be one tshark row per listed frame, since the capture has one packet per frame.
    ASSERT_EQ(rows.size(), frames.size());
    int compared = 0;
    int withCalls = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Text before the first tab is the source. A row without a tab has an empty destination.
        const auto tab = rows[i].find('\t');
        const std::string source = rows[i].substr(0, tab);
        withCalls += frames[i]["source"].is_null() ? 0 : 1;
        // A row is compared only when both tshark and the listing give a source. Frames the
        // decoder finds no calls in, or that tshark cannot dissect, are counted but not compared.
        if (source.empty() || frames[i]["source"].is_null()) {
            continue;
        }
        const std::string destination = tab == std::string::npos ? "" : rows[i].substr(tab + 1);
        EXPECT_EQ(source, frames[i]["source"]) << "frame " << i + 1;
        EXPECT_EQ(destination, frames[i]["destination"]) << "frame " << i + 1;
        ++compared;
    }
    // tshark dissects as AX.25 whatever has calls here: the comparison is
    // never empty when there is something to compare.
    EXPECT_EQ(compared > 0, withCalls > 0);
}

// TestNameOfLog turns each file name into the case name.
INSTANTIATE_TEST_SUITE_P(Logs, RealLogCaptureTest,
                         ::testing::Values("fs3-pacsat-2018-03-25.kss",
                                           "fs3-pacsat-2018-06-12-cut-off-end.kss",
                                           "csim-2018-12-11-timestamped.kss",
                                           "csim-2019-01-31-timestamped-noisy.kss",
                                           "qb50-se01-2017-05-21-unshifted-calls.kss",
                                           "csim-satnogs-concatenated-not-kiss.kss"),
                         [](const auto& info) { return testing::TestNameOfLog(info.param); });

}  // namespace
}  // namespace corvane
