// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/settings_file.h"

#include <filesystem>
#include <fstream>

#include "output/text_file.h"

namespace corvane {

// The error_code overload reports failure without throwing.
std::string CurrentDirectory()
{
    std::error_code error;
    const auto directory = std::filesystem::current_path(error);
    return error ? std::string("Error") : directory.string();
}

std::optional<std::string> ReadSettingsLine(const std::string& path)
{
    std::error_code error;
    // A directory is refused before any attempt to open it.
    if (std::filesystem::is_directory(path, error)) {
        return std::nullopt;
    }
    std::ifstream file(path, std::ios::binary);
    std::string line;
    if (!file || !std::getline(file, line)) {
        return std::nullopt;
    }
    // getline stops at LF, and this cuts at the first CR as well; with no CR, `find` gives npos,
    // the minimum is the size, and nothing is erased. A first line of just "\r\n" gives an empty
    // string, not nothing.
    line.erase(std::min(line.find('\r'), line.size()));
    return line;
}

LoadedSettings LoadSettings()
{
    LoadedSettings loaded;
    // If the directory cannot be read, the path becomes "Error" joined with the file name.
    loaded.Path = (std::filesystem::path(CurrentDirectory()) / kSettingsFileName).string();
    if (auto line = ReadSettingsLine(loaded.Path)) {
        loaded.CallSign = std::move(*line);
    } else if (!SaveSettings(loaded.Path, kDefaultCallSign)) {
        loaded.UnwrittenPath = loaded.Path;
    }
    return loaded;
}

bool SaveSettings(const std::string& path, const std::string& callSign)
{
    return ReplaceFile(path, callSign + std::string(kLineEnd));
}

}  // namespace corvane
