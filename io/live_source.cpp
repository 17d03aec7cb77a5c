// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/live_source.h"

#include <string>

#include "io/follow_source.h"
#include "io/serial_source.h"
#include "io/stdin_source.h"
#include "io/tcp_source.h"

namespace corvane {

// Builds a source that is not yet connected; the caller still has to call Connect(). The TCP port
// is handed over as text, the form TcpAddress holds.
std::unique_ptr<ByteSource> MakeLiveSource(const LiveSourceSpec& settings)
{
    switch (settings.Kind) {
        case LiveSourceKind::StandardInput: return std::make_unique<StdinSource>();
        case LiveSourceKind::Tcp:
            return std::make_unique<TcpSource>(
                TcpAddress{settings.Host, std::to_string(settings.Port)});
        case LiveSourceKind::Serial:
            return std::make_unique<SerialSource>(SerialSettings{
                settings.Device, settings.BaudRate, settings.InitBytes, settings.KissExitOnClose});
        case LiveSourceKind::Follow: return std::make_unique<FollowSource>(settings.Path);
    }
    // Reached only for a Kind outside the enum's named values, and then the caller gets null.
    return nullptr;
}

}  // namespace corvane
