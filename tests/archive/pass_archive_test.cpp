// SPDX-License-Identifier: GPL-3.0-or-later
// The pass archive round trip: what corvane-decode --archive keeps equals
// what a decode of the same log holds (values, states, each sample's own
// timestamp instant); the same log again is the same pass, and another
// definition replaces its values under the same id.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <tuple>

#include "archive/pass_archive.h"
#include "cli/batch_command.h"
#include "decode/telemetry_decoder.h"
#include "definition/definition_file.h"
#include "runs/archived_pass_open.h"
#include "runs/decode_run.h"
#include "tests/archive/archive_test_support.h"
#include "tests/support/recording_host.h"
#include "tests/support/scratch_files.h"

namespace corvane::testing {
namespace {

// status stays -1 until the command has run. err collects what the command wrote to its error
// stream.
struct Command {
    int status = -1;
    std::string err;
};

// Runs the batch command in this process rather than as a child. Its standard output is dropped
// and only the status and the error text are kept.
Command Decode(const std::vector<std::string>& arguments)
{
    std::ostringstream out;
    std::ostringstream err;
    Command result;
    result.status = RunBatchCommand(arguments, out, err);
    result.err = err.str();
    return result;
}

class PassArchiveTest : public ::testing::Test {
protected:
    std::string Archive() const { return dir.File("archive.sqlite"); }

    // Each call writes the same file again and returns its path.
    std::string Definition()
    {
        const std::string path = dir.File("limits.yaml");
        WriteFileText(path, LimitsDefinitionText());
        return path;
    }

    std::string Log(const std::string& name, const Bytes& bytes) const
    {
        const std::string path = dir.File(name);
        WriteFileBytes(path, bytes);
        return path;
    }

    // --definition is passed only when a definition is given. The logs follow the options, in the
    // order given.
    Command Import(const std::vector<std::string>& logs, const std::string& definition = {})
    {
        std::vector<std::string> arguments{"--no-tlm", "--archive=" + Archive()};
        if (!definition.empty()) {
            arguments.insert(arguments.end(), {"--definition", definition});
        }
        arguments.insert(arguments.end(), logs.begin(), logs.end());
        return Decode(arguments);
    }

    // The log decoded in this process, as the archive should hold it.
    std::unique_ptr<TelemetryStore> Decoded(const std::string& log, const std::string& definition)
    {
        // The definition, when given, is set before the log is decoded, so values and limit states
        // are worked out from it as in the import.
        auto store = std::make_unique<TelemetryStore>();
        TelemetryDecoder decoder(*store);
        if (!definition.empty()) {
            decoder.SetDefinition(*LoadDefinitionFile(definition).Definition);
        }
        RecordingHost host(false);
        DecodeLogFile(decoder, host, log);
        return store;
    }

