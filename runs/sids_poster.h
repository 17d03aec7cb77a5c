// SPDX-License-Identifier: GPL-3.0-or-later
// One HTTP(S) form post to a telemetry server through libcurl, and what
// became of it: accepted (2xx), refused for good (a 4xx other than 408 and
// 429) with the server's text, or failed for now (unreachable, a server
// error, busy) and worth a later try. Certificates are always verified;
// an extra CA file is trusted beside the system's bundle. Redirects are
// followed only to the same host and never from HTTPS to HTTP.
#pragma once

#include <atomic>
#include <optional>
#include <string>

namespace corvane {

enum class PostOutcome {
    Accepted,  // 2xx
    Refused,   // 4xx other than 408 and 429: this frame will never be taken
    Failed,    // no answer, 5xx, 408, 429, a redirect not followed: try later
};

// Why a post failed, for the words a front end shows.
enum class PostFailure {
    None,
    Unreachable,   // no connection, a timeout, a TLS failure
    ServerError,   // an answer other than 2xx and 4xx
    Busy,          // 408 or 429
    RedirectAway,  // a redirect to another host or from HTTPS to HTTP
};

struct PostResult {
    PostOutcome Outcome = PostOutcome::Failed;
    PostFailure Failure = PostFailure::None;
    long Status = 0;   // the HTTP status; 0 without an answer
    std::string Text;  // the server's answer or libcurl's reason, printable, shortened
};

class SidsPoster {
public:
    // `caFile`: a CA trusted beside the system's. `stop` ends a post under
    // way when it becomes true.
    SidsPoster(std::optional<std::string> caFile, const std::atomic<bool>& stop);
    ~SidsPoster();
    SidsPoster(const SidsPoster&) = delete;
    SidsPoster& operator=(const SidsPoster&) = delete;

    PostResult Post(const std::string& url, const std::string& formBody);

private:
    struct Handle;
    Handle* handle_;
    std::optional<std::string> caFile_;
    std::string caBundle_;  // the system's bundle and the extra CA, read once
    const std::atomic<bool>& stop_;
};

// Whether `url` can name a server: http or https, a host, and no user
// name or password (no credentials go into a URL kept in the settings).
bool IsServerUrl(const std::string& url);

// Sets libcurl up once per process, before any thread posts.
void InitialisePosting();

}  // namespace corvane
