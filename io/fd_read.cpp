// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/fd_read.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "io/fd_wait.h"

namespace corvane {
namespace {

// Reads errno at once, so it has to be called right after the call that failed, before anything
// else can change errno.
FdRead FailedWithErrno() { return {FdReadStatus::Failed, 0, std::strerror(errno)}; }

}  // namespace

FdRead ReadWhenReady(int fd, std::span<std::uint8_t> buffer, int timeoutMs)
{
    switch (WaitReadable(fd, timeoutMs)) {
        case FdWait::TimedOut:
        // A timeout and a signal both give the default FdRead, NoData with no bytes, so the caller
        // simply reads again later.
        case FdWait::Interrupted: return {};
        case FdWait::Failed: return FailedWithErrno();
        case FdWait::Ready: break;
    }
    return ReadNow(fd, buffer);
}

FdRead ReadNow(int fd, std::span<std::uint8_t> buffer)
{
    const ssize_t size = ::read(fd, buffer.data(), buffer.size());
    if (size > 0) {
        return {FdReadStatus::Data, static_cast<std::size_t>(size), {}};
    }
    if (size == 0) {
        return {FdReadStatus::End, 0, {}};
    }
    // EAGAIN and EWOULDBLOCK come from a non-blocking descriptor that holds nothing yet, and EINTR
    // from a signal before any byte; all three are NoData, not a failure.
    if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) {
        return {};
    }
    return FailedWithErrno();
}

}  // namespace corvane
