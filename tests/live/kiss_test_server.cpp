// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/live/kiss_test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <random>

namespace corvane::testing {
namespace {

// Poll step used by the accept and drain loops; it bounds how long those loops take to notice
// stop_ once the destructor sets it.
constexpr int kWaitStepMs = 50;

// True only when poll reports an event within timeoutMs; a timeout (0) and an error (-1) both
// count as not readable.
bool Readable(int fd, int timeoutMs)
{
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, timeoutMs) > 0;
}

}  // namespace

KissTestServer::KissTestServer(ServePlan plan) : plan_(std::move(plan))
{
    // Port 0 in the plan lets the kernel pick a free port, and getsockname below reads back the
    // one it chose, so Port() is valid before the serving thread starts.
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int reuse = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(plan_.Port));
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 4);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // Started last, so Serve sees listener_, port_ and plan_ already set.
    thread_ = std::thread([this] { Serve(); });
}

KissTestServer::~KissTestServer()
{
    // stop_ is set before the join so every loop in Serve, which each check it at least every
    // kWaitStepMs or after one pause, returns; the listener is closed only once the thread no
    // longer uses it.
    stop_ = true;
    thread_.join();
    ::close(listener_);
}

int KissTestServer::AcceptOne()
{
    // A failed accept is retried; -1 is returned only after stop_ is set.
    while (!stop_) {
        if (Readable(listener_, kWaitStepMs)) {
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                ++accepted_;
                return client;
            }
        }
    }
    return -1;
}

bool KissTestServer::Send(int client, const Bytes& bytes, std::uint32_t& random)
{
    // The shared seed drives chunk sizes and pauses, so a whole run repeats for the same Seed; it
    // is written back at the end so the next connection continues the sequence. With LargestChunk
    // 700, generator() % 700 is 0..699, so a chunk is 1..700 bytes, cut to what remains.
    std::minstd_rand generator(random);
    std::size_t sent = 0;
    while (sent < bytes.size() && !stop_) {
        const std::size_t chunk =
            std::min<std::size_t>(bytes.size() - sent, 1 + generator() % plan_.LargestChunk);
        // MSG_NOSIGNAL turns a send to a peer that has gone into an error return rather than
        // SIGPIPE on the test process.
        const ssize_t written = ::send(client, bytes.data() + sent, chunk, MSG_NOSIGNAL);
        if (written <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(written);
        std::this_thread::sleep_for(std::chrono::milliseconds(
            generator() % static_cast<std::uint32_t>(plan_.LongestPause.count() + 1)));
    }
    random = static_cast<std::uint32_t>(generator());
    return sent == bytes.size();
}

// Discards anything the client sends and returns once recv reports its close (0) or an error.
void KissTestServer::WaitUntilDropped(int client) const
{
    while (!stop_) {
        pollfd entry{client, POLLIN, 0};
        if (::poll(&entry, 1, kWaitStepMs) == 1) {
            std::uint8_t byte = 0;
            if (::recv(client, &byte, 1, 0) <= 0) {
                return;
            }
        }
    }
}

void KissTestServer::Serve()
{
    std::uint32_t random = plan_.Seed;
    int client = -1;
    // Each planned stream gets its own accepted connection, in order; a stop while waiting for a
    // client returns without setting served_.
    for (std::size_t k = 0; k < plan_.Connections.size() && !stop_; ++k) {
        client = AcceptOne();
        if (client < 0) {
            return;
        }
        Send(client, plan_.Connections[k], random);
        // Only connections before the last wait to be dropped; the last is handled after the loop.
        if (k + 1 < plan_.Connections.size() && plan_.KeepEachOpen) {
            WaitUntilDropped(client);
        }
        // Closing an earlier connection is what the client sees as the link dropping; client is
        // reset so the final close below does not close it twice.
        if (k + 1 < plan_.Connections.size()) {
            ::close(client);
            client = -1;
        }
    }
    served_ = true;
    while (!stop_) {
        // The last connection stays open, sending nothing, until the test ends.
        std::this_thread::sleep_for(std::chrono::milliseconds(kWaitStepMs));
    }
    if (client >= 0) {
        ::close(client);
    }
}

}  // namespace corvane::testing
