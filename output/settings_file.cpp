// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/settings_file.h"

#include <filesystem>
#include <fstream>

#include "model/telemetry_store.h"
#include "output/text_file.h"

namespace corvane {

std::string CurrentDirectory()
{
    std::error_code error;
    const auto directory = std::filesystem::current_path(error);
    return error ? std::string("Error") : directory.string();
}

std::optional<std::string> ReadSettingsLine(const std::string& path)
{
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        return std::nullopt;
    }
    std::ifstream file(path, std::ios::binary);
    std::string line;
    if (!file || !std::getline(file, line)) {
        return std::nullopt;
    }
    line.erase(std::min(line.find('\r'), line.size()));
    return line;
}

LoadedSettings LoadSettings(TelemetryStore& store)
{
    store.SettingsPath = (std::filesystem::path(CurrentDirectory()) / kSettingsFileName).string();
    LoadedSettings loaded;
    if (auto line = ReadSettingsLine(store.SettingsPath)) {
        loaded.CallSign = std::move(*line);
    } else if (!SaveSettings(store, kDefaultCallSign)) {
        loaded.UnwrittenPath = store.SettingsPath;
    }
    return loaded;
}

bool SaveSettings(const TelemetryStore& store, const std::string& callSign)
{
    return ReplaceFile(store.SettingsPath, callSign + std::string(kLineEnd));
}

}  // namespace corvane
