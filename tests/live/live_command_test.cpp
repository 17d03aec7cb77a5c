// SPDX-License-Identifier: GPL-3.0-or-later
// corvane-decode --live as an operator runs it: against a KISS server on
// 127.0.0.1 that drops the link in mid-frame, and on standard input.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <thread>

#include "archive/pass_archive.h"
#include "archive/sha256.h"
#include "tests/live/child_process.h"
#include "tests/live/kiss_test_server.h"
#include "tests/live/live_test_support.h"
#include "tests/support/scratch_files.h"

namespace corvane::testing {
namespace {

// Keys in the order the command prints them.
using json = nlohmann::ordered_json;
using std::chrono::milliseconds;

// Upper bound for every child wait and polling loop in these tests.
constexpr milliseconds kRunLimit{40000};

Bytes RealLog(const std::string& name)
{
    // Reads the named log under CORVANE_REAL_LOGS and turns its text into raw bytes.
    const std::string text = ReadFileText(std::string(CORVANE_REAL_LOGS) + "/" + name);
    return Bytes(text.begin(), text.end());
}

// Tests that need the real logs skip when this directory is absent.
bool HaveRealLogs() { return std::filesystem::exists(CORVANE_REAL_LOGS); }

// Status frames with EDAC counts first..last, each followed by a data frame.
Bytes StatusRun(int first, int last)
{
    Bytes stream;
    for (int edac = first; edac <= last; ++edac) {
        StatusFields fields;
        fields.edac = edac;
        // Even counts put 0xC0 and odd counts 0xDB in status1, the KISS FEND and FESC values, so
        // every status frame carries a byte the framing must escape; count 5 gives 0xDB.
        fields.status1 = edac % 2 == 0 ? 0xC0 : 0xDB;
        // Each count adds one status frame and one data frame, so StatusRun(1, 2) yields four
        // frames and four records; the data frame's first argument cycles 0..6.
        stream = Concat({stream, StatusFrame(fields), DataFrame(edac % 7, edac)});
    }
    return stream;
}

// Raw text of the per-record lines, plus the parsed lines that have no record key (the session
// reports).
struct CommandOutput {
    std::vector<std::string> recordLines;
    std::vector<json> sessions;
};

// Each newline-ended line must be one JSON value; a last line without a newline is taken to the
// end of the text, and an empty line in between makes json::parse throw.
CommandOutput ParseOutput(const std::string& text)
{
    CommandOutput output;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end - start);
        start = end == std::string::npos ? text.size() : end + 1;
        const json parsed = json::parse(line);
        if (parsed.contains("record")) {
            // Record lines are kept as text so they can be compared byte for byte with
            // RecordLinesOf.
            output.recordLines.push_back(line);
        } else {
            output.sessions.push_back(parsed);
        }
    }
    return output;
}

// The decoded content of a report, without what names its run.
// What a session and a file decode of its recording share: the session's
// counts of its framing are its own.
json ContentOf(json report)
{
    // Removes the recording's path, the link address, completion and every framing count, leaving
    // only what the decode of the bytes determines.
    for (const char* key : {"log", "complete", "address", "frames", "empty_frames", "cut_frames",
                            "too_long_frames", "dropped_bytes", "skipped_bytes"}) {
        report.erase(key);
    }
    return report;
}

std::vector<int> StatusEdacs(const json& report)
{
    std::vector<int> edacs;
    for (const auto& record : report["records"]) {
        // Only records whose hex line names a status frame count; their EDAC values give the order
        // the status frames were decoded in.
        if (record["hex_line"].get<std::string>().find("status") != std::string::npos) {
            edacs.push_back(record["edac"].get<int>());
        }
    }
    return edacs;
}

std::vector<int> Range(int first, int last)
{
    std::vector<int> values;
    for (int v = first; v <= last; ++v) {
        values.push_back(v);
    }
    return values;
}

// Binds port 0 so the kernel picks a free loopback port, then closes the socket; the port is then
// unused, though nothing holds it for the test.
int FreePortWithNoServer()
{
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    return ntohs(address.sin_port);
}

