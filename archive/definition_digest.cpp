// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/definition_digest.h"

#include <array>
#include <charconv>

#include "archive/sha256.h"

namespace corvane {
namespace {

// Room for the longest shortest round-trip text of a double, with space to spare.
constexpr std::size_t kLongestNumberText = 32;

// Numbers in their shortest exact form; fields end with a byte no text
// holds, so no two definitions share a form.
void AddNumber(std::string& out, double value)
{
    std::array<char, kLongestNumberText> text{};
    // to_chars with no precision writes the shortest text that reads back to the same double,
    // independent of locale. Equal values therefore always give equal bytes, e.g. 0.1 gives "0.1".
    const auto end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
    out.append(text.data(), end);
    out += '\x1F';
}

void AddText(std::string& out, const std::string& text)
{
    out += text;
    out += '\x1F';
}

void AddOptional(std::string& out, const std::optional<double>& value)
{
    if (value) {
        AddNumber(out, *value);
    } else {
        // "-" can never be a number's text, so "absent" and any value stay distinct.
        out += "-\x1F";
    }
}

void AddLimits(std::string& out, const std::optional<Limits>& limits)
{
    if (!limits) {
        // "none" stands for no limits at all. It differs from five fields with every bound absent,
        // which still carry a persistence.
        out += "none\x1F";
        return;
    }
    AddOptional(out, limits->RedLow);
    AddOptional(out, limits->YellowLow);
    AddOptional(out, limits->YellowHigh);
    AddOptional(out, limits->RedHigh);
    AddNumber(out, limits->Persistence);
}

}  // namespace

std::string DefinitionSha256(const SpacecraftDefinition& definition)
{
    // The version tag starts the form, and \x1E ends each section. A definition with no satellite
    // adds nothing before the first \x1E.
    std::string form = "corvane-definition-1\x1E";
    AddText(form, definition.Name);
    if (definition.Satellite) {
        AddText(form, definition.Satellite->Call);
        AddText(form, definition.Satellite->NoradId ? std::to_string(*definition.Satellite->NoradId)
                                                    : "-");
    }
    form += '\x1E';
    for (const ChannelDefinition& channel : definition.Channels) {
        AddText(form, channel.Name);
        AddText(form, channel.Unit);
        for (const double c : channel.Poly) {
            AddNumber(form, c);
        }
        // \x1D ends the coefficient list, so channels with different numbers of coefficients
        // cannot run into their limits' fields and collide.
        form += '\x1D';
        AddLimits(form, channel.Limit);
        form += '\x1E';
    }
    AddLimits(form, definition.EdacLimit);
    // Lamps are taken byte by byte, then bit by bit, so reordering labels changes the digest.
    for (const auto& byte : definition.Bits) {
        for (const StatusBitDefinition& bit : byte) {
            AddText(form, bit.Label);
            form += bit.Good == GoodState::Set ? "set\x1F" : "clear\x1F";
        }
    }
    return Sha256Hex(form);
}

}  // namespace corvane
