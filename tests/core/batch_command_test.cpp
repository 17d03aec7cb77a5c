// SPDX-License-Identifier: GPL-3.0-or-later
// The batch command corvane-decode: options, the call sign it uses, the
// files it writes, its JSON lines, its statistics text and exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/batch_command.h"
#include "model/spacecraft_definition.h"
#include "tests/core/test_support.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::Bytes;
using testing::Concat;

// Holds what one in-process run left behind. The status starts at -1 so a result never filled by
// Run shows no valid exit code; Run overwrites it with RunBatchCommand's return value.
struct CommandResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Splits at '\n' with getline, so a trailing newline adds no empty last element: "a\nb\n" gives
// {"a", "b"} and empty text gives no lines. Counting lines therefore counts JSON reports on stdout
// or reasons on stderr.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Seven data frames, one per channel, after a timestamp whose text holds a
// degree sign.
Bytes AllChannelsLog()
{
    // Byte 0xB0 is the degree sign in Windows-1252, and JsonTextsAreUtf8 expects it back as C2 B0.
    // The literal is split before "C" because a hex escape takes every hex digit after it, so
    // \xB0C would be one escape.
    Bytes log = testing::TimestampFrame(
        "Time 2008-03-28 12:00:00 \xB0"
        "C");
    // Channel c gets raw value 100 + c, so each channel holds exactly one sample, which
    // JsonTextsAreUtf8 compares with CalibrateSample(c, 100 + c).
    for (int c = 0; c < kChannelCount; ++c) {
        log = Concat({log, testing::DataFrame(c, 100 + c)});
    }
    return log;
}

// A timestamp, one status frame and one data frame on channel 2 with raw value 100. The JSON tests
// expect record_count 2 and sample_count [0,0,1,0,0,0,0], so the timestamp frame counts as a time
// frame and not as a record.
Bytes ShortPass()
{
    return Concat({testing::TimestampFrame("Time 2008-03-28 12:00:00 UTC"), testing::StatusFrame(),
                   testing::DataFrame(2, 100)});
}

// Seven hundred 'A' bytes between two 0xC0 frame delimiters. The command reports "no kiss file"
// for this log.
Bytes NotKissLog() { return Concat({Bytes{0xC0}, Bytes(700, 0x41), Bytes{0xC0}}); }

class BatchCommandTest : public ::testing::Test {
protected:
    // Runs the command against string streams, so a test sees its exact stdout and stderr without
    // starting a process. The exit status is RunBatchCommand's return value.
    CommandResult Run(const std::vector<std::string>& arguments)
    {
        std::ostringstream out;
        std::ostringstream err;
        CommandResult result;
        result.status = RunBatchCommand(arguments, out, err);
        result.out = out.str();
        result.err = err.str();
        return result;
    }

    // The returned full path is passed as the log argument, and reports echo it back in their
    // "log" field and in stderr reasons.
    std::string Log(std::string_view name, const Bytes& bytes)
    {
        const std::string path = dir.File(name);
        testing::WriteFileBytes(path, bytes);
        return path;
    }

    // The call sign in the first row of a TLM file.
    std::string CallSignInTable(const std::string& path)
    {
        const auto lines = Lines(testing::ReadFileText(path));
        // With no data row this returns a marker that no expected call sign equals, so the
        // comparison fails visibly instead of indexing past the end.
        if (lines.size() < 2) {
            return "<no row>";
        }
        const std::string& row = lines[1];
        const auto first = row.find(',');
        return row.substr(first + 1, row.find(',', first + 1) - first - 1);
    }

    // Counts entries directly in the scratch directory, without recursing. A written log counts as
    // one, so NoTlmWritesNothing expects 1 and the usage-error test expects 0.
    std::size_t FileCount() const
    {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()));
    }

    // Members are built in declaration order, so the scratch directory exists before inDir makes
    // it the current directory. This lets the settings file be found there and lets tests that run
    // without --no-tlm write their outputs into it.
    testing::ScratchDir dir;
    testing::CurrentDirectoryGuard inDir{dir.Path()};
};

TEST_F(BatchCommandTest, HelpAndVersion)
{
    const CommandResult help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: corvane-decode"), std::string::npos);
    EXPECT_EQ(help.err, "");

    const CommandResult version = Run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "corvane-decode 1.3\n");
}

