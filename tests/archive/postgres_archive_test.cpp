// SPDX-License-Identifier: GPL-3.0-or-later
// The pass archive on a PostgreSQL server, one private server for the
// whole suite: the same logs give the same answers as the SQLite archive;
// three importers and a reader at once, with logs in common; a server
// restarted under an import, or gone for good; a server never reached; and
// URIs with a password, which are refused and never shown.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <thread>

#include "archive/archive_location.h"
#include "archive/pass_archive.h"
#include "archive/pg_connection.h"
#include "cli/archive_command.h"
#include "cli/batch_command.h"
#include "tests/archive/archive_test_support.h"
#include "tests/archive/postgres_server.h"
#include "tests/support/scratch_files.h"

namespace corvane::testing {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kChildLimit{120000};

PostgresServer* server = nullptr;
std::string noServerReason;

// One server for every test of the suite; stopped and removed after the
// last, whatever became of the tests.
class ServerEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        server_ = PostgresServer::Start(noServerReason);
        server = server_.get();
    }
    void TearDown() override
    {
        server = nullptr;
        server_.reset();
    }

private:
    std::unique_ptr<PostgresServer> server_;
};

const ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new ServerEnvironment);

struct Output {
    int status = -1;
    std::string out;
    std::string err;
};

Output ArchiveCommand(const std::vector<std::string>& arguments)
{
    std::ostringstream out;
    std::ostringstream err;
    Output result;
    result.status = RunArchiveCommand(arguments, out, err);
    result.out = out.str();
    result.err = err.str();
    return result;
}

Output DecodeCommand(const std::vector<std::string>& arguments)
{
    std::ostringstream out;
    std::ostringstream err;
    Output result;
    result.status = RunBatchCommand(arguments, out, err);
    result.err = err.str();
    return result;
}

std::size_t Occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// A trend's mean is a sum of doubles divided: SQLite adds them in the
// order its plan reads them, PostgreSQL exactly, so the last digits may
// differ. A trend's means are compared apart, to 13 significant digits.
constexpr double kMeanDigits = 1e-13;
const std::regex kCsvMean(R"(^([^,\n]*,[^,\n]*,[^,\n]*,)([-0-9.e]+)(,))",
                          std::regex::ECMAScript | std::regex::multiline);
const std::regex kJsonMean(R"("mean":([-0-9.e]+))");

std::string WithoutMeans(const std::string& output)
{
    return std::regex_replace(std::regex_replace(output, kCsvMean, "$1mean$3"), kJsonMean,
                              R"("mean":mean)");
}

std::vector<double> Means(const std::string& output)
{
    std::vector<double> means;
    for (const std::regex* pattern : {&kCsvMean, &kJsonMean}) {
        const int group = pattern == &kCsvMean ? 2 : 1;
        for (std::sregex_iterator it(output.begin(), output.end(), *pattern), end; it != end;
             ++it) {
            means.push_back(std::stod((*it)[group].str()));
        }
    }
    return means;
}

// Passes whose rows are not as many as their counts: a half pass.
constexpr const char* kHalfPasses =
    "SELECT count(*) FROM passes AS p WHERE "
    "(SELECT count(*) FROM samples AS s WHERE s.pass = p.id) != sample_count_0 + sample_count_1 + "
    "sample_count_2 + sample_count_3 + sample_count_4 + sample_count_5 + sample_count_6 OR "
    "(SELECT count(*) FROM status_records AS r WHERE r.pass = p.id) != status_frame_count OR "
    "(SELECT count(*) FROM channels AS c WHERE c.pass = p.id) != 8";

class PostgresArchiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (server == nullptr) {
            GTEST_SKIP() << "no PostgreSQL server for the tests: " << noServerReason;
        }
    }

    // `count` pass logs of their own, from day `first` on, in `folder`.
    std::vector<std::string> Logs(int first, int count, int frames = 40,
                                  const std::string& folder = {})
    {
        std::vector<std::string> logs;
        for (int day = first; day < first + count; ++day) {
            logs.push_back(dir.File(folder + "pass-" + std::to_string(day) + ".kss"));
            WriteFileBytes(logs.back(), GeneratedPass(day, frames));
        }
        return logs;
    }

    std::string Folder(const std::string& name)
    {
        const std::string folder = dir.File(name);
        std::filesystem::create_directories(folder);
        return folder;
    }

    ScratchDir dir;
};

