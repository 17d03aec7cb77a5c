// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/spacecraft_definition.h"

#include <algorithm>

namespace corvane {
namespace {

// The polynomials behind the channel table's calibration, lowest term first.
const std::array<std::vector<double>, kChannelCount>& BuiltInPolys()
{
    // Entry c belongs to channel c of the channel table; a vector's length is its number of terms.
    static const std::array<std::vector<double>, kChannelCount> polys{{
        {0.0},
        {-0.007146611, -5.247935e-5, 4.878499e-5},
        {101.05, -0.6051},
        {-0.0291, 0.00361, 8.69e-5},
        {0.0, 0.0305},
        {0.0, 0.0391},
        {0.0, 0.05},
    }};
    return polys;
}

// The lamp captions of the two status bytes, from the top lamp (bit 7) down.
constexpr std::array<std::array<const char*, kDefinitionBitsPerByte>, kDefinitionStatusBytes>
    kLampCaptions{{
        {"Time Out", "Valid Command RX", "Scanning RX", "reserved", "reserved",
         "RX Channel selected", "RX Channel selected", "RX Channel selected"},
        {"Watchdog", "TX allowed", "TX selected (0-1)", "Invalid CMD Code", "TX Status",
         "SCC Overrun Error", "CRC Error", "TLM in progress"},
    }};

// Each channel takes its name and unit from the channel table, its polynomial and no limits; each
// lamp its caption, good when set. EdacLimit and Satellite stay empty.
SpacecraftDefinition MakeBuiltIn()
{
    SpacecraftDefinition definition;
    definition.Name = kBuiltInDefinitionName;
    for (std::size_t c = 0; c < definition.Channels.size(); ++c) {
        const ChannelInfo& info = DefaultChannelTable()[c];
        definition.Channels[c] = {info.Name, info.Unit, BuiltInPolys()[c], std::nullopt};
    }
    for (std::size_t b = 0; b < definition.Bits.size(); ++b) {
        for (std::size_t lamp = 0; lamp < definition.Bits[b].size(); ++lamp) {
            definition.Bits[b][lamp] = {kLampCaptions[b][lamp], GoodState::Set};
        }
    }
    return definition;
}

}  // namespace

const SpacecraftDefinition& BuiltInDefinition()
{
    // Built on the first call; later calls return the same object.
    static const SpacecraftDefinition definition = MakeBuiltIn();
    return definition;
}

bool HasLimits(const SpacecraftDefinition& definition)
{
    return definition.EdacLimit.has_value() ||
           std::any_of(definition.Channels.begin(), definition.Channels.end(),
                       [](const ChannelDefinition& channel) { return channel.Limit.has_value(); });
}

double EvaluatePoly(const std::vector<double>& poly, int raw)
{
    const double e = raw;
    double sum = 0.0;
    // k-- > 0 tests before stepping down, so k runs from size-1 to 0 and an empty polynomial gives
    // 0.0.
    for (std::size_t k = poly.size(); k-- > 0;) {
        double power = 1.0;
        // Builds e^k by repeated multiplication, (e*e)*e for k = 3; for k = 0 the loop is skipped
        // and the constant is used alone.
        for (std::size_t i = 0; i < k; ++i) {
            power = i == 0 ? e : power * e;
        }
        const double term = k == 0 ? poly[k] : poly[k] * power;
        // The highest term starts the sum rather than being added to 0.0. For {0.0, 0.0305} at raw
        // 100: k = 1 gives 3.05, then k = 0 adds 0.0.
        sum = k + 1 == poly.size() ? term : sum + term;
    }
    return sum;
}

double CalibrateSample(int channel, int raw)
{
    // Always the built-in calibration, not a store's definition; channel must be 0..6.
    return EvaluatePoly(BuiltInDefinition().Channels[static_cast<std::size_t>(channel)].Poly, raw);
}

}  // namespace corvane
