// SPDX-License-Identifier: GPL-3.0-or-later
#include "runs/stdin_source.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "runs/fd_wait.h"

namespace corvane {

// Standard input is open from the start, so there is nothing to connect to and the timeout goes
// unused: connecting always succeeds.
bool StdinSource::Connect(int /*timeoutMs*/) { return true; }

ReadResult StdinSource::Read(std::span<std::uint8_t> buffer, int timeoutMs)
{
    // A timeout or a signal during the wait is NoData, so the caller can simply poll again. Only a
    // failed wait ends the source, with errno's text kept in error_.
    switch (WaitReadable(STDIN_FILENO, timeoutMs)) {
        case FdWait::TimedOut:
        case FdWait::Interrupted: return {ReadStatus::NoData, 0};
        case FdWait::Failed: error_ = std::strerror(errno); return {ReadStatus::Ended, 0};
        case FdWait::Ready: break;
    }
    const ssize_t size = ::read(STDIN_FILENO, buffer.data(), buffer.size());
    if (size > 0) {
        return {ReadStatus::Data, static_cast<std::size_t>(size)};
    }
    // A read of zero bytes is end of input. It falls through to Ended with error_ left as it was,
    // so error_ is set only by a real read failure.
    if (size < 0 && (errno == EINTR || errno == EAGAIN)) {
        return {ReadStatus::NoData, 0};
    }
    if (size < 0) {
        error_ = std::strerror(errno);
    }
    return {ReadStatus::Ended, 0};
}

}  // namespace corvane