class LiveCommandTest : public ::testing::Test {
protected:
    // Puts the decoder executable ahead of the given arguments.
    std::vector<std::string> Command(std::initializer_list<std::string> arguments) const
    {
        std::vector<std::string> command{CORVANE_DECODE_EXE};
        command.insert(command.end(), arguments);
        return command;
    }
    // Read afresh on each call, so polling loops see what the child has written so far.
    std::string Out() const { return ReadFileText(dir.File("stdout.txt")); }
    std::string Err() const { return ReadFileText(dir.File("stderr.txt")); }

    // One scratch directory per test, holding the child's output files and recordings.
    ScratchDir dir;
};

TEST_F(LiveCommandTest, ServerStreamIsDecodedAsItArrivesAndRecorded)
{
    if (!HaveRealLogs()) {
        GTEST_SKIP() << "no real logs beside the checkout";
    }
    // One status frame and its data frame for count 999; only its first 12 bytes are sent, cutting
    // the stream mid-frame, so 999 never shows in the decoded counts.
    const Bytes cut = StatusRun(999, 999);
    KissTestServer server({{
        // Each connection drops in mid-frame; the last stays open.
        Concat({StatusRun(1, 30), RealLog("csim-2019-01-31-timestamped-noisy.kss"),
                Bytes(cut.begin(), cut.begin() + 12)}),
        Concat({StatusRun(31, 60), RealLog("fs3-pacsat-2018-06-12-cut-off-end.kss")}),
        Concat({StatusRun(61, 90), RealLog("qb50-se01-2017-05-21-unshifted-calls.kss")}),
    }});
    // The recordings go into their own folder so the test can check the recording's parent path.
    std::filesystem::create_directory(dir.File("recordings"));
    ChildProcess decode(
        Command({"--live", "tcp:127.0.0.1:" + std::to_string(server.Port()), "--json", "--idle",
                 "2.5", "--record-dir", dir.File("recordings")}),
        "/dev/null", dir.File("stdout.txt"), dir.File("stderr.txt"));
    ASSERT_TRUE(decode.Started());
    ASSERT_EQ(decode.Wait(kRunLimit), 0) << Err();
    // The third connection stays open and silent, so the command ends without the server closing
    // the link.
    EXPECT_TRUE(server.AllServed());
    EXPECT_EQ(server.Accepted(), 3);

    const CommandOutput output = ParseOutput(Out());
    ASSERT_EQ(output.sessions.size(), 1u);
    const json& session = output.sessions[0];
    EXPECT_TRUE(session["complete"].get<bool>());
    EXPECT_EQ(session["address"], "PACSAT -> MBLCTL");
    // Counts 1..90 in order show that all three connections were decoded into one session, with
    // none lost to the cut.
    EXPECT_EQ(StatusEdacs(session), Range(1, 90));
    // The records printed as they arrived match those in the session's final report.
    EXPECT_EQ(output.recordLines, RecordLinesOf(session.dump()));

    const std::string recording = session["log"].get<std::string>();
    EXPECT_EQ(std::filesystem::path(recording).parent_path(), dir.Path() / "recordings");
    EXPECT_EQ(ContentOf(json::parse(FileDecodeReport(recording))), ContentOf(session));
    // Drops the last four characters, the recording's extension with its dot, to find the .csv and
    // .info beside it.
    const std::string base = recording.substr(0, recording.size() - 4);
    EXPECT_TRUE(std::filesystem::exists(base + ".csv"));
    EXPECT_TRUE(std::filesystem::exists(base + ".info"));
    EXPECT_NE(Err().find("connected again"), std::string::npos) << Err();
    // Two cut frames: the 12-byte piece at the end of the first connection and the cut-off end of
    // the second connection's log.
    EXPECT_NE(Err().find("dropped 2 frame(s) cut off by the link"), std::string::npos) << Err();
    EXPECT_EQ(session["cut_frames"], 2);
    EXPECT_EQ(session["too_long_frames"], 0);
    EXPECT_EQ(session["dropped_bytes"], 0);
    EXPECT_EQ(session["skipped_bytes"], 0);
    // The generated runs alone give 90 status and 90 data frames; the real logs add more.
    EXPECT_GE(session["frames"].get<int>(), 180);
}