TEST_F(BatchCommandTest, UsageErrorsExitWithTwo)
{
    // Each vector is a usage error: no arguments, an option with no log, an unknown option,
    // --call-sign with no value, and --no-tlm with no log. Each must give status 2, usage text on
    // stderr and nothing on stdout.
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {}, {"--json"}, {"--bogus", "x.kss"}, {"x.kss", "--call-sign"}, {"--no-tlm"}}) {
        const CommandResult result = Run(arguments);
        EXPECT_EQ(result.status, 2) << ::testing::PrintToString(arguments);
        EXPECT_NE(result.err.find("usage:"), std::string::npos);
        EXPECT_EQ(result.out, "");
    }
    // No log was written and no run created a file, so the directory stays empty.
    EXPECT_EQ(FileCount(), 0u);
}

TEST_F(BatchCommandTest, WritesTableAndSummaryBesideTheLog)
{
    // The table and the summary take the log's stem: pass12.kss gives pass12.csv and pass12.info
    // in the same folder.
    const std::string log = Log("pass12.kss", AllChannelsLog());
    const CommandResult result = Run({log});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(fs::exists(dir.File("pass12.csv")));
    EXPECT_TRUE(fs::exists(dir.File("pass12.info")));
    // With no --call-sign and no corvane.ini, the table row carries QX7ZB.
    EXPECT_EQ(CallSignInTable(dir.File("pass12.csv")), "QX7ZB");
    // The settings file is only read, never created.
    EXPECT_FALSE(fs::exists(dir.File("corvane.ini")));
}

TEST_F(BatchCommandTest, NoTlmWritesNothing)
{
    const std::string log = Log("pass12.kss", AllChannelsLog());
    // Only the log itself stays in the directory: --no-tlm suppresses both pass12.csv and
    // pass12.info.
    EXPECT_EQ(Run({"--no-tlm", log}).status, 0);
    EXPECT_EQ(FileCount(), 1u);
}

TEST_F(BatchCommandTest, CallSignComesFromTheOptionThenTheSettingsFile)
{
    const std::string log = Log("pass12.kss", AllChannelsLog());
    // Only the settings file's first CRLF-ended line is taken as the call sign; the second line
    // does not appear.
    testing::WriteFileText(dir.File("corvane.ini"), "W1AW\r\nignored\r\n");
    ASSERT_EQ(Run({log}).status, 0);
    EXPECT_EQ(CallSignInTable(dir.File("pass12.csv")), "W1AW");

    // The option wins over the settings file on the same log, and the table is rewritten.
    ASSERT_EQ(Run({"--call-sign", "K1ABC", log}).status, 0);
    EXPECT_EQ(CallSignInTable(dir.File("pass12.csv")), "K1ABC");

    // A call sign given in UTF-8 is written in Windows-1252, quoted for its comma.
    ASSERT_EQ(Run({"--call-sign", "\xC3\x84X,1", log}).status, 0);
    // The raw row is searched because CallSignInTable would cut the quoted field at its inner
    // comma. The call is followed by 0.00 as the next field.
    EXPECT_NE(Lines(testing::ReadFileText(dir.File("pass12.csv")))[1].find(",\"\xC4X,1\",0.00,"),
              std::string::npos);
    // Runs that pass --call-sign leave the settings file byte for byte as it was.
    EXPECT_EQ(testing::ReadFileText(dir.File("corvane.ini")), "W1AW\r\nignored\r\n");
}

