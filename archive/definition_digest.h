// SPDX-License-Identifier: GPL-3.0-or-later
// The SHA-256 of a spacecraft definition's content: of what it decodes and
// shows by (names, units, calibrations, limits, lamp labels), written in
// one fixed form, so two files that differ only in comments or layout are
// the same definition to the archive.
#pragma once

#include <string>

#include "model/spacecraft_definition.h"

namespace corvane {

std::string DefinitionSha256(const SpacecraftDefinition& definition);

}  // namespace corvane
