// SPDX-License-Identifier: GPL-3.0-or-later
// Waiting for a file descriptor to become readable or writable within a
// time limit, the one poll() every POSIX byte source shares, and waiting
// for nothing but the time.
#pragma once

namespace corvane {

enum class FdWait { Ready, TimedOut, Interrupted, Failed };

FdWait WaitReadable(int fd, int timeoutMs);
FdWait WaitWritable(int fd, int timeoutMs);
// Sleeps up to `ms`; a signal ends the sleep early.
void SleepMs(int ms);

}  // namespace corvane
