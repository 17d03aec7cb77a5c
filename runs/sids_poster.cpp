// SPDX-License-Identifier: GPL-3.0-or-later
#include "runs/sids_poster.h"

#include <curl/curl.h>

#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>

#include "output/product_info.h"

namespace corvane {
namespace {

// A connection must open within 10 seconds and a whole exchange, the answer included, must end
// within 30; together they bound how long one hop of Post can hold the calling thread.
constexpr long kConnectTimeoutSeconds = 10;
constexpr long kTotalTimeoutSeconds = 30;
// At most 4096 bytes of an answer are kept, and at most 200 printable characters of them reach a
// report.
constexpr std::size_t kMaxAnswerBytes = 4096;
constexpr std::size_t kMaxTextChars = 200;
// Post makes at most four requests: the first one and three redirect hops.
constexpr int kMaxRedirects = 3;
// Taken only when libcurl reports no CA file of its own, so the extra CA still has system CAs
// beside it.
constexpr const char* kFallbackBundle = "/etc/ssl/certs/ca-certificates.crt";

// Ranges are half-open: 200 up to 299 is taken, and 400 up to 499 is refused.
constexpr long kHttpOk = 200;
constexpr long kHttpMultipleChoices = 300;
constexpr long kHttpBadRequest = 400;
constexpr long kHttpTimeout = 408;
constexpr long kHttpTooMany = 429;
constexpr long kHttpServerError = 500;

// Receives the answer from libcurl. It keeps only what fits under the 4096-byte cap but reports
// every byte as taken, because returning less would make libcurl end the transfer with a write
// error. For example, with 4000 bytes kept and a 500-byte chunk, 96 bytes are appended and 500
// returned.
size_t KeepAnswer(char* data, size_t size, size_t count, void* context)
{
    auto& answer = *static_cast<std::string*>(context);
    const size_t bytes = size * count;
    answer.append(data,
                  std::min(bytes, kMaxAnswerBytes - std::min(answer.size(), kMaxAnswerBytes)));
    return bytes;
}

// A nonzero return aborts the transfer, so setting `stop` ends a post at libcurl's next progress
// call, and Post reports it as Unreachable.
int StopWhenAsked(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<const std::atomic<bool>*>(context)->load() ? 1 : 0;
}

// The server's text is the air's and the network's: only printable ASCII,
// on one line, shortened, goes on to a report.
std::string PrintableText(std::string_view text)
{
    std::string printable;
    for (const char c : text) {
        if (printable.size() == kMaxTextChars) {
            break;
        }
        const bool plain = c >= ' ' && c <= '~';
        // Characters that are not printable are dropped until the first printable one and become
        // spaces after it, so "\r\nOK\r\n" gives "OK". The 200 cap counts those spaces.
        if (plain || !printable.empty()) {
            printable += plain ? c : ' ';
        }
    }
    // The cap is applied before trailing spaces are trimmed, so the result can be shorter than
    // 200.
    while (!printable.empty() && printable.back() == ' ') {
        printable.pop_back();
    }
    return printable;
}

std::string FileText(const std::string& path)
{
    // A file that is missing or unreadable yields an empty string, not an error.
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The system's bundle that libcurl would use, where this build has one.
std::string SystemBundlePath(CURL* curl)
{
    char* path = nullptr;
    // libcurl may have no default CA path built in, in which case the pointer stays null.
    if (curl_easy_getinfo(curl, CURLINFO_CAINFO, &path) == CURLE_OK && path != nullptr) {
        return path;
    }
    return kFallbackBundle;
}

struct UrlParts {
    std::string Scheme;
    std::string Host;
    std::string Port;
};

std::optional<UrlParts> PartsOf(const std::string& url)
{
    CURLU* parsed = curl_url();
    std::optional<UrlParts> parts;
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        parts.emplace();
        const auto part = [&](CURLUPart which, std::string& into) {
            char* text = nullptr;
            if (curl_url_get(parsed, which, &text, CURLU_DEFAULT_PORT) == CURLUE_OK) {
                into = text;
                curl_free(text);
            }
        };
        part(CURLUPART_SCHEME, parts->Scheme);
        part(CURLUPART_HOST, parts->Host);
        part(CURLUPART_PORT, parts->Port);
    }
    curl_url_cleanup(parsed);
    return parts;
}

// A redirect is followed to the same host and port, never down to HTTP.
bool MayFollow(const std::string& from, const std::string& to)
{
    // Either URL failing to parse refuses the hop. So does a change of host or port, as does https
    // to http.
    const auto a = PartsOf(from);
    const auto b = PartsOf(to);
    return a && b && a->Host == b->Host && a->Port == b->Port &&
           (a->Scheme == b->Scheme || (a->Scheme == "http" && b->Scheme == "https"));
}

// 408 and 429 are tested before the 4xx range so that they stay Failed (the default outcome) with
// Busy. Everything outside 2xx and 4xx, 1xx and a 3xx without a location included, is a
// ServerError.
PostResult ResultOfStatus(long status, const std::string& answer)
{
    PostResult result;
    result.Status = status;
    result.Text = PrintableText(answer);
    if (status >= kHttpOk && status < kHttpMultipleChoices) {
        result.Outcome = PostOutcome::Accepted;
    } else if (status == kHttpTimeout || status == kHttpTooMany) {
        result.Failure = PostFailure::Busy;
    } else if (status >= kHttpBadRequest && status < kHttpServerError) {
        result.Outcome = PostOutcome::Refused;
    } else {
        result.Failure = PostFailure::ServerError;
    }
    return result;
}

}  // namespace

// Keeps the CURL type out of the header.
struct SidsPoster::Handle {
    CURL* Curl = nullptr;
};

bool IsServerUrl(const std::string& url)
{
    CURLU* parsed = curl_url();
    bool usable = false;
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        const auto has = [&](CURLUPart which) {
            char* text = nullptr;
            const bool found = curl_url_get(parsed, which, &text, 0) == CURLUE_OK;
            const std::string value = found ? text : "";
            curl_free(text);
            return value;
        };
        const std::string scheme = has(CURLUPART_SCHEME);
        usable = (scheme == "http" || scheme == "https") && !has(CURLUPART_HOST).empty() &&
                 has(CURLUPART_USER).empty() && has(CURLUPART_PASSWORD).empty();
    }
    curl_url_cleanup(parsed);
    return usable;
}

