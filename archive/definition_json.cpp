// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/definition_json.h"

#include <nlohmann/json.hpp>

#include "model/cp1252.h"

namespace corvane {
namespace {

using nlohmann::json;

json OptionalNumber(const std::optional<double>& value)
{
    // Absent values become JSON null, never a missing key: ReadLimits uses at() and needs every
    // key present.
    return value ? json(*value) : json(nullptr);
}

json LimitsJson(const std::optional<Limits>& limits)
{
    if (!limits) {
        return nullptr;
    }
    // These keys must match the ones ReadLimits reads, or stored definitions stop reading back.
    return {{"red_low", OptionalNumber(limits->RedLow)},
            {"yellow_low", OptionalNumber(limits->YellowLow)},
            {"yellow_high", OptionalNumber(limits->YellowHigh)},
            {"red_high", OptionalNumber(limits->RedHigh)},
            {"persistence", limits->Persistence}};
}

std::optional<double> ReadOptionalNumber(const json& value)
{
    // get<double> throws a json::exception for a non-number, which DefinitionFromJson turns into
    // nullopt.
    return value.is_null() ? std::nullopt : std::optional(value.get<double>());
}

std::optional<Limits> ReadLimits(const json& value)
{
    if (value.is_null()) {
        return std::nullopt;
    }
    Limits limits;
    // at() throws a json::exception when the key is missing, so a partial limits object makes the
    // whole document unreadable rather than half read.
    limits.RedLow = ReadOptionalNumber(value.at("red_low"));
    limits.YellowLow = ReadOptionalNumber(value.at("yellow_low"));
    limits.YellowHigh = ReadOptionalNumber(value.at("yellow_high"));
    limits.RedHigh = ReadOptionalNumber(value.at("red_high"));
    limits.Persistence = value.at("persistence").get<int>();
    return limits;
}

// Windows-1252 texts travel as UTF-8.
std::string ReadCp1252(const json& value) { return Utf8ToCp1252(value.get<std::string>()); }

SpacecraftDefinition ReadDefinition(const json& document)
{
    SpacecraftDefinition definition;
    // The name and the call sign are kept as UTF-8 and read back unconverted, unlike channel
    // names, units and labels, which go through Windows-1252.
    definition.Name = document.at("name").get<std::string>();
    if (const json& satellite = document.at("satellite"); !satellite.is_null()) {
        SatelliteIdentity identity;
        identity.Call = satellite.at("call").get<std::string>();
        if (const json& norad = satellite.at("norad_id"); !norad.is_null()) {
            identity.NoradId = norad.get<long long>();
        }
        definition.Satellite = identity;
    }
    const json& channels = document.at("channels");
    // The model's channel and lamp counts come from a default definition. The document must have
    // exactly as many of each; otherwise std::out_of_range is thrown and caught in
    // DefinitionFromJson.
    if (channels.size() != definition.Channels.size()) {
        throw std::out_of_range("channels");
    }
    for (std::size_t c = 0; c < definition.Channels.size(); ++c) {
        ChannelDefinition& channel = definition.Channels[c];
        channel.Name = ReadCp1252(channels[c].at("name"));
        channel.Unit = ReadCp1252(channels[c].at("unit"));
        // The polynomial is read as written, with any number of coefficients.
        channel.Poly = channels[c].at("poly").get<std::vector<double>>();
        channel.Limit = ReadLimits(channels[c].at("limits"));
    }
    definition.EdacLimit = ReadLimits(document.at("edac_limits"));
    const json& bits = document.at("bits");
    if (bits.size() != definition.Bits.size()) {
        throw std::out_of_range("bits");
    }
    for (std::size_t b = 0; b < definition.Bits.size(); ++b) {
        if (bits[b].size() != definition.Bits[b].size()) {
            throw std::out_of_range("bits");
        }
        for (std::size_t k = 0; k < definition.Bits[b].size(); ++k) {
            StatusBitDefinition& bit = definition.Bits[b][k];
            bit.Label = ReadCp1252(bits[b][k].at("label"));
            // Anything but "clear" reads as Set. DefinitionJson only ever writes "set" or "clear".
            bit.Good = bits[b][k].at("good").get<std::string>() == "clear" ? GoodState::Clear
                                                                           : GoodState::Set;
        }
    }
    return definition;
}

}  // namespace

std::string DefinitionJson(const SpacecraftDefinition& definition)
{
    json channels = json::array();
    for (const ChannelDefinition& channel : definition.Channels) {
        channels.push_back({{"name", Cp1252ToUtf8(channel.Name)},
                            {"unit", Cp1252ToUtf8(channel.Unit)},
                            {"poly", channel.Poly},
                            {"limits", LimitsJson(channel.Limit)}});
    }
    json bits = json::array();
    for (const auto& byte : definition.Bits) {
        json lamps = json::array();
        for (const StatusBitDefinition& bit : byte) {
            lamps.push_back({{"label", Cp1252ToUtf8(bit.Label)},
                             {"good", bit.Good == GoodState::Clear ? "clear" : "set"}});
        }
        bits.push_back(std::move(lamps));
    }
    json satellite = nullptr;
    if (definition.Satellite) {
        satellite = {
            {"call", definition.Satellite->Call},
            {"norad_id",
             definition.Satellite->NoradId ? json(*definition.Satellite->NoradId) : json(nullptr)}};
    }
    const json document = {{"name", definition.Name},
                           {"satellite", satellite},
                           {"channels", channels},
                           {"edac_limits", LimitsJson(definition.EdacLimit)},
                           {"bits", bits}};
    // Compact output with no indentation. The replace handler writes invalid UTF-8 as U+FFFD
    // instead of throwing; the name and call sign are written as they are held, without
    // conversion.
    return document.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<SpacecraftDefinition> DefinitionFromJson(const std::string& text)
{
    try {
        // json::parse throws json::parse_error, which is a json::exception, for text that is not
        // JSON.
        return ReadDefinition(json::parse(text));
    } catch (const json::exception&) {
        return std::nullopt;
    } catch (const std::out_of_range&) {
        return std::nullopt;
    }
}

}  // namespace corvane
