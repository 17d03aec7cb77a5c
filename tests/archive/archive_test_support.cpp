// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/archive/archive_test_support.h"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "archive/pass_archive.h"
#include "archive/sha256.h"
#include "cli/batch_command.h"
#include "decode/telemetry_decoder.h"
#include "runs/decode_run.h"
#include "tests/support/recording_host.h"

namespace corvane::testing {
namespace {

// The id that both setgid and setuid switch the child to when asNobody is asked for and the tests
// run as root.
constexpr uid_t kNobody = 65534;

}  // namespace

Bytes GeneratedPass(int day, int frames)
{
    char text[64];
    // The day wraps, so any non-negative day gives a valid date. Day 31 gives "2026-03-04
    // 13:31:00": 4 = 1 + 31 % 28, 13 = 6 + 31 % 12, and 31 = 31 % 60.
    std::snprintf(text, sizeof text, "2026-03-%02d %02d:%02d:00", 1 + day % 28, 6 + day % 12,
                  day % 60);
    Bytes log = TimestampFrame(text);
    for (int k = 0; k < frames; ++k) {
        StatusFields fields;
        // The EDAC count climbs by 10 per frame from 900 + day. For day 0 it passes the
        // yellow-high 1000 of LimitsDefinitionText from frame 11 on.
        fields.edac = 900 + 10 * k + day;
        // Each step appends one status frame and one data frame. Data frames cycle through
        // channels k % 7, and the value steps by 37 modulo 256: for day 1 it runs 11, 48, 85, and
        // so on, crossing both the low and the high limits.
        log = Concat({log, StatusFrame(fields), DataFrame(k % 7, (k * 37 + day * 11) % 256)});
    }
    return log;
}

std::string LimitsDefinitionText()
{
    std::string text = "name: Archive test\nchannels:\n";
    // Every one of the 7 channels gets the same limits. Which channel a generated value lands on
    // therefore does not change whether it crosses them.
    for (int c = 0; c < 7; ++c) {
        text += "  - channel: " + std::to_string(c) +
                "\n    poly: [0, 1]\n"
                "    limits: {red_low: 20, yellow_low: 40, yellow_high: 180, red_high: 200}\n";
    }
    text += "edac:\n  limits: {yellow_high: 1000}\n";
    return text;
}

// The program as another user can run it: a copy in `folder`, since the
// build folder may be closed to others.
std::string ProgramFor(const ChildOptions& options, const std::string& folder)
{
    // Without asNobody, or when not running as root (so the child cannot switch users), the
    // build's own program is run as it is.
    if (!options.asNobody || getuid() != 0) {
        return CORVANE_DECODE_EXE;
    }
    const std::filesystem::path copy = std::filesystem::path(folder) / "corvane-decode";
    // overwrite_existing lets repeated starts in the same folder replace the copy. The mode set
    // below lets the unprivileged user read and run it.
    std::filesystem::copy_file(CORVANE_DECODE_EXE, copy,
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(
        copy, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                  std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                  std::filesystem::perms::others_exec);
    return copy.string();
}

pid_t StartDecode(const std::vector<std::string>& arguments, const std::string& folder,
                  const ChildOptions& options)
{
    // argv points into words, so words must outlive execv. Both are built before fork, because
    // allocating in the child after fork is not async-signal-safe.
    std::vector<std::string> words{ProgramFor(options, folder)};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    const std::string out = folder + "/child.out";
    const std::string err = folder + "/child.err";
    const pid_t pid = fork();
    // The parent returns at once. child.out and child.err in folder are truncated on every start,
    // so they hold only this run's output.
    if (pid != 0) {
        return pid;
    }
    // Only async-signal-safe calls from here to exec.
    const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(outFd, STDOUT_FILENO);
    dup2(errFd, STDERR_FILENO);
    if (options.fileSizeLimitBytes) {
        // With SIGXFSZ ignored, a write past the limit fails with EFBIG, which the program can
        // report, instead of killing it. The soft and hard limits are the same.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{static_cast<rlim_t>(*options.fileSizeLimitBytes),
                           static_cast<rlim_t>(*options.fileSizeLimitBytes)};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The group is dropped first, because after setuid the process could no longer change it. If
    // either call fails, the child exits 127 without running the program.
    if (options.asNobody && getuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
        _exit(127);
    }
    execv(argv[0], argv.data());
    // Reached only when execv fails. _exit skips exit handlers and does not flush stdio buffers
    // copied from the parent.
    _exit(127);
}

std::optional<int> WaitForChild(pid_t pid, std::chrono::milliseconds timeout)
{
    const auto until = std::chrono::steady_clock::now() + timeout;
    // Polls every 5 ms with WNOHANG until the deadline. On timeout the child is killed and then
    // reaped with a blocking waitpid, so no zombie is left.
    while (std::chrono::steady_clock::now() < until) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return std::nullopt;
}

long long CountRows(const std::string& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    // The database is opened read-only, so counting never creates or changes the archive. A file
    // that cannot be opened throws.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + path);
    }
    sqlite3_stmt* statement = nullptr;
    // Only the first column of the first row is read. The result stays -1 when the statement does
    // not prepare or yields no row.
    long long count = -1;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        count = sqlite3_column_int64(statement, 0);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return count;
}

}  // namespace corvane::testing

namespace corvane::testing {

void ExpectImportTakesOverUnfinishedLivePass(const std::string& archive, const std::string& log)
{
    TelemetryStore store;
    TelemetryDecoder decoder(store);
    RecordingHost host(false);
    DecodeLogFile(decoder, host, log);
    PassFacts facts;
    facts.LogPath = std::filesystem::absolute(log).lexically_normal().string();
    // PendingDigest marks the pass as not yet verified against its recording, and the import is
    // expected to settle it with the log's real SHA-256.
    facts.Sha256 = PendingDigest(facts.LogPath);
    facts.Station = "QX7ZB";
    {
        const auto writer = OpenPassArchive(archive);
        PassProgress progress;
        // The pass is begun and appended to but never finished, which leaves it unfinished in the
        // archive.
        writer->AppendToPass(writer->BeginPass(store, facts), store, facts, progress);
    }
    std::ostringstream out;
    std::ostringstream err;
    // The import runs in this process. It must end with the archive holding exactly one pass, the
    // taken-over one, with the real digest and every record.
    EXPECT_EQ(RunBatchCommand({"--no-tlm", "--archive=" + archive, log}, out, err), 0) << err.str();
    const auto passes = OpenPassArchive(archive, true)->Passes({});
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(passes[0].Sha256, FileSha256Hex(log).value_or(""));
    EXPECT_EQ(passes[0].RecordCount, store.RecordCount);
}

}  // namespace corvane::testing
