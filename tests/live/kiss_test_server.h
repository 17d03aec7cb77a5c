// SPDX-License-Identifier: GPL-3.0-or-later
// A KISS TCP server for tests, on 127.0.0.1 and a free port: it serves one
// byte stream per connection in random chunks with short pauses, closes each
// connection when its bytes are sent (a stream cut in mid-frame drops the
// link there) or keeps it open and silent until the client drops it,
// accepts the reconnect, and keeps the last connection open.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "tests/support/kiss_log.h"

namespace corvane::testing {

struct ServePlan {
    std::vector<Bytes> Connections;
    std::uint32_t Seed = 1;
    std::size_t LargestChunk = 700;
    std::chrono::milliseconds LongestPause{15};
    int Port = 0;  // 0: any free port
    // Each connection stays open and silent once its bytes are sent, until
    // the client drops it (a half-open link), instead of being closed.
    bool KeepEachOpen = false;
};

class KissTestServer {
public:
    explicit KissTestServer(ServePlan plan);
    ~KissTestServer();
    KissTestServer(const KissTestServer&) = delete;
    KissTestServer& operator=(const KissTestServer&) = delete;

    int Port() const { return port_; }
    // Every connection's bytes have been sent.
    bool AllServed() const { return served_; }
    int Accepted() const { return accepted_; }

private:
    void Serve();
    int AcceptOne();
    bool Send(int client, const Bytes& bytes, std::uint32_t& random);
    void WaitUntilDropped(int client) const;

    ServePlan plan_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<bool> served_{false};
    std::atomic<int> accepted_{0};
    std::thread thread_;
};

}  // namespace corvane::testing
