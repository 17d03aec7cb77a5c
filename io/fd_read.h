// SPDX-License-Identifier: GPL-3.0-or-later
// Reading what a file descriptor holds, as every POSIX byte source reads:
// a wait that a timeout or a signal ends without bytes, a read that a
// signal or an empty non-blocking descriptor leaves without bytes, the end
// of the input, and a failure with the system's reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace corvane {

enum class FdReadStatus {
    Data,    // `Size` bytes were read
    NoData,  // nothing yet: try again
    End,     // the far end closed, or the input ended
    Failed,  // `Error` says why
};

struct FdRead {
    FdReadStatus Status = FdReadStatus::NoData;
    std::size_t Size = 0;
    std::string Error;
};

// Waits at most `timeoutMs` for `fd` to become readable, then reads what
// has arrived.
FdRead ReadWhenReady(int fd, std::span<std::uint8_t> buffer, int timeoutMs);
// Reads what `fd` holds now, without waiting.
FdRead ReadNow(int fd, std::span<std::uint8_t> buffer);

}  // namespace corvane
