// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/fd_wait.h"

#include <poll.h>

#include <cerrno>

namespace corvane {
namespace {

// Any returned event counts as ready, including the hang-up or error poll() reports on its own, so
// the read that follows is what reports them.
FdWait Wait(int fd, short events, int timeoutMs)
{
    pollfd entry{fd, events, 0};
    const int ready = ::poll(&entry, 1, timeoutMs);
    if (ready > 0) {
        return FdWait::Ready;
    }
    if (ready == 0) {
        return FdWait::TimedOut;
    }
    return errno == EINTR ? FdWait::Interrupted : FdWait::Failed;
}

}  // namespace

FdWait WaitReadable(int fd, int timeoutMs) { return Wait(fd, POLLIN, timeoutMs); }
FdWait WaitWritable(int fd, int timeoutMs) { return Wait(fd, POLLOUT, timeoutMs); }
// With no descriptors, poll() waits only for the time to pass or a signal to arrive.
void SleepMs(int ms) { ::poll(nullptr, 0, ms); }

}  // namespace corvane