TEST_F(LiveCommandTest, StandardInputGivesTheRecordsOfAFileDecode)
{
    // A generated log with timestamp frames around two runs, so the check holds even without the
    // real logs.
    std::vector<std::pair<std::string, Bytes>> logs{
        {"generated.kss", Concat({TimestampFrame("2026-12-13 02:00:00"), StatusRun(1, 40),
                                  TimestampFrame("2026-12-13 02:00:07"), StatusRun(41, 50)})},
    };
    if (HaveRealLogs()) {
        logs.emplace_back("timestamped.kss", RealLog("csim-2018-12-11-timestamped.kss"));
    }
    for (const auto& [name, bytes] : logs) {
        SCOPED_TRACE(name);
        const std::string log = dir.File(name);
        WriteFileBytes(log, bytes);
        ChildProcess decode(
            Command({"--live", "-", "--json", "--no-tlm", "--record-dir", dir.Path().string()}),
            log, dir.File("stdout.txt"), dir.File("stderr.txt"));
        ASSERT_EQ(decode.Wait(kRunLimit), 0) << Err();
        const CommandOutput output = ParseOutput(Out());
        ASSERT_EQ(output.sessions.size(), 1u);
        const json file = json::parse(FileDecodeReport(log));
        // Only these keys are compared, since the session report also holds keys that name the
        // live run.
        for (const char* key : {"records", "samples", "sample_timestamps", "sample_count"}) {
            EXPECT_EQ(output.sessions[0][key], file[key]) << key;
        }
        EXPECT_EQ(output.recordLines, RecordLinesOf(file.dump()));
    }
}

TEST_F(LiveCommandTest, SignalEndsTheSessionWithItsFilesWritten)
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        // Empty input path: the test writes standard input itself with WriteInput.
        ChildProcess decode(Command({"--live", "-", "--record-dir", dir.Path().string()}), "",
                            dir.File("stdout.txt"), dir.File("stderr.txt"));
        ASSERT_TRUE(decode.WriteInput(StatusRun(5, 6)));
        // The records are printed as they arrive, before the session ends.
        const auto until = std::chrono::steady_clock::now() + kRunLimit;
        // Waits until the first status record is printed, showing records appear before the
        // session ends.
        while (Out().find("[status frame]") == std::string::npos &&
               std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(milliseconds(20));
        }
        // Number, timestamp, hex line.
        EXPECT_EQ(Out().rfind("1\t", 0), 0u) << Out();
        // Record 1's line ends with the hex line of status count 5 (odd, so 0xDB) and is followed
        // by record 2.
        EXPECT_NE(Out().find("\t00 05 DB 05      [status frame]\n2\t"), std::string::npos) << Out();
        decode.Signal(signal);
        // Each signal must still end the run with status 0.
        ASSERT_EQ(decode.Wait(kRunLimit), 0) << Err();
        // The session summary counts both status frames, so the session was finished after the
        // signal.
        EXPECT_NE(Out().find("Status Frames:2"), std::string::npos) << Out();
        std::size_t csvFiles = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
            // The directory is shared by all three signals, so only at least one .csv is required.
            csvFiles += entry.path().extension() == ".csv";
        }
        EXPECT_GE(csvFiles, 1u);
    }
}

