// SPDX-License-Identifier: GPL-3.0-or-later
// File-system faults around a decode run: a log that is not there or cannot
// be read, output files that cannot be created or written, a full disk. Each
// ends cleanly with the defined message; an existing TLM or summary file is
// kept or replaced by a complete one, never left half-written; nothing is
// reported as written that was not.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <optional>

#include "decode/kiss_frame_reader.h"
#include "file_system.h"
#include "run_checks.h"

namespace corvane::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kOldTable = "old table\r\n";
constexpr std::string_view kOldSummary = "old summary\r\n";
constexpr std::string_view kSummaryHeaderEnd = "(average values)\r\n\r\n";

// What an output file must be after the run.
enum class After {
    Old,        // the file from before the run, byte for byte
    Complete,   // a complete new file
    Header,     // the summary header alone: the run stopped after step 1
    Directory,  // the directory in its place is still there
};

// A folder with a good log and old output files beside it, where a case
// then breaks something. Files may live on a small tmpfs.
struct Scene {
    ScratchDir scratch;
    std::unique_ptr<SmallTmpfs> disk;
    fs::path folder = scratch.Path();
    std::string skip;  // why the case cannot run here, if it cannot
    std::function<void()> duringRun;
    std::string logOverride;  // a log path other than pass.kss in the folder

    std::string File(std::string_view name) const { return (folder / name).string(); }
    std::string Log() const { return logOverride.empty() ? File("pass.kss") : logOverride; }
    std::string Tlm() const { return File("pass.csv"); }
    std::string Info() const { return File("pass.info"); }

    bool UseSmallDisk(std::size_t bytes)
    {
        disk = std::make_unique<SmallTmpfs>(scratch.Path() / "disk", bytes);
        if (!disk->Mounted()) {
            skip = "cannot mount a tmpfs here";
            return false;
        }
        folder = disk->Path();
        return true;
    }
};

// Seven channels, many rows: a TLM file of some 50 KB from a 35 KB log.
Bytes ManyRows()
{
    Bytes round;
    for (int c = 0; c < kChannelCount; ++c) {
        round = Concat({round, DataFrame(c, 100 + c)});
    }
    return Concat(
        {TimestampFrame("12345 2008-03-28 12:00:00.000", "QX7ZB", "CQ"), Repeat(round, 1000)});
}

void WriteGoodScene(Scene& scene)
{
    WriteFileBytes(scene.Log(), ManyRows());
    WriteFileText(scene.Tlm(), kOldTable);
    WriteFileText(scene.Info(), kOldSummary);
}

void ReplaceByDirectory(const std::string& path)
{
    fs::remove(path);
    fs::create_directory(path);
}