void InitialisePosting()
{
    static std::once_flag once;
    // curl_global_init must run once before any handle is used; call_once keeps repeated or
    // concurrent calls harmless.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

SidsPoster::SidsPoster(std::optional<std::string> caFile, const std::atomic<bool>& stop)
    : handle_(new Handle{curl_easy_init()}), caFile_(std::move(caFile)), stop_(stop)
{
    if (caFile_) {
        // A CA blob takes the place of the bundle: the system's CAs go in
        // with the extra one, so adding a CA never drops the others.
        caBundle_ = FileText(SystemBundlePath(handle_->Curl)) + "\n" + FileText(*caFile_);
    }
}

SidsPoster::~SidsPoster()
{
    curl_easy_cleanup(handle_->Curl);
    delete handle_;
}

PostResult SidsPoster::Post(const std::string& url, const std::string& formBody)
{
    std::string target = url;
    for (int hop = 0; hop <= kMaxRedirects; ++hop) {
        CURL* curl = handle_->Curl;
        // Clears the previous hop's options, so each hop sets every option afresh.
        curl_easy_reset(curl);
        std::string answer;
        const std::string agent = std::string(kProductName) + "/" + kVersionText;
        curl_easy_setopt(curl, CURLOPT_URL, target.c_str());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        // Redirects are followed by hand so that each hop can be checked by MayFollow.
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, kTotalTimeoutSeconds);
        curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.c_str());
        // libcurl reads this memory during the transfer without copying it; `formBody` outlives
        // the call. Each hop posts the same body again.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, formBody.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(formBody.size()));
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &KeepAnswer);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
        // The transfer-info callback is only called when progress is enabled.
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &StopWhenAsked);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &stop_);
        // NOCOPY makes libcurl read caBundle_'s memory in place, so caBundle_ is set only in the
        // constructor and left untouched afterwards.
        curl_blob bundle{caBundle_.data(), caBundle_.size(), CURL_BLOB_NOCOPY};
        if (caFile_) {
            curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &bundle);
        }
        const CURLcode code = curl_easy_perform(curl);
        // Every transport failure lands here, a stop request included.
        if (code != CURLE_OK) {
            PostResult result;
            result.Failure = PostFailure::Unreachable;
            result.Text = PrintableText(curl_easy_strerror(code));
            return result;
        }
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        char* location = nullptr;
        curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location);
        // Only a 3xx answer that carries a location goes on to another hop; all other answers are
        // final.
        if (status < kHttpMultipleChoices || status >= kHttpBadRequest || location == nullptr) {
            return ResultOfStatus(status, answer);
        }
        const std::string next = location;
        if (!MayFollow(target, next)) {
            PostResult result;
            result.Status = status;
            result.Failure = PostFailure::RedirectAway;
            // The text is the refused location, for the report.
            result.Text = PrintableText(next);
            return result;
        }
        target = next;
    }
    // Reached after four 3xx answers in a row; Status stays 0.
    PostResult result;
    result.Failure = PostFailure::RedirectAway;
    return result;
}

}  // namespace corvane
