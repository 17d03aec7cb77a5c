// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/tcp_source.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "io/fd_read.h"
#include "io/fd_wait.h"

namespace corvane {
namespace {

// Lets unique_ptr free the getaddrinfo list on every return path out of Connect().
struct AddressInfoDeleter {
    void operator()(addrinfo* info) const { ::freeaddrinfo(info); }
};

// A link whose far end vanished without a word (a TNC switched off, a
// router restarted) is found within about a minute: probes start after 30 s
// of silence and three unanswered ones end the connection.
constexpr int kKeepAliveIdleSeconds = 30;
// After the first probe, the next ones follow every 10 s: 30 + 3 × 10 = 60 s from the last traffic
// to the drop.
constexpr int kKeepAliveIntervalSeconds = 10;
constexpr int kKeepAliveProbes = 3;

// The setsockopt results are not checked; if an option is refused, the connection still works and
// a silent far end is simply found later.
void SetKeepAlive(int socket)
{
    const int on = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    ::setsockopt(socket, IPPROTO_TCP, TCP_KEEPIDLE, &kKeepAliveIdleSeconds,
                 sizeof kKeepAliveIdleSeconds);
    ::setsockopt(socket, IPPROTO_TCP, TCP_KEEPINTVL, &kKeepAliveIntervalSeconds,
                 sizeof kKeepAliveIntervalSeconds);
    ::setsockopt(socket, IPPROTO_TCP, TCP_KEEPCNT, &kKeepAliveProbes, sizeof kKeepAliveProbes);
}

}  // namespace

bool TcpSource::Connect(int timeoutMs)
{
    // Closes any earlier socket first, so Connect() can be called again after a loss.
    Disconnect();
    addrinfo hints{};
    // AF_UNSPEC asks for IPv4 and IPv6 addresses alike; they are tried in the order returned until
    // one connects, and error_ keeps the reason the last one failed.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int status = ::getaddrinfo(address_.Host.c_str(), address_.Port.c_str(), &hints, &found);
    if (status != 0) {
        error_ = ::gai_strerror(status);
        return false;
    }
    const std::unique_ptr<addrinfo, AddressInfoDeleter> addresses(found);
    for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
        if (ConnectTo(a->ai_addr, a->ai_addrlen, a->ai_family, timeoutMs)) {
            return true;
        }
    }
    return false;
}

bool TcpSource::ConnectTo(const void* address, unsigned addressLength, int family, int timeoutMs)
{
    // Non-blocking, so connect() returns at once with EINPROGRESS and the wait below can bound it;
    // each address gets the full timeoutMs.
    socket_ = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket_ < 0) {
        error_ = std::strerror(errno);
        return false;
    }
    int result = ::connect(socket_, static_cast<const sockaddr*>(address), addressLength);
    if (result != 0 && errno == EINPROGRESS) {
        // A timeout, a signal and a poll failure all count as no answer, and the socket is closed
        // before the next address is tried.
        if (WaitWritable(socket_, timeoutMs) != FdWait::Ready) {
            error_ = "no answer";
            Disconnect();
            return false;
        }
        int socketError = 0;
        socklen_t length = sizeof socketError;
        ::getsockopt(socket_, SOL_SOCKET, SO_ERROR, &socketError, &length);
        errno = socketError;
        result = socketError == 0 ? 0 : -1;
    }
    if (result != 0) {
        error_ = std::strerror(errno);
        Disconnect();
        return false;
    }
    // Keepalive is set only on a connected socket; a failed one has already been closed.
    SetKeepAlive(socket_);
    return true;
}

ReadResult TcpSource::Read(std::span<std::uint8_t> buffer, int timeoutMs)
{
    const FdRead read = ReadWhenReady(socket_, buffer, timeoutMs);
    switch (read.Status) {
        case FdReadStatus::Data: return {ReadStatus::Data, read.Size};
        case FdReadStatus::NoData: return {ReadStatus::NoData, 0};
        case FdReadStatus::End: error_ = "connection closed"; break;
        case FdReadStatus::Failed: error_ = read.Error; break;
    }
    // Any end or failure closes the socket and leaves socket_ at -1, so the live loop reaches the
    // server again through Connect().
    Disconnect();
    return {ReadStatus::Lost, 0};
}

void TcpSource::Disconnect()
{
    if (socket_ >= 0) {
        ::close(socket_);
        socket_ = -1;
    }
}

}  // namespace corvane
