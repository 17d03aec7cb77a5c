// SPDX-License-Identifier: GPL-3.0-or-later
// The command corvane-archive, run in this process: import, the queries as
// CSV and JSON lines, their filters, remove, check, where the archive is
// found, and its usage errors and help.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "archive/archive_schema.h"
#include "archive/sha256.h"
#include "cli/archive_command.h"
#include "model/timestamp_text.h"
#include "tests/core/test_support.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using testing::Bytes;
using testing::Concat;

// Channel 3 reads its raw byte as its value, with limits on it and on the
// EDAC count, so that every value, mean and state is known beforehand.
constexpr std::string_view kProbeDefinition =
    "name: Probe test\n"
    "channels:\n"
    "  - channel: 3\n"
    "    name: Probe\n"
    "    unit: K\n"
    "    poly: [0, 1]\n"
    "    limits: {yellow_high: 100, red_high: 200, persistence: 1}\n"
    "edac:\n"
    "  limits: {yellow_high: 1000}\n";

constexpr int kProbeChannel = 3;

// One pass: a timestamp, then channel 3's raw readings.
Bytes ProbePass(std::string_view time, std::initializer_list<int> raws)
{
    Bytes log = testing::TimestampFrame("Time " + std::string(time) + " UTC");
    for (const int raw : raws) {
        log = Concat({log, testing::DataFrame(kProbeChannel, raw)});
    }
    return log;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The first field of each row after the header.
std::vector<std::string> FirstColumn(const std::string& csv)
{
    std::vector<std::string> column;
    const std::vector<std::string> lines = Lines(csv);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        column.push_back(lines[i].substr(0, lines[i].find(',')));
    }
    return column;
}

class ArchiveCommandTest : public ::testing::Test {
protected:
    // The command on the test's archive, named after the other arguments.
    testing::CommandOutput Archive(std::vector<std::string> arguments)
    {
        arguments.push_back("--archive=" + archive);
        return RunBare(arguments);
    }

    static testing::CommandOutput RunBare(const std::vector<std::string>& arguments)
    {
        std::ostringstream out;
        std::ostringstream err;
        testing::CommandOutput result;
        result.status = RunArchiveCommand(arguments, out, err);
        result.out = out.str();
        result.err = err.str();
        return result;
    }

    std::string Log(std::string_view name, const Bytes& bytes)
    {
        const std::string path = dir.File(name);
        testing::WriteFileBytes(path, bytes);
        return path;
    }

    std::string ProbeDefinition()
    {
        const std::string path = dir.File("probe.yaml");
        testing::WriteFileText(path, kProbeDefinition);
        return path;
    }

    // Imports the logs with the probe definition; they become passes 1, 2 ...
    void ImportProbePasses(const std::vector<std::string>& logs,
                           const std::vector<std::string>& options = {})
    {
        std::vector<std::string> arguments{"import", "--definition", ProbeDefinition()};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.insert(arguments.end(), logs.begin(), logs.end());
        const testing::CommandOutput imported = Archive(arguments);
        ASSERT_EQ(imported.status, 0) << imported.err;
        ASSERT_EQ(imported.out, "");
    }

    // Friday morning and evening, Saturday and the Monday after.
    void ImportFourProbePasses()
    {
        ImportProbePasses({Log("fri1.kss", ProbePass("2008-03-28 10:00:00", {10, 20})),
                           Log("fri2.kss", ProbePass("2008-03-28 18:00:00", {60})),
                           Log("sat.kss", ProbePass("2008-03-29 10:00:00", {50, 150, 250})),
                           Log("mon.kss", ProbePass("2008-03-31 10:00:00", {40}))});
    }

    testing::ScratchDir dir;
    testing::CurrentDirectoryGuard inDir{dir.Path()};
    std::string archive = dir.File("archive.sqlite");
};

