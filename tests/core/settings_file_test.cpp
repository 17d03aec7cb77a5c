// SPDX-License-Identifier: GPL-3.0-or-later
// The call-sign settings file corvane.ini in the current directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "output/settings_file.h"
#include "tests/core/test_support.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

class SettingsFileTest : public ::testing::Test {
protected:
    // The fixture has made `dir` the current directory, so this is where LoadSettings looks for
    // corvane.ini and creates it.
    std::string IniPath() const { return (dir.Path() / "corvane.ini").string(); }

    testing::ScratchDir dir;
    // Declared after `dir`, so the scratch directory exists before inDir is built from its path,
    // and it is destroyed after inDir.
    testing::CurrentDirectoryGuard inDir{dir.Path()};
};

TEST_F(SettingsFileTest, CurrentDirectoryIsTheProcessDirectory)
{
    // fs::current_path here is the scratch directory the fixture entered.
    EXPECT_EQ(fs::path(CurrentDirectory()), fs::current_path());
}

TEST_F(SettingsFileTest, FirstStartCreatesTheDefaultAndLeavesTheBoxEmpty)
{
    // The first load writes the default call sign into a new file yet returns an empty CallSign.
    // UnwrittenPath stays empty because that write succeeded.
    const LoadedSettings first = LoadSettings();
    EXPECT_EQ(first.Path, IniPath());
    EXPECT_EQ(first.CallSign, "");
    EXPECT_EQ(first.UnwrittenPath, "");
    EXPECT_EQ(testing::ReadFileText(IniPath()), "QX7ZB\r\n");

    // The next start reads it.
    EXPECT_EQ(LoadSettings().CallSign, "QX7ZB");
    EXPECT_EQ(testing::ReadFileText(IniPath()), "QX7ZB\r\n");
}

struct LineCase {
    const char* name;
    const char* content;
    const char* callSign;
};

// Each line case runs in a fresh scratch directory set up by SettingsFileTest.
class SettingsLineTest : public SettingsFileTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(SettingsLineTest, OnlyTheFirstLineIsRead)
{
    testing::WriteFileText(IniPath(), GetParam().content);
    const LoadedSettings loaded = LoadSettings();
    EXPECT_EQ(loaded.CallSign, GetParam().callSign);
    EXPECT_EQ(loaded.UnwrittenPath, "");
    // A file that could be read is left as it was.
    EXPECT_EQ(testing::ReadFileText(IniPath()), GetParam().content);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SettingsLineTest,
    ::testing::Values(LineCase{"CrLf", "K1ABC\r\n", "K1ABC"}, LineCase{"Lf", "K1ABC\n", "K1ABC"},
                      LineCase{"NoLineEnd", "K1ABC", "K1ABC"},
                      LineCase{"SecondLineIgnored", "K1ABC\r\nW9XYZ\r\n", "K1ABC"},
                      LineCase{"EmptyFirstLine", "\r\nK1ABC\r\n", ""},
                      LineCase{"EmptyFirstLineLf", "\nK1ABC\n", ""},
                      LineCase{"SpacesKept", " K1ABC /P\r\n", " K1ABC /P"},
                      LineCase{"Windows1252Bytes", "\xC4\xD6\xB0\r\n", "\xC4\xD6\xB0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsFileTest, EmptyFileHasNoLineAndIsRecreatedWithTheDefault)
{
    // An empty file counts as a first start: no call sign is returned, and the default is written
    // back.
    testing::WriteFileText(IniPath(), "");
    const LoadedSettings loaded = LoadSettings();
    EXPECT_EQ(loaded.CallSign, "");
    EXPECT_EQ(testing::ReadFileText(IniPath()), "QX7ZB\r\n");
}

TEST_F(SettingsFileTest, SaveReplacesTheWholeFile)
{
    LoadSettings();
    // Typing a call sign letter by letter rewrites the file each time.
    for (const char* text : {"Q", "QX", "QX7", "QX7Z", "QX7ZB"}) {
        ASSERT_TRUE(SaveSettings(IniPath(), text));
        EXPECT_EQ(testing::ReadFileText(IniPath()), std::string(text) + "\r\n");
    }
    ASSERT_TRUE(SaveSettings(IniPath(), "K1"));
    EXPECT_EQ(testing::ReadFileText(IniPath()), "K1\r\n");
    // Saving an empty call sign still writes the line end, and that line loads as an empty call
    // sign.
    ASSERT_TRUE(SaveSettings(IniPath(), ""));
    EXPECT_EQ(testing::ReadFileText(IniPath()), "\r\n");
    EXPECT_EQ(LoadSettings().CallSign, "");
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

TEST_F(SettingsFileTest, SettingsThatCanNeitherBeReadNorWrittenDoNotStopTheProgram)
{
    // With a folder at the file's path, LoadSettings can neither read nor create the file. It
    // returns an empty call sign and a non-empty UnwrittenPath, SaveSettings returns false, and
    // the folder is left in place.
    fs::create_directory(IniPath());  // a folder in the file's place
    const LoadedSettings loaded = LoadSettings();
    EXPECT_EQ(loaded.CallSign, "");
    EXPECT_NE(loaded.UnwrittenPath, "");
    EXPECT_FALSE(SaveSettings(IniPath(), "K1ABC"));
    EXPECT_TRUE(fs::is_directory(IniPath()));
}

}  // namespace
}  // namespace corvane
