// SPDX-License-Identifier: GPL-3.0-or-later
// Alarms for limit events: the operator's program, started for each event
// without arguments and without a shell, the event in its environment
// (CORVANE_CHANNEL, CORVANE_NAME, CORVANE_STATE, CORVANE_PREVIOUS,
// CORVANE_VALUE, CORVANE_UNIT, CORVANE_TIMESTAMP). A worker thread starts
// them, at most four at once, later events waiting their turn, and
// collects their exit status, so whoever raises an alarm never waits for
// a program.
#pragma once

#include <sys/types.h>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace corvane {

struct TelemetryStore;
struct LimitEvent;

// The CORVANE_* variables of `event` as "NAME=value", texts as UTF-8 with
// control characters replaced.
std::vector<std::string> AlarmEnvironment(const TelemetryStore& store, const LimitEvent& event);

struct AlarmCounts {
    int Raised = 0;
    int Started = 0;
    int NotStarted = 0;  // the program could not be started
    int Failed = 0;      // ended with a status other than 0, or by a signal
};

class LimitAlarms {
public:
    static constexpr std::size_t kMostAtOnce = 4;

    explicit LimitAlarms(std::string program);
    // Waits for every program still running or waiting.
    ~LimitAlarms();
    LimitAlarms(const LimitAlarms&) = delete;
    LimitAlarms& operator=(const LimitAlarms&) = delete;

    const std::string& Program() const { return program_; }
    // Starts the program for an event, or queues it while four run.
    void Raise(std::vector<std::string> environment);
    void Raise(const TelemetryStore& store, const LimitEvent& event)
    {
        Raise(AlarmEnvironment(store, event));
    }
    // Returns once every alarm raised so far has run and ended.
    void WaitForAll();
    AlarmCounts Counts() const;
    // Why the program could not be started (an errno value), the first time
    // it could not; afterwards nullopt, so the front end says it once.
    std::optional<int> TakeStartError();

private:
    void Serve();
    void StartWaiting(std::unique_lock<std::mutex>& lock);
    void ReapEnded();
    bool Idle() const { return waiting_.empty() && running_.empty(); }

    std::string program_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::vector<std::string>> waiting_;
    std::vector<pid_t> running_;
    AlarmCounts counts_;
    std::optional<int> startError_;
    bool startErrorTaken_ = false;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace corvane