    void ExpectArchiveHolds(const std::string& log, const std::string& definition)
    {
        const auto store = Decoded(log, definition);
        const auto archive = OpenPassArchive(Archive(), true);
        const auto passes = archive->Passes({});
        // The archive keeps each pass's log as an absolute, lexically normal path. The same form
        // is built here so that a relative log argument still matches.
        const auto pass = std::find_if(passes.begin(), passes.end(), [&](const PassRow& row) {
            return row.Log == std::filesystem::absolute(log).lexically_normal().string();
        });
        ASSERT_NE(pass, passes.end()) << log;
        EXPECT_EQ(pass->RecordCount, store->RecordCount);
        EXPECT_EQ(pass->StatusFrameCount, store->StatusFrameCount);
        EXPECT_EQ(pass->TimeFrameCount, store->TimeFrameCount);
        EXPECT_EQ(pass->EventCount, static_cast<int>(store->LimitEvents.size()));
        // Indices below kEdacLimitIndex are data channels. Index kEdacLimitIndex stands for the
        // EDAC count, which has one sample per status frame.
        for (int c = 0; c <= kEdacLimitIndex; ++c) {
            SCOPED_TRACE("channel " + std::to_string(c));
            std::vector<SampleRow> rows;
            archive->Samples({c, pass->Id, {}}, [&](const SampleRow& row) { rows.push_back(row); });
            const bool edac = c == kEdacLimitIndex;
            const int count = edac ? store->StatusFrameCount : store->SampleCount[c];
            ASSERT_EQ(rows.size(), static_cast<std::size_t>(count));
            // Sample numbers and the store's tables start at 1 while rows starts at 0, so row n -
            // 1 holds sample n.
            for (int n = 1; n <= count; ++n) {
                const SampleRow& row = rows[static_cast<std::size_t>(n - 1)];
                const auto k = static_cast<std::size_t>(c);
                const auto s = static_cast<std::size_t>(n);
                // StatusRecord turns the s-th status frame into its record, whose Edac and
                // Timestamp are the EDAC sample's value and time.
                const FrameRecord& status = store->Records[store->StatusRecord[s]];
                EXPECT_EQ(row.Sample, n);
                EXPECT_EQ(row.Value, edac ? status.Edac : store->SampleTable[k][s]);
                EXPECT_EQ(row.State, edac ? store->EdacLimit[s] : store->SampleLimit[k][s]);
                // Each row's UtcMs must be the instant of that sample's own timestamp, not the
                // pass start.
                EXPECT_EQ(row.UtcMs, store->InstantOf(edac ? status.Timestamp
                                                           : store->ChannelSampleTimestamp[k][s]));
            }
        }
        // Besides the rows, the pass is opened back into a store and compared field by field with
        // the fresh decode.
        ExpectOpensAsDecoded(*archive, pass->Id, *store);
    }