// A source that cannot be reached at the start is tried again until it can.
TEST_F(LiveCommandTest, SourceReachedLateIsTriedAgain)
{
    const int port = FreePortWithNoServer();
    // The command is started before any server listens on this port.
    ChildProcess decode(Command({"--live", "tcp:127.0.0.1:" + std::to_string(port), "--json",
                                 "--no-tlm", "--idle", "5", "--record-dir", dir.Path().string()}),
                        "/dev/null", dir.File("stdout.txt"), dir.File("stderr.txt"));
    // Long enough for the first try and the retry 1 s later to fail, so both the 1 s and the 2 s
    // waits are printed before the server starts.
    std::this_thread::sleep_for(milliseconds(1500));
    ServePlan plan;
    plan.Connections = {StatusRun(1, 3)};
    // The server must take the exact port the command keeps trying.
    plan.Port = port;
    KissTestServer server(plan);
    ASSERT_EQ(decode.Wait(kRunLimit), 0) << Err();
    const CommandOutput output = ParseOutput(Out());
    ASSERT_EQ(output.sessions.size(), 1u);
    EXPECT_EQ(StatusEdacs(output.sessions[0]), Range(1, 3));
    EXPECT_NE(Err().find("connected again"), std::string::npos) << Err();
    // Every retry says how long it waits.
    EXPECT_NE(Err().find("; trying again in 1 s\n"), std::string::npos) << Err();
    EXPECT_NE(Err().find("; trying again in 2 s\n"), std::string::npos) << Err();
}

TEST_F(LiveCommandTest, ExitStatus)
{
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string message;
    };
    const std::string unreachable = "tcp:127.0.0.1:" + std::to_string(FreePortWithNoServer());
    // Runtime failures (a source never reached, a device that is not a serial port) exit 1;
    // argument errors exit 2, and port 0 counts as an argument error.
    const std::vector<Case> cases{
        {{"--live", unreachable, "--duration", "1.5", "--record-dir", dir.Path().string()},
         1,
         "was never reached"},
        {{"--live"}, 2, "--live needs a value"},
        {{"--live", "udp:127.0.0.1:8001"},
         2,
         "--live needs tcp:HOST:PORT, serial:DEVICE[:BAUD], follow:FILE or -"},
        {{"--live", "tcp:127.0.0.1:0"},
         2,
         "--live needs tcp:HOST:PORT, serial:DEVICE[:BAUD], follow:FILE or -"},
        {{"--live", "-", "--duration", "soon"}, 2, "--duration needs a number of seconds"},
        {{"--live", "-", "--idle", "0"}, 2, "--idle needs a number of seconds"},
        {{"--idle", "3", "log.kss"}, 2, "need --live"},
        {{"--live", "-", "log.kss"}, 2, "--live takes no log"},
        {{"--live", "serial:/dev/ttyS0:12345"}, 2, "cannot be set to 12345 baud"},
        {{"--live", "serial:/dev/null", "--record-dir", dir.Path().string()},
         1,
         "not a serial port"},
        {{"--live", "-", "--status-every", "-1"}, 2, "--status-every needs a number of seconds"},
        {{"--live", "-", "--status-every", "1e-10"}, 2, "--status-every needs at least 0.1 s"},
        {{"--live", "-", "--reconnect-after", "0.5"}, 2, "--reconnect-after needs at least 1 s"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> command{CORVANE_DECODE_EXE};
        command.insert(command.end(), c.arguments.begin(), c.arguments.end());
        SCOPED_TRACE(c.message);
        ChildProcess decode(command, "/dev/null", dir.File("stdout.txt"), dir.File("stderr.txt"));
        EXPECT_EQ(decode.Wait(kRunLimit), c.status);
        EXPECT_NE(Err().find(c.message), std::string::npos) << Err();
    }
}

// The JSON lines of `text` that hold `key` at their top.
std::vector<json> LinesWith(const std::string& text, const std::string& key)
{
    // Lines are parsed one by one; any line that is not JSON makes json::parse throw.
    std::vector<json> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const json parsed = json::parse(line);
        if (parsed.contains(key)) {
            lines.push_back(parsed);
        }
    }
    return lines;
}

bool WaitFor(const std::function<bool()>& done, milliseconds limit)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    // done is checked before the deadline, so a condition already true returns true even with a
    // zero limit; otherwise it is polled every 20 ms.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until) {
            return false;
        }
        std::this_thread::sleep_for(milliseconds(20));
    }
    return true;
}

