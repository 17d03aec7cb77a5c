// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of the window program: `corvane [LOG]`, `--help` and
// `--version`; the options of a live session at start (`--connect SOURCE`
// and its companions) are collected as given, for ParseConnectArguments to
// check. Parsing
// needs no Qt application, so help and version are answered before any
// window system is reached.
#pragma once

#include <string>
#include <vector>

namespace corvane {

inline constexpr int kStartUsageStatus = 2;

// An option as the command line gives it: its name, and its value when it
// takes one.
struct GivenOption {
    std::string Name;
    std::string Value;
};

struct StartOptions {
    enum class Action { OpenWindow, PrintHelp, PrintVersion, UsageError };

    Action What = Action::OpenWindow;
    std::string Log;    // the log to decode at start; empty for none
    std::string Error;  // what is wrong with the command line, for UsageError
    // The options of a live session, in their order on the line.
    std::vector<GivenOption> Connect;
    // The option of a live session that ends the options without its value;
    // empty when none does.
    std::string ValueMissing;
    // --resync: logs (and a followed log) are framed as a live link is.
    bool Resync = false;
    // --definition FILE: the spacecraft definition for this start; empty for
    // the one the settings keep.
    std::string Definition{};
    // --on-limit PROGRAM: the alarm program for this start; empty for the
    // one the settings keep.
    std::string OnLimit{};
    // --sids URL (repeatable): the servers frames are shared with for this
    // start, in place of the ones the settings keep.
    std::vector<std::string> Sids{};
    // --archive=FILE: the pass archive the window uses; empty for the one
    // the environment names.
    std::string Archive{};
};

// Reads the arguments after the program name. `--help` and `--version` win
// over everything else on the line, so they are answered even beside
// options the toolkit takes out later.
StartOptions ParseStartOptions(const std::vector<std::string>& arguments);

// The arguments without the options the toolkit takes itself (`-platform
// NAME`, `-style=NAME`, `--reverse`, ...), so that the rest can be checked
// before any window system is reached.
std::vector<std::string> WithoutToolkitOptions(const std::vector<std::string>& arguments);

std::string StartUsage();
std::string StartVersion();

}  // namespace corvane