TEST_F(ArchiveCommandTest, ImportedLogIsListedAsAPassInCsvAndJson)
{
    const testing::CommandOutput imported = Archive({"import", CORVANE_EXAMPLE_LOG});
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(imported.out, "");
    EXPECT_EQ(imported.err, "");

    const std::string sha256 = FileSha256Hex(CORVANE_EXAMPLE_LOG).value();
    const testing::CommandOutput csv = Archive({"passes"});
    EXPECT_EQ(csv.status, 0);
    EXPECT_EQ(csv.out,
              "pass,log,sha256,station,definition,first_utc,last_utc,record_count,"
              "status_frame_count,time_frame_count,sample_count_0,sample_count_1,"
              "sample_count_2,sample_count_3,sample_count_4,sample_count_5,sample_count_6,"
              "yellow_count,red_count,event_count\n"
              "1," CORVANE_EXAMPLE_LOG "," +
                  sha256 +
                  ",QX7ZB,PACSAT boot loader housekeeping,2008-03-28T12:34:56.000Z,"
                  "2008-03-28T14:20:43.000Z,192,24,24,24,24,24,24,24,24,24,0,0,0\n");

    // The counts are the ones corvane-decode reports for the same log.
    const Json decoded =
        testing::JsonLines(testing::RunCommand({"--json", "--no-tlm", CORVANE_EXAMPLE_LOG}).out)
            .at(0);
    const std::vector<Json> rows = testing::JsonLines(Archive({"passes", "--json"}).out);
    ASSERT_EQ(rows.size(), 1u);
    Json expected;
    expected["pass"] = 1;
    expected["log"] = CORVANE_EXAMPLE_LOG;
    expected["sha256"] = sha256;
    expected["station"] = "QX7ZB";
    expected["definition"] = decoded["definition"];
    expected["first_utc"] = "2008-03-28T12:34:56.000Z";
    expected["last_utc"] = "2008-03-28T14:20:43.000Z";
    expected["record_count"] = decoded["record_count"];
    expected["status_frame_count"] = decoded["status_frame_count"];
    expected["time_frame_count"] = decoded["time_frame_count"];
    expected["sample_count"] = decoded["sample_count"];
    expected["yellow_count"] = 0;
    expected["red_count"] = 0;
    expected["event_count"] = 0;
    EXPECT_EQ(rows[0], expected);
}

TEST_F(ArchiveCommandTest, ImportKeepsWhatCorvaneDecodeKeeps)
{
    const std::string log = Log("sat.kss", ProbePass("2008-03-29 10:00:00", {50, 150, 250}));
    ImportProbePasses({log});
    const std::string decodeArchive = dir.File("decode.sqlite");
    ASSERT_EQ(testing::RunCommand({"--no-tlm", "--archive=" + decodeArchive, "--definition",
                                   ProbeDefinition(), log})
                  .status,
              0);
    for (const std::vector<std::string>& query : std::vector<std::vector<std::string>>{
             {"passes", "--json"}, {"samples", "--channel", "3", "--json"}, {"events", "--json"}}) {
        std::vector<std::string> fromDecode = query;
        fromDecode.push_back("--archive=" + decodeArchive);
        const testing::CommandOutput imported = Archive(query);
        EXPECT_NE(imported.out, "") << ::testing::PrintToString(query);
        EXPECT_EQ(imported.out, RunBare(fromDecode).out) << ::testing::PrintToString(query);
    }
}

TEST_F(ArchiveCommandTest, ImportSaysWhatItDidNotStore)
{
    const std::string log = Log("pass.kss", ProbePass("2008-03-28 10:00:00", {10}));
    const std::string missing = dir.File("missing.kss");
    ASSERT_EQ(Archive({"import", log}).status, 0);

    const testing::CommandOutput again = Archive({"import", missing, log});
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.out, "");
    const std::vector<std::string> said = Lines(again.err);
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[0].rfind("corvane-archive: " + missing + ": cannot open log", 0), 0u) << said[0];
    EXPECT_EQ(said[1], "corvane-archive: " + log + ": already in the archive");
    EXPECT_EQ(FirstColumn(Archive({"passes"}).out), std::vector<std::string>{"1"});
}

TEST_F(ArchiveCommandTest, ImportWithAnUnusableDefinitionMakesNoArchive)
{
    const std::string log = Log("pass.kss", ProbePass("2008-03-28 10:00:00", {10}));
    testing::WriteFileText(dir.File("bad.yaml"), "name: x\nbogus: 1\n");
    const testing::CommandOutput result =
        Archive({"import", "--definition", dir.File("bad.yaml"), log});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("bogus"), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(archive));
}

