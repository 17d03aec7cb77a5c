// SPDX-License-Identifier: GPL-3.0-or-later
// A program started by a test, with its output in files and its standard
// input from a file or a pipe the test writes; ended by its pid when the
// test is done with it, whatever happened.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace corvane::testing {

class ChildProcess {
public:
    // `stdinPath` empty: standard input is a pipe written with WriteInput().
    ChildProcess(const std::vector<std::string>& arguments, const std::string& stdinPath,
                 const std::string& stdoutPath, const std::string& stderrPath);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    // False when the program no longer reads its input.
    bool WriteInput(std::span<const std::uint8_t> bytes);
    void CloseInput();
    void Signal(int signal);
    // The exit status once the program ends within `timeout`; -1 for an end
    // by a signal; nullopt while it still runs.
    std::optional<int> Wait(std::chrono::milliseconds timeout);

private:
    pid_t pid_ = -1;
    int input_ = -1;
    std::optional<int> status_;
};

}  // namespace corvane::testing
