// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/start_options.h"

#include <algorithm>

#include "output/product_info.h"

namespace corvane {
namespace {

// Arguments after "--" are always taken as logs, even when they begin with '-'.
constexpr const char* kEndOfOptions = "--";

bool IsOneOf(const std::string& argument, std::initializer_list<const char*> names)
{
    return std::any_of(names.begin(), names.end(),
                       [&argument](const char* name) { return argument == name; });
}

// A lone "-" is not an option, so it passes as a log name.
bool IsOption(const std::string& argument) { return argument.size() > 1 && argument[0] == '-'; }

}  // namespace

StartOptions ParseStartOptions(const std::vector<std::string>& arguments)
{
    using Action = StartOptions::Action;
    // Only the arguments before "--" can be options.
    const auto optionsEnd = std::find(arguments.begin(), arguments.end(), kEndOfOptions);
    // Only arguments before "--" are searched, so a "--help" placed after it counts as a log.
    const auto asked = [&](std::initializer_list<const char*> names) {
        return std::any_of(arguments.begin(), optionsEnd, [names](const std::string& argument) {
            return IsOneOf(argument, names);
        });
    };
    // Help is checked before version and before any error, so "x --version --help" prints help.
    if (asked({"--help", "-h"})) {
        return {Action::PrintHelp, {}, {}};
    }
    if (asked({"--version"})) {
        return {Action::PrintVersion, {}, {}};
    }

    std::vector<std::string> logs;
    for (auto it = arguments.begin(); it != arguments.end(); ++it) {
        // The first "--" is skipped; a later "--" is collected as a log.
        if (it == optionsEnd) {
            continue;
        }
        // The first argument before "--" that looks like an option stops parsing with an error
        // naming it.
        if (it < optionsEnd && IsOption(*it)) {
            return {Action::UsageError, {}, "unknown option " + *it};
        }
        logs.push_back(*it);
    }
    // For example, "a.kss b.kss" fails, and so does "-- a b".
    if (logs.size() > 1) {
        return {Action::UsageError, {}, "only one log can be opened at start"};
    }
    // With no log, the path is empty and the window opens without decoding anything.
    return {Action::OpenWindow, logs.empty() ? std::string() : logs.front(), {}};
}

std::string StartUsage()
{
    return "usage: corvane [LOG]\n"
           "\n"
           "Opens the Corvane window for PACSAT boot loader telemetry in KISS logs;\n"
           "with LOG, decodes LOG at start as \"File\" / \"Open\" would.\n"
           "\n"
           "  --help     show this text\n"
           "  --version  show the version\n"
           "\n"
           "Qt's options (-platform NAME, -style NAME, ...) are taken as well.\n"
           "Exit status: 0 when the window ends normally, 2 on a usage error.\n";
}

std::string StartVersion() { return std::string("corvane ") + kVersionText + "\n"; }

}  // namespace corvane