TEST_F(BatchCommandTest, JsonHasExactlyTheListedFields)
{
    const std::string log = Log("short.kss", ShortPass());
    const CommandResult result = Run({"--json", "--no-tlm", log});
    ASSERT_EQ(result.status, 0);
    const auto lines = Lines(result.out);
    ASSERT_EQ(lines.size(), 1u);
    const json report = json::parse(lines[0]);

    // Comparing a set of keys checks that the report has exactly these fields, with none missing
    // and none extra.
    std::set<std::string> keys;
    for (const auto& item : report.items()) {
        keys.insert(item.key());
    }
    EXPECT_EQ(keys,
              (std::set<std::string>{"log", "complete", "address", "definition", "record_count",
                                     "status_frame_count", "time_frame_count", "sample_count",
                                     "records", "samples", "sample_timestamps", "sample_limits",
                                     "limit_events", "skipped_bytes"}));
    EXPECT_EQ(report["log"], log);
    EXPECT_EQ(report["complete"], true);
    EXPECT_EQ(report["address"], "PACSAT -> MBLCTL");
    EXPECT_EQ(report["definition"], "PACSAT boot loader housekeeping");
    // Two records: the status frame and the data frame. The time frame is counted separately and
    // shows up as each record's timestamp.
    EXPECT_EQ(report["record_count"], 2);
    EXPECT_EQ(report["status_frame_count"], 1);
    EXPECT_EQ(report["time_frame_count"], 1);
    EXPECT_EQ(report["sample_count"], json::parse("[0,0,1,0,0,0,0]"));

    ASSERT_EQ(report["records"].size(), 2u);
    for (const auto& record : report["records"]) {
        std::set<std::string> recordKeys;
        for (const auto& item : record.items()) {
            recordKeys.insert(item.key());
        }
        EXPECT_EQ(recordKeys, (std::set<std::string>{"value", "edac", "status1", "status2",
                                                     "hex_line", "timestamp"}));
        EXPECT_EQ(record["timestamp"], "Time 2008-03-28 12:00:00 UTC");
        EXPECT_EQ(record["value"].size(), 7u);
    }
    // Record 0 is the status frame. Its hex line "01 2C 81 05" matches edac 0x012C = 300 and the
    // status bytes 0x81 = 129 and 0x05 = 5, and the status bytes are given as decimal strings.
    const json& status = report["records"][0];
    EXPECT_EQ(status["edac"], 300);
    EXPECT_EQ(status["status1"], "129");
    EXPECT_EQ(status["status2"], "5");
    EXPECT_EQ(status["hex_line"], "01 2C 81 05      [status frame]");
    EXPECT_EQ(status["value"], json::parse("[0,0,0,0,0,0,0]"));
    // The data record has edac 0 and empty status strings. Its hex line "02 64" is channel 2 with
    // raw value 0x64 = 100, as built by DataFrame(2, 100).
    const json& data = report["records"][1];
    EXPECT_EQ(data["edac"], 0);
    EXPECT_EQ(data["status1"], "");
    EXPECT_EQ(data["hex_line"], "02 64              [data frame channel #2]");
    // Numbers read back as the very same double.
    EXPECT_EQ(data["value"][2].get<double>(), CalibrateSample(2, 100));

    // samples holds one array per channel in channel order, and a channel with no data gives an
    // empty array.
    ASSERT_EQ(report["samples"].size(), 7u);
    EXPECT_EQ(report["samples"][0], json::array());
    ASSERT_EQ(report["samples"][2].size(), 1u);
    EXPECT_EQ(report["samples"][2][0].get<double>(), CalibrateSample(2, 100));
    EXPECT_EQ(report["sample_timestamps"], json::parse(R"(["Time 2008-03-28 12:00:00 UTC"])"));
}

TEST_F(BatchCommandTest, JsonTextsAreUtf8)
{
    const std::string log = Log("all.kss", AllChannelsLog());
    const CommandResult result = Run({"--json", "--no-tlm", log});
    ASSERT_EQ(result.status, 0);
    // at(0) throws if the command printed no line, so a missing report fails the test instead of
    // reading past the vector.
    const json report = json::parse(Lines(result.out).at(0));
    EXPECT_EQ(report["records"][0]["timestamp"],
              "Time 2008-03-28 12:00:00 \xC2\xB0"
              "C");
    EXPECT_EQ(report["sample_timestamps"].size(), 1u);
    // This log's address is empty, while ShortPass reports "PACSAT -> MBLCTL".
    EXPECT_EQ(report["address"], "");
    for (int c = 0; c < kChannelCount; ++c) {
        ASSERT_EQ(report["samples"][static_cast<std::size_t>(c)].size(), 1u);
        EXPECT_EQ(report["samples"][static_cast<std::size_t>(c)][0].get<double>(),
                  CalibrateSample(c, 100 + c));
    }
}

