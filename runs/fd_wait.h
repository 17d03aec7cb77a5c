// SPDX-License-Identifier: GPL-3.0-or-later
// Waiting for a file descriptor to become readable or writable within a
// time limit, the one poll() every POSIX byte source shares.
#pragma once

namespace corvane {

enum class FdWait { Ready, TimedOut, Interrupted, Failed };

FdWait WaitReadable(int fd, int timeoutMs);
FdWait WaitWritable(int fd, int timeoutMs);

}  // namespace corvane
