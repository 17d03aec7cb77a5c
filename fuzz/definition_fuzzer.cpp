// SPDX-License-Identifier: GPL-3.0-or-later
// The definition file reader on arbitrary text: it gives a definition or
// an error, never both and never neither; an error is at a place inside
// the text; a definition keeps the model's bounds (seven channels with one
// to six polynomial terms, ordered limits, names that fit); and reading the
// same text again gives the same outcome.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "definition/definition_file.h"

namespace {

// Of channel names and status-bit labels.
constexpr std::size_t kLongestName = 30;
constexpr std::size_t kLongestUnit = 8;

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

bool Ordered(const corvane::Limits& limits)
{
    const std::optional<double> thresholds[] = {limits.RedLow, limits.YellowLow, limits.YellowHigh,
                                                limits.RedHigh};
    std::optional<double> previous;
    for (const std::optional<double>& threshold : thresholds) {
        if (threshold && previous && *threshold < *previous) {
            return false;
        }
        previous = threshold ? threshold : previous;
    }
    return limits.Persistence >= 1;
}

void CheckDefinition(const corvane::SpacecraftDefinition& definition)
{
    Check(!definition.Name.empty(), "a named definition");
    for (const corvane::ChannelDefinition& channel : definition.Channels) {
        Check(!channel.Poly.empty() && channel.Poly.size() <= corvane::kMostPolyTerms,
              "one to six polynomial terms");
        Check(!channel.Name.empty() && channel.Name.size() <= kLongestName, "a name that fits");
        Check(channel.Unit.size() <= kLongestUnit, "a unit that fits");
        Check(!channel.Limit || Ordered(*channel.Limit), "ordered channel limits");
    }
    Check(!definition.EdacLimit || Ordered(*definition.EdacLimit), "ordered EDAC limits");
    for (const auto& byte : definition.Bits) {
        for (const corvane::StatusBitDefinition& bit : byte) {
            Check(!bit.Label.empty() && bit.Label.size() <= kLongestName, "a label that fits");
        }
    }
}

void CheckError(const corvane::DefinitionError& error, std::string_view text)
{
    const auto lines = std::count(text.begin(), text.end(), '\n') + 1;
    Check(error.Line >= 1 && error.Line <= lines, "an error on a line of the text");
    Check(error.Column >= 1 && static_cast<std::size_t>(error.Column) <= text.size() + 1,
          "an error in a column of its line");
    Check(!error.What.empty(), "an error that says what is wrong");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const corvane::DefinitionLoad load = corvane::ParseDefinition(text, "fuzz.yaml");
    Check(load.Definition.has_value() != load.Error.has_value(), "a definition or an error");
    if (load.Definition) {
        CheckDefinition(*load.Definition);
    } else {
        CheckError(*load.Error, text);
    }
    const corvane::DefinitionLoad again = corvane::ParseDefinition(text, "fuzz.yaml");
    Check(again.Definition == load.Definition && again.Error == load.Error, "the same outcome");
    return 0;
}