TEST_F(BatchCommandTest, SeveralLogsInOneProcess)
{
    const std::string shortPass = Log("short.kss", ShortPass());
    const std::string missing = dir.File("missing.kss");
    const std::string notKiss = Log("notkiss.kss", NotKissLog());
    const std::string quiet = Log("quiet.kss", testing::DataFrame(1, 1));
    // Four logs: a good pass, a path never written, a non-KISS file, and a lone data frame with no
    // timestamp or status frame. All four are handled in one call.
    const CommandResult result = Run({"--json", shortPass, missing, notKiss, quiet});

    // One failing log makes the status 1, but every log still gets a JSON line on stdout, in
    // argument order.
    EXPECT_EQ(result.status, 1);
    // Exactly one stderr reason per failing log, in argument order; the logs that decode add
    // nothing to stderr.
    const auto reasons = Lines(result.err);
    ASSERT_EQ(reasons.size(), 2u);
    EXPECT_NE(reasons[0].find(missing), std::string::npos);
    EXPECT_NE(reasons[0].find("cannot open log"), std::string::npos);
    EXPECT_NE(reasons[1].find(notKiss), std::string::npos);
    EXPECT_NE(reasons[1].find("no kiss file"), std::string::npos);

    const auto lines = Lines(result.out);
    ASSERT_EQ(lines.size(), 4u);
    const json first = json::parse(lines[0]);
    const json second = json::parse(lines[1]);
    const json third = json::parse(lines[2]);
    const json fourth = json::parse(lines[3]);
    EXPECT_EQ(first["log"], shortPass);
    EXPECT_EQ(first["complete"], true);
    // A log that fails reports complete false and puts the reason in the address field.
    EXPECT_EQ(second["log"], missing);
    EXPECT_EQ(second["complete"], false);
    EXPECT_EQ(second["address"], "cannot open log");
    EXPECT_EQ(third["complete"], false);
    EXPECT_EQ(third["address"], "no kiss file");
    // Every log that opens starts with an empty address box.
    EXPECT_EQ(fourth["complete"], true);
    EXPECT_EQ(fourth["address"], "");
    EXPECT_EQ(fourth["record_count"], 1);
    EXPECT_EQ(fourth["sample_count"], json::parse("[0,1,0,0,0,0,0]"));
    // A log that cannot be opened gets no summary file, while the lone-data-frame log gets one.
    EXPECT_FALSE(fs::exists(dir.File("missing.info")));
    EXPECT_TRUE(fs::exists(dir.File("quiet.info")));
}

TEST_F(BatchCommandTest, TruncatedLogIsComplete)
{
    Bytes log;
    // kTableCapacity + 1 identical small frames. The report stops at kTableCapacity records and
    // says "log truncated" in address, yet complete stays true with status 0 and nothing on
    // stderr: truncation is no failure.
    for (int i = 0; i < kTableCapacity + 1; ++i) {
        log = Concat({log, Bytes{0xC0, 0x00, 0x01, 0x02, 0xC0}});
    }
    const CommandResult result = Run({"--json", "--no-tlm", Log("long.kss", log)});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    const json report = json::parse(Lines(result.out).at(0));
    EXPECT_EQ(report["complete"], true);
    EXPECT_EQ(report["address"], "log truncated");
    EXPECT_EQ(report["record_count"], kTableCapacity);
}

TEST_F(BatchCommandTest, PrintsThePathAndTheStatisticsText)
{
    const std::string log = Log("short.kss", ShortPass());
    const CommandResult result = Run({"--no-tlm", log});
    EXPECT_EQ(result.status, 0);
    // The text report is the log path, then the statistics block. The frame count of 2 covers the
    // status and data frames, and the time frame is listed on its own.
    EXPECT_EQ(result.out, log +
                              "\nStatistics\n\n2 Telemetry Frames decoded\n\nStatus Frames:1\n\n"
                              "Data Ch #0 :0\nData Ch #1 :0\nData Ch #2 :1\nData Ch #3 :0\n"
                              "Data Ch #4 :0\nData Ch #5 :0\nData Ch #6 :0\n\nTime Frames :1\n\n");
}

// A path as one shell word (the test folders hold no quote).
std::string Quoted(const std::string& path)
{
    // Inside single quotes the shell treats every character literally, so spaces and other shell
    // characters in a path are passed through unchanged.
    std::string word = "'";
    word += path;
    word += '\'';
    return word;
}

