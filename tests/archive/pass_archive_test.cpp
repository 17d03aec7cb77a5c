// SPDX-License-Identifier: GPL-3.0-or-later
// The pass archive round trip: what corvane-decode --archive keeps equals
// what a decode of the same log holds (values, states, each sample's own
// timestamp instant); the same log again is the same pass, and another
// definition replaces its values under the same id.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>

#include "archive/pass_archive.h"
#include "cli/batch_command.h"
#include "decode/telemetry_decoder.h"
#include "definition/definition_file.h"
#include "runs/decode_run.h"
#include "tests/archive/archive_test_support.h"
#include "tests/support/recording_host.h"
#include "tests/support/scratch_files.h"

namespace corvane::testing {
namespace {

struct Command {
    int status = -1;
    std::string err;
};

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
        const auto pass = std::find_if(passes.begin(), passes.end(), [&](const PassRow& row) {
            return row.Log == std::filesystem::absolute(log).lexically_normal().string();
        });
        ASSERT_NE(pass, passes.end()) << log;
        EXPECT_EQ(pass->RecordCount, store->RecordCount);
        EXPECT_EQ(pass->StatusFrameCount, store->StatusFrameCount);
        EXPECT_EQ(pass->TimeFrameCount, store->TimeFrameCount);
        EXPECT_EQ(pass->EventCount, static_cast<int>(store->LimitEvents.size()));
        for (int c = 0; c <= kEdacLimitIndex; ++c) {
            SCOPED_TRACE("channel " + std::to_string(c));
            std::vector<SampleRow> rows;
            archive->Samples({c, pass->Id, {}}, [&](const SampleRow& row) { rows.push_back(row); });
            const bool edac = c == kEdacLimitIndex;
            const int count = edac ? store->StatusFrameCount : store->SampleCount[c];
            ASSERT_EQ(rows.size(), static_cast<std::size_t>(count));
            for (int n = 1; n <= count; ++n) {
                const SampleRow& row = rows[static_cast<std::size_t>(n - 1)];
                const auto k = static_cast<std::size_t>(c);
                const auto s = static_cast<std::size_t>(n);
                const FrameRecord& status = store->Records[store->StatusRecord[s]];
                EXPECT_EQ(row.Sample, n);
                EXPECT_EQ(row.Value, edac ? status.Edac : store->SampleTable[k][s]);
                EXPECT_EQ(row.State, edac ? store->EdacLimit[s] : store->SampleLimit[k][s]);
                EXPECT_EQ(row.UtcMs, store->InstantOf(edac ? status.Timestamp
                                                           : store->ChannelSampleTimestamp[k][s]));
            }
        }
    }

    ScratchDir dir;
};

TEST_F(PassArchiveTest, ArchiveHoldsWhatTheDecodeHolds)
{
    const std::string definition = Definition();
    std::vector<std::string> logs{std::string(CORVANE_EXAMPLE_LOG),
                                  Log("generated.kss", GeneratedPass(3, 120))};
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
        if (log.find("not-kiss") != std::string::npos) {
            continue;
        }
        SCOPED_TRACE(log);
        ExpectArchiveHolds(log, definition);
    }
    EXPECT_EQ(OpenPassArchive(Archive(), true)->Check().Problems, std::vector<std::string>{});
}

TEST_F(PassArchiveTest, SameLogIsOnePassAndAnotherDefinitionReplacesItsValues)
{
    const std::string log = Log("pass.kss", GeneratedPass(1));
    ASSERT_EQ(Import({log}).status, 0);
    const auto first = OpenPassArchive(Archive(), true)->Passes({});
    ASSERT_EQ(first.size(), 1u);

    // The same bytes under another name, from the same station: the same pass.
    const std::string copy = Log("copy.kss", GeneratedPass(1));
    const Command again = Import({copy});
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.err, "corvane-decode: " + copy + ": already in the archive\n");

    const std::string definition = Definition();
    ASSERT_EQ(Import({log}, definition).status, 0);
    const auto archive = OpenPassArchive(Archive(), true);
    const auto replaced = archive->Passes({});
    ASSERT_EQ(replaced.size(), 1u);
    EXPECT_EQ(replaced[0].Id, first[0].Id);
    EXPECT_EQ(replaced[0].Definition, "Archive test");
    EXPECT_GT(replaced[0].YellowCount + replaced[0].RedCount, 0);
    ExpectArchiveHolds(log, definition);

    // Another station's copy of the same pass is a pass of its own.
    ASSERT_EQ(Decode({"--no-tlm", "--archive=" + Archive(), "--call-sign", "DL0ABC", log}).status,
              0);
    EXPECT_EQ(OpenPassArchive(Archive(), true)->Passes({}).size(), 2u);
}

// A log the decode cannot finish is no pass; a truncated one is.
TEST_F(PassArchiveTest, OnlyDecodedLogsArePasses)
{
    const std::string missing = dir.File("missing.kss");
    // A frame longer than any KISS frame: no KISS log.
    const std::string noKiss =
        Log("noise.kss", Concat({Bytes{0xC0}, Bytes(600, 0x41), Bytes{0xC0}}));
    const Command command = Import({missing, noKiss, Log("good.kss", GeneratedPass(2))});
    EXPECT_EQ(command.status, 1);
    const auto passes = OpenPassArchive(Archive(), true)->Passes({});
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_NE(passes[0].Log.find("good.kss"), std::string::npos);
}

}  // namespace
}  // namespace corvane::testing