TEST_F(ArchiveCommandTest, PassesAreFilteredByTimeAndStation)
{
    ImportProbePasses({Log("fri1.kss", ProbePass("2008-03-28 10:00:00", {10, 20})),
                       Log("fri2.kss", ProbePass("2008-03-28 18:00:00", {60})),
                       Log("sat.kss", ProbePass("2008-03-29 10:00:00", {50}))});
    // The station's call sign in UTF-8, kept in Windows-1252 by the decode.
    ImportProbePasses({Log("mon.kss", ProbePass("2008-03-31 10:00:00", {40}))},
                      {"--call-sign", "DL0\xC3\x84Z"});

    struct Case {
        std::vector<std::string> Options;
        std::vector<std::string> Passes;
    };
    for (const Case& c : std::vector<Case>{
             {{}, {"1", "2", "3", "4"}},
             {{"--from", "2008-03-29"}, {"3", "4"}},
             {{"--to", "2008-03-29"}, {"1", "2"}},
             // --from is inclusive, to the millisecond; --to exclusive.
             {{"--from", "2008-03-28T10:00:00Z"}, {"1", "2", "3", "4"}},
             {{"--from=2008-03-28T10:00:00.001Z"}, {"2", "3", "4"}},
             {{"--to", "2008-03-28T18:00"}, {"1"}},
             {{"--station", "DL0\xC3\x84Z"}, {"4"}},
             {{"--station", "QX7ZB", "--from", "2008-03-29"}, {"3"}},
             {{"--station", "NOBODY"}, {}},
         }) {
        std::vector<std::string> arguments{"passes"};
        arguments.insert(arguments.end(), c.Options.begin(), c.Options.end());
        const testing::CommandOutput result = Archive(arguments);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(FirstColumn(result.out), c.Passes) << ::testing::PrintToString(c.Options);
    }
}

TEST_F(ArchiveCommandTest, SamplesOfAPassAreTheOnesTheDecodeReports)
{
    const std::string definition = ProbeDefinition();
    ImportProbePasses(
        {CORVANE_EXAMPLE_LOG, Log("other.kss", ProbePass("2008-03-28 10:00:00", {10, 20}))});
    const Json decoded =
        testing::JsonLines(testing::RunCommand({"--json", "--no-tlm", "--definition", definition,
                                                CORVANE_EXAMPLE_LOG})
                               .out)
            .at(0);
    for (int c = 0; c < kChannelCount; ++c) {
        const auto k = static_cast<std::size_t>(c);
        const std::vector<Json> samples = testing::JsonLines(
            Archive({"samples", "--channel", std::to_string(c), "--pass", "1", "--json"}).out);
        ASSERT_EQ(samples.size(), decoded["samples"][k].size()) << "channel " << c;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const Json& sample = samples[i];
            EXPECT_EQ(sample["pass"], 1);
            EXPECT_EQ(sample["sample"], i + 1);
            EXPECT_EQ(sample["value"].get<double>(), decoded["samples"][k][i].get<double>());
            EXPECT_EQ(sample["state"], decoded["sample_limits"][k][i]);
            const auto instant =
                TimestampInstantMs(decoded["sample_timestamps"][i].get<std::string>());
            EXPECT_EQ(sample["utc"], IsoUtcText(instant.value(), true));
        }
    }
    // The EDAC count is each status frame's.
    std::vector<double> edac;
    for (const Json& record : decoded["records"]) {
        if (record["hex_line"].get<std::string>().ends_with("[status frame]")) {
            edac.push_back(record["edac"].get<double>());
        }
    }
    std::vector<double> archived;
    for (const Json& sample :
         testing::JsonLines(Archive({"samples", "--channel", "edac", "--json"}).out)) {
        EXPECT_EQ(sample["pass"], 1);
        archived.push_back(sample["value"].get<double>());
    }
    EXPECT_EQ(archived, edac);
}