std::size_t CountWithExtension(const std::filesystem::path& folder, const std::string& extension)
{
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        // The extension includes its dot, as in ".csv".
        count += entry.path().extension() == extension;
    }
    return count;
}

// Standard output that fails ends the session as the batch command ends:
// a message and exit 1, and the session's files are written all the same.
// A reader that goes away is such a failure, not a SIGPIPE death.
TEST_F(LiveCommandTest, StandardOutputThatFailsEndsTheSessionWithItsFiles)
{
    std::filesystem::create_directory(dir.File("full"));
    {
        // Every write to /dev/full fails, so the first report line cannot be written; the run must
        // exit 1 and still write one .csv.
        ChildProcess decode(Command({"--live", "-", "--json", "--record-dir", dir.File("full")}),
                            "", "/dev/full", dir.File("stderr.txt"));
        ASSERT_TRUE(decode.WriteInput(StatusRun(1, 3)));
        EXPECT_EQ(decode.Wait(kRunLimit), 1) << Err();
        EXPECT_NE(Err().find("cannot write the report to standard output"), std::string::npos)
            << Err();
        EXPECT_EQ(CountWithExtension(dir.File("full"), ".csv"), 1u);
    }

    std::filesystem::create_directory(dir.File("pipe"));
    const std::string fifo = dir.File("out.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opened non-blocking so this open returns without a writer, and the child's open for writing
    // then finds a reader.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    ChildProcess decode(Command({"--live", "-", "--json", "--record-dir", dir.File("pipe")}), "",
                        fifo, dir.File("stderr.txt"));
    ASSERT_TRUE(decode.WriteInput(StatusRun(1, 3)));
    char line[64];
    // Any read of more than zero bytes shows the child has written JSON into the pipe.
    EXPECT_TRUE(WaitFor([&] { return ::read(reader, line, sizeof line) > 0; }, kRunLimit));
    ::close(reader);  // the reader of the JSON is gone
    // More input forces further writes into the pipe that no longer has a reader.
    decode.WriteInput(StatusRun(4, 6));
    decode.CloseInput();
    EXPECT_EQ(decode.Wait(kRunLimit), 1) << Err();
    EXPECT_NE(Err().find("cannot write the report to standard output"), std::string::npos) << Err();
    // Each of the recording, .csv and .info files is written once despite the failed output.
    EXPECT_EQ(CountWithExtension(dir.File("pipe"), ".kss"), 1u);
    EXPECT_EQ(CountWithExtension(dir.File("pipe"), ".csv"), 1u);
    EXPECT_EQ(CountWithExtension(dir.File("pipe"), ".info"), 1u);
}

