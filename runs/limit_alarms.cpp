// SPDX-License-Identifier: GPL-3.0-or-later
#include "runs/limit_alarms.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <utility>

#include "model/cp1252.h"
#include "model/limit_state_keys.h"
#include "model/telemetry_store.h"

// The process's own environment, copied into each started program minus its CORVANE_ entries.
extern char** environ;

namespace corvane {
namespace {

// How often running programs are looked at to collect their exit status.
constexpr std::chrono::milliseconds kReapEvery{20};
constexpr std::string_view kVariablePrefix = "CORVANE_";
// Room for any double in its shortest to_chars form.
constexpr std::size_t kLongestNumberText = 32;

// The shortest text that reads back as the value; to_chars ignores the locale, so the point is
// always a point.
std::string NumberText(double value)
{
    std::array<char, kLongestNumberText> text{};
    const auto end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
    return std::string(text.data(), end);
}

std::string Variable(std::string_view name, std::string_view value)
{
    std::string variable(kVariablePrefix);
    variable += name;
    variable += '=';
    variable += value;
    return variable;
}

// The program's environment: ours without any CORVANE_ variable of our
// own, then the event's.
std::vector<char*> EnvironmentOf(std::vector<std::string>& variables)
{
    std::vector<char*> env;
    // The pointers kept point into environ and into `variables`, so both must stay alive until the
    // spawn has been made.
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        // Inherited CORVANE_ entries are dropped so none can sit beside, or be read instead of,
        // the event's own.
        if (!std::string_view(*entry).starts_with(kVariablePrefix)) {
            env.push_back(*entry);
        }
    }
    for (std::string& variable : variables) {
        env.push_back(variable.data());
    }
    env.push_back(nullptr);
    return env;
}

// Starts `program` found as a shell would find it, but with no shell: no
// text of an event can become a command. Its standard input is empty and
// its output goes to our standard error, never into a report on standard
// output; it inherits no other descriptor and no signal handling of ours.
pid_t Spawn(const std::string& program, std::vector<std::string>& variables, int& error)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The child's standard output becomes a copy of our standard error.
    posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    // Closes every descriptor above standard error in the child; this is a glibc extension.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all;
    sigfillset(&all);
    // Every signal goes back to its default and none stays blocked, so signals we ignore or block
    // do not carry over to the program.
    posix_spawnattr_setsigdefault(&attributes, &all);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::string path = program;
    // The program's only argument is its own name as argv[0].
    std::array<char*, 2> arguments{path.data(), nullptr};
    std::vector<char*> env = EnvironmentOf(variables);
    pid_t pid = 0;
    error = posix_spawnp(&pid, path.c_str(), &actions, &attributes, arguments.data(), env.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // On failure posix_spawnp's error number stays in `error` and -1 is returned, which
    // StartWaiting counts as not started.
    return error == 0 ? pid : -1;
}

}  // namespace

std::vector<std::string> AlarmEnvironment(const TelemetryStore& store, const LimitEvent& event)
{
    // The EDAC pseudo-channel has no row in store.Channels, so its name is fixed and its unit
    // empty; any other event indexes the channel table with its number.
    const bool edac = event.Channel == kEdacLimitIndex;
    const auto channel = static_cast<std::size_t>(event.Channel);
    const std::string name = edac ? "EDAC" : Cp1252ToUtf8(store.Channels[channel].Name);
    const std::string unit = edac ? "" : Cp1252ToUtf8(store.Channels[channel].Unit);
    return {
        Variable("CHANNEL", edac ? "edac" : std::to_string(event.Channel)),
        Variable("NAME", WithoutControlCharacters(name)),
        Variable("STATE", LimitStateKey(event.State)),
        Variable("PREVIOUS", LimitStateKey(event.Previous)),
        Variable("VALUE", NumberText(event.Value)),
        Variable("UNIT", WithoutControlCharacters(unit)),
        Variable("TIMESTAMP", WithoutControlCharacters(Cp1252ToUtf8(store.Text(event.Timestamp)))),
    };
}

// worker_ is the last member, so everything Serve touches is built before the thread starts.
LimitAlarms::LimitAlarms(std::string program)
    : program_(std::move(program)), worker_([this] { Serve(); })
{
}

LimitAlarms::~LimitAlarms()
{
    {
        const std::lock_guard lock(mutex_);
        // Serve returns only once it finds nothing waiting or running, so the join below waits for
        // every queued and running program.
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

void LimitAlarms::Raise(std::vector<std::string> environment)
{
    {
        const std::lock_guard lock(mutex_);
        // Counted as raised before any program starts; the worker is woken to start it.
        ++counts_.Raised;
        waiting_.push_back(std::move(environment));
    }
    wake_.notify_all();
}

void LimitAlarms::WaitForAll()
{
    std::unique_lock lock(mutex_);
    // Serve notifies idle_ each time it finds the queue and the running list empty.
    idle_.wait(lock, [this] { return Idle(); });
}

AlarmCounts LimitAlarms::Counts() const
{
    const std::lock_guard lock(mutex_);
    return counts_;
}

std::optional<int> LimitAlarms::TakeStartError()
{
    const std::lock_guard lock(mutex_);
    // Only the first start error is kept, and it is handed out once.
    if (!startError_ || startErrorTaken_) {
        return std::nullopt;
    }
    startErrorTaken_ = true;
    return startError_;
}

void LimitAlarms::Serve()
{
    std::unique_lock lock(mutex_);
    // Each pass reaps ended programs, then fills the freed slots; while any program runs, the
    // non-blocking waitpid is polled every 20 ms, and when idle the worker sleeps until Raise or
    // the destructor wakes it.
    while (true) {
        ReapEnded();
        StartWaiting(lock);
        if (Idle()) {
            idle_.notify_all();
            if (stopping_) {
                return;
            }
            wake_.wait(lock);
        } else {
            wake_.wait_for(lock, kReapEvery);
        }
    }
}

// Starts waiting alarms while fewer than four run; the lock is let go
// while a program starts.
void LimitAlarms::StartWaiting(std::unique_lock<std::mutex>& lock)
{
    while (!waiting_.empty() && running_.size() < kMostAtOnce) {
        std::vector<std::string> variables = std::move(waiting_.front());
        waiting_.pop_front();
        // The queue entry is moved out first so it outlives the spawn, and the lock is released so
        // Raise and Counts never wait on a slow start.
        lock.unlock();
        int error = 0;
        const pid_t pid = Spawn(program_, variables, error);
        lock.lock();
        if (pid > 0) {
            ++counts_.Started;
            running_.push_back(pid);
        } else {
            ++counts_.NotStarted;
            if (!startError_) {
                startError_ = error;
            }
        }
    }
}

void LimitAlarms::ReapEnded()
{
    std::erase_if(running_, [this](pid_t pid) {
        int status = 0;
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == 0) {
            return false;
        }
        // A failed waitpid, an end by a signal and a non-zero exit all count as failed; in each
        // case the pid leaves the running list.
        if (ended < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            ++counts_.Failed;
        }
        return true;
    });
}

}  // namespace corvane