TEST_F(PostgresArchiveTest, SameLogsGiveTheSameAnswersAsTheSqliteArchive)
{
    const std::string definition = dir.File("limits.yaml");
    WriteFileText(definition, LimitsDefinitionText());
    std::vector<std::string> logs = Logs(1, 6);
    logs.insert(logs.begin(), CORVANE_EXAMPLE_LOG);
    const std::vector<std::string> archives = {dir.File("archive.sqlite"),
                                               server->NewDatabase("same")};
    const auto both = [&](std::vector<std::string> arguments) {
        std::vector<Output> outputs;
        for (const std::string& archive : archives) {
            std::vector<std::string> full{"--archive", archive};
            full.insert(full.end(), arguments.begin(), arguments.end());
            outputs.push_back(ArchiveCommand(full));
        }
        return outputs;
    };
    std::vector<std::string> import{"import", "--definition", definition};
    import.insert(import.end(), logs.begin(), logs.end());
    for (const auto& arguments :
         {import, std::vector<std::string>{"import", "--call-sign", "DL0ABC", logs[0], logs[2]}}) {
        for (const Output& imported : both(arguments)) {
            ASSERT_EQ(imported.status, 0) << imported.err;
        }
    }
    // A pass opens from either archive alike.
    const auto inFile = OpenPassArchive(archives[0], true);
    const auto onServer = OpenPassArchive(archives[1], true);
    for (const PassRow& pass : inFile->Passes({})) {
        const std::optional<ArchivedPass> fromFile = inFile->LoadPass(pass.Id);
        ASSERT_TRUE(fromFile.has_value());
        EXPECT_TRUE(fromFile == onServer->LoadPass(pass.Id)) << "pass " << pass.Id;
    }
    const std::vector<std::vector<std::string>> queries = {
        {"import", logs[1]},
        {"passes"},
        {"passes", "--json"},
        {"passes", "--station", "DL0ABC"},
        {"passes", "--from", "2026-03-03", "--to", "2026-03-05"},
        {"samples", "--channel", "2"},
        {"samples", "--channel", "edac", "--pass", "2", "--json"},
        {"samples", "--channel", "0", "--from", "2026-03-02T12:00"},
        {"trend", "--channel", "3", "--by", "day"},
        {"trend", "--channel", "edac", "--by", "week"},
        {"trend", "--channel", "6", "--by", "pass", "--json"},
        {"events"},
        {"events", "--json", "--to", "2026-03-04"},
        {"remove", "--pass", "3"},
        {"passes"},
        {"remove", "--pass", "3"},
        {"check"},
    };
    for (const auto& query : queries) {
        SCOPED_TRACE(query[0] + (query.size() > 1 ? " " + query[1] : ""));
        const std::vector<Output> outputs = both(query);
        EXPECT_EQ(outputs[0].status, outputs[1].status) << outputs[1].err;
        EXPECT_EQ(outputs[0].err, outputs[1].err);
        if (query[0] != "trend") {
            EXPECT_EQ(outputs[0].out, outputs[1].out);
            continue;
        }
        EXPECT_EQ(WithoutMeans(outputs[0].out), WithoutMeans(outputs[1].out));
        const std::vector<double> sqliteMeans = Means(outputs[0].out);
        const std::vector<double> serverMeans = Means(outputs[1].out);
        ASSERT_EQ(sqliteMeans.size(), serverMeans.size());
        EXPECT_FALSE(sqliteMeans.empty());
        for (std::size_t k = 0; k < sqliteMeans.size(); ++k) {
            EXPECT_NEAR(sqliteMeans[k], serverMeans[k], std::abs(sqliteMeans[k]) * kMeanDigits);
        }
    }
}

