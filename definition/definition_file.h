// SPDX-License-Identifier: GPL-3.0-or-later
// Spacecraft definition files: YAML that names the spacecraft and changes
// parts of the built-in definition (channel names, units, calibration
// polynomials and limits, the EDAC count's limits, status-bit labels and
// good states). Reading one gives the definition, or the first thing wrong
// with the file and where it is.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "model/spacecraft_definition.h"

namespace corvane {

// Larger files are refused unread.
inline constexpr std::size_t kMostDefinitionFileBytes = std::size_t{1} << 20;

// Line and column count from 1, the column in characters; a fault of the
// whole file (it cannot be read, or is too large) is at 1:1.
struct DefinitionError {
    std::string File;
    int Line = 1;
    int Column = 1;
    std::string What;

    bool operator==(const DefinitionError&) const = default;
};

// "FILE:LINE:COLUMN: what", as compilers and editors write a place in a file.
std::string ErrorText(const DefinitionError& error);

// Either the definition or the error.
struct DefinitionLoad {
    std::optional<SpacecraftDefinition> Definition;
    std::optional<DefinitionError> Error;
};

// `text` is the file's content; `fileName` names it in the error.
DefinitionLoad ParseDefinition(std::string_view text, const std::string& fileName);
DefinitionLoad LoadDefinitionFile(const std::string& path);

}  // namespace corvane
