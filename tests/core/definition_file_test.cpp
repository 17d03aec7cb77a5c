// SPDX-License-Identifier: GPL-3.0-or-later
// Spacecraft definition files: the shipped files, what a file changes over
// the built-in definition, texts in Windows-1252, and every kind of fault
// with the line and column it is reported at.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "definition/definition_file.h"
#include "tests/support/scratch_files.h"

namespace corvane {
namespace {

// Every parse in this file is given this name, and every error is expected to carry it back in
// File, so ErrorText output starts with it.
constexpr const char* kFileName = "test.yaml";

// The streamed ErrorText(*load.Error) is only evaluated when EXPECT_FALSE fails, which is exactly
// when Error holds a value. On a failed parse a default SpacecraftDefinition is returned, so the
// caller's comparison fails instead of reading an empty optional.
SpacecraftDefinition Loaded(const std::string& text)
{
    const DefinitionLoad load = ParseDefinition(text, kFileName);
    EXPECT_FALSE(load.Error) << ErrorText(*load.Error);
    return load.Definition.value_or(SpacecraftDefinition{});
}

// This is the mirror of Loaded: it expects no Definition and returns the error, or a default
// DefinitionError when the parse succeeded, so the caller's field checks fail rather than crash.
DefinitionError Refused(const std::string& text)
{
    const DefinitionLoad load = ParseDefinition(text, kFileName);
    EXPECT_FALSE(load.Definition);
    return load.Error.value_or(DefinitionError{});
}

// The path comes from the build as CORVANE_BUILT_IN_DEFINITION. ASSERT_FALSE ends the test before
// *load.Definition would be read from a failed load.
TEST(DefinitionFileTest, ShippedBuiltInFileIsTheBuiltInDefinition)
{
    const DefinitionLoad load = LoadDefinitionFile(CORVANE_BUILT_IN_DEFINITION);
    ASSERT_FALSE(load.Error) << ErrorText(*load.Error);
    EXPECT_EQ(*load.Definition, BuiltInDefinition());
}

TEST(DefinitionFileTest, ExampleFileLoadsWithWhatItChanges)
{
    const DefinitionLoad load = LoadDefinitionFile(CORVANE_EXAMPLE_DEFINITION);
    ASSERT_FALSE(load.Error) << ErrorText(*load.Error);
    const SpacecraftDefinition& definition = *load.Definition;
    EXPECT_EQ(definition.Satellite, (SatelliteIdentity{"PACSAT", 20439}));
    EXPECT_EQ(definition.Channels[2].Limit, (Limits{-20.0, -10.0, 40.0, 50.0, 2}));
    EXPECT_EQ(definition.EdacLimit, (Limits{std::nullopt, std::nullopt, 1000.0, 5000.0, 1}));
    // Bit 0 of byte 1 is its bottom lamp; CRC Error is bit 1 of byte 2.
    EXPECT_EQ(definition.Bit(1, 7).Label, "RX Channel bit 0");
    EXPECT_EQ(definition.Bit(2, 6), (StatusBitDefinition{"CRC Error", GoodState::Clear}));
    // The example file leaves channel 0 alone, so that channel must equal the built-in one field
    // for field.
    EXPECT_EQ(definition.Channels[0], BuiltInDefinition().Channels[0]);
}

// This shows how file positions map to storage. Status bit (byte 1, bit 7) lands in Bits[0][0] and
// (byte 2, bit 0) lands in Bits[1][7], so Bits is indexed [byte - 1][7 - bit]. A limits map that
// gives only red_high: 9.5 yields {nullopt, nullopt, nullopt, 9.5, 1}: the unlisted thresholds
// stay empty and persistence takes 1.
TEST(DefinitionFileTest, ListedValuesReplaceTheirsAndTheRestStaysBuiltIn)
{
    const SpacecraftDefinition loaded = Loaded(
        "name: Partial\n"
        "channels:\n"
        "  - {channel: 2, name: Deck Temp}\n"
        "  - {channel: 5, poly: [1, 2], limits: {red_high: 9.5}}\n"
        "status_bits:\n"
        "  - {byte: 1, bit: 7, label: Timer}\n"
        "  - {byte: 2, bit: 0, good: clear}\n");
    SpacecraftDefinition expected = BuiltInDefinition();
    expected.Name = "Partial";
    expected.Channels[2].Name = "Deck Temp";
    expected.Channels[5].Poly = {1.0, 2.0};
    expected.Channels[5].Limit = Limits{std::nullopt, std::nullopt, std::nullopt, 9.5, 1};
    expected.Bits[0][0].Label = "Timer";
    expected.Bits[1][7].Good = GoodState::Clear;
    EXPECT_EQ(loaded, expected);
}

// The definition's own name is stored as UTF-8, arrows and umlauts included. This differs from
// channel texts, which are converted to Windows-1252 further down.
TEST(DefinitionFileTest, ANameAloneIsTheBuiltInDefinitionRenamed)
{
    SpacecraftDefinition expected = BuiltInDefinition();
    expected.Name = "Ünïcode stays UTF-8 → here";
    EXPECT_EQ(Loaded("name: Ünïcode stays UTF-8 → here\n"), expected);
}

// poly is the YAML flow list pasted after "poly:". raws[i] is evaluated and compared with
// values[i], so values needs at least as many entries as raws.
struct PolyCase {
    const char* name;
    const char* poly;
    std::vector<int> raws;
    std::vector<double> values;
};

class DefinitionPolyTest : public ::testing::TestWithParam<PolyCase> {};

// Each case is loaded into channel 3 only, and the parsed coefficients are run through
// EvaluatePoly. A term written in the file therefore has to survive parsing and give the exact
// double expected.
TEST_P(DefinitionPolyTest, CalibratesAsWritten)
{
    const SpacecraftDefinition loaded = Loaded(
        std::string("name: P\nchannels:\n  - {channel: 3, poly: ") + GetParam().poly + "}\n");
    const std::vector<double>& poly = loaded.Channels[3].Poly;
    for (std::size_t i = 0; i < GetParam().raws.size(); ++i) {
        EXPECT_DOUBLE_EQ(EvaluatePoly(poly, GetParam().raws[i]), GetParam().values[i])
            << "raw " << GetParam().raws[i];
    }
}

// Coefficients run from c0 upward. For Degree2, [1, 0, 2] at raw 255 gives 1 + 2·65025 = 130051.
// For Degree4, 1e-4 · 255⁴ = 1e-4 · 4228250625 = 422825.0625. For Degree5 at raw 3, the sum
// 1+3+9+27+81+243 = 364. NumberForms is evaluated at raw 1, so it is just the sum of its terms,
// with 007 counted as decimal 7.
INSTANTIATE_TEST_SUITE_P(
    Degrees, DefinitionPolyTest,
    ::testing::Values(PolyCase{"Degree0", "[7.5]", {0, 200}, {7.5, 7.5}},
                      PolyCase{"Degree1", "[-3, 0.5]", {0, 10, 255}, {-3.0, 2.0, 124.5}},
                      PolyCase{"Degree2", "[1, 0, 2]", {0, 3, 255}, {1.0, 19.0, 130051.0}},
                      PolyCase{"Degree3", "[1, -1, 0.5, 0.25]", {2, 4}, {3.0, 21.0}},
                      PolyCase{"Degree4", "[0, 0, 0, 0, 1e-4]", {10, 255}, {1.0, 422825.0625}},
                      PolyCase{"Degree5", "[1, 1, 1, 1, 1, 1]", {0, 2, 3}, {1.0, 63.0, 364.0}},
                      // Every way YAML writes a decimal number.
                      PolyCase{"NumberForms",
                               "[+1, -.5, 2., 1E1, -2.5e-1, 007]",
                               {1},
                               {1.0 - 0.5 + 2.0 + 10.0 - 0.25 + 7.0}}),
    [](const auto& info) { return std::string(info.param.name); });

// entry is pasted after "channel: 0, " into a flow map. channelName and unit are the Windows-1252
// bytes the loaded channel must then hold.
struct TextCase {
    const char* name;
    const char* entry;
    const char* channelName;
    const char* unit;
};

class DefinitionTextTest : public ::testing::TestWithParam<TextCase> {};

// The expected texts are byte strings. A character that is two or three bytes in the UTF-8 file
// must come out as exactly one byte.
TEST_P(DefinitionTextTest, LandsInWindows1252)
{
    const SpacecraftDefinition loaded =
        Loaded(std::string("name: T\nchannels:\n  - {channel: 0, ") + GetParam().entry + "}\n");
    EXPECT_EQ(loaded.Channels[0].Name, GetParam().channelName);
    EXPECT_EQ(loaded.Channels[0].Unit, GetParam().unit);
}

// Literals such as "\xB0" "C" are split because C and A are hex digits, and a single "\xB0C" would
// be read as one longer escape. ThirtyCharacters holds 30 two-byte UTF-8 letters that become 30
// single bytes, which shows the length limits count characters: 30 is the name maximum and 8 the
// unit maximum. Double-quoted YAML escapes are decoded before conversion. Quoting preserves
// surrounding spaces, and unquoted 12 and 1e3 stay as the text written.
INSTANTIATE_TEST_SUITE_P(
    Texts, DefinitionTextTest,
    ::testing::Values(
        TextCase{"DegreeSign", "name: Hull °, unit: °C", "Hull \xB0",
                 "\xB0"
                 "C"},
        TextCase{"QuotedKeepsSpaces", "name: \"  Bus  \", unit: ' V '", "  Bus  ", " V "},
        TextCase{"Row0x80", "name: €‰Ÿ, unit: µA", "\x80\x89\x9F",
                 "\xB5"
                 "A"},
        TextCase{"EscapedInDoubleQuotes", "name: \"\\xB0\\u00B5\", unit: \"\"", "\xB0\xB5", ""},
        TextCase{"ThirtyCharacters", "name: ÄÖÜäöüÄÖÜäöüÄÖÜäöüÄÖÜäöüÄÖÜäöü, unit: ßßßßßßßß",
                 "\xC4\xD6\xDC\xE4\xF6\xFC\xC4\xD6\xDC\xE4\xF6\xFC\xC4\xD6\xDC\xE4\xF6\xFC\xC4\xD6"
                 "\xDC\xE4\xF6\xFC\xC4\xD6\xDC\xE4\xF6\xFC",
                 "\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF"},
        TextCase{"NumberLikeText", "name: 12, unit: 1e3", "12", "1e3"}),
    [](const auto& info) { return std::string(info.param.name); });

// line and column are 1-based. what only has to appear somewhere in the message, so a case can pin
// just the distinctive part.
struct ErrorCase {
    const char* name;
    const char* text;
    int line;
    int column;
    const char* what;
};

class DefinitionErrorTest : public ::testing::TestWithParam<ErrorCase> {};

// IsSubstring reports both strings on failure. Streaming error.What after the position checks
// shows which fault was found when only its place differs.
TEST_P(DefinitionErrorTest, IsReportedWhereItIs)
{
    const DefinitionError error = Refused(GetParam().text);
    EXPECT_EQ(error.File, kFileName);
    EXPECT_EQ(error.Line, GetParam().line) << error.What;
    EXPECT_EQ(error.Column, GetParam().column) << error.What;
    EXPECT_PRED_FORMAT2(::testing::IsSubstring, GetParam().what, error.What);
}

// Columns count characters, not bytes. In ColumnsCountCharacters, "channels: [{name: °°°, channel:
// " is 32 characters, so the 9 is at column 33 even though the three ° take six bytes. Faults in
// values point at the value, as in ChannelTwice, where "  - {channel: " puts the second 2 at
// column 15. Unknown or repeated keys point at the key. An empty file is placed at 1:1. Limit
// order is checked across missing thresholds, and the later, smaller value is the one reported.
INSTANTIATE_TEST_SUITE_P(
    Faults, DefinitionErrorTest,
    ::testing::Values(
        // The file as text and as YAML.
        ErrorCase{"Empty", "", 1, 1, "no YAML document"},
        ErrorCase{"OnlyComments", "# name: x\n", 1, 1, "no YAML document"},
        ErrorCase{"NotUtf8", "name: ok\nchannels: \xC3(\n", 2, 11, "not UTF-8"},
        ErrorCase{"ControlCharacter", "name: a\x04z\n", 1, 8, "control character U+0004"},
        ErrorCase{"NotYaml", "name: x\nchannels: [1, 2\nedac: {}\n", 3, 5, "not valid YAML"},
        ErrorCase{"SecondDocument", "name: x\n---\nname: y\n", 2, 1, "second YAML document"},
        ErrorCase{"Anchor", "name: x\nedac: &e {}\n", 2, 7, "anchors"},
        ErrorCase{"Alias", "name: x\nedac: *e\n", 2, 7, "aliases"},
        ErrorCase{"Tag", "name: !!str x\n", 1, 7, "tags"},
        ErrorCase{"LocalTagOnMap", "name: x\nedac: !e {}\n", 2, 7, "tags"},
        ErrorCase{"NonSpecificTag", "name: ! x\n", 1, 7, "tags"},
        ErrorCase{"TagWithoutValue", "name: x\nedac: !e\n", 2, 7, "tags"},
        // Keys and types.
        ErrorCase{"NotAMap", "- name: x\n", 1, 1, "must be a map with the keys name,"},
        ErrorCase{"UnknownKey", "name: x\nchanels: []\n", 2, 1, "unknown key 'chanels'"},
        ErrorCase{"UnknownKeyInEntry", "name: x\nchannels:\n  - channel: 1\n    nmae: A\n", 4, 5,
                  "unknown key 'nmae' in a channel entry; the keys are channel, name,"},
        ErrorCase{"UnknownKeyInLimits", "name: x\nedac:\n  limits: {red_hi: 5}\n", 3, 12,
                  "unknown key 'red_hi'"},
        ErrorCase{"KeyNotAWord", "name: x\n[a]: 1\n", 2, 1, "must be a word"},
        ErrorCase{"KeyTwice", "name: x\nname: y\n", 2, 1, "name is given twice"},
        ErrorCase{"NameMissing", "channels: []\n", 1, 1, "a definition file needs name"},
        ErrorCase{"NameWithoutValue", "name:\nchannels: []\n", 1, 1, "name has no value"},
        ErrorCase{"NameNotText", "name: [a]\n", 1, 7, "name must be text"},
        ErrorCase{"ChannelsNotAList", "name: x\nchannels: {channel: 1}\n", 2, 11,
                  "channels must be a list"},
        ErrorCase{"EntryNotAMap", "name: x\nchannels: [3]\n", 2, 12,
                  "a channel entry must be a map"},
        ErrorCase{"ChannelMissing", "name: x\nchannels:\n  - name: A\n", 3, 5,
                  "a channel entry needs channel"},
        // Channels and polynomials.
        ErrorCase{"ChannelTwice", "name: x\nchannels:\n  - {channel: 2}\n  - {channel: 2}\n", 4, 15,
                  "channel 2 is listed twice"},
        ErrorCase{"ChannelAboveSix", "name: x\nchannels: [{channel: 7}]\n", 2, 22,
                  "channel must be a whole number from 0 to 6, not 7"},
        ErrorCase{"ChannelAList", "name: x\nchannels: [{channel: [1]}]\n", 2, 22,
                  "channel must be a number"},
        ErrorCase{"ChannelNotWhole", "name: x\nchannels: [{channel: 1.5}]\n", 2, 22,
                  "whole number"},
        ErrorCase{"PolyEmpty", "name: x\nchannels: [{channel: 1, poly: []}]\n", 2, 31,
                  "poly must list 1 to 6 numbers (c0, c1, ...), not 0"},
        ErrorCase{"PolyOfSeven", "name: x\nchannels: [{channel: 1, poly: [1, 2, 3, 4, 5, 6, 7]}]\n",
                  2, 31, "not 7"},
        ErrorCase{"PolyNotAList", "name: x\nchannels: [{channel: 1, poly: 3}]\n", 2, 31,
                  "poly must be a list"},
        ErrorCase{"PolyWord", "name: x\nchannels: [{channel: 1, poly: [1, x]}]\n", 2, 35,
                  "a poly term must be a number, not 'x'"},
        ErrorCase{"PolyQuoted", "name: x\nchannels: [{channel: 1, poly: [\"2\"]}]\n", 2, 32,
                  "not the quoted text '2'"},
        ErrorCase{"PolyNan", "name: x\nchannels: [{channel: 1, poly: [.nan]}]\n", 2, 32,
                  "finite number"},
        ErrorCase{"PolyInfinity", "name: x\nchannels: [{channel: 1, poly: [-.inf]}]\n", 2, 32,
                  "finite number"},
        ErrorCase{"PolyHex", "name: x\nchannels: [{channel: 1, poly: [0x10]}]\n", 2, 32,
                  "must be a number, not '0x10'"},
        ErrorCase{"PolyBeyondDouble", "name: x\nchannels: [{channel: 1, poly: [1e999]}]\n", 2, 32,
                  "must be a number"},
        ErrorCase{"PolyDoubleSign", "name: x\nchannels: [{channel: 1, poly: [+-1]}]\n", 2, 32,
                  "must be a number"},
        // Limits.
        ErrorCase{"LimitsOutOfOrder",
                  "name: x\nedac:\n  limits: {red_low: 5, yellow_low: 1, red_high: 9}\n", 3, 36,
                  "yellow_low 1 is below red_low 5"},
        ErrorCase{"LimitsOutOfOrderAcrossAGap",
                  "name: x\nedac:\n  limits: {red_low: 5, red_high: 4}\n", 3, 34,
                  "red_high 4 is below red_low 5"},
        ErrorCase{"LimitsWithoutThreshold", "name: x\nedac:\n  limits: {persistence: 2}\n", 3, 11,
                  "limits need one of red_low"},
        ErrorCase{"PersistenceZero", "name: x\nedac:\n  limits: {red_high: 1, persistence: 0}\n", 3,
                  38, "persistence must be a whole number from 1"},
        ErrorCase{"PersistenceNotWhole",
                  "name: x\nedac:\n  limits: {red_high: 1, persistence: 2.5}\n", 3, 38,
                  "persistence must be a whole number"},
        ErrorCase{"LimitNotANumber", "name: x\nedac:\n  limits: {red_high: high}\n", 3, 22,
                  "red_high must be a number"},
        // Texts.
        ErrorCase{"NameTooLong",
                  "name: x\nchannels: [{channel: 0, name: 1234567890123456789012345678901}]\n", 2,
                  31, "name must be 1 to 30 characters long, not 31"},
        ErrorCase{"UnitTooLong", "name: x\nchannels: [{channel: 0, unit: 123456789}]\n", 2, 31,
                  "unit must be at most 8 characters long, not 9"},
        ErrorCase{"NameEmpty", "name: x\nchannels: [{channel: 0, name: ''}]\n", 2, 31,
                  "name must be 1 to 30 characters long, not 0"},
        ErrorCase{"NameWithTab", "name: x\nchannels: [{channel: 0, name: \"a\\tb\"}]\n", 2, 31,
                  "name holds the control character U+0009"},
        ErrorCase{"NameOutsideCodePage", "name: x\nchannels: [{channel: 0, name: a→b}]\n", 2, 31,
                  "name holds U+2192, a character Windows-1252 does not have"},
        ErrorCase{"LabelOutsideCodePage",
                  "name: x\nstatus_bits: [{byte: 1, bit: 0, label: ✓ ok}]\n", 2, 40,
                  "label holds U+2713"},
        ErrorCase{"DefinitionNameWithControl", "name: \"a\\u0085\"\n", 1, 7,
                  "name holds the control character U+0085"},
        ErrorCase{"ColumnsCountCharacters", "name: x\nchannels: [{name: °°°, channel: 9}]\n", 2, 33,
                  "channel must be a whole number from 0 to 6"},
        // Status bits and the satellite.
        ErrorCase{"ByteThree", "name: x\nstatus_bits: [{byte: 3, bit: 0}]\n", 2, 22,
                  "byte must be a whole number from 1 to 2, not 3"},
        ErrorCase{"BitEight", "name: x\nstatus_bits: [{byte: 1, bit: 8}]\n", 2, 30,
                  "bit must be a whole number from 0 to 7, not 8"},
        ErrorCase{"BitMissing", "name: x\nstatus_bits: [{byte: 1}]\n", 2, 15,
                  "a status_bits entry needs bit"},
        ErrorCase{
            "BitTwice",
            "name: x\nstatus_bits:\n  - {byte: 2, bit: 1}\n  - {byte: 2, bit: 1, good: set}\n", 4,
            20, "byte 2 bit 1 is listed twice"},
        ErrorCase{"GoodWord", "name: x\nstatus_bits: [{byte: 1, bit: 0, good: yes}]\n", 2, 39,
                  "good must be set or clear, not 'yes'"},
        ErrorCase{"CallInSmallLetters", "name: x\nsatellite: {call: pacsat}\n", 2, 19,
                  "call must be 1 to 6 capital letters and digits, not 'pacsat'"},
        ErrorCase{"SatelliteWithoutCall", "name: x\nsatellite: {norad_id: 5}\n", 2, 12,
                  "satellite needs call"},
        ErrorCase{"NoradIdZero", "name: x\nsatellite: {call: P, norad_id: 0}\n", 2, 32,
                  "norad_id must be a whole number from 1"}),
    [](const auto& info) { return std::string(info.param.name); });

// The format is file:line:column: what. The second check builds a DefinitionError in the order
// File, Line, Column, What, with no parse involved.
TEST(DefinitionFileTest, ErrorTextNamesFileLineAndColumn)
{
    const DefinitionError error = Refused("name: x\n  bad: [\n");
    EXPECT_EQ(ErrorText(error), std::string(kFileName) + ":" + std::to_string(error.Line) + ":" +
                                    std::to_string(error.Column) + ": " + error.What);
    EXPECT_EQ(ErrorText({"a/b.yaml", 3, 14, "what"}), "a/b.yaml:3:14: what");
}

// A leading UTF-8 byte order mark is skipped before columns are counted, and a CRLF ending still
// yields the name "x". The misspelt key right after the mark is therefore placed at column 1, not
// 4.
TEST(DefinitionFileTest, AByteOrderMarkIsNotAColumn)
{
    EXPECT_EQ(Loaded("\xEF\xBB\xBFname: x\r\n").Name, "x");
    const DefinitionError error = Refused("\xEF\xBB\xBFnmae: x\n");
    EXPECT_EQ(error.Line, 1);
    EXPECT_EQ(error.Column, 1);
}

// Lists in lists under the top map: the map is the first level.
std::string NestedLists(int levels)
{
    // The top map is level 1, so levels - 1 brackets are opened and then closed. levels must be at
    // least 1, or the size_t count wraps.
    return "name: x\nchannels: " + std::string(static_cast<std::size_t>(levels) - 1, '[') +
           std::string(static_cast<std::size_t>(levels) - 1, ']') + "\n";
}

TEST(DefinitionFileTest, NestingDeeperThan32LevelsIsRefused)
{
    // 32 levels pass the parser; the entry is then no channel entry.
    EXPECT_PRED_FORMAT2(::testing::IsSubstring, "a channel entry must be a map",
                        Refused(NestedLists(32)).What);
    const DefinitionError error = Refused(NestedLists(33));
    EXPECT_EQ(error.Line, 2);
    // For 33 levels, "channels: " is 10 characters and the 32 brackets fill columns 11 to 42. The
    // error sits on the 32nd bracket, the one opening level 33, at column 42.
    EXPECT_EQ(error.Column, static_cast<int>(std::string("channels: ").size()) + 32);
    EXPECT_PRED_FORMAT2(::testing::IsSubstring, "nested deeper than 32 levels", error.What);
    // Twenty thousand levels get the same refusal as 33. Nesting is cut off at the limit, not
    // parsed to its full depth.
    EXPECT_PRED_FORMAT2(::testing::IsSubstring, "nested deeper than 32 levels",
                        Refused(NestedLists(20000)).What);
}

// A valid definition padded with a comment to `size` bytes.
std::string DefinitionOfSize(std::size_t size)
{
    // The result is 9 bytes of start, size - 10 'c's and a newline, so exactly size bytes; size
    // must be at least 10. For example, size 20 gives "name: x\n#", ten 'c' and "\n".
    const std::string start = "name: x\n#";
    return start + std::string(size - start.size() - 1, 'c') + "\n";
}

// The file at exactly kMostDefinitionFileBytes still parses, and one byte more is refused as a
// whole at 1:1.
TEST(DefinitionFileTest, OneMebibyteIsTheLargestFile)
{
    EXPECT_EQ(Loaded(DefinitionOfSize(kMostDefinitionFileBytes)).Name, "x");
    const DefinitionError error = Refused(DefinitionOfSize(kMostDefinitionFileBytes + 1));
    EXPECT_EQ(error, (DefinitionError{kFileName, 1, 1,
                                      "the file is larger than 1 MiB, the most a definition file "
                                      "may be"}));

    // The same limit holds when reading from disk: the oversized file gets the same message from
    // LoadDefinitionFile as from ParseDefinition. The dereference relies on that load failing.
    testing::ScratchDir dir;
    const std::string path = dir.File("large.yaml");
    testing::WriteFileText(path, DefinitionOfSize(kMostDefinitionFileBytes + 1));
    EXPECT_EQ(LoadDefinitionFile(path).Error->What, error.What);
    testing::WriteFileText(path, DefinitionOfSize(kMostDefinitionFileBytes));
    EXPECT_FALSE(LoadDefinitionFile(path).Error);
}

// A file that cannot be read is placed at 1:1. Its message is "cannot be read: " followed by the
// system's error text, tested here for a missing path and for a directory.
TEST(DefinitionFileTest, UnreadableFilesGiveTheSystemsReason)
{
    testing::ScratchDir dir;
    const std::string missing = dir.File("missing.yaml");
    EXPECT_EQ(ErrorText(*LoadDefinitionFile(missing).Error),
              missing + ":1:1: cannot be read: No such file or directory");
    EXPECT_EQ(LoadDefinitionFile(dir.Path().string()).Error->What,
              "cannot be read: Is a directory");
}

}  // namespace
}  // namespace corvane
