// SPDX-License-Identifier: GPL-3.0-or-later
#include "definition/definition_reader.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string>

#include "definition/utf8_text.h"
#include "definition/yaml_values.h"
#include "model/windows_1252.h"

namespace corvane {
namespace {

// How long texts may be, in characters.
struct Length {
    // Least and Most are inclusive bounds on the count of code points, not bytes.
    std::size_t Least;
    std::size_t Most;
};
constexpr Length kDefinitionNameLength{1, 60};
// Channel names and status-bit labels fit the window's labels and the
// output files' columns.
constexpr Length kNameLength{1, 30};
// A unit may be empty because Least is 0; its error then reads "at most 8".
constexpr Length kUnitLength{0, 8};

// The characters of a text value, without controls and of an allowed length.
std::u32string CharactersOf(const YamlNode& node, std::string_view what, Length length)
{
    const std::string& text = TextOf(node, what);
    const std::string name(what);
    std::u32string characters;
    // NextCodePoint advances i only past a sequence it accepts. On a bad sequence the loop throws,
    // so i never stalls.
    for (std::size_t i = 0; i < text.size();) {
        const std::optional<char32_t> codePoint = NextCodePoint(text, i);
        if (!codePoint) {
            // Every error points at node.Offset, the start of the value, not at the offending
            // byte.
            throw FileProblem{node.Offset, name + " is not UTF-8 text"};
        }
        if (IsControlCharacter(*codePoint)) {
            throw FileProblem{node.Offset,
                              name + " holds the control character " + UnicodeName(*codePoint)};
        }
        characters += *codePoint;
    }
    // Counting code points means a name of 30 letters like é passes kNameLength, even though it is
    // 60 bytes of UTF-8.
    if (characters.size() < length.Least || characters.size() > length.Most) {
        // With Least 0 the message says "at most 8"; otherwise it gives a range, such as "1 to
        // 30".
        const std::string allowed =
            length.Least == 0 ? "at most " + std::to_string(length.Most)
                              : std::to_string(length.Least) + " to " + std::to_string(length.Most);
        throw FileProblem{node.Offset, name + " must be " + allowed + " characters long, not " +
                                           std::to_string(characters.size())};
    }
    return characters;
}

// A text as the model keeps it: Windows-1252 bytes.
std::string Windows1252TextOf(const YamlNode& node, std::string_view what, Length length)
{
    std::string bytes;
    // Each code point must map to one Windows-1252 byte, so a character outside that code page,
    // such as an emoji, throws.
    for (const char32_t codePoint : CharactersOf(node, what, length)) {
        const std::optional<char> byte = Windows1252Byte(codePoint);
        if (!byte) {
            throw FileProblem{node.Offset, std::string(what) + " holds " + UnicodeName(codePoint) +
                                               ", a character Windows-1252 does not have"};
        }
        bytes += *byte;
    }
    return bytes;
}

// An AX.25 address call: up to six capital letters and digits.
std::string CallOf(const YamlNode& node)
{
    constexpr std::size_t kMostCallCharacters = 6;
    const std::string& call = TextOf(node, "call");
    // Only ASCII A–Z and 0–9 pass: "dl0abc" fails on its lower-case letters, and "ABCDEFGH" fails
    // on its length.
    const bool fits = !call.empty() && call.size() <= kMostCallCharacters &&
                      std::all_of(call.begin(), call.end(), [](char c) {
                          return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
                      });
    if (!fits) {
        throw FileProblem{node.Offset,
                          "call must be 1 to 6 capital letters and digits, not " + Quoted(call)};
    }
    return call;
}

SatelliteIdentity SatelliteOf(const YamlNode& node)
{
    // Catalogue numbers have nine digits at most.
    constexpr long long kLargestNoradId = 999'999'999;
    const MapFields fields(node, "satellite", {"call", "norad_id"});
    // call is required; norad_id is optional, and when given it must be a whole number from 1 to
    // 999,999,999.
    SatelliteIdentity satellite{CallOf(fields.Require("call")), std::nullopt};
    if (const YamlNode* id = fields.Find("norad_id")) {
        satellite.NoradId = WholeNumberOf(*id, "norad_id", 1, kLargestNoradId);
    }
    return satellite;
}

struct Threshold {
    std::string_view Key;
    // Field points at the Limits member the key fills, so one loop can read all four thresholds.
    std::optional<double> Limits::*Field;
};
// In the order their values must keep.
constexpr std::array<Threshold, 4> kThresholds{{
    {"red_low", &Limits::RedLow},
    {"yellow_low", &Limits::YellowLow},
    {"yellow_high", &Limits::YellowHigh},
    {"red_high", &Limits::RedHigh},
}};

Limits LimitsOf(const YamlNode& node)
{
    const MapFields fields(node, "limits",
                           {"red_low", "yellow_low", "yellow_high", "red_high", "persistence"});
    Limits limits;
    // The last threshold given, which the next one given must not be below.
    const Threshold* previous = nullptr;
    const YamlNode* previousValue = nullptr;
    // Each threshold present is compared only with the last one present, so gaps are allowed. For
    // example, red_low 0 with red_high 10 and no yellows passes, but red_low 5 with yellow_high 3
    // throws.
    for (const Threshold& threshold : kThresholds) {
        const YamlNode* value = fields.Find(threshold.Key);
        if (!value) {
            continue;
        }
        limits.*threshold.Field = NumberOf(*value, threshold.Key);
        if (previous && limits.*threshold.Field < limits.*previous->Field) {
            throw FileProblem{value->Offset,
                              std::string(threshold.Key) + " " + value->Text + " is below " +
                                  std::string(previous->Key) + " " + previousValue->Text +
                                  "; limits keep red_low <= yellow_low <= yellow_high <= red_high"};
        }
        previous = &threshold;
        previousValue = value;
    }
    // A limits map that gives only persistence is refused.
    if (!previous) {
        throw FileProblem{node.Offset,
                          "limits need one of red_low, yellow_low, yellow_high, red_high"};
    }
    if (const YamlNode* persistence = fields.Find("persistence")) {
        // The range ends at int's largest value, so the cast to int keeps the number.
        limits.Persistence = static_cast<int>(
            WholeNumberOf(*persistence, "persistence", 1, std::numeric_limits<int>::max()));
    }
    return limits;
}

std::vector<double> PolyOf(const YamlNode& node)
{
    const std::vector<YamlNode>& terms = ListOf(node, "poly");
    // An empty list, or one longer than kMostPolyTerms, throws; the terms are kept in list order
    // as c0, c1 and so on.
    if (terms.empty() || terms.size() > kMostPolyTerms) {
        throw FileProblem{node.Offset, "poly must list 1 to " + std::to_string(kMostPolyTerms) +
                                           " numbers (c0, c1, ...), not " +
                                           std::to_string(terms.size())};
    }
    std::vector<double> poly;
    for (const YamlNode& term : terms) {
        poly.push_back(NumberOf(term, "a poly term"));
    }
    return poly;
}

void ApplyChannel(const MapFields& fields, ChannelDefinition& channel)
{
    // Only the keys given overwrite a value; any key left out keeps the built-in channel's value.
    if (const YamlNode* name = fields.Find("name")) {
        channel.Name = Windows1252TextOf(*name, "name", kNameLength);
    }
    if (const YamlNode* unit = fields.Find("unit")) {
        channel.Unit = Windows1252TextOf(*unit, "unit", kUnitLength);
    }
    if (const YamlNode* poly = fields.Find("poly")) {
        channel.Poly = PolyOf(*poly);
    }
    if (const YamlNode* limits = fields.Find("limits")) {
        channel.Limit = LimitsOf(*limits);
    }
}

void ApplyChannels(const YamlNode& node, SpacecraftDefinition& definition)
{
    // listed marks the channel numbers seen so far, so the same channel cannot appear twice in one
    // file.
    std::array<bool, kChannelCount> listed{};
    for (const YamlNode& entry : ListOf(node, "channels")) {
        const MapFields fields(entry, "a channel entry",
                               {"channel", "name", "unit", "poly", "limits"});
        const YamlNode& number = fields.Require("channel");
        // WholeNumberOf bounds the number to 0..kChannelCount-1 before it indexes listed and
        // Channels.
        const auto channel =
            static_cast<std::size_t>(WholeNumberOf(number, "channel", 0, kChannelCount - 1));
        if (listed[channel]) {
            throw FileProblem{number.Offset,
                              "channel " + std::to_string(channel) + " is listed twice"};
        }
        listed[channel] = true;
        ApplyChannel(fields, definition.Channels[channel]);
    }
}

void ApplyEdac(const YamlNode& node, SpacecraftDefinition& definition)
{
    const MapFields fields(node, "edac", {"limits"});
    // An edac map without limits leaves the built-in EDAC limits as they are.
    if (const YamlNode* limits = fields.Find("limits")) {
        definition.EdacLimit = LimitsOf(*limits);
    }
}

GoodState GoodStateOf(const YamlNode& node)
{
    const std::string& word = TextOf(node, "good", "set or clear");
    // Only the exact lower-case words pass, so "Set" or "SET" throws.
    if (word != "set" && word != "clear") {
        throw FileProblem{node.Offset, "good must be set or clear, not " + Quoted(word)};
    }
    return word == "set" ? GoodState::Set : GoodState::Clear;
}

void ApplyStatusBit(const MapFields& fields, StatusBitDefinition& bit)
{
    if (const YamlNode* label = fields.Find("label")) {
        bit.Label = Windows1252TextOf(*label, "label", kNameLength);
    }
    if (const YamlNode* good = fields.Find("good")) {
        bit.Good = GoodStateOf(*good);
    }
}

void ApplyStatusBits(const YamlNode& node, SpacecraftDefinition& definition)
{
    constexpr int kHighestBit = kDefinitionBitsPerByte - 1;
    std::array<std::array<bool, kDefinitionBitsPerByte>, kDefinitionStatusBytes> listed{};
    for (const YamlNode& entry : ListOf(node, "status_bits")) {
        const MapFields fields(entry, "a status_bits entry", {"byte", "bit", "label", "good"});
        const auto byte = WholeNumberOf(fields.Require("byte"), "byte", 1, kDefinitionStatusBytes);
        const YamlNode& bitNode = fields.Require("bit");
        const auto bit = WholeNumberOf(bitNode, "bit", 0, kHighestBit);
        // Lamps run from the top bit down.
        const auto row = static_cast<std::size_t>(byte - 1);
        const auto lamp = static_cast<std::size_t>(kHighestBit - bit);
        // Duplicates are found by row and lamp, and the error points at the bit's value.
        if (listed[row][lamp]) {
            throw FileProblem{bitNode.Offset, "byte " + std::to_string(byte) + " bit " +
                                                  std::to_string(bit) + " is listed twice"};
        }
        listed[row][lamp] = true;
        ApplyStatusBit(fields, definition.Bits[row][lamp]);
    }
}

}  // namespace

SpacecraftDefinition ReadDefinition(const YamlNode& document)
{
    const MapFields fields(document, "a definition file",
                           {"name", "satellite", "channels", "edac", "status_bits"});
    // Starting from the built-in definition means every field the file leaves out keeps its
    // built-in value.
    SpacecraftDefinition definition = BuiltInDefinition();
    const YamlNode& name = fields.Require("name");
    // The name is only checked here. It stays as the file's UTF-8 text, unlike channel names,
    // units and labels, which become Windows-1252.
    CharactersOf(name, "name", kDefinitionNameLength);
    definition.Name = name.Text;
    // Each section is optional and applied only when present; a duplicate or bad value in any of
    // them throws before the definition is returned.
    if (const YamlNode* satellite = fields.Find("satellite")) {
        definition.Satellite = SatelliteOf(*satellite);
    }
    if (const YamlNode* channels = fields.Find("channels")) {
        ApplyChannels(*channels, definition);
    }
    if (const YamlNode* edac = fields.Find("edac")) {
        ApplyEdac(*edac, definition);
    }
    if (const YamlNode* bits = fields.Find("status_bits")) {
        ApplyStatusBits(*bits, definition);
    }
    return definition;
}

}  // namespace corvane