    // The pass opened from the archive fills a store as the decode did.
    void ExpectOpensAsDecoded(PassArchive& archive, std::int64_t pass,
                              const TelemetryStore& decoded)
    {
        TelemetryStore opened;
        TelemetryDecoder decoder(opened);
        // Opened into an empty store through a decoder. Any outcome but Opened stops the
        // comparison, since the tables below would not be filled.
        ASSERT_EQ(OpenArchivedPass(archive, pass, decoder).Outcome, PassOpenOutcome::Opened);
        EXPECT_TRUE(opened.Definition == decoded.Definition);
        for (int c = 0; c < kChannelCount; ++c) {
            const auto k = static_cast<std::size_t>(c);
            EXPECT_EQ(opened.Channels[k].Name, decoded.Channels[k].Name);
            EXPECT_EQ(opened.Channels[k].Unit, decoded.Channels[k].Unit);
        }
        EXPECT_EQ(opened.RecordCount, decoded.RecordCount);
        EXPECT_EQ(opened.StatusFrameCount, decoded.StatusFrameCount);
        EXPECT_EQ(opened.TimeFrameCount, decoded.TimeFrameCount);
        EXPECT_EQ(opened.SampleCount, decoded.SampleCount);
        ASSERT_EQ(opened.Timestamps.size(), decoded.Timestamps.size());
        // Timestamp index 0 is never compared; the entries from 1 on must match in text, form and
        // instant.
        for (std::uint32_t t = 1; t < decoded.Timestamps.size(); ++t) {
            EXPECT_EQ(opened.Text({t}), decoded.Text({t}));
            EXPECT_EQ(opened.Timestamps[t].Form, decoded.Timestamps[t].Form);
            EXPECT_EQ(opened.InstantOf({t}), decoded.InstantOf({t}));
        }
        // Records start at 1 as well, so both stores are read from index 1 up to RecordCount.
        for (int r = 1; r <= decoded.RecordCount; ++r) {
            SCOPED_TRACE("record " + std::to_string(r));
            const FrameRecord& a = opened.Records[static_cast<std::size_t>(r)];
            const FrameRecord& b = decoded.Records[static_cast<std::size_t>(r)];
            EXPECT_EQ(a.Value, b.Value);
            EXPECT_EQ(a.Edac, b.Edac);
            EXPECT_EQ(a.Status1, b.Status1);
            EXPECT_EQ(a.Status2, b.Status2);
            EXPECT_EQ(a.HexKind, b.HexKind);
            EXPECT_EQ(a.HexBytes, b.HexBytes);
            EXPECT_EQ(a.Timestamp, b.Timestamp);
        }
        for (int c = 0; c < kChannelCount; ++c) {
            const auto k = static_cast<std::size_t>(c);
            for (int n = 1; n <= decoded.SampleCount[k]; ++n) {
                const auto s = static_cast<std::size_t>(n);
                EXPECT_EQ(opened.SampleTable[k][s], decoded.SampleTable[k][s]);
                EXPECT_EQ(opened.ChannelSampleTimestamp[k][s],
                          decoded.ChannelSampleTimestamp[k][s]);
                EXPECT_EQ(opened.SampleRecord[k][s], decoded.SampleRecord[k][s]);
                EXPECT_EQ(opened.SampleRaw[k][s], decoded.SampleRaw[k][s]);
                EXPECT_EQ(opened.SampleLimit[k][s], decoded.SampleLimit[k][s]);
            }
        }
        // SampleTimestamp is indexed by sample number across all channels, so it is checked up to
        // the largest channel's count. For example, with counts 6, 6 and 5 it checks samples 1 to
        // 6.
        const int longest =
            *std::max_element(decoded.SampleCount.begin(), decoded.SampleCount.end());
        for (int n = 1; n <= longest; ++n) {
            EXPECT_EQ(opened.SampleTimestamp[static_cast<std::size_t>(n)],
                      decoded.SampleTimestamp[static_cast<std::size_t>(n)])
                << "sample " << n;
        }
        for (int n = 1; n <= decoded.StatusFrameCount; ++n) {
            EXPECT_EQ(opened.StatusRecord[static_cast<std::size_t>(n)],
                      decoded.StatusRecord[static_cast<std::size_t>(n)]);
            EXPECT_EQ(opened.EdacLimit[static_cast<std::size_t>(n)],
                      decoded.EdacLimit[static_cast<std::size_t>(n)]);
        }
        ASSERT_EQ(opened.LimitEvents.size(), decoded.LimitEvents.size());
        for (std::size_t e = 0; e < decoded.LimitEvents.size(); ++e) {
            const LimitEvent& a = opened.LimitEvents[e];
            const LimitEvent& b = decoded.LimitEvents[e];
            // std::tie checks all six fields of an event in one comparison. Events are paired by
            // position, so their order must match too.
            EXPECT_EQ(std::tie(a.Channel, a.Sample, a.Timestamp, a.Value, a.State, a.Previous),
                      std::tie(b.Channel, b.Sample, b.Timestamp, b.Value, b.State, b.Previous));
        }
    }

