// SPDX-License-Identifier: GPL-3.0-or-later
// A KISS TCP server as a live source (software TNCs serve KISS on a TCP
// port): plain POSIX sockets, connected without blocking beyond the time
// the live loop allows, with TCP keepalive so a half-open link is noticed.
#pragma once

#include <string>

#include "io/byte_source.h"

namespace corvane {

struct TcpAddress {
    std::string Host;
    std::string Port;
};

class TcpSource final : public ByteSource {
public:
    explicit TcpSource(TcpAddress address) : address_(std::move(address)) {}
    ~TcpSource() override { Disconnect(); }
    TcpSource(const TcpSource&) = delete;
    TcpSource& operator=(const TcpSource&) = delete;

    bool Connect(int timeoutMs) override;
    ReadResult Read(std::span<std::uint8_t> buffer, int timeoutMs) override;
    void Disconnect() override;
    std::string LastError() const override { return error_; }
    std::string Name() const override { return address_.Host + ":" + address_.Port; }
    // The connected socket, -1 when there is none: for its options.
    int Socket() const { return socket_; }

private:
    bool ConnectTo(const void* address, unsigned addressLength, int family, int timeoutMs);

    TcpAddress address_;
    int socket_ = -1;
    std::string error_;
};

}  // namespace corvane