// A recording that stops taking bytes (here a file-size limit, as a full
// disk) is said at once with the system's reason while decoding goes on;
// 5 s on a new recording takes the stream up again and the gap is said.
TEST_F(LiveCommandTest, RecordingThatStopsTakingBytesIsTakenUpAgainInANewPart)
{
    const std::string folder = dir.File("recordings");
    std::filesystem::create_directory(folder);
    // The limit is the shell's, in KiB, for the command alone: the JSON goes
    // through a pipe to a file the limit does not bind.
    std::vector<std::string> command{
        "bash", "-c",
        R"(out=$1; shift; (ulimit -f 4; exec "$@") | cat > "$out"; exit "${PIPESTATUS[0]}")",
        "bash", dir.File("stdout.txt")};
    for (const std::string& argument : Command({"--live", "-", "--json", "--record-dir", folder})) {
        command.push_back(argument);
    }
    ChildProcess decode(command, "", "/dev/null", dir.File("stderr.txt"));
    const auto start = std::chrono::steady_clock::now();
    // 150 count pairs soon pass the 4 KiB limit on the recording.
    ASSERT_TRUE(decode.WriteInput(StatusRun(1, 40)));
    ASSERT_TRUE(decode.WriteInput(StatusRun(41, 150)));
    EXPECT_TRUE(WaitFor([this] { return Err().find("File too large") != std::string::npos; },
                        milliseconds(3000)))
        << Err();
    // The failure must be reported within 3 s, not at the end of the session.
    EXPECT_LT(std::chrono::steady_clock::now() - start, milliseconds(3000));
    // Waits past the 5 s after which a new recording takes the stream up again.
    std::this_thread::sleep_for(milliseconds(5200));
    ASSERT_TRUE(decode.WriteInput(StatusRun(151, 152)));
    EXPECT_TRUE(WaitFor([this] { return Err().find("recording again") != std::string::npos; },
                        milliseconds(3000)))
        << Err();
    decode.CloseInput();
    // Exit 1 follows the recording that stopped taking bytes.
    EXPECT_EQ(decode.Wait(kRunLimit), 1) << Err();

    const std::vector<json> gaps = LinesWith(Out(), "gap");
    ASSERT_EQ(gaps.size(), 1u) << Out();
    const std::string from = gaps[0]["gap"]["from"], to = gaps[0]["gap"]["to"];
    // Both are UTC timestamps in the same format, so string order is time order.
    EXPECT_LT(from, to);
    EXPECT_TRUE(from.ends_with('Z') && to.ends_with('Z')) << from << ' ' << to;
    const std::vector<json> sessions = LinesWith(Out(), "record_count");
    ASSERT_EQ(sessions.size(), 2u);
    // Counts 41..150 were decoded even after the first recording stopped.
    EXPECT_EQ(StatusEdacs(sessions[0]), Range(1, 150));  // decoding went on
    EXPECT_EQ(StatusEdacs(sessions[1]), Range(151, 152));
    // The new part's own recording decodes to that part's session content.
    EXPECT_EQ(ContentOf(json::parse(FileDecodeReport(sessions[1]["log"]))), ContentOf(sessions[1]));
    EXPECT_EQ(CountWithExtension(folder, ".csv"), 2u);
}

// A link that stays open but sends nothing is dropped and reached again.
TEST_F(LiveCommandTest, SilentLinkIsReachedAgain)
{
    ServePlan plan;
    plan.Connections = {StatusRun(1, 3), StatusRun(4, 6)};
    // Each connection stays open and silent after its bytes, so only --reconnect-after 1 makes the
    // command drop the first and connect again.
    plan.KeepEachOpen = true;
    KissTestServer server(plan);
    ChildProcess decode(
        Command({"--live", "tcp:127.0.0.1:" + std::to_string(server.Port()), "--json", "--no-tlm",
                 "--reconnect-after", "1", "--idle", "3", "--record-dir", dir.Path().string()}),
        "/dev/null", dir.File("stdout.txt"), dir.File("stderr.txt"));
    ASSERT_EQ(decode.Wait(kRunLimit), 0) << Err();
    // Two accepts: the first connection and the reconnect; the last one stays open until --idle
    // ends the session.
    EXPECT_EQ(server.Accepted(), 2);
    const std::vector<json> sessions = LinesWith(Out(), "record_count");
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(StatusEdacs(sessions[0]), Range(1, 6));
    EXPECT_NE(Err().find("no byte for 1 s; reconnecting"), std::string::npos) << Err();
}

