// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/common/start_options.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "output/product_info.h"
#include "runs/live_arguments.h"

namespace corvane {
namespace {

// Only the first "--" ends the options: in ParseStartOptions, a later "--" is taken as an ordinary
// argument, a log name.
constexpr const char* kEndOfOptions = "--";
// The source of a live session at start; its companions are the live
// options the window takes.
constexpr const char* kConnect = "--connect";
constexpr const char* kResync = "--resync";
constexpr const char* kDefinition = "--definition";
constexpr const char* kOnLimit = "--on-limit";
constexpr const char* kSids = "--sids";
// A prefix: the file follows "=" in the same argument, never as the next argument.
constexpr std::string_view kArchiveIs = "--archive=";

// Names must match whole; a prefix such as "--conn" matches nothing.
bool IsOneOf(const std::string& argument, std::initializer_list<const char*> names)
{
    return std::any_of(names.begin(), names.end(),
                       [&argument](const char* name) { return argument == name; });
}

// A lone "-" has one character, so it is no option and counts as a plain argument.
bool IsOption(const std::string& argument) { return argument.size() > 1 && argument[0] == '-'; }

// The toolkit's own options, written with one dash or two: those that take
// a value (as the next argument, or after "=") and those that do not.
constexpr std::array<std::string_view, 14> kToolkitOptionsWithValue{
    "platform",    "platformpluginpath", "platformtheme", "plugin",    "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "session",       "style",     "stylesheet",
    "display",     "geometry",           "qmljsdebugger", "fontengine"};
// These toolkit options take no value, so the next argument always stays.
constexpr std::array<std::string_view, 4> kToolkitFlags{"reverse", "widgetcount", "nograb",
                                                        "dograb"};

// The option's name without its dashes and any "=value".
std::string_view BareName(std::string_view argument)
{
    // One or two leading dashes are dropped and "=value" is cut off: "--style=fusion" gives
    // "style" and "-platform" gives "platform".
    argument.remove_prefix(argument.starts_with("--") ? 2 : 1);
    return argument.substr(0, argument.find('='));
}

// A template, so the arrays of 14 and of 4 names share one lookup.
template <std::size_t N>
bool Names(const std::array<std::string_view, N>& names, std::string_view name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

// Each argument is seen once and the kept ones stay in their order; "--" itself and everything
// after it are kept untouched, so ParseStartOptions still finds them.
std::vector<std::string> WithoutToolkitOptions(const std::vector<std::string>& arguments)
{
    std::vector<std::string> rest;
    const auto optionsEnd = std::find(arguments.begin(), arguments.end(), kEndOfOptions);
    for (auto it = arguments.begin(); it != arguments.end(); ++it) {
        if (it >= optionsEnd || !IsOption(*it)) {
            rest.push_back(*it);
            continue;
        }
        const std::string_view name = BareName(*it);
        // A value written after "=" in the same argument means the next argument is not its value.
        const bool inlineValue = it->find('=') != std::string::npos;
        if (Names(kToolkitOptionsWithValue, name)) {
            // A toolkit option that takes a value swallows the next argument unless there is none
            // or it is "--": "-style fusion log.kss" leaves only "log.kss".
            if (!inlineValue && std::next(it) != optionsEnd) {
                ++it;
            }
        } else if (!Names(kToolkitFlags, name)) {
            rest.push_back(*it);
        }
    }
    return rest;
}

StartOptions ParseStartOptions(const std::vector<std::string>& arguments)
{
    using Action = StartOptions::Action;
    // Only the arguments before "--" can be options.
    const auto optionsEnd = std::find(arguments.begin(), arguments.end(), kEndOfOptions);
    // Help and version are looked for among all arguments before "--" before anything else is
    // checked, so "--bogus --help" prints help rather than a usage error.
    const auto asked = [&](std::initializer_list<const char*> names) {
        return std::any_of(arguments.begin(), optionsEnd, [names](const std::string& argument) {
            return IsOneOf(argument, names);
        });
    };
    // Help is checked first, so it wins when both help and version are given.
    if (asked({"--help", "-h"})) {
        // The braces fill What, Log, Error, Connect and ValueMissing in that order; the later
        // fields keep their defaults.
        return {Action::PrintHelp, {}, {}, {}, {}};
    }
    if (asked({"--version"})) {
        return {Action::PrintVersion, {}, {}, {}, {}};
    }

    StartOptions options;
    std::vector<std::string> logs;
    bool connect = false;
    for (auto it = arguments.begin(); it != arguments.end(); ++it) {
        const bool option = it < optionsEnd && IsOption(*it);
        // The "--" itself is skipped; the arguments after it have `option` false and fall through
        // to the logs.
        if (it == optionsEnd) {
            continue;
        }
        if (option && *it == kResync) {
            options.Resync = true;
            continue;
        }
        if (option && *it == kDefinition) {
            // Here the next argument is taken as the file even when it is empty or begins with a
            // dash.
            if (std::next(it) == optionsEnd) {
                return {Action::UsageError, {}, "--definition needs a file", {}, {}};
            }
            options.Definition = *++it;
            continue;
        }
        if (option && it->starts_with(kArchiveIs)) {
            // "--archive=pass.sqlite" gives "pass.sqlite"; "--archive=" alone leaves nothing and
            // is refused.
            options.Archive = it->substr(kArchiveIs.size());
            if (options.Archive.empty()) {
                return {Action::UsageError, {}, "--archive= needs a file", {}, {}};
            }
            continue;
        }
        if (option && *it == kOnLimit) {
            // An empty next argument is refused as well as a missing one.
            if (std::next(it) == optionsEnd || std::next(it)->empty()) {
                return {Action::UsageError, {}, "--on-limit needs a program", {}, {}};
            }
            options.OnLimit = *++it;
            continue;
        }
        if (option && *it == kSids) {
            if (std::next(it) == optionsEnd || std::next(it)->empty()) {
                return {Action::UsageError, {}, "--sids needs a server's URL", {}, {}};
            }
            // Each --sids appends a server, so the servers keep their order on the line.
            options.Sids.push_back(*++it);
            continue;
        }
        // The live options are looked up as for an attended session; a flag the lookup knows is
        // recorded with an empty value.
        const LiveOption* live = option ? FindLiveOption(*it, /*unattended=*/false) : nullptr;
        if (live != nullptr && !live->TakesValue) {
            options.Connect.push_back({*it, {}});
            continue;
        }
        // --connect and the live options that take a value pair with the next argument, even one
        // that begins with a dash.
        if (option && (*it == kConnect || live != nullptr)) {
            // Only --connect itself is remembered, since only it forbids a log.
            connect = connect || *it == kConnect;
            // A missing value is for ParseConnectArguments to report.
            if (std::next(it) == optionsEnd) {
                // Only the argument just before the end or before "--" can get here, so at most
                // one name is kept, and nothing for it goes into Connect.
                options.ValueMissing = *it;
            } else {
                options.Connect.push_back({*it, *std::next(it)});
                ++it;
            }
            continue;
        }
        // Any other dashed argument before "--" is refused by name, such as "unknown option
        // --foo".
        if (option) {
            return {Action::UsageError, {}, "unknown option " + *it, {}, {}};
        }
        // Plain arguments, and each argument after "--", are candidates for the log.
        logs.push_back(*it);
    }
    // "a.kss b.kss" is refused here, before the check against --connect, so this error comes first
    // when both apply.
    if (logs.size() > 1) {
        return {Action::UsageError, {}, "only one log can be opened at start", {}, {}};
    }
    // A live option without --connect still allows a log; only --connect itself rules one out.
    if (connect && !logs.empty()) {
        return {Action::UsageError, {}, "a log cannot be opened beside --connect", {}, {}};
    }
    if (!logs.empty()) {
        options.Log = logs.front();
    }
    // What stays OpenWindow; the fields no option set keep their empty defaults.
    return options;
}

// The exit status of 2 the text gives is kStartUsageStatus.
std::string StartUsage()
{
    return "usage: corvane [LOG]\n"
           "       corvane --resync [LOG]\n"
           "       corvane --definition FILE [LOG]\n"
           "       corvane --on-limit PROGRAM [LOG]\n"
           "       corvane --archive=FILE [LOG]\n"
           "       corvane --sids URL [--sids URL ...] [LOG]\n"
           "       corvane --connect SOURCE [--record-dir DIR] [--init TEXT] [--kiss-exit]\n"
           "               [--reconnect-after SECONDS] [--stale-after SECONDS] [--resync]\n"
           "\n"
           "Opens the Corvane window for PACSAT boot loader telemetry in KISS logs;\n"
           "with LOG, decodes LOG at start as \"File\" / \"Open\" would; with --connect,\n"
           "starts a live session with the window.\n"
           "\n"
           "  --connect SOURCE  tcp:HOST:PORT, serial:DEVICE[:BAUD] or follow:FILE\n"
           "  --record-dir DIR  folder for the recordings (default: the current folder)\n"
           "  --init TEXT       serial: sent on every open, \\r for CR (\"KISS ON\\r\")\n"
           "  --kiss-exit       serial: send the KISS exit bytes C0 FF C0 on close\n"
           "  --reconnect-after SECONDS  drop a silent link after this long without a\n"
           "                    byte and reach the source again\n"
           "  --resync          frame logs (and a followed log) as a live link is framed:\n"
           "                    every FEND ends a frame and opens the next\n"
           "  --definition FILE decode by this spacecraft definition (YAML) for this\n"
           "                    start, instead of the one Settings keeps\n"
           "  --on-limit PROGRAM start PROGRAM (no arguments, no shell) for each limit\n"
           "                    event of a live session, the event in CORVANE_*\n"
           "                    variables; for this start, instead of the one\n"
           "                    Settings / Alarms keeps\n"
           "  --archive=FILE    the pass archive the window uses (a file, or a\n"
           "                    postgresql://USER@HOST:PORT/DB server), in place of the\n"
           "                    one CORVANE_ARCHIVE names or the default\n"
           "                    ($XDG_DATA_HOME/corvane/archive.sqlite)\n"
           "  --sids URL        share the satellite's frames with this telemetry server\n"
           "                    (repeatable) for this start, in place of the servers\n"
           "                    Settings / Share Frames keeps; the station's place\n"
           "                    and your call sign come from the window\n"
           "  --stale-after SECONDS  a channel with no sample for this long is marked\n"
           "                    stale (default: Settings / Alarms, 300)\n"
           "  --help            show this text\n"
           "  --version         show the version\n"
           "\n"
           "Qt's options (-platform NAME, -style NAME, ...) are taken as well.\n"
           "Exit status: 0 when the window ends normally, 2 on a usage error.\n";
}

// Like the usage text, it ends in a newline.
std::string StartVersion() { return std::string("corvane ") + kVersionText + "\n"; }

}  // namespace corvane
