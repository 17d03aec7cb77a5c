// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/live/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

// Passed to posix_spawnp so the program gets this process's environment, including any variable a
// test has set with setenv.
extern char** environ;

namespace corvane::testing {
namespace {

constexpr std::chrono::milliseconds kPollInterval{20};
constexpr std::chrono::milliseconds kKillWait{5000};

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& arguments, const std::string& stdinPath,
                           const std::string& stdoutPath, const std::string& stderrPath)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int pipeEnds[2] = {-1, -1};
    if (stdinPath.empty()) {
        // O_CLOEXEC keeps the write end out of the child; if the child inherited it, it would hold
        // its own input open and never see end of file. The dup2 onto STDIN_FILENO gives the child
        // a read end without the flag.
        if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
            // On failure pid_ stays -1, so Started() returns false.
            return;
        }
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], STDIN_FILENO);
        input_ = pipeEnds[1];
        // A program that has stopped reading must fail the write, not end the test.
        ::signal(SIGPIPE, SIG_IGN);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, stdinPath.c_str(), O_RDONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, stdoutPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderrPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The pointers refer into `arguments`, which outlives the spawn call.
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    // The program starts with the signals a shell gives it, whatever this
    // process ignores.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    // Ignored signals stay ignored across exec, so SIGPIPE, ignored in this process, is reset to
    // its default for the child.
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    if (::posix_spawnp(&pid_, argv[0], &actions, &attributes, argv.data(), environ) != 0) {
        pid_ = -1;
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the read end is closed so only the child holds it. Once the child
    // exits, writes fail with EPIPE instead of filling the pipe.
    if (pipeEnds[0] >= 0) {
        ::close(pipeEnds[0]);
    }
}

ChildProcess::~ChildProcess()
{
    // Closing the input first lets a child that reads standard input see its end. A child not yet
    // reaped is then killed and waited for, up to kKillWait.
    CloseInput();
    if (pid_ > 0 && !status_) {
        ::kill(pid_, SIGKILL);
        Wait(kKillWait);
    }
}

bool ChildProcess::WriteInput(std::span<const std::uint8_t> bytes)
{
    // A partial write advances the span, and EINTR retries the write. Any other failure, such as
    // EPIPE from a child that stopped reading, returns false. With no pipe, only an empty span
    // returns true.
    while (!bytes.empty() && input_ >= 0) {
        const ssize_t written = ::write(input_, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return bytes.empty();
}

void ChildProcess::CloseInput()
{
    if (input_ >= 0) {
        ::close(input_);
        input_ = -1;
    }
}

void ChildProcess::Signal(int signal)
{
    // A reaped child is not signalled, since its pid may already belong to another process.
    if (pid_ > 0 && !status_) {
        ::kill(pid_, signal);
    }
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds timeout)
{
    if (status_ || pid_ <= 0) {
        return status_;
    }
    const auto until = std::chrono::steady_clock::now() + timeout;
    // The do–while checks at least once, so a zero timeout still reaps a child that has ended. The
    // status is kept, and later calls return it without waiting.
    do {
        int raw = 0;
        if (::waitpid(pid_, &raw, WNOHANG) == pid_) {
            status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
            return status_;
        }
        std::this_thread::sleep_for(kPollInterval);
    } while (std::chrono::steady_clock::now() < until);
    return std::nullopt;
}

}  // namespace corvane::testing