// Status lines say how the session stands; every stderr line starts with
// its UTC time.
TEST_F(LiveCommandTest, StatusLinesAndTimedMessages)
{
    ChildProcess decode(Command({"--live", "-", "--json", "--no-tlm", "--status-every", "0.3",
                                 "--record-dir", dir.Path().string()}),
                        "", dir.File("stdout.txt"), dir.File("stderr.txt"));
    ASSERT_TRUE(decode.WriteInput(StatusRun(1, 2)));
    EXPECT_TRUE(WaitFor(
        [this] {
            const std::vector<json> lines = LinesWith(Out(), "status");
            // Four records: two status and two data frames.
            return !lines.empty() && lines.back()["status"]["records"] == 4;
        },
        kRunLimit))
        << Out();
    decode.CloseInput();
    ASSERT_EQ(decode.Wait(kRunLimit), 0) << Err();

    const json status = LinesWith(Out(), "status").back()["status"];
    std::vector<std::string> keys;
    for (const auto& [key, value] : status.items()) {
        keys.push_back(key);
    }
    // ordered_json keeps the keys in the order the command printed them, so this also checks their
    // order.
    EXPECT_EQ(keys, (std::vector<std::string>{"state", "peer", "bytes", "frames", "records",
                                              "last_frame_age_s", "recording"}));
    EXPECT_EQ(status["state"], "connected");
    EXPECT_EQ(status["peer"], "standard input");
    // The byte count equals exactly what was written to standard input.
    EXPECT_EQ(status["bytes"], StatusRun(1, 2).size());
    EXPECT_EQ(status["frames"], 4);
    EXPECT_GE(status["last_frame_age_s"].get<double>(), 0.0);
    EXPECT_EQ(std::filesystem::path(status["recording"].get<std::string>()).parent_path(),
              dir.Path());

    const std::regex timed(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ corvane-decode: .*)");
    std::istringstream err(Err());
    int statusLines = 0;
    for (std::string line; std::getline(err, line);) {
        // Every line must match, status lines included.
        EXPECT_TRUE(std::regex_match(line, timed)) << line;
        statusLines += line.find("status: connected standard input") != std::string::npos;
    }
    EXPECT_GE(statusLines, 1);
}

// --frames and --pcap list a live session's frames as a file decode of its
// recording lists them: the same lines, offsets and packets.
TEST_F(LiveCommandTest, FramesOfALiveSessionAreThoseOfItsRecording)
{
    const std::string log = dir.File("stream.kss");
    // Two stray bytes before the first frame and an empty frame between two FENDs give the frame
    // list cases other than plain frames.
    WriteFileBytes(log, Concat({Bytes{0x41, 0x42}, TimestampFrame("2026-12-13 02:00:00"),
                                StatusRun(1, 4), Bytes{FEND, FEND}, DataFrame(9, 1)}));
    std::filesystem::create_directory(dir.File("rec"));
    ChildProcess live(Command({"--live", "-", "--frames", "--pcap", dir.File("live.pcap"),
                               "--no-tlm", "--record-dir", dir.File("rec")}),
                      log, dir.File("stdout.txt"), dir.File("stderr.txt"));
    ASSERT_EQ(live.Wait(kRunLimit), 0) << Err();
    const std::vector<json> liveFrames = LinesWith(Out(), "frame");
    const std::vector<json> sessions = LinesWith(Out(), "record_count");
    ASSERT_EQ(sessions.size(), 1u);
    const std::string recording = sessions[0]["log"];

    // This run writes to the same stdout.txt; the live frames were already read into liveFrames.
    ChildProcess file(Command({"--frames", "--pcap", dir.File("file.pcap"), "--no-tlm", recording}),
                      "/dev/null", dir.File("stdout.txt"), dir.File("stderr.txt"));
    ASSERT_EQ(file.Wait(kRunLimit), 0) << Err();
    EXPECT_EQ(liveFrames, LinesWith(Out(), "frame"));
    // At least the timestamp frame, four status frames, four data frames and the last data frame.
    EXPECT_GE(liveFrames.size(), 10u);
    // Both pcap files must be byte for byte the same.
    EXPECT_EQ(ReadFileText(dir.File("live.pcap")), ReadFileText(dir.File("file.pcap")));
}

}  // namespace
}  // namespace corvane::testing