    ScratchDir dir;
};

TEST_F(PassArchiveTest, ImportTakesOverAnUnfinishedLivePass)
{
    // The helper leaves an unfinished live pass and then imports the log. The archive is then
    // checked against a fresh decode with no definition.
    ExpectImportTakesOverUnfinishedLivePass(Archive(), Log("recording.kss", GeneratedPass(2)));
    ExpectArchiveHolds(dir.File("recording.kss"), {});
}

TEST_F(PassArchiveTest, ArchiveHoldsWhatTheDecodeHolds)
{
    const std::string definition = Definition();
    std::vector<std::string> logs{std::string(CORVANE_EXAMPLE_LOG),
                                  Log("generated.kss", GeneratedPass(3, 120))};
    // Real logs are added only when their folder exists, so the test also runs without them.
    if (std::filesystem::exists(CORVANE_REAL_LOGS)) {
        for (const auto& entry : std::filesystem::directory_iterator(CORVANE_REAL_LOGS)) {
            if (entry.path().extension() == ".kss") {
                logs.push_back(entry.path().string());
            }
        }
    }
    const Command imported = Import(logs, definition);
    // The log that is no KISS log is no pass; every other one is.
    EXPECT_TRUE(imported.status == 0 || imported.status == 1) << imported.err;
    for (const std::string& log : logs) {
        // The log named not-kiss gives no pass, so there is nothing of it to compare.
        if (log.find("not-kiss") != std::string::npos) {
            continue;
        }
        SCOPED_TRACE(log);
        ExpectArchiveHolds(log, definition);
    }
    // After every import, the whole archive must pass its own consistency check with no problems.
    EXPECT_EQ(OpenPassArchive(Archive(), true)->Check().Problems, std::vector<std::string>{});
}

TEST_F(PassArchiveTest, SameLogIsOnePassAndAnotherDefinitionReplacesItsValues)
{
    const std::string log = Log("pass.kss", GeneratedPass(1));
    // The first import creates the one pass whose id the later imports must keep.
    ASSERT_EQ(Import({log}).status, 0);
    const auto first = OpenPassArchive(Archive(), true)->Passes({});
    ASSERT_EQ(first.size(), 1u);

    // The same bytes under another name, from the same station: the same pass.
    const std::string copy = Log("copy.kss", GeneratedPass(1));
    const Command again = Import({copy});
    EXPECT_EQ(again.status, 0);
    // A duplicate is not an error: the status stays 0, and the error stream holds only this one
    // line, naming the new file.
    EXPECT_EQ(again.err, "corvane-decode: " + copy + ": already in the archive\n");

    const std::string definition = Definition();
    // The same log imported again with a definition replaces the values of the pass rather than
    // adding a pass. Its id and count stay the same, and its definition name changes.
    ASSERT_EQ(Import({log}, definition).status, 0);
    const auto archive = OpenPassArchive(Archive(), true);
    const auto replaced = archive->Passes({});
    ASSERT_EQ(replaced.size(), 1u);
    EXPECT_EQ(replaced[0].Id, first[0].Id);
    EXPECT_EQ(replaced[0].Definition, "Archive test");
    // GeneratedPass's values cross the definition's limits, so at least one yellow or red state
    // must be counted.
    EXPECT_GT(replaced[0].YellowCount + replaced[0].RedCount, 0);
    ExpectArchiveHolds(log, definition);

    // Another station's copy of the same pass is a pass of its own.
    ASSERT_EQ(Decode({"--no-tlm", "--archive=" + Archive(), "--call-sign", "DL0ABC", log}).status,
              0);
    EXPECT_EQ(OpenPassArchive(Archive(), true)->Passes({}).size(), 2u);
    // Each is a bucket of its own in a trend by pass, though both start at
    // the same instant.
    const auto trend = OpenPassArchive(Archive(), true)->Trend({2, TrendBucket::Pass, {}});
    ASSERT_EQ(trend.size(), 2u);
    // Both passes come from the same log and so share a start instant. Two buckets with equal
    // BucketMs show the buckets follow the pass, not the time.
    EXPECT_EQ(trend[0].BucketMs, trend[1].BucketMs);
}

// A log the decode cannot finish is no pass; a truncated one is.
TEST_F(PassArchiveTest, OnlyDecodedLogsArePasses)
{
    // This file is never written, so its import fails.
    const std::string missing = dir.File("missing.kss");
    // A frame longer than any KISS frame: no KISS log.
    const std::string noKiss =
        Log("noise.kss", Concat({Bytes{0xC0}, Bytes(600, 0x41), Bytes{0xC0}}));
    // The missing and the non-KISS logs make the status 1, while the good log is still imported.
    const Command command = Import({missing, noKiss, Log("good.kss", GeneratedPass(2))});
    EXPECT_EQ(command.status, 1);
    const auto passes = OpenPassArchive(Archive(), true)->Passes({});
    ASSERT_EQ(passes.size(), 1u);
    // A pass's Log holds the full path, so only the file name is looked for in it.
    EXPECT_NE(passes[0].Log.find("good.kss"), std::string::npos);
}

}  // namespace
}  // namespace corvane::testing