// The built executable: exit status as a shell sees it.
int RunExecutable(const std::string& arguments, const testing::ScratchDir& dir)
{
    // CORVANE_DECODE_EXE names the built executable. stdout and stderr go to files in the scratch
    // directory so the test can read them after the process ends.
    std::string command = Quoted(CORVANE_DECODE_EXE);
    command += ' ';
    command += arguments;
    command += " >" + Quoted(dir.File("stdout.txt"));
    command += " 2>" + Quoted(dir.File("stderr.txt"));
    const int raw = std::system(command.c_str());
    // A process ended by a signal maps to -1, which matches none of the statuses the tests expect.
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST_F(BatchCommandTest, ExecutableExitStatus)
{
    const std::string good = Log("good.kss", ShortPass());
    const std::string bad = Log("bad.kss", NotKissLog());
    EXPECT_EQ(RunExecutable("--version", dir), 0);
    EXPECT_EQ(testing::ReadFileText(dir.File("stdout.txt")), "corvane-decode 1.3\n");
    EXPECT_EQ(RunExecutable("--help", dir), 0);
    EXPECT_EQ(RunExecutable(Quoted(good), dir), 0);
    EXPECT_EQ(RunExecutable("--json " + Quoted(good), dir), 0);
    EXPECT_EQ(json::parse(testing::ReadFileText(dir.File("stdout.txt")))["record_count"], 2);
    // One bad log among good ones makes the process exit with 1, the same as the in-process runs.
    EXPECT_EQ(RunExecutable(Quoted(good) + " " + Quoted(bad), dir), 1);
    EXPECT_NE(testing::ReadFileText(dir.File("stderr.txt")).find("no kiss file"),
              std::string::npos);
    EXPECT_EQ(RunExecutable(Quoted(dir.File("nothere.kss")), dir), 1);
    // No arguments at all is a usage error and exits with 2.
    EXPECT_EQ(RunExecutable("", dir), 2);
    EXPECT_EQ(RunExecutable("--frobnicate x.kss", dir), 2);
}

// A log that was never decoded (it cannot be opened, or its summary header
// cannot be written) reports zero counts and no records in JSON, never the
// tables of the log before it; the text report says why instead of counts.
TEST_F(BatchCommandTest, NeverDecodedLogReportsNothingOfThePreviousLog)
{
    const std::string shortPass = Log("short.kss", ShortPass());
    const std::string missing = dir.File("missing.kss");
    const std::string blocked = Log("blocked.kss", ShortPass());
    // A directory named blocked.info makes the summary file impossible to write, so that log fails
    // before any decoding.
    fs::create_directory(dir.File("blocked.info"));
    const CommandResult result = Run({"--json", shortPass, missing, blocked});
    EXPECT_EQ(result.status, 1);
    const auto lines = Lines(result.out);
    ASSERT_EQ(lines.size(), 3u);
    // The first log decodes normally; the two after it must not carry over its two records.
    EXPECT_EQ(json::parse(lines[0])["record_count"], 2);
    for (const auto& line : {lines[1], lines[2]}) {
        const json report = json::parse(line);
        SCOPED_TRACE(report["log"].get<std::string>());
        EXPECT_EQ(report["complete"], false);
        EXPECT_EQ(report["record_count"], 0);
        EXPECT_EQ(report["status_frame_count"], 0);
        EXPECT_EQ(report["time_frame_count"], 0);
        EXPECT_EQ(report["sample_count"], json::parse("[0,0,0,0,0,0,0]"));
        EXPECT_TRUE(report["records"].empty());
        EXPECT_TRUE(report["sample_timestamps"].empty());
    }
    EXPECT_EQ(json::parse(lines[1])["address"], "cannot open log");
    // The reason names the exact path that could not be written.
    EXPECT_EQ(json::parse(lines[2])["address"], "cannot write " + dir.File("blocked.info"));

    // Without --json a log that was never read shows why, not counts.
    const CommandResult text = Run({"--no-tlm", shortPass, missing});
    // In text mode a log that cannot be opened prints its path, then the reason with the system's
    // error text, then a blank line.
    EXPECT_NE(text.out.find(missing + "\ncannot open log: No such file or directory\n\n"),
              std::string::npos);
    // No "Statistics" heading may follow the missing log's path.
    EXPECT_EQ(text.out.find("Statistics", text.out.find(missing)), std::string::npos);
    EXPECT_NE(text.err.find(missing + ": cannot open log: No such file or directory"),
              std::string::npos);
}

// A path is a file-system name: shown as its UTF-8 bytes on stderr and in
// JSON, never read as Windows-1252.
TEST_F(BatchCommandTest, PathsAreShownAsTheFileSystemNamesThem)
{
    const std::string log = Log("p\xC3\xA4ss.kss", ShortPass());
    const std::string table = dir.File("p\xC3\xA4ss.csv");
    // A directory at the table's path makes writing the TLM file fail, which triggers the error
    // path for a path that is not plain ASCII.
    fs::create_directory(table);
    const CommandResult result = Run({"--json", log});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(json::parse(Lines(result.out).at(0))["address"], "cannot write " + table);
    // The stderr format is the program name, the log path and the reason, separated by ": ", with
    // the path bytes exactly as given.
    EXPECT_EQ(result.err, "corvane-decode: " + log + ": cannot write " + table + "\n");
}

// A report that cannot be delivered is no success; a full disk and a closed
// descriptor both fail the command with a reason on stderr.
TEST_F(BatchCommandTest, ReportThatCannotBeWrittenFailsTheCommand)
{
    const std::string good = Log("good.kss", ShortPass());
    // Writing to /dev/full fails with "no space left", and ">&-" starts the process with stdout
    // closed. Each run decodes a good log, so only the report's delivery can fail.
    for (const std::string output : {">/dev/full", ">&-"}) {
        SCOPED_TRACE(output);
        const std::string command = Quoted(CORVANE_DECODE_EXE) + " --no-tlm --json " +
                                    Quoted(good) + " " + output + " 2>" +
                                    Quoted(dir.File("stderr.txt"));
        const int raw = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(raw));
        EXPECT_EQ(WEXITSTATUS(raw), 1);
        EXPECT_NE(testing::ReadFileText(dir.File("stderr.txt")).find("standard output"),
                  std::string::npos);
    }
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

// Bytes the pairing skips between frames: a stretch with room for a frame
// is told after the statistics lines; JSON counts every skipped byte;
// --resync decodes them.
struct SkippedCase {
    const char* name;
    Bytes log;
    // skipped is the expected JSON skipped_bytes, and told says whether text mode prints the
    // notice. The two edac fields give the last record's edac without and with --resync.
    std::uint64_t skipped;
    bool told;
    int lastEdac;
    int resyncLastEdac;
};

int LastEdac(const json& report) { return report["records"].back()["edac"].get<int>(); }

class SkippedBytesTest : public BatchCommandTest,
                         public ::testing::WithParamInterface<SkippedCase> {};

TEST_P(SkippedBytesTest, AreCountedToldOnceAndDecodedWithResync)
{
    const SkippedCase& c = GetParam();
    const std::string log = Log("pass.kss", c.log);
    // The same log is given twice, so a told notice must appear once per log.
    const CommandResult text = Run({"--no-tlm", log, log});
    ASSERT_EQ(text.status, 0);
    const std::string line =
        std::to_string(c.skipped) + " bytes between frames were skipped; --resync decodes them\n";
    // With no time frames in these logs, the notice directly follows the "Time Frames :0" line and
    // its blank line.
    const std::string told = "Time Frames :0\n\n" + line + "\n";
    EXPECT_EQ(text.out.find(told) != std::string::npos, c.told) << text.out;
    if (c.told) {
        // Once for each log, never twice for one.
        EXPECT_EQ(text.out.find(line, text.out.find(line) + 1), text.out.rfind(line));
        // Together with the check above, this means the notice occurs exactly twice: there is a
        // second occurrence, and it is the last one.
        EXPECT_NE(text.out.find(line), text.out.rfind(line));
    }

    // A single log gives a single JSON line, so the whole stdout parses as one document.
    const json report = json::parse(Run({"--no-tlm", "--json", log}).out);
    EXPECT_EQ(report["skipped_bytes"], c.skipped);
    EXPECT_EQ(LastEdac(report), c.lastEdac);
    EXPECT_EQ(report["complete"], true);

    const CommandResult resync = Run({"--no-tlm", "--resync", "--json", log});
    ASSERT_EQ(resync.status, 0);
    const json resynced = json::parse(resync.out);
    // With --resync nothing is skipped, and the last edac shows which frame was decoded last.
    EXPECT_EQ(resynced["skipped_bytes"], 0);
    EXPECT_EQ(LastEdac(resynced), c.resyncLastEdac);
}

// Status frames that differ only in edac, so the last record's edac tells which of them was
// decoded last.
Bytes StatusWithEdac(int edac)
{
    testing::StatusFields fields;
    fields.edac = edac;
    return testing::StatusFrame(fields);
}

// Back-to-back frames skip nothing and end on edac 3 either way. Seven bytes are counted but have
// no room for a frame, so they are not told, and both decodings end on edac 2.
INSTANTIATE_TEST_SUITE_P(
    Logs, SkippedBytesTest,
    ::testing::Values(
        SkippedCase{"FramesBackToBack",
                    Concat({StatusWithEdac(1), StatusWithEdac(2), StatusWithEdac(3)}), 0, false, 3,
                    3},
        SkippedCase{"SevenBytesBetweenFrames",
                    Concat({StatusWithEdac(1), Bytes(7, 0x41), StatusWithEdac(2)}), 7, false, 2, 2},
        // The stray FEND pairs with the next frame's opening one; that
        // frame and the one after it are skipped, and the empty frames the
        // pairing makes read the first frame's bytes again.
        SkippedCase{"StrayFendBetweenFrames",
                    Concat({StatusWithEdac(1), Bytes{0xC0}, StatusWithEdac(2), StatusWithEdac(3)}),
                    42, true, 1, 3}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

// A definition decodes the run: its names and units head the TLM table and
// the summary in the files' code page, its calibration gives the values,
// and JSON names it.
TEST_F(BatchCommandTest, DefinitionNamesAndCalibratesTheRun)
{
    const std::string definition = dir.File("hull.yaml");
    // Only channel 2 is defined, as Hull Temp with a UTF-8 unit. The degree literal is split so
    // that the F after it is not read as part of the hex escape.
    testing::WriteFileText(definition,
                           "name: Hull test\n"
                           "channels:\n"
                           "  - channel: 2\n"
                           "    name: Hull Temp\n"
                           "    unit: \"\xC2\xB0"
                           "F\"\n"
                           "    poly: [1, 2]\n");
    const std::string log = Log("pass12.kss", AllChannelsLog());
    const CommandResult result = Run({"--definition", definition, "--json", log});
    ASSERT_EQ(result.status, 0) << result.err;
    const json report = json::parse(Lines(result.out)[0]);
    EXPECT_EQ(report["definition"], "Hull test");
    // The test inverts value = 1 + 2 * raw, so the recovered raw value must be whole. Channel 2's
    // raw value is 102, giving 205 and back 102.
    const double raw = (report["samples"][2][0].get<double>() - 1) / 2;
    EXPECT_EQ(raw, std::floor(raw));
    const std::string table = testing::ReadFileText(dir.File("pass12.csv"));
    // Channels 0 and 1, which the definition leaves out, keep their padded default names ahead of
    // Hull Temp.
    EXPECT_EQ(table.find("Timestamp,Call,+10V Battery Bus   ,Battery Charge Reg ,Hull Temp,"), 0u)
        << table.substr(0, 200);
    const std::string summary = testing::ReadFileText(dir.File("pass12.info"));
    EXPECT_NE(summary.find("Hull Temp"), std::string::npos);
    // The summary holds the unit as byte B0 followed by F, its Windows-1252 form, rather than the
    // UTF-8 bytes from the definition.
    EXPECT_NE(summary.find("\xB0"
                           "F"),
              std::string::npos);
}

// A definition that cannot be used is a usage error, told with its place,
// before any log is opened or any file written.
TEST_F(BatchCommandTest, FaultyDefinitionStopsBeforeAnyLog)
{
    const std::string definition = dir.File("typo.yaml");
    // The misspelt key stands in row 2, column 1 of the definition, which is the place the error
    // must name.
    testing::WriteFileText(definition, "name: x\nchanels: []\n");
    const std::string log = Log("pass12.kss", AllChannelsLog());
    // The count before the run includes the definition and the log, so any file the run writes
    // would raise it.
    const std::size_t before = FileCount();
    const CommandResult result = Run({"--definition", definition, log});
    EXPECT_EQ(result.status, 2);
    // rfind with position 0 matches only at the start, so stderr must begin with the program name,
    // the definition path and 2:1.
    EXPECT_EQ(result.err.rfind("corvane-decode: " + definition + ":2:1: ", 0), 0u) << result.err;
    EXPECT_EQ(FileCount(), before);
    // A definition file that does not exist is also a usage error and likewise writes nothing.
    EXPECT_EQ(Run({"--definition", dir.File("missing.yaml"), log}).status, 2);
    EXPECT_EQ(FileCount(), before);
}

}  // namespace
}  // namespace corvane