namespace corvane::testing {
namespace {

// Each limit event is printed when it happens and starts the alarm
// program; a channel whose samples stop is said stale once; the command
// waits for the alarms before it exits.
TEST_F(LiveCommandTest, LimitEventsAlarmsAndStaleChannelsAsTheyHappen)
{
    const std::string definition = dir.File("limits.yaml");
    // poly [0, 1] makes a sample's value its raw value, with red_high set at 200.
    WriteFileText(definition,
                  "name: Alarm test\nchannels:\n  - channel: 2\n    poly: [0, 1]\n"
                  "    limits: {red_high: 200}\n");
    const std::string script = dir.File("alarm.sh");
    // The script sleeps 0.2 s before appending CORVANE_STATE to a file named ran beside it, so the
    // command must wait for it before exiting.
    WriteFileText(script,
                  "#!/bin/sh\nsleep 0.2\necho \"$CORVANE_STATE\" >> \"$(dirname \"$0\")/ran\"\n");
    ::chmod(script.c_str(), 0755);
    ChildProcess decode(
        Command({"--live", "-", "--json", "--no-tlm", "--definition", definition, "--on-limit",
                 script, "--stale-after", "0.5", "--record-dir", dir.Path().string()}),
        "", dir.File("stdout.txt"), dir.File("stderr.txt"));
    // 210 lies above red_high 200 and 100 below it, giving one event into red_high and one back
    // out; then no more samples arrive, so --stale-after 0.5 marks the channel stale.
    ASSERT_TRUE(decode.WriteInput(Concat({DataFrame(2, 210), DataFrame(2, 100)})));
    EXPECT_TRUE(WaitFor([this] { return !LinesWith(Out(), "stale").empty(); }, kRunLimit)) << Out();
    decode.CloseInput();
    ASSERT_EQ(decode.Wait(kRunLimit), 0) << Err();

    const std::vector<json> events = LinesWith(Out(), "limit_event");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["limit_event"]["state"], "red_high");
    EXPECT_EQ(events[1]["limit_event"]["previous"], "red_high");
    const std::vector<json> stale = LinesWith(Out(), "stale");
    ASSERT_EQ(stale.size(), 1u);
    EXPECT_EQ(stale[0]["stale"]["channel"], 2);
    EXPECT_TRUE(std::regex_match(stale[0]["stale"]["since"].get<std::string>(),
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)")));
    const std::string ran = ReadFileText(dir.File("ran"));  // the two run side by side
    // The two alarm runs overlap, so their lines may come in either order.
    EXPECT_TRUE(ran == "red_high\ngreen\n" || ran == "green\nred_high\n") << ran;
    EXPECT_NE(Err().find("limit: channel 2"), std::string::npos) << Err();
}

}  // namespace
}  // namespace corvane::testing

namespace corvane::testing {
namespace {

// A live session's recording is a pass that grows as it arrives (written
// within about a second) and takes the recording's digest when it ends.
TEST_F(LiveCommandTest, SessionGoesIntoTheArchiveAsItArrives)
{
    const std::string archive = dir.File("archive.sqlite");
    ChildProcess decode(Command({"--live", "-", "--json", "--no-tlm", "--archive=" + archive,
                                 "--record-dir", dir.Path().string()}),
                        "", dir.File("stdout.txt"), dir.File("stderr.txt"));
    ASSERT_TRUE(decode.WriteInput(StatusRun(1, 5)));
    // Returns 0 while the archive cannot be opened yet or holds no pass, so polling can start
    // before the command creates it.
    const auto stored = [&] {
        try {
            const auto passes = OpenPassArchive(archive, true)->Passes({});
            return passes.empty() ? 0 : passes[0].RecordCount;
        } catch (const ArchiveError&) {
            return 0;
        }
    };
    // Ten records from five status and five data frames must be stored while the session is still
    // running.
    EXPECT_TRUE(WaitFor([&] { return stored() == 10; }, kRunLimit)) << Err();
    ASSERT_TRUE(decode.WriteInput(StatusRun(6, 7)));
    decode.CloseInput();
    ASSERT_EQ(decode.Wait(kRunLimit), 0) << Err();

    const auto passes = OpenPassArchive(archive, true)->Passes({});
    ASSERT_EQ(passes.size(), 1u);
    // Fourteen records: seven status frames and seven data frames.
    EXPECT_EQ(passes[0].RecordCount, 14);
    EXPECT_EQ(passes[0].StatusFrameCount, 7);
    // The pass's digest is that of the finished recording on disk.
    EXPECT_EQ(passes[0].Sha256, FileSha256Hex(passes[0].Log));
}

}  // namespace
}  // namespace corvane::testing
