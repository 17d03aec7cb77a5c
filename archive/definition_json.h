// SPDX-License-Identifier: GPL-3.0-or-later
// A spacecraft definition as the archive keeps it beside its passes: one
// JSON document (UTF-8) with everything a pass is shown by, read back
// exactly; a document that is not one gives nothing.
#pragma once

#include <optional>
#include <string>

#include "model/spacecraft_definition.h"

namespace corvane {

std::string DefinitionJson(const SpacecraftDefinition& definition);
std::optional<SpacecraftDefinition> DefinitionFromJson(const std::string& json);

}  // namespace corvane
