// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/stdin_source.h"

#include <unistd.h>

#include "io/fd_read.h"

namespace corvane {

// Standard input is already open, so there is nothing to reach and no way to fail.
bool StdinSource::Connect(int /*timeoutMs*/) { return true; }

ReadResult StdinSource::Read(std::span<std::uint8_t> buffer, int timeoutMs)
{
    const FdRead read = ReadWhenReady(STDIN_FILENO, buffer, timeoutMs);
    switch (read.Status) {
        case FdReadStatus::Data: return {ReadStatus::Data, read.Size};
        case FdReadStatus::NoData: return {ReadStatus::NoData, 0};
        // End of input and a read failure both give Ended, since standard input cannot be opened
        // again; only a failure sets LastError().
        case FdReadStatus::End: break;
        case FdReadStatus::Failed: error_ = read.Error; break;
    }
    return {ReadStatus::Ended, 0};
}

}  // namespace corvane