TEST_F(ArchiveCommandTest, SamplesAsCsvWithTheirUnitAndState)
{
    ImportProbePasses({Log("sat.kss", ProbePass("2008-03-29 10:00:00", {50, 150, 250})),
                       Log("mon.kss", ProbePass("2008-03-31 10:00:00", {40}))});
    const testing::CommandOutput result =
        Archive({"samples", "--channel", "3", "--from", "2008-03-29", "--to", "2008-03-30"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out,
              "utc,pass,sample,value,unit,state\n"
              "2008-03-29T10:00:00.000Z,1,1,50,K,green\n"
              "2008-03-29T10:00:00.000Z,1,2,150,K,yellow_high\n"
              "2008-03-29T10:00:00.000Z,1,3,250,K,red_high\n");
    // A channel without limits has no states; an empty query keeps its header.
    EXPECT_EQ(Archive({"samples", "--channel", "2", "--pass", "2"}).out,
              "utc,pass,sample,value,unit,state\n");
}

TEST_F(ArchiveCommandTest, TrendByPassDayAndWeek)
{
    ImportFourProbePasses();
    struct Case {
        std::vector<std::string> Options;
        std::string Rows;
    };
    for (const Case& c : std::vector<Case>{
             {{},
              "2008-03-28T00:00:00.000Z,3,10,30,60,0,0\n"
              "2008-03-29T00:00:00.000Z,3,50,150,250,1,1\n"
              "2008-03-31T00:00:00.000Z,1,40,40,40,0,0\n"},
             // 2008-03-24 is the Monday before the Friday.
             {{"--by", "week"},
              "2008-03-24T00:00:00.000Z,6,10,90,250,1,1\n"
              "2008-03-31T00:00:00.000Z,1,40,40,40,0,0\n"},
             {{"--by", "pass"},
              "2008-03-28T10:00:00.000Z,2,10,15,20,0,0\n"
              "2008-03-28T18:00:00.000Z,1,60,60,60,0,0\n"
              "2008-03-29T10:00:00.000Z,3,50,150,250,1,1\n"
              "2008-03-31T10:00:00.000Z,1,40,40,40,0,0\n"},
             {{"--by=day", "--from", "2008-03-29", "--to", "2008-03-31"},
              "2008-03-29T00:00:00.000Z,3,50,150,250,1,1\n"},
         }) {
        std::vector<std::string> arguments{"trend", "--channel", "3"};
        arguments.insert(arguments.end(), c.Options.begin(), c.Options.end());
        const testing::CommandOutput result = Archive(arguments);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, "bucket,count,min,mean,max,yellow,red\n" + c.Rows)
            << ::testing::PrintToString(c.Options);
    }
    const std::vector<Json> json =
        testing::JsonLines(Archive({"trend", "--channel", "3", "--by", "week", "--json"}).out);
    ASSERT_EQ(json.size(), 2u);
    EXPECT_EQ(json[1], Json::parse(R"({"bucket":"2008-03-31T00:00:00.000Z","count":1,)"
                                   R"("min":40.0,"mean":40.0,"max":40.0,"yellow":0,"red":0})"));
}

TEST_F(ArchiveCommandTest, EventsOfChannelsAndTheEdacCount)
{
    testing::StatusFields errors;
    errors.edac = 1500;
    ImportProbePasses({Log("sat.kss", ProbePass("2008-03-29 10:00:00", {50, 150, 250})),
                       Log("mon.kss", Concat({ProbePass("2008-03-31 10:00:00", {40}),
                                              testing::StatusFrame(errors)}))});

    const testing::CommandOutput json = Archive({"events", "--json"});
    EXPECT_EQ(json.status, 0);
    const std::vector<Json> events = testing::JsonLines(json.out);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0], Json::parse(R"({"pass":1,"channel":3,"name":"Probe","sample":2,)"
                                     R"("utc":"2008-03-29T10:00:00.000Z",)"
                                     R"("timestamp":"Time 2008-03-29 10:00:00 UTC",)"
                                     R"("value":150.0,"state":"yellow_high","previous":"green"})"));
    EXPECT_EQ(events[1]["state"], "red_high");
    EXPECT_EQ(events[1]["previous"], "yellow_high");
    EXPECT_EQ(events[2]["channel"], "edac");

    const testing::CommandOutput csv = Archive({"events", "--from", "2008-03-30"});
    EXPECT_EQ(csv.out,
              "pass,channel,name,sample,utc,timestamp,value,state,previous\n"
              "2,edac,EDAC,1,2008-03-31T10:00:00.000Z,Time 2008-03-31 10:00:00 UTC,1500,"
              "yellow_high,green\n");
    const std::vector<std::string> passes = Lines(Archive({"passes"}).out);
    ASSERT_EQ(passes.size(), 3u);
    // yellow_count, red_count and event_count close each row.
    EXPECT_TRUE(passes[1].ends_with(",1,1,2")) << passes[1];
    EXPECT_TRUE(passes[2].ends_with(",1,0,1")) << passes[2];
}

TEST_F(ArchiveCommandTest, RemoveTakesOutOnePassWhichCanBeImportedAgain)
{
    const std::string friday = Log("fri.kss", ProbePass("2008-03-28 10:00:00", {150}));
    ImportProbePasses({friday, Log("sat.kss", ProbePass("2008-03-29 10:00:00", {250}))});

    const testing::CommandOutput removed = Archive({"remove", "--pass", "1"});
    EXPECT_EQ(removed.status, 0) << removed.err;
    EXPECT_EQ(removed.out, "");
    EXPECT_EQ(FirstColumn(Archive({"passes"}).out), std::vector<std::string>{"2"});
    EXPECT_EQ(FirstColumn(Archive({"samples", "--channel", "3"}).out),
              std::vector<std::string>{"2008-03-29T10:00:00.000Z"});
    EXPECT_EQ(FirstColumn(Archive({"events"}).out), std::vector<std::string>{"2"});

    const testing::CommandOutput again = Archive({"remove", "--pass", "1"});
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.err, "corvane-archive: there is no pass 1 in the archive\n");

    const testing::CommandOutput imported = Archive({"import", friday});
    EXPECT_EQ(imported.status, 0);
    EXPECT_EQ(imported.err, "");
}

