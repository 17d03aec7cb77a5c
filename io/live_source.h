// SPDX-License-Identifier: GPL-3.0-or-later
// The byte source that live source settings name: a KISS TCP server, a
// serial TNC, a log still being written or standard input.
#pragma once

#include <memory>

#include "io/byte_source.h"
#include "io/live_source_spec.h"

namespace corvane {

std::unique_ptr<ByteSource> MakeLiveSource(const LiveSourceSpec& settings);

}  // namespace corvane
