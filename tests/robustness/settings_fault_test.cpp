// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file and the batch command under file-system faults: the
// program goes on running, a good settings file is only ever replaced by a
// complete new one, and failures are reported, never taken for success.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "cli/batch_command.h"
#include "file_system.h"
#include "output/settings_file.h"
#include "run_checks.h"

namespace corvane::testing {
namespace {

namespace fs = std::filesystem;

struct SettingsCase {
    const char* name;
    // Prepares `folder`, which becomes the current folder; returns why the
    // case cannot run here, or nothing.
    std::function<std::string(const fs::path& folder, std::unique_ptr<SmallTmpfs>& disk,
                              CurrentDirectoryGuard& cwd)>
        setUp;
    std::string loadedCallSign;  // what the call-sign box shows after loading
    bool loadReportsError;
    bool saveSucceeds;
    std::optional<std::string> fileAfterSave;  // settings file content after SaveSettings("NEW")
};

void PrintTo(const SettingsCase& c, std::ostream* os) { *os << c.name; }

const std::string kOld = "OLD1\r\n";

std::vector<SettingsCase> SettingsCases()
{
    return {
        {"FileIsADirectory",
         [](const fs::path& folder, auto&, auto& cwd) {
             fs::create_directory(folder / kSettingsFileName);
             cwd.ChangeTo(folder);
             return std::string();
         },
         "", true, false, std::nullopt},
        {"FileWithoutReadPermission",
         [](const fs::path& folder, auto&, auto& cwd) {
             WriteFileText((folder / kSettingsFileName).string(), kOld);
             fs::permissions(folder / kSettingsFileName, fs::perms::none);
             cwd.ChangeTo(folder);
             return IgnoresFileModes() ? std::string("file modes do not stop this user")
                                       : std::string();
         },
         "", false, true, "NEW\r\n"},
        {"CurrentFolderRemoved",
         [](const fs::path& folder, auto&, auto& cwd) {
             cwd.ChangeTo(folder);
             fs::remove(folder);
             return std::string();
         },
         "", true, false, std::nullopt},
        {"FullDisk",
         [](const fs::path& folder, auto& disk, auto& cwd) {
             disk = std::make_unique<SmallTmpfs>(folder, 64 << 10);
             if (!disk->Mounted()) {
                 return std::string("cannot mount a tmpfs here");
             }
             WriteFileText((folder / kSettingsFileName).string(), kOld);
             disk->Fill();
             cwd.ChangeTo(folder);
             return std::string();
         },
         "OLD1", false, false, kOld},
        {"ReadOnlyFolder",
         [](const fs::path& folder, auto& disk, auto& cwd) {
             disk = std::make_unique<SmallTmpfs>(folder, 64 << 10);
             if (!disk->Mounted()) {
                 return std::string("cannot mount a tmpfs here");
             }
             WriteFileText((folder / kSettingsFileName).string(), kOld);
             if (!disk->RemountReadOnly()) {
                 return std::string("cannot remount the tmpfs read-only");
             }
             cwd.ChangeTo(folder);
             return std::string();
         },
         "OLD1", false, false, kOld},
        {"ReadOnlyFolderWithoutAFile",
         [](const fs::path& folder, auto& disk, auto& cwd) {
             disk = std::make_unique<SmallTmpfs>(folder, 64 << 10);
             if (!disk->Mounted() || !disk->RemountReadOnly()) {
                 return std::string("cannot mount a read-only tmpfs here");
             }
             cwd.ChangeTo(folder);
             return std::string();
         },
         "", true, false, std::nullopt},
    };
}

class SettingsFaultTest : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsFaultTest, GoesOnAndKeepsAGoodFile)
{
    const SettingsCase& c = GetParam();
    ScratchDir dir;
    std::unique_ptr<SmallTmpfs> disk;  // unmounted before the scratch folder goes
    CurrentDirectoryGuard cwd;
    const fs::path folder = dir.Path() / "settings";
    fs::create_directory(folder);
    if (const std::string skip = c.setUp(folder, disk, cwd); !skip.empty()) {
        GTEST_SKIP() << skip;
    }
    const LoadedSettings loaded = LoadSettings();
    EXPECT_EQ(loaded.CallSign, c.loadedCallSign);
    EXPECT_EQ(!loaded.UnwrittenPath.empty(), c.loadReportsError) << loaded.UnwrittenPath;
    if (c.loadReportsError) {
        EXPECT_EQ(loaded.UnwrittenPath, loaded.Path);
    }
    EXPECT_EQ(SaveSettings(loaded.Path, "NEW"), c.saveSucceeds);
    if (c.fileAfterSave) {
        std::error_code ignored;  // a read-only folder refuses; root reads the file anyway
        fs::permissions(loaded.Path, fs::perms::owner_read, fs::perm_options::add, ignored);
        EXPECT_EQ(TryReadFile(loaded.Path), c.fileAfterSave);
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, SettingsFaultTest, ::testing::ValuesIn(SettingsCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The batch command over a list of logs where some fail: every good log is
// still decoded and written, every failure has its line, the status says so.
TEST(BatchFaults, FailuresDoNotStopTheOtherLogs)
{
    ScratchDir dir;
    WriteFileBytes(dir.File("good.kss"), MixedLog());
    fs::create_directory(dir.File("folder.kss"));
    fs::create_directory(dir.File("blocked.info"));
    WriteFileBytes(dir.File("blocked.kss"), MixedLog());
    CurrentDirectoryGuard cwd;
    cwd.ChangeTo(dir.Path());  // no corvane.ini here: the default call sign

    std::ostringstream out;
    std::ostringstream err;
    const int status = RunBatchCommand({"--json", dir.File("missing.kss"), dir.File("folder.kss"),
                                        dir.File("blocked.kss"), dir.File("good.kss")},
                                       out, err);
    EXPECT_EQ(status, kExitRunFailed);
    const std::string errors = err.str();
    EXPECT_NE(err.str().find("missing.kss: cannot open log"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("folder.kss: cannot open log"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("blocked.kss: cannot write " + dir.File("blocked.info")),
              std::string::npos)
        << err.str();
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 3);
    EXPECT_FALSE(fs::exists(dir.File("blocked.csv")));
    const auto rows = ParseCsv(TryReadFile(dir.File("good.csv")).value());
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1][1], kDefaultCallSign);
    const std::string json = out.str();
    EXPECT_EQ(std::count(json.begin(), json.end(), '\n'), 4);
    EXPECT_NE(json.rfind("\"complete\":true"), std::string::npos);
}

// A settings file that is a directory: the batch command falls back to the
// default call sign and leaves the directory alone.
TEST(BatchFaults, SettingsDirectoryGivesTheDefaultCallSign)
{
    ScratchDir dir;
    WriteFileBytes(dir.File("pass.kss"), MixedLog());
    fs::create_directory(dir.File(kSettingsFileName));
    CurrentDirectoryGuard cwd;
    cwd.ChangeTo(dir.Path());
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunBatchCommand({dir.File("pass.kss")}, out, err), kExitAllComplete) << err.str();
    EXPECT_EQ(ParseCsv(TryReadFile(dir.File("pass.csv")).value())[1][1], kDefaultCallSign);
    EXPECT_TRUE(fs::is_directory(dir.File(kSettingsFileName)));
}

}  // namespace
}  // namespace corvane::testing