TEST_F(ArchiveCommandTest, CheckTellsTheSchemaVersionAndFailsOnADamagedArchive)
{
    ASSERT_EQ(Archive({"import", Log("pass.kss", ProbePass("2008-03-28 10:00:00", {10}))}).status,
              0);
    const testing::CommandOutput check = Archive({"check"});
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.out, "schema version " + std::to_string(kArchiveSchemaVersion) +
                             "\nintegrity check: ok\n");

    fs::resize_file(archive, fs::file_size(archive) / 2);
    const testing::CommandOutput damaged = Archive({"check"});
    EXPECT_EQ(damaged.status, 1);
    EXPECT_NE(damaged.err.find("the archive failed"), std::string::npos) << damaged.err;
}

TEST_F(ArchiveCommandTest, QueriesNeverMakeAnArchive)
{
    testing::WriteFileText(dir.File("notes.txt"), "not a database, but long enough to be read\n");
    struct Case {
        std::string Archive;
        std::vector<std::string> Arguments;
        std::string Words;
    };
    for (const Case& c : std::vector<Case>{
             {dir.File("none.sqlite"), {"passes"}, "the archive cannot be opened"},
             {dir.File("none.sqlite"), {"check"}, "the archive cannot be opened"},
             {dir.File("none.sqlite"), {"remove", "--pass", "1"}, "the archive cannot be opened"},
             {dir.File("notes.txt"), {"events"}, "the archive is not a Corvane archive"},
         }) {
        std::vector<std::string> arguments = c.Arguments;
        arguments.push_back("--archive=" + c.Archive);
        const testing::CommandOutput result = RunBare(arguments);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err.rfind("corvane-archive: " + c.Archive + ": " + c.Words, 0), 0u)
            << result.err;
    }
    EXPECT_FALSE(fs::exists(dir.File("none.sqlite")));
}

TEST_F(ArchiveCommandTest, CsvQuotesFieldsWithCommasQuotesAndLineBreaks)
{
    struct Case {
        std::string Name;
        bool Quoted;
        std::string Rest;  // the field after the folder's path and its opening quote
    };
    const std::vector<Case> cases{
        {"plain.kss", false, "plain.kss"},
        {"pass,12.kss", true, "pass,12.kss\""},
        {"say \"hi\".kss", true, "say \"\"hi\"\".kss\""},
        {"two\nlines.kss", true, "two\nlines.kss\""},
    };
    std::vector<std::string> logs;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Logs of other bytes, or they would be one pass.
        logs.push_back(
            Log(cases[i].Name, ProbePass("2008-03-28 10:0" + std::to_string(i) + ":00", {10})));
    }
    ImportProbePasses(logs);
    const std::string csv = Archive({"passes"}).out;
    for (const Case& c : cases) {
        std::string field = c.Quoted ? ",\"" : ",";
        field += dir.File("");
        field += c.Rest;
        field += ',';
        EXPECT_NE(csv.find(field), std::string::npos) << field << " in\n" << csv;
    }
    // JSON keeps the path as it is.
    EXPECT_EQ(testing::JsonLines(Archive({"passes", "--json"}).out).at(2)["log"],
              dir.File("say \"hi\".kss"));
}

TEST_F(ArchiveCommandTest, TheArchiveIsNamedBeforeOrAfterTheVerbOrByTheEnvironment)
{
    ImportProbePasses({Log("pass.kss", ProbePass("2008-03-28 10:00:00", {10}))});
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"--archive", archive, "passes"},
             {"--archive=" + archive, "passes"},
             {"passes", "--archive", archive},
         }) {
        EXPECT_EQ(FirstColumn(RunBare(arguments).out), std::vector<std::string>{"1"})
            << ::testing::PrintToString(arguments);
    }
    const char* saved = std::getenv("CORVANE_ARCHIVE");
    const std::optional<std::string> previous =
        saved != nullptr ? std::optional<std::string>(saved) : std::nullopt;
    ::setenv("CORVANE_ARCHIVE", archive.c_str(), 1);
    const testing::CommandOutput fromEnvironment = RunBare({"passes"});
    if (previous) {
        ::setenv("CORVANE_ARCHIVE", previous->c_str(), 1);
    } else {
        ::unsetenv("CORVANE_ARCHIVE");
    }
    EXPECT_EQ(FirstColumn(fromEnvironment.out), std::vector<std::string>{"1"});
}

