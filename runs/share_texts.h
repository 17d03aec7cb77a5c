// SPDX-License-Identifier: GPL-3.0-or-later
// The words both front ends show for frame sharing: how a server stands
// ("posted 123 frames, 4 waiting (server unreachable, next try in 16 s)"),
// why its latest try failed, and the frames that had no time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runs/frame_sharing.h"

namespace corvane {

// "server unreachable: Couldn't connect to server", "server answered 503",
// "server busy (429)", "redirected to another host, not followed"; empty
// after a success.
std::string ShareFailureText(const ServerShare& server);

// "shared 123 frames, 4 waiting (server unreachable, next try in 16 s)"
// over all servers, `nowMs` the current Unix time; the failure named is
// the first server's that has one.
std::string SharingStatusText(const std::vector<ServerShare>& servers, std::int64_t nowMs);

// "12 frames without a time were not shared"; empty for none.
std::string WithoutTimeText(std::uint64_t frames);

}  // namespace corvane
