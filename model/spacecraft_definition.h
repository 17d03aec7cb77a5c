// SPDX-License-Identifier: GPL-3.0-or-later
// SpacecraftDefinition: what the decoder and every front end know of the
// spacecraft, as data: each channel's name, unit, calibration polynomial
// and limits, the EDAC count's limits, and each status bit's label and good
// state. The built-in definition is the boot loader's housekeeping as this
// program has always decoded it; a definition file replaces parts of it.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "model/channel_table.h"

namespace corvane {

inline constexpr int kDefinitionStatusBytes = 2;
inline constexpr int kDefinitionBitsPerByte = 8;
inline constexpr std::size_t kMostPolyTerms = 6;

// Thresholds of a reading; any of them may be missing. In order:
// RedLow <= YellowLow <= YellowHigh <= RedHigh. A reading counts as out of
// limits after Persistence readings in a row.
struct Limits {
    std::optional<double> RedLow;
    std::optional<double> YellowLow;
    std::optional<double> YellowHigh;
    std::optional<double> RedHigh;
    int Persistence = 1;

    bool operator==(const Limits&) const = default;
};

// Texts are Windows-1252 bytes, as the output files write them; a name
// keeps whatever padding it was given.
struct ChannelDefinition {
    std::string Name;
    std::string Unit;
    // c0, c1, ... : value = sum of c_k e^k for the raw byte e.
    std::vector<double> Poly;
    std::optional<Limits> Limit;

    bool operator==(const ChannelDefinition&) const = default;
};

// Whether a set bit is the good state (green when set) or the bad one.
enum class GoodState { Set, Clear };

struct StatusBitDefinition {
    std::string Label;  // Windows-1252
    GoodState Good = GoodState::Set;

    bool operator==(const StatusBitDefinition&) const = default;
};

struct SatelliteIdentity {
    std::string Call;
    std::optional<long long> NoradId;

    bool operator==(const SatelliteIdentity&) const = default;
};

struct SpacecraftDefinition {
    std::string Name;  // UTF-8, as the file gives it
    std::optional<SatelliteIdentity> Satellite;
    std::array<ChannelDefinition, kChannelCount> Channels;
    std::optional<Limits> EdacLimit;
    // [status byte - 1][lamp], lamp k showing bit 7 - k.
    std::array<std::array<StatusBitDefinition, kDefinitionBitsPerByte>, kDefinitionStatusBytes>
        Bits;

    bool operator==(const SpacecraftDefinition&) const = default;

    const StatusBitDefinition& Bit(int byte, int lamp) const
    {
        return Bits[static_cast<std::size_t>(byte - 1)][static_cast<std::size_t>(lamp)];
    }
};

// The name of the definition compiled in.
inline constexpr const char* kBuiltInDefinitionName = "PACSAT boot loader housekeeping";

const SpacecraftDefinition& BuiltInDefinition();

// Whether any channel, or the EDAC count, has limits.
bool HasLimits(const SpacecraftDefinition& definition);

// The value of `poly` at the raw byte `raw`: the terms c_k e^k, e^k a
// product of e's, added from the highest k down to k = 0, so the built-in
// polynomials give the doubles the channel table always gave.
double EvaluatePoly(const std::vector<double>& poly, int raw);

// The built-in calibration of a raw reading of channel 0..6, unrounded.
double CalibrateSample(int channel, int raw);

}  // namespace corvane
