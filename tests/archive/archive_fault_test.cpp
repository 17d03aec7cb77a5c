// SPDX-License-Identifier: GPL-3.0-or-later
// The archive under the faults a database meets: two importers and a
// reader at once, an import killed at any moment, a read-only archive, a
// full disk, files that are no Corvane archive or come from a newer one,
// and the first version's archive opened by this one.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "archive/archive_schema.h"
#include "archive/pass_archive.h"
#include "decode/telemetry_decoder.h"
#include "runs/archived_pass_open.h"
#include "tests/archive/archive_test_support.h"
#include "tests/support/scratch_files.h"

namespace corvane::testing {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kChildLimit{60000};

std::string Bytes(const std::string& path) { return ReadFileText(path); }

void ExecuteSql(const std::string& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int code = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    const std::string message = error != nullptr ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(code, SQLITE_OK) << message;
}

class ArchiveFaultTest : public ::testing::Test {
protected:
    std::string Archive() const { return dir.File("archive.sqlite"); }

    // `count` pass logs of their own, from day `first` on.
    std::vector<std::string> Logs(int first, int count, int frames = 40)
    {
        std::vector<std::string> logs;
        for (int day = first; day < first + count; ++day) {
            logs.push_back(dir.File("pass-" + std::to_string(day) + ".kss"));
            WriteFileBytes(logs.back(), GeneratedPass(day, frames));
        }
        return logs;
    }

    std::vector<std::string> ImportArguments(const std::vector<std::string>& logs) const
    {
        std::vector<std::string> arguments{"--no-tlm", "--archive=" + Archive()};
        arguments.insert(arguments.end(), logs.begin(), logs.end());
        return arguments;
    }

    // Every pass the archive holds is whole: its rows are as many as its counts.
    void ExpectOnlyWholePasses() const
    {
        // A writer killed before its first commit may leave a write-ahead
        // log that only a writer reads (and recovers), as the next import does.
        ExecuteSql(Archive(), "PRAGMA schema_version");
        if (CountRows(Archive(), "SELECT count(*) FROM sqlite_schema") == 0) {
            return;  // killed before the schema was made: an empty database
        }
        EXPECT_EQ(OpenPassArchive(Archive(), true)->Check().Problems, std::vector<std::string>{});
        EXPECT_EQ(CountRows(Archive(),
                            "SELECT count(*) FROM passes AS p WHERE "
                            "(SELECT count(*) FROM samples AS s WHERE s.pass = p.id) != "
                            "sample_count_0 + sample_count_1 + sample_count_2 + sample_count_3 + "
                            "sample_count_4 + sample_count_5 + sample_count_6 OR "
                            "(SELECT count(*) FROM status_records AS r WHERE r.pass = p.id) != "
                            "status_frame_count"),
                  0);
    }

