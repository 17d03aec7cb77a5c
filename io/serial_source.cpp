// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/serial_source.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>

#include "io/fd_read.h"
#include "io/fd_wait.h"

namespace corvane {
namespace {

struct BaudRate {
    int Rate;
    speed_t Speed;
};

// Maps each accepted rate to its termios speed constant, slowest first, which is the order
// SupportedBaudRates() lists them in.
constexpr std::array<BaudRate, 8> kBaudRates = {{{1200, B1200},
                                                 {2400, B2400},
                                                 {4800, B4800},
                                                 {9600, B9600},
                                                 {19200, B19200},
                                                 {38400, B38400},
                                                 {57600, B57600},
                                                 {115200, B115200}}};

// The bytes that take a KISS TNC back to its command mode.
constexpr std::array<std::uint8_t, 3> kKissExitBytes = {0xC0, 0xFF, 0xC0};
// How long the init text or the exit bytes may take to leave.
constexpr int kWriteTimeoutMs = 2000;

// Gives nullopt for any rate not in the table.
std::optional<speed_t> SpeedOf(int rate)
{
    for (const BaudRate& b : kBaudRates) {
        if (b.Rate == rate) {
            return b.Speed;
        }
    }
    return std::nullopt;
}

}  // namespace

std::vector<int> SupportedBaudRates()
{
    std::vector<int> rates;
    for (const BaudRate& b : kBaudRates) {
        rates.push_back(b.Rate);
    }
    return rates;
}

// Takes a long long so that a parsed rate too large for int is compared as it is and found
// unsupported, rather than narrowed first.
bool IsSupportedBaudRate(long long rate)
{
    return std::any_of(kBaudRates.begin(), kBaudRates.end(),
                       [rate](const BaudRate& b) { return b.Rate == rate; });
}

std::string SerialSource::Name() const
{
    return settings_.Device + " at " + std::to_string(settings_.BaudRate) + " baud";
}

bool SerialSource::Connect(int timeoutMs)
{
    // Drop(), not Disconnect(): a reconnect closes an old port without sending the KISS exit
    // bytes. unusable_ is cleared so each attempt is judged afresh.
    Drop();
    unusable_ = false;
    // O_NOCTTY keeps the port from becoming the controlling terminal, and O_NONBLOCK keeps open
    // and write from blocking, so writes are bounded by the poll waits in WriteAll().
    port_ = ::open(settings_.Device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (port_ < 0) {
        error_ = std::strerror(errno);
        return false;
    }
    if (::isatty(port_) == 0) {
        // A file or another device: no retry makes it a serial port.
        error_ = std::string(std::strerror(errno)) + ": not a serial port";
        unusable_ = true;
        Drop();
        return false;
    }
    // The init text is sent only after the port is configured, so it goes out at the chosen rate;
    // on either failure the port is closed and error_ holds the reason the failing step set.
    if (!Configure() || !WriteAll(settings_.InitBytes, timeoutMs)) {
        Drop();
        return false;
    }
    return true;
}

bool SerialSource::Configure()
{
    termios mode{};
    if (::tcgetattr(port_, &mode) != 0) {
        error_ = std::strerror(errno);
        return false;
    }
    ::cfmakeraw(&mode);
    mode.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | PARENB | CRTSCTS | CSIZE);
    mode.c_cflag |= CS8 | CLOCAL | CREAD;
    mode.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    // Precondition: BaudRate has to be in the table, as ParseSerialAddress checks; SpeedOf() gives
    // nullopt for any other rate.
    const speed_t speed = *SpeedOf(settings_.BaudRate);
    if (::cfsetispeed(&mode, speed) != 0 || ::cfsetospeed(&mode, speed) != 0 ||
        ::tcsetattr(port_, TCSANOW, &mode) != 0) {
        error_ = std::strerror(errno);
        return false;
    }
    return true;
}

bool SerialSource::WriteAll(std::span<const std::uint8_t> bytes, int timeoutMs)
{
    while (!bytes.empty()) {
        // write() may take only part of the bytes; the span is advanced past what left, and the
        // rest is written on the next turn.
        const ssize_t written = ::write(port_, bytes.data(), bytes.size());
        if (written > 0) {
            bytes = bytes.subspan(static_cast<std::size_t>(written));
            continue;
        }
        // A write of 0 bytes, EAGAIN (output buffer full) and EINTR all fall through to waiting;
        // the time limit applies to each wait, not to the whole write.
        if (written < 0 && errno != EAGAIN && errno != EINTR) {
            error_ = std::strerror(errno);
            return false;
        }
        // Only a timeout ends the loop here; after a ready, interrupted or failed wait, write() is
        // tried again, and its own error ends the loop.
        if (WaitWritable(port_, timeoutMs) == FdWait::TimedOut) {
            error_ = "the port takes no bytes";
            return false;
        }
    }
    return true;
}

ReadResult SerialSource::Read(std::span<std::uint8_t> buffer, int timeoutMs)
{
    const FdRead read = ReadWhenReady(port_, buffer, timeoutMs);
    switch (read.Status) {
        case FdReadStatus::Data: return {ReadStatus::Data, read.Size};
        case FdReadStatus::NoData: return {ReadStatus::NoData, 0};
        // A hang-up: the adapter is gone, or the other end of the line closed.
        case FdReadStatus::End: error_ = "the port was closed"; break;
        case FdReadStatus::Failed: error_ = read.Error; break;
    }
    // Any end or failure closes the port, so the next Connect() opens the device path again.
    Drop();
    return {ReadStatus::Lost, 0};
}

void SerialSource::Disconnect()
{
    // The exit bytes go out only while a port is open, with a fixed 2 s limit, and tcdrain() waits
    // until they have left the line before the port is closed.
    if (port_ >= 0 && settings_.KissExitOnClose) {
        WriteAll(kKissExitBytes, kWriteTimeoutMs);
        ::tcdrain(port_);
    }
    Drop();
}

// Closes without writing anything; reconnects and the failure paths use it so that no exit bytes
// are sent.
void SerialSource::Drop()
{
    if (port_ >= 0) {
        ::close(port_);
        port_ = -1;
    }
}

}  // namespace corvane
