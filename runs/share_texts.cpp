// SPDX-License-Identifier: GPL-3.0-or-later
#include "runs/share_texts.h"

#include <algorithm>

namespace corvane {
namespace {

constexpr std::int64_t kMsPerSecond = 1000;

std::string Frames(std::uint64_t count)
{
    // The singular is used only for exactly one: "1 frame", but "0 frames".
    return std::to_string(count) + (count == 1 ? " frame" : " frames");
}

}  // namespace

std::string ShareFailureText(const ServerShare& server)
{
    // The server's text is appended only when it gave some; Busy leaves it out and shows just the
    // status.
    const std::string reason = server.LastText.empty() ? "" : ": " + server.LastText;
    switch (server.LastFailure) {
        case PostFailure::None: return {};
        case PostFailure::Unreachable: return "server unreachable" + reason;
        case PostFailure::ServerError:
            return "server answered " + std::to_string(server.LastStatus) + reason;
        case PostFailure::Busy: return "server busy (" + std::to_string(server.LastStatus) + ")";
        case PostFailure::RedirectAway: return "redirected to another host, not followed" + reason;
    }
    return {};
}

std::string SharingStatusText(const std::vector<ServerShare>& servers, std::int64_t nowMs)
{
    std::uint64_t posted = 0;
    std::uint64_t waiting = 0;
    std::string why;
    for (const ServerShare& server : servers) {
        posted += server.Posted;
        waiting += server.Waiting;
        // Only the first server with waiting frames and a failure supplies the reason; later
        // servers add only to the totals. An unreachable server is named without its text.
        if (why.empty() && server.Waiting > 0 && server.LastFailure != PostFailure::None) {
            why = server.LastFailure == PostFailure::Unreachable ? "server unreachable"
                                                                 : ShareFailureText(server);
            if (server.NextTryMs) {
                // Rounds up to whole seconds: 15001 ms left gives (15001 + 999) / 1000 = 16 s. A
                // retry time already past shows 0.
                const std::int64_t seconds = std::max<std::int64_t>(
                    0, (*server.NextTryMs - nowMs + kMsPerSecond - 1) / kMsPerSecond);
                why += ", next try in " + std::to_string(seconds) + " s";
            }
        }
    }
    // With no reason this reads, for example, "shared 1 frame, 0 waiting".
    std::string text = "shared " + Frames(posted) + ", " + std::to_string(waiting) + " waiting";
    return why.empty() ? text : text + " (" + why + ")";
}

std::string WithoutTimeText(std::uint64_t frames)
{
    // Zero frames give empty text, so a caller can skip the line.
    if (frames == 0) {
        return {};
    }
    return Frames(frames) + (frames == 1 ? " without a time was" : " without a time were") +
           " not shared";
}

}  // namespace corvane