    ScratchDir dir;
};

TEST_F(ArchiveFaultTest, TwoImportersAndAReaderAtOnce)
{
    ASSERT_EQ(
        WaitForChild(StartDecode(ImportArguments(Logs(0, 1)), dir.Path().string()), kChildLimit),
        0);
    const std::string a = dir.File("a");
    const std::string b = dir.File("b");
    std::filesystem::create_directory(a);
    std::filesystem::create_directory(b);
    const pid_t first = StartDecode(ImportArguments(Logs(1, 30)), a);
    const pid_t second = StartDecode(ImportArguments(Logs(31, 30)), b);
    std::size_t seen = 0;
    for (int k = 0; k < 20; ++k) {
        seen = std::max(seen, OpenPassArchive(Archive(), true)->Passes({}).size());
    }
    EXPECT_EQ(WaitForChild(first, kChildLimit), 0) << ReadFileText(a + "/child.err");
    EXPECT_EQ(WaitForChild(second, kChildLimit), 0) << ReadFileText(b + "/child.err");
    EXPECT_GE(seen, 1u);
    EXPECT_EQ(OpenPassArchive(Archive(), true)->Passes({}).size(), 61u);
    ExpectOnlyWholePasses();
}

// Killed at moments spread over an import, the archive is always sound and
// holds whole passes only; importing again completes it.
TEST_F(ArchiveFaultTest, ImportKilledAtAnyMomentLeavesNoHalfPass)
{
    const std::vector<std::string> logs = Logs(0, 12, 200);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(WaitForChild(StartDecode(ImportArguments(logs), dir.Path().string()), kChildLimit),
              0);
    const auto whole = std::chrono::steady_clock::now() - start;
    constexpr int kPoints = 30;
    for (int point = 0; point < kPoints; ++point) {
        SCOPED_TRACE("kill point " + std::to_string(point));
        std::filesystem::remove(Archive());
        std::filesystem::remove(Archive() + "-wal");
        std::filesystem::remove(Archive() + "-shm");
        const pid_t pid = StartDecode(ImportArguments(logs), dir.Path().string());
        std::this_thread::sleep_for(whole * point / kPoints);
        kill(pid, SIGKILL);
        WaitForChild(pid, kChildLimit);
        if (!std::filesystem::exists(Archive())) {
            continue;
        }
        ExpectOnlyWholePasses();
        ASSERT_EQ(
            WaitForChild(StartDecode(ImportArguments(logs), dir.Path().string()), kChildLimit), 0);
        EXPECT_EQ(OpenPassArchive(Archive(), true)->Passes({}).size(), logs.size());
    }
}

// The log's own files are written as without the archive; the exit status
// and the message tell.
TEST_F(ArchiveFaultTest, ReadOnlyArchiveIsToldAndTheLogsFilesAreWritten)
{
    ASSERT_EQ(
        WaitForChild(StartDecode(ImportArguments(Logs(0, 1)), dir.Path().string()), kChildLimit),
        0);
    const std::string folder = dir.File("logs");
    std::filesystem::create_directory(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::all);
    std::filesystem::permissions(
        dir.Path(), std::filesystem::perms::owner_all | std::filesystem::perms::group_exec |
                        std::filesystem::perms::others_exec | std::filesystem::perms::group_read |
                        std::filesystem::perms::others_read);
    std::filesystem::permissions(Archive(), std::filesystem::perms::owner_read |
                                                std::filesystem::perms::group_read |
                                                std::filesystem::perms::others_read);
    const std::string log = folder + "/new.kss";
    WriteFileBytes(log, GeneratedPass(5));
    std::filesystem::permissions(log, std::filesystem::perms::all);
    const std::string before = Bytes(Archive());
    ChildOptions options;
    options.asNobody = true;
    const pid_t pid = StartDecode({"--archive=" + Archive(), log}, folder, options);
    EXPECT_EQ(WaitForChild(pid, kChildLimit), 1);
    const std::string err = ReadFileText(folder + "/child.err");
    EXPECT_NE(err.find(Archive()), std::string::npos) << err;
    EXPECT_TRUE(std::filesystem::exists(folder + "/new.csv"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/new.info"));
    EXPECT_EQ(Bytes(Archive()), before);
}

TEST_F(ArchiveFaultTest, FullDiskIsToldAndLeavesASoundArchive)
{
    const std::vector<std::string> logs = Logs(0, 20, 400);
    ChildOptions options;
    options.fileSizeLimitBytes = 96 * 1024;
    const pid_t pid = StartDecode(ImportArguments(logs), dir.Path().string(), options);
    EXPECT_EQ(WaitForChild(pid, kChildLimit), 1);
    const std::string err = ReadFileText(dir.File("child.err"));
    EXPECT_NE(err.find("the archive cannot be written to the disk"), std::string::npos) << err;
    ExpectOnlyWholePasses();
    EXPECT_LT(OpenPassArchive(Archive(), true)->Passes({}).size(), logs.size());
}

// A file that is no Corvane archive, or one from a newer Corvane, is
// refused and left byte for byte as it was.
TEST_F(ArchiveFaultTest, ForeignAndNewerFilesAreRefusedAndLeftAlone)
{
    struct Case {
        const char* name;
        ArchiveProblem problem;
        std::function<void(const std::string&)> make;
    };
    const std::vector<Case> cases = {
        {"text", ArchiveProblem::NotAnArchive,
         [](const std::string& path) { WriteFileText(path, std::string(5000, 'x')); }},
        {"other_database", ArchiveProblem::NotAnArchive,
         [](const std::string& path) { ExecuteSql(path, "CREATE TABLE notes (text TEXT)"); }},
        {"newer", ArchiveProblem::NewerSchema, [this](const std::string& path) {
             OpenPassArchive(path);
             ExecuteSql(path, "PRAGMA user_version = 99");
         }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(std::string(c.name) + ".sqlite");
        c.make(path);
        const std::string before = Bytes(path);
        for (const bool readOnly : {false, true}) {
            try {
                OpenPassArchive(path, readOnly);
                ADD_FAILURE() << "opened";
            } catch (const ArchiveError& error) {
                EXPECT_EQ(error.Problem(), c.problem) << error.what();
            }
        }
        const auto decode =
            StartDecode({"--no-tlm", "--archive=" + path, dir.File("x.kss")}, dir.Path().string());
        EXPECT_EQ(WaitForChild(decode, kChildLimit), 1);
        EXPECT_EQ(Bytes(path), before);
    }
}

// The first version's archive, kept as it was written, opens, checks and
// answers as an archive of this version.
TEST_F(ArchiveFaultTest, FirstVersionArchiveIsTakenUp)
{
    const std::string path = dir.File("v1.sqlite");
    std::ifstream fixture(std::string(CORVANE_ARCHIVE_FIXTURES) + "/archive-v1.sql");
    std::stringstream sql;
    sql << fixture.rdbuf();
    ExecuteSql(path, sql.str());
    const auto archive = OpenPassArchive(path);
    const ArchiveCheck check = archive->Check();
    EXPECT_EQ(check.Problems, std::vector<std::string>{});
    EXPECT_EQ(check.SchemaVersion, kArchiveSchemaVersion);
    const auto passes = archive->Passes({});
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(passes[0].RecordCount, 192);
    std::size_t samples = 0;
    archive->Samples({2, passes[0].Id, {}}, [&](const SampleRow&) { ++samples; });
    EXPECT_EQ(samples, 24u);
    EXPECT_EQ(archive->Trend({2, TrendBucket::Day, {}}).size(), 1u);
    // A pass of that version kept no definition: it opens with one made of
    // its channels' rows.
    TelemetryStore store;
    TelemetryDecoder decoder(store);
    ASSERT_EQ(OpenArchivedPass(*archive, passes[0].Id, decoder).Outcome, PassOpenOutcome::Opened);
    EXPECT_EQ(store.RecordCount, 192);
    EXPECT_EQ(store.SampleCount[2], 24);
    EXPECT_EQ(store.Definition.Name, passes[0].Definition);
    EXPECT_EQ(store.Definition.Channels[2].Name, store.Channels[2].Name);
}

// An archive is a file anyone can edit: a pass whose rows do not fit
// together is refused when it is opened, never read past its tables.
TEST_F(ArchiveFaultTest, DamagedPassIsRefusedWhenOpened)
{
    struct Case {
        const char* name;
        const char* sql;
        std::optional<PassOpenOutcome> outcome;  // nullopt: the archive says it is damaged
    };
    const std::vector<Case> cases = {
        {"record_past_the_records", "UPDATE samples SET record = 9999 WHERE sample = 3",
         PassOpenOutcome::DoesNotFit},
        {"records_beyond_the_table", "UPDATE passes SET record_count = 40000", std::nullopt},
        {"timestamp_not_there", "UPDATE status_records SET timestamp = 500 WHERE frame = 1",
         PassOpenOutcome::DoesNotFit},
        {"missing_sample", "DELETE FROM samples WHERE sample = 2", std::nullopt},
        {"unknown_form", "UPDATE timestamps SET form = 'sundial'", std::nullopt},
        {"unknown_state", "UPDATE samples SET state = 'purple' WHERE sample = 1", std::nullopt},
        {"short_payload", "UPDATE status_records SET payload = x'01'", std::nullopt},
        {"definition_not_json", "UPDATE definitions SET content = '{'", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(Archive());
        ASSERT_EQ(WaitForChild(StartDecode(ImportArguments(Logs(1, 1)), dir.Path().string()),
                               kChildLimit),
                  0);
        ExecuteSql(Archive(), c.sql);
        const auto archive = OpenPassArchive(Archive(), true);
        TelemetryStore store;
        TelemetryDecoder decoder(store);
        try {
            const OpenedPass opened = OpenArchivedPass(*archive, 1, decoder);
            ASSERT_TRUE(c.outcome.has_value()) << "opened";
            EXPECT_EQ(opened.Outcome, *c.outcome);
        } catch (const ArchiveError& error) {
            EXPECT_FALSE(c.outcome.has_value()) << error.what();
            EXPECT_EQ(error.Problem(), ArchiveProblem::Failed);
        }
        EXPECT_EQ(store.RecordCount, 0);
    }
}

}  // namespace
}  // namespace corvane::testing