struct FaultCase {
    const char* name;
    std::function<void(Scene&)> breakIt;  // after the good scene is written
    RunOutcome outcome;
    std::function<std::string(const Scene&)> message;  // the address box afterwards
    After tlm;
    After info;
    bool writeTlm = true;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

std::string CannotOpen(const Scene&) { return kCannotOpenLogText; }
std::string CannotRead(const Scene&) { return kCannotReadLogText; }
std::string CannotWriteTlm(const Scene& s) { return kCannotWriteText + s.Tlm(); }
std::string CannotWriteInfo(const Scene& s) { return kCannotWriteText + s.Info(); }
std::string NoMessage(const Scene&) { return ""; }

using O = RunOutcome;

std::vector<FaultCase> FaultCases()
{
    return {
        {"LogMissing", [](Scene& s) { fs::remove(s.Log()); }, O::CannotOpenLog, CannotOpen,
         After::Old, After::Old},
        {"LogIsADirectory", [](Scene& s) { ReplaceByDirectory(s.Log()); }, O::CannotOpenLog,
         CannotOpen, After::Old, After::Old},
        {"LogPathRunsThroughAFile", [](Scene& s) { s.logOverride = s.Tlm() + "/pass.kss"; },
         O::CannotOpenLog, CannotOpen, After::Old, After::Old},
        {"LogIsASocket",
         [](Scene& s) {
             fs::remove(s.Log());
             auto socket = std::make_shared<BoundSocket>(s.Log());
             if (!socket->Bound()) {
                 s.skip = "cannot bind a Unix socket here";
             }
             s.duringRun = [socket] {};  // keeps the socket open for the run
         },
         O::CannotOpenLog, CannotOpen, After::Old, After::Old},
        // A device or a pipe would block the run or never end it.
        {"LogIsAnEndlessDevice",
         [](Scene& s) {
             fs::remove(s.Log());
             fs::create_symlink("/dev/zero", s.Log());
         },
         O::CannotOpenLog, CannotOpen, After::Old, After::Old},
        {"LogIsANamedPipe",
         [](Scene& s) {
             fs::remove(s.Log());
             if (mkfifo(s.Log().c_str(), 0600) != 0) {
                 s.skip = "cannot make a named pipe here";
             }
         },
         O::CannotOpenLog, CannotOpen, After::Old, After::Old},
        {"LogWithoutReadPermission",
         [](Scene& s) {
             fs::permissions(s.Log(), fs::perms::none);
             if (IgnoresFileModes()) {
                 s.skip = "file modes do not stop this user";
             }
         },
         O::CannotOpenLog, CannotOpen, After::Old, After::Old},
        // Reading fails after the open: the summary header of step 1 stays,
        // no TLM file is written and nothing claims success.
        {"LogFailsWhileReading",
         [](Scene& s) {
             fs::remove(s.Log());
             fs::create_symlink("/proc/self/mem", s.Log());
         },
         O::CannotReadLog, CannotRead, After::Old, After::Header},
        {"LogRemovedDuringTheRun",
         [](Scene& s) { s.duringRun = [log = s.Log()] { fs::remove(log); }; }, O::Complete,
         NoMessage, After::Complete, After::Complete},
        {"SummaryIsADirectory", [](Scene& s) { ReplaceByDirectory(s.Info()); }, O::CannotWrite,
         CannotWriteInfo, After::Old, After::Directory},
        {"TlmIsADirectory", [](Scene& s) { ReplaceByDirectory(s.Tlm()); }, O::CannotWrite,
         CannotWriteTlm, After::Directory, After::Complete},
        {"BothAreDirectories",
         [](Scene& s) {
             ReplaceByDirectory(s.Tlm());
             ReplaceByDirectory(s.Info());
         },
         O::CannotWrite, CannotWriteInfo, After::Directory, After::Directory},
        {"FolderReadOnly",
         [](Scene& s) {
             if (s.UseSmallDisk(1 << 20)) {
                 WriteGoodScene(s);
                 if (!s.disk->RemountReadOnly()) {
                     s.skip = "cannot remount the tmpfs read-only";
                 }
             }
         },
         O::CannotWrite, CannotWriteInfo, After::Old, After::Old},
        {"DiskFullAtTheStart",
         [](Scene& s) {
             if (s.UseSmallDisk(256 << 10)) {
                 WriteGoodScene(s);
                 s.disk->Fill();
             }
         },
         O::CannotWrite, CannotWriteInfo, After::Old, After::Old},
        // Room for the summary but not for the table: the old table stays
        // whole and the run says the table was not written.
        {"DiskFullForTheTable",
         [](Scene& s) {
             if (s.UseSmallDisk(256 << 10)) {
                 WriteGoodScene(s);
                 s.disk->Fill(16 << 10);
             }
         },
         O::CannotWrite, CannotWriteTlm, After::Old, After::Complete},
        {"DiskFullForTheTableWithoutAnOldOne",
         [](Scene& s) {
             if (s.UseSmallDisk(256 << 10)) {
                 WriteGoodScene(s);
                 fs::remove(s.Tlm());
                 s.disk->Fill(16 << 10);
             }
         },
         O::CannotWrite, CannotWriteTlm, After::Old, After::Complete},
        {"UncheckedTouchesNoFile",
         [](Scene& s) {
             ReplaceByDirectory(s.Tlm());
             ReplaceByDirectory(s.Info());
         },
         O::Complete, NoMessage, After::Directory, After::Directory, false},
    };
}

void ExpectAfter(After expected, const std::string& path, std::string_view old, bool isTable)
{
    SCOPED_TRACE(path);
    const auto content = TryReadFile(path);
    switch (expected) {
        case After::Old:
            if (old == kOldTable && !fs::exists(path)) {
                break;  // there was no old table in this scene
            }
            ASSERT_TRUE(content.has_value());
            EXPECT_EQ(*content, old);
            break;
        case After::Complete:
            ASSERT_TRUE(content.has_value());
            if (isTable) {
                EXPECT_EQ(ParseCsv(*content).size(), 1001u);
            } else {
                EXPECT_NE(content->find(kSummaryHeaderEnd), std::string::npos);
                EXPECT_TRUE(content->ends_with(" V\r\n")) << "averages missing";
            }
            EXPECT_TRUE(content->ends_with("\r\n"));
            break;
        case After::Header:
            ASSERT_TRUE(content.has_value());
            EXPECT_TRUE(content->ends_with(kSummaryHeaderEnd));
            break;
        case After::Directory: EXPECT_TRUE(fs::is_directory(path)); break;
    }
}

// No temporary file of a replaced file may stay behind.
void ExpectNoLeftovers(const fs::path& folder)
{
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    }
}

class FaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FaultTest, EndsCleanlyWithTheDefinedMessage)
{
    const FaultCase& c = GetParam();
    Scene scene;
    WriteGoodScene(scene);
    c.breakIt(scene);
    if (!scene.skip.empty()) {
        GTEST_SKIP() << scene.skip;
    }
    const auto store = NewStore();
    RecordingHost host(c.writeTlm);
    host.address = "before";
    if (scene.duringRun) {
        host.onEvents = std::exchange(scene.duringRun, {});
    }
    const RunResult result = DecodeLogFile(DecoderFor(*store), host, scene.Log());

    EXPECT_EQ(result.Outcome, c.outcome);
    const std::string message = c.message(scene);
    EXPECT_EQ(OutcomeText(result), message);
    // A run that opens its log empties the box first.
    EXPECT_EQ(host.address, message);
    EXPECT_FALSE(host.busy) << "pointer left as hourglass";
    EXPECT_FALSE(result.IsComplete() && !message.empty());
    // The refresh shows what was decoded; a run that decoded nothing or
    // stopped in the log does not refresh.
    const bool decoded =
        result.IsComplete() || (result.Outcome == O::CannotWrite && store->RecordCount > 0);
    EXPECT_EQ(host.refreshes, decoded ? 1 : 0);
    ExpectAfter(c.tlm, scene.Tlm(), kOldTable, true);
    ExpectAfter(c.info, scene.Info(), kOldSummary, false);
    ExpectNoLeftovers(scene.folder);
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultTest, ::testing::ValuesIn(FaultCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A log named relative to a current folder that was removed cannot be found;
// one named by its full path still decodes and writes beside itself.
TEST(Faults, CurrentFolderRemoved)
{
    ScratchDir dir;
    const fs::path gone = dir.Path() / "gone";
    fs::create_directory(gone);
    WriteFileBytes(dir.File("pass.kss"), ManyRows());
    CurrentDirectoryGuard guard;
    guard.ChangeTo(gone);
    fs::remove(gone);

    const auto store = NewStore();
    RecordingHost relative;
    EXPECT_EQ(DecodeLogFile(DecoderFor(*store), relative, "pass.kss").Outcome,
              RunOutcome::CannotOpenLog);
    EXPECT_EQ(relative.address, kCannotOpenLogText);
    EXPECT_FALSE(relative.busy);

    RecordingHost absolute;
    EXPECT_EQ(DecodeLogFile(DecoderFor(*store), absolute, dir.File("pass.kss")).Outcome,
              RunOutcome::Complete);
    EXPECT_EQ(ParseCsv(TryReadFile(dir.File("pass.csv")).value()).size(), 1001u);
}

}  // namespace
}  // namespace corvane::testing