// The logs in common are raced for: each is stored by one importer and
// "already in the archive" for the two others; the reader always gets an
// answer, and every pass is whole.
TEST_F(PostgresArchiveTest, ThreeImportersAndAReaderAtOnce)
{
    const std::string uri = server->NewDatabase("race");
    ASSERT_EQ(DecodeCommand({"--no-tlm", "--archive=" + uri, CORVANE_EXAMPLE_LOG}).status, 0);
    constexpr int kShared = 12;
    constexpr int kOwn = 15;
    const std::vector<std::string> shared = Logs(100, kShared);
    std::vector<pid_t> importers;
    std::vector<std::string> folders;
    for (int k = 0; k < 3; ++k) {
        folders.push_back(Folder("importer-" + std::to_string(k)));
        std::vector<std::string> arguments{"--no-tlm", "--archive=" + uri};
        arguments.insert(arguments.end(), shared.begin(), shared.end());
        for (const std::string& own :
             Logs(k * kOwn, kOwn, 40, "importer-" + std::to_string(k) + "/")) {
            arguments.push_back(own);
        }
        importers.push_back(StartDecode(arguments, folders.back()));
    }
    std::size_t seen = 0;
    for (int k = 0; k < 20; ++k) {
        seen = std::max(seen, OpenPassArchive(uri, true)->Passes({}).size());
    }
    std::string errors;
    for (std::size_t k = 0; k < importers.size(); ++k) {
        EXPECT_EQ(WaitForChild(importers[k], kChildLimit), 0);
        errors += ReadFileText(folders[k] + "/child.err");
    }
    EXPECT_GE(seen, 1u);
    for (const std::string& log : shared) {
        EXPECT_EQ(Occurrences(errors, log + ": already in the archive"), 2u) << log << errors;
    }
    EXPECT_EQ(OpenPassArchive(uri, true)->Passes({}).size(), 1u + kShared + 3 * kOwn);
    EXPECT_EQ(server->Count("race", kHalfPasses), 0);
    EXPECT_EQ(OpenPassArchive(uri, true)->Check().Problems, std::vector<std::string>{});
}