TEST_F(ArchiveCommandTest, UsageErrorsNameWhatIsWrong)
{
    struct Case {
        std::vector<std::string> Arguments;
        std::string Words;
        std::string Usage;  // whose usage follows
    };
    for (const Case& c : std::vector<Case>{
             {{}, "no verb given", "corvane-archive [--archive FILE] VERB"},
             {{"list"}, "unknown verb list", "corvane-archive [--archive FILE] VERB"},
             {{"--json", "passes"}, "--json goes after the verb", "corvane-archive [--archive"},
             {{"passes", "--bogus"}, "unknown option --bogus", "corvane-archive passes"},
             {{"passes", "--channel", "1"},
              "passes takes no option --channel",
              "corvane-archive passes"},
             {{"passes", "extra"}, "passes takes no argument extra", "corvane-archive passes"},
             {{"passes", "--json=yes"}, "--json takes no value", "corvane-archive passes"},
             {{"passes", "--from"}, "--from needs a value", "corvane-archive passes"},
             {{"passes", "--archive"}, "--archive needs a value", "corvane-archive passes"},
             {{"passes", "--archive="}, "--archive needs a file", "corvane-archive passes"},
             {{"passes", "--from", "yesterday"},
              "--from needs a UTC time",
              "corvane-archive passes"},
             {{"events", "--to", "2008-02-30"}, "--to needs a UTC time", "corvane-archive events"},
             {{"samples"}, "samples needs --channel", "corvane-archive samples"},
             {{"samples", "--channel", "7"},
              "--channel needs 0 to 6 or edac, not 7",
              "corvane-archive samples"},
             {{"samples", "--channel", "EDAC"},
              "--channel needs 0 to 6 or edac",
              "corvane-archive samples"},
             {{"samples", "--channel", "1", "--pass", "0"},
              "--pass needs a pass number, not 0",
              "corvane-archive samples"},
             {{"trend", "--channel", "1", "--by", "month"},
              "--by needs pass, day or week",
              "corvane-archive trend"},
             {{"remove"}, "remove needs --pass", "corvane-archive remove"},
             {{"remove", "--pass", "1x"},
              "--pass needs a pass number, not 1x",
              "corvane-archive remove"},
             {{"import"}, "import needs a log", "corvane-archive import"},
             {{"check", "--json"}, "check takes no option --json", "corvane-archive check"},
         }) {
        // First, so that an option lacking its value is last.
        std::vector<std::string> arguments{"--archive=" + archive};
        arguments.insert(arguments.end(), c.Arguments.begin(), c.Arguments.end());
        const testing::CommandOutput result = RunBare(arguments);
        const std::string context = ::testing::PrintToString(c.Arguments);
        EXPECT_EQ(result.status, 2) << context;
        EXPECT_EQ(result.out, "") << context;
        EXPECT_EQ(result.err.rfind("corvane-archive: " + c.Words, 0), 0u)
            << context << ": " << result.err;
        EXPECT_NE(result.err.find("\nusage: " + c.Usage), std::string::npos)
            << context << ": " << result.err;
    }
    EXPECT_FALSE(fs::exists(archive));
}

TEST_F(ArchiveCommandTest, HelpForTheCommandAndEachVerb)
{
    const testing::CommandOutput help = RunBare({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: corvane-archive [--archive FILE] VERB", 0), 0u);
    for (const std::string verb :
         {"import", "passes", "samples", "trend", "events", "remove", "check"}) {
        EXPECT_NE(help.out.find("\n  " + verb + " "), std::string::npos) << verb;
        const testing::CommandOutput verbHelp = RunBare({verb, "--help"});
        EXPECT_EQ(verbHelp.status, 0) << verb;
        EXPECT_EQ(verbHelp.err, "") << verb;
        EXPECT_EQ(verbHelp.out.rfind("usage: corvane-archive " + verb, 0), 0u) << verbHelp.out;
    }
    const testing::CommandOutput version = RunBare({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "corvane-archive 1.3\n");
}

}  // namespace
}  // namespace corvane
