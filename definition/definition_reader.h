// SPDX-License-Identifier: GPL-3.0-or-later
// The spacecraft definition a definition file's YAML tree gives: the
// built-in definition with what the file names put over it. Throws a
// FileProblem at the first value that breaks the file's rules.
#pragma once

#include "definition/yaml_tree.h"
#include "model/spacecraft_definition.h"

namespace corvane {

SpacecraftDefinition ReadDefinition(const YamlNode& document);

}  // namespace corvane