// A server stopped under an import: back at once, the pass in flight is
// tried again and every log is stored; gone for good, the import ends
// with exit 1 and says so. Never a half pass.
TEST_F(PostgresArchiveTest, ServerRestartedDuringAnImport)
{
    struct Case {
        const char* name;
        bool comesBack;
        int status;
        const char* told;
    };
    const std::vector<Case> cases = {
        {"restarted", true, 0, "; trying the pass again"},
        {"gone", false, 1, ": not archived: the archive cannot be reached"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string uri = server->NewDatabase(c.name);
        const std::string folder = Folder(c.name);
        const std::vector<std::string> logs = Logs(0, 150, 300, std::string(c.name) + "/");
        std::vector<std::string> arguments{"--no-tlm", "--archive=" + uri};
        arguments.insert(arguments.end(), logs.begin(), logs.end());
        const pid_t importer = StartDecode(arguments, folder);
        while (server->Count(c.name, "SELECT count(*) FROM passes") < 5) {
            std::this_thread::sleep_for(milliseconds(2));
        }
        server->Stop();
        if (c.comesBack) {
            server->Resume();
        }
        EXPECT_EQ(WaitForChild(importer, kChildLimit), c.status);
        if (!c.comesBack) {
            server->Resume();
        }
        const std::string err = ReadFileText(folder + "/child.err");
        EXPECT_NE(err.find("the archive lost its connection"), std::string::npos) << err;
        EXPECT_NE(err.find(c.told), std::string::npos) << err;
        const long long stored = server->Count(c.name, "SELECT count(*) FROM passes");
        EXPECT_EQ(server->Count(c.name, kHalfPasses), 0);
        EXPECT_EQ(stored == static_cast<long long>(logs.size()), c.comesBack) << stored;
    }
}

// The log's own table and summary are as without an archive.
TEST_F(PostgresArchiveTest, UnreachableServerLeavesTheLogsOwnFiles)
{
    const std::string uri = "postgresql://corvane@127.0.0.1:1/nowhere";
    std::vector<std::string> csv;
    std::vector<std::string> info;
    for (const bool archived : {false, true}) {
        const std::string folder = Folder(archived ? "archived" : "plain");
        const std::string log = folder + "/pass.kss";
        WriteFileBytes(log, GeneratedPass(4));
        std::vector<std::string> arguments{log};
        if (archived) {
            arguments.insert(arguments.begin(), "--archive=" + uri);
        }
        const Output decoded = DecodeCommand(arguments);
        EXPECT_EQ(decoded.status, archived ? 1 : 0) << decoded.err;
        if (archived) {
            EXPECT_EQ(decoded.err.rfind("corvane-decode: " + uri +
                                            ": the archive cannot be reached: no server answers",
                                        0),
                      0u)
                << decoded.err;
        }
        csv.push_back(ReadFileText(folder + "/pass.csv"));
        info.push_back(ReadFileText(folder + "/pass.info"));
    }
    EXPECT_FALSE(csv[0].empty());
    EXPECT_EQ(csv[0], csv[1]);
    EXPECT_EQ(info[0], info[1]);
    const Output query = ArchiveCommand({"--archive", uri, "passes"});
    EXPECT_EQ(query.status, 1);
    EXPECT_NE(query.err.find("cannot be reached"), std::string::npos) << query.err;
}

TEST_F(PostgresArchiveTest, ImportTakesOverAnUnfinishedLivePass)
{
    ExpectImportTakesOverUnfinishedLivePass(server->NewDatabase("pending"), Logs(3, 1)[0]);
}

// Passwords come from libpq's own sources: a URI holding one is refused
// before anything is sent, and never shown.
TEST_F(PostgresArchiveTest, UriWithAPasswordIsRefusedAndNeverShown)
{
    const std::string address = server->Uri("same");
    const std::string hostPart = address.substr(address.find('@'));
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"postgresql://corvane:s3cret" + hostPart, "postgresql://corvane:***" + hostPart},
        {address + "?password=s3cret", address + "?password=***"},
        {address + "?sslmode=disable&password=s3cret&application_name=x",
         address + "?sslmode=disable&password=***&application_name=x"},
        {"postgres://corvane:s3cret@db.example.org/archive",
         "postgres://corvane:***@db.example.org/archive"},
    };
    for (const auto& [uri, shown] : cases) {
        SCOPED_TRACE(shown);
        EXPECT_TRUE(HoldsPassword(uri));
        EXPECT_EQ(ShownLocation(uri), shown);
        try {
            OpenPassArchive(uri);
            ADD_FAILURE() << "opened";
        } catch (const ArchiveError& error) {
            EXPECT_EQ(error.Problem(), ArchiveProblem::PasswordInLocation);
            EXPECT_EQ(std::string(error.what()).find("s3cret"), std::string::npos);
        }
        for (const Output& output :
             {ArchiveCommand({"--archive", uri, "passes"}),
              DecodeCommand({"--no-tlm", "--archive=" + uri, CORVANE_EXAMPLE_LOG})}) {
            EXPECT_EQ(output.status, 1);
            EXPECT_EQ(output.err.find("s3cret"), std::string::npos) << output.err;
            EXPECT_NE(output.err.find(shown + ": the archive is named with a password"),
                      std::string::npos)
                << output.err;
        }
    }
    for (const std::string& clean :
         {address, std::string("/tmp/odd:name@x.sqlite"), std::string("postgresql:///archive")}) {
        EXPECT_FALSE(HoldsPassword(clean)) << clean;
        EXPECT_EQ(ShownLocation(clean), clean);
    }
}

// Without an sslmode of its own, a URI naming a server off this machine
// is reached only over TLS with the server's certificate verified.
TEST(PostgresUriTest, ServerOffThisMachineNeedsAVerifiedCertificate)
{
    unsetenv("PGHOST");
    unsetenv("PGSSLMODE");
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"postgresql://station@db.example.org:5432/archive", "verify-full"},
        {"postgres://station@192.0.2.7/archive", "verify-full"},
        {"postgresql://station@127.0.0.1,db.example.org/archive", "verify-full"},
        {"postgresql://station@db.example.org/archive?sslmode=require", std::nullopt},
        {"postgresql://station@localhost/archive", std::nullopt},
        {"postgresql://station@127.0.0.1:5433/archive", std::nullopt},
        {"postgresql://station@[::1]/archive", std::nullopt},
        {"postgresql:///archive?host=/run/postgresql", std::nullopt},
        {"postgresql:///archive", std::nullopt},
    };
    for (const auto& [uri, mode] : cases) {
        EXPECT_EQ(ImpliedSslMode(uri), mode) << uri;
    }
}

}  // namespace
}  // namespace corvane::testing
