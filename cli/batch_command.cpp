// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/batch_command.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <variant>

#include "cli/alarm_texts.h"
#include "cli/archive_batch.h"
#include "cli/archive_texts.h"
#include "cli/frame_report.h"
#include "cli/json_report.h"
#include "cli/live_command.h"
#include "cli/share_options.h"
#include "cli/statistics_text.h"
#include "decode/telemetry_decoder.h"
#include "definition/definition_file.h"
#include "io/serial_source.h"
#include "model/cp1252.h"
#include "model/telemetry_store.h"
#include "output/product_info.h"
#include "output/settings_file.h"
#include "runs/decode_run.h"
#include "runs/limit_alarms.h"
#include "runs/live_arguments.h"
#include "runs/pass_import.h"
#include "runs/run_host.h"
#include "runs/run_texts.h"

namespace corvane {
namespace {

// Prefix of every complaint line and of the version line.
constexpr std::string_view kProgram = "corvane-decode";

// Printed together with kShareUsage and kUsageTail, in that order, for --help and after every
// usage error.
constexpr const char* kUsage =
    "usage: corvane-decode [--no-tlm] [--call-sign TEXT] [--json] [--frames]\n"
    "                      [--pcap FILE] [--definition FILE] [--on-limit PROGRAM]\n"
    "                      [--archive | --archive=FILE] [--resync]\n"
    "                      [--sids URL --station-location PLACE [--norad-id N]] LOG...\n"
    "       corvane-decode --live SOURCE [--record-dir DIR] [--init TEXT] [--kiss-exit]\n"
    "                      [--duration SECONDS] [--idle SECONDS] [--reconnect-after SECONDS]\n"
    "                      [--status-every SECONDS] [--json] [--frames] [--pcap FILE]\n"
    "                      [--no-tlm] [--call-sign TEXT] [--resync] [--definition FILE]\n"
    "                      [--on-limit PROGRAM] [--stale-after SECONDS]\n"
    "                      [--sids URL --station-location PLACE [--norad-id N]]\n"
    "\n"
    "Decodes the PACSAT boot loader telemetry in each KISS log, in order.\n"
    "Writes LOG's TLM table (.csv) and summary (.info) beside it unless --no-tlm.\n"
    "With --live, decodes KISS frames as they arrive from a TNC's KISS TCP port,\n"
    "a serial TNC or standard input (-), records them in a new\n"
    "corvane-YYYYMMDD-HHMMSS.kss and writes its TLM table and summary beside it\n"
    "when the session ends; a log still being written (follow:) is decoded in\n"
    "place, its files beside it.\n"
    "\n"
    "  --no-tlm          write no output files\n"
    "  --call-sign TEXT  call sign for the TLM rows (default: the first line of\n"
    "                    corvane.ini in the current directory, else QX7ZB)\n"
    "  --json            print one JSON object per log instead of statistics;\n"
    "                    live: one line per record as it is decoded, then the\n"
    "                    session's object\n"
    "  --live SOURCE     decode live from tcp:HOST:PORT, serial:DEVICE[:BAUD]\n"
    "                    (1200 to 115200, default 9600, 8N1), follow:FILE or -\n"
    "                    (standard input)\n"
    "  --init TEXT       serial: sent on every open, \\r for CR (\"KISS ON\\r\")\n"
    "  --kiss-exit       serial: send the KISS exit bytes C0 FF C0 on close\n"
    "  --record-dir DIR  folder for the recordings (default: the current folder)\n"
    "  --duration SECONDS  end the live session after this long\n"
    "  --idle SECONDS    end the live session after this long without a byte\n"
    "  --reconnect-after SECONDS  drop a silent link after this long without a\n"
    "                    byte and reach the source again\n"
    "  --status-every SECONDS  print how the session stands on stderr (with\n"
    "                    --json also a status line on stdout) this often\n"
    "  --frames          before each log's JSON object, print one JSON line per\n"
    "                    frame: its place, bytes, AX.25 addresses and what the\n"
    "                    decoder did with it (implies --json); live: as each\n"
    "                    frame is decoded, its place in the session's recording\n"
    "  --pcap FILE       write every frame of every log (or live session) to\n"
    "                    FILE, a capture file (link type 202, AX.25 with a KISS\n"
    "                    header)\n"
    "  --resync          frame logs (and a followed log) as a live link is framed:\n"
    "                    every FEND ends a frame and opens the next\n"
    "  --definition FILE decode by this spacecraft definition (YAML: names,\n"
    "                    units, calibrations, lamp labels, limits) instead of\n"
    "                    the built-in one\n"
    "  --on-limit PROGRAM start PROGRAM (no arguments, no shell) for each limit\n"
    "                    event, the event in CORVANE_CHANNEL, CORVANE_NAME,\n"
    "                    CORVANE_STATE, CORVANE_PREVIOUS, CORVANE_VALUE,\n"
    "                    CORVANE_UNIT and CORVANE_TIMESTAMP; at most 4 run at\n"
    "                    once, and all have ended before corvane-decode exits\n"
    "  --archive         keep each decoded log as a pass in the archive that\n"
    "                    CORVANE_ARCHIVE names, else\n"
    "                    $XDG_DATA_HOME/corvane/archive.sqlite; --archive=FILE\n"
    "                    names the archive (see corvane-archive); live: each\n"
    "                    recording is a pass, written as it arrives\n"
    "  --stale-after SECONDS  live: a channel with no sample for this long is\n"
    "                    stale (default 300), said on stderr (and with --json\n"
    "                    as a stale line on stdout)\n";

// After the sharing options.
constexpr const char* kUsageTail =
    "  --help            show this text\n"
    "  --version         show the version\n"
    "\n"
    "A live session also ends at the end of standard input and on SIGINT,\n"
    "SIGTERM or SIGHUP, and starts a new recording whenever a table is full or\n"
    "writing works again after a recording failed (tried every 5 s). Its files\n"
    "appear with its first byte; every line on stderr starts with its UTC time.\n"
    "\n"
    "Exit status: 0 every log decoded completely (live: the source was reached\n"
    "and every file written), 1 a run failed (live: also standard output\n"
    "failing or a device that is no serial port, or a server refusing a frame\n"
    "for good), 2 usage error. Frames that still wait for a server are no\n"
    "failure: they go with the next run.\n";

struct Options {
    bool writeTlm = true;
    bool json = false;
    bool frames = false;
    bool resync = false;
    // Absent when the option was not given; the same holds for the next two.
    std::optional<std::string> pcapPath;
    std::optional<std::string> definitionPath;
    std::optional<std::string> onLimit;
    // --archive (empty: the archive the environment names) or --archive=FILE.
    std::optional<std::string> archive;
    bool callSignGiven = false;
    // Meaningful only when callSignGiven is set; otherwise the call sign comes from the settings
    // file.
    std::string callSign;
    std::vector<std::string> logs;
    // The --live source text, parsed into a source only when the session starts.
    std::optional<std::string> live;
    LiveArguments liveArguments;
    // Set by any option FindLiveOption recognises, so they can be refused without --live.
    bool liveOptionGiven = false;
    ShareArguments share;
};

// Stands in for the window: no pointer, no events; the address box is kept
// from one log to the next as the window keeps it.
class BatchHost final : public RunHost {
public:
    // Keeps the TLM switch and call sign that the RunHost queries return for every log.
    BatchHost(bool writeTlm, std::string callSign)
        : writeTlm_(writeTlm), callSign_(std::move(callSign))
    {
    }

    bool WriteTlm() const override { return writeTlm_; }
    std::string CallSign() const override { return callSign_; }
    // Nothing to show while a log decodes and no way to stop it.
    bool WantsFrameProgress() const override { return false; }
    // The address box goes back to empty when a log opens. It becomes the status address once
    // status frames are seen, and the run's outcome words replace it at the end.
    void LogOpened() override { address_.clear(); }
    void StatusFramesSeen() override { address_ = kStatusAddressText; }
    void RunEnded(const RunResult& result) override
    {
        // An empty outcome leaves the box as the hooks above left it, so a clean run keeps the
        // status address or the empty text.
        if (std::string words = OutcomeText(result); !words.empty()) {
            address_ = std::move(words);
        }
    }

    // Read after each log for its JSON report. Nothing but LogOpened clears it, so it holds
    // whatever the hooks last left.
    const std::string& Address() const { return address_; }

private:
    bool writeTlm_;
    std::string callSign_;
    std::string address_;
};

// Help and Version end parsing where they appear. An option after them is never checked, while a
// bad option before them wins as an Error.
enum class Parse { Run, Help, Version, Error };

constexpr const char* kLive = "--live";
constexpr const char* kArchive = "--archive";
constexpr const char* kArchiveIs = "--archive=";

// Fills options in one pass over the arguments, writing the reason into error when the result is
// Error. The cross-option checks run only at the end, so argument order matters only for which
// error is reported first.
Parse ParseArguments(const std::vector<std::string>& arguments, Options& options,
                     std::string& error)
{
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Positional arguments are logs. That covers anything after "--", an empty argument, and a
        // lone "-"; for example, "--json" after "--" is a log name.
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            options.logs.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help" || argument == "-h") {
            return Parse::Help;
        } else if (argument == "--version") {
            return Parse::Version;
        } else if (argument == "--no-tlm") {
            options.writeTlm = false;
        } else if (argument == "--json") {
            options.json = true;
        } else if (argument == kLive) {
            // A value-taking option in last place is refused before ++i could read past the end;
            // the same guard recurs below.
            if (i + 1 == arguments.size()) {
                error = argument + " needs a value";
                return Parse::Error;
            }
            options.live = arguments[++i];
        } else if (const LiveOption* live = FindLiveOption(argument, /*unattended=*/true)) {
            if (live->TakesValue && i + 1 == arguments.size()) {
                error = argument + " needs a value";
                return Parse::Error;
            }
            options.liveOptionGiven = true;
            // The view points into the arguments vector, which outlives the parse; options without
            // a value get an empty view.
            const std::string_view value = live->TakesValue ? arguments[++i] : std::string_view();
            // A refused value ends parsing with the live-argument error's own words.
            if (const auto refused = TakeLiveOption(*live, value, options.liveArguments)) {
                error = LiveArgumentErrorText(*refused);
                return Parse::Error;
            }
        } else if (argument == "--resync") {
            options.resync = true;
            // Sets both the batch flag and the live loop's flag, so one option covers logs and a
            // live or followed source.
            options.liveArguments.Loop.Resync = true;
        } else if (argument == "--frames") {
            options.frames = true;
            // --frames forces JSON output, and no later option turns it off.
            options.json = true;
        } else if (argument == "--pcap") {
            if (i + 1 == arguments.size()) {
                error = "--pcap needs a file";
                return Parse::Error;
            }
            options.pcapPath = arguments[++i];
        } else if (argument == "--definition") {
            if (i + 1 == arguments.size()) {
                error = "--definition needs a file";
                return Parse::Error;
            }
            options.definitionPath = arguments[++i];
        } else if (argument == kArchive) {
            // The environment is consulted at parse time. A later --archive or --archive= replaces
            // the value, so the last one wins.
            options.archive = ArchiveLocationFromEnvironment();
        } else if (argument.starts_with(kArchiveIs)) {
            options.archive = argument.substr(std::string_view(kArchiveIs).size());
            // "--archive=" with nothing after it is an error rather than an empty file name.
            if (options.archive->empty()) {
                error = "--archive= needs a file";
                return Parse::Error;
            }
        } else if (argument == "--on-limit") {
            // Unlike the other value options, an empty program is refused as well as a missing
            // one.
            if (i + 1 == arguments.size() || arguments[i + 1].empty()) {
                error = "--on-limit needs a program";
                return Parse::Error;
            }
            options.onLimit = arguments[++i];
        } else if (argument == "--call-sign") {
            if (i + 1 == arguments.size()) {
                error = "--call-sign needs a value";
                return Parse::Error;
            }
            // The value is passed through Utf8ToCp1252 before it is kept; a call sign from the
            // settings file is not.
            options.callSign = Utf8ToCp1252(arguments[++i]);
            options.callSignGiven = true;
        } else if (const ShareTake taken = TakeShareOption(arguments, i, options.share, error);
                   taken != ShareTake::NotMine) {
            // TakeShareOption writes error itself when it refuses; an option it accepts needs
            // nothing more here.
            if (taken == ShareTake::Error) {
                return Parse::Error;
            }
        } else {
            error = "unknown option " + argument;
            return Parse::Error;
        }
    }
    // Station options without any --sids server are refused.
    if (options.share.StationGiven && options.share.Servers.empty()) {
        error = "--station-location, --norad-id and the --sids- options need --sids";
        return Parse::Error;
    }
    // A live session reads its source, so any log given with --live is a usage error.
    if (options.live && !options.logs.empty()) {
        error = "--live takes no log";
        return Parse::Error;
    }
    if (!options.live && options.liveOptionGiven) {
        error =
            "--record-dir, --duration, --idle, --reconnect-after, --status-every, "
            "--stale-after, --init and --kiss-exit need --live";
        return Parse::Error;
    }
    // Without --live at least one log is required. Together with the check above, exactly one kind
    // of input is used.
    if (!options.live && options.logs.empty()) {
        error = "no log given";
        return Parse::Error;
    }
    return Parse::Run;
}

// Joins the supported rates with ", "; for example, rates 1200 and 9600 give "1200, 9600". It
// returns empty text when there are none.
std::string SupportedRatesText()
{
    std::string text;
    for (const int rate : SupportedBaudRates()) {
        text += (text.empty() ? "" : ", ") + std::to_string(rate);
    }
    return text;
}

// Only an unsupported baud rate gets its own words; any other refusal names the accepted forms and
// repeats the source as typed.
std::string LiveSourceErrorText(const LiveSourceError& error, const std::string& source)
{
    if (error.Problem == LiveSourceProblem::UnsupportedBaudRate) {
        return "the serial port cannot be set to " + std::to_string(error.BaudRate) +
               " baud; it takes " + SupportedRatesText();
    }
    return "--live needs tcp:HOST:PORT, serial:DEVICE[:BAUD], follow:FILE or -, not " + source;
}

// The session of --live; a usage error for a source it does not name.
int RunLive(const Options& options, const SpacecraftDefinition& definition,
            const std::string& callSign, const std::optional<SharingSettings>& sharing,
            std::ostream& out, std::ostream& err)
{
    // The source is parsed only here, after the definition and sharing settings were accepted, so
    // those errors are reported first.
    const LiveSourceParse source = LiveSourceOf(*options.live, options.liveArguments);
    if (const auto* refused = std::get_if<LiveSourceError>(&source)) {
        err << kProgram << ": " << LiveSourceErrorText(*refused, *options.live) << '\n';
        return kExitUsage;
    }
    LiveCommandOptions live;
    // The error alternative has already returned, so the variant holds the spec at this point.
    live.Source = std::get<LiveSourceSpec>(source);
    live.Loop = options.liveArguments.Loop;
    live.Json = options.json;
    live.WriteTlm = options.writeTlm;
    live.CallSign = callSign;
    live.Frames = options.frames;
    live.PcapPath = options.pcapPath;
    live.Definition = definition;
    live.OnLimit = options.onLimit;
    live.Archive = options.archive;
    live.Sharing = sharing;
    live.ShareWaitSeconds = options.share.WaitSeconds;
    // From here the live command owns the session and its exit status; none of the log setup in
    // RunBatchCommand applies to it.
    return RunLiveCommand(live, out, err);
}

// Where a command says what went wrong: each line after its name.
struct Complaints {
    // Not owned: the viewed text must outlive this value.
    std::string_view Program;
    std::ostream& Err;

    // Returns the stream after the "PROGRAM: " prefix; the caller writes the rest of the line and
    // its newline, as in say.Line() << "no log given" << '\n'.
    std::ostream& Line() const { return Err << Program << ": "; }
};

// The decode of every log of one command: one store and decoder for all of
// them, the definition set once.
struct LogsDecode {
    // Members are built in declaration order, so store exists before decoder is constructed from
    // *store; reordering the members would hand the decoder an unbuilt store.
    LogsDecode(const SpacecraftDefinition& definition, bool writeTlm, std::string callSign)
        : host(writeTlm, std::move(callSign)),
          store(std::make_unique<TelemetryStore>()),
          decoder(*store)
    {
        // Set once here and used for every log this decode runs.
        decoder.SetDefinition(definition);
    }

    BatchHost host;
    // The tables callers read after each log; the decoder is constructed from this same object.
    std::unique_ptr<TelemetryStore> store;
    TelemetryDecoder decoder;
};

// Every frame the decoder ends goes to the frame list and to the servers,
// whichever the command asks for.
struct FrameWatchers {
    TelemetryDecoder& Decoder;
    // Null when the command asks for no frame list or capture; Sharing is null without --sids.
    FrameReport* Report;
    FrameSharing* Sharing;

    // The observer is installed only when there is a target. It receives this object's address as
    // its context, so the watchers must stay in place while the decoder can call them.
    void Watch()
    {
        if (Report != nullptr || Sharing != nullptr) {
            Decoder.SetFrameObserver(&FrameWatchers::OnFrame, this);
        }
    }

    // Callback with a context pointer: context is the FrameWatchers passed in Watch. For each
    // frame the report sees it before sharing does.
    static void OnFrame(void* context, const FrameVerdict& verdict)
    {
        const auto& watchers = *static_cast<FrameWatchers*>(context);
        if (watchers.Report != nullptr) {
            watchers.Report->Report(watchers.Decoder.Store(), verdict);
        }
        if (watchers.Sharing != nullptr) {
            watchers.Sharing->Offer(watchers.Decoder.Store(), verdict);
        }
    }
};

struct LogOutcome {
    RunResult Result;
    bool Failed = false;  // the run did not complete, or the archive failed
};

// Decodes `log`, says why when its run did not complete, and keeps it as a
// pass in `archive` when there is one.
LogOutcome DecodeLog(LogsDecode& decode, const std::string& log, ArchiveBatch* archive,
                     const Complaints& say)
{
    // Result comes from the decode, and Failed starts false.
    LogOutcome outcome{DecodeLogFile(decode.decoder, decode.host, log)};
    const RunResult& result = outcome.Result;
    // An incomplete run fails the log, and the reason, or "stopped" when there is none, follows
    // the log's name, as in "corvane-decode: a.kss: stopped".
    if (!result.IsComplete()) {
        outcome.Failed = true;
        const std::string reason = OutcomeWithErrorText(result);
        say.Line() << log << ": " << (reason.empty() ? "stopped" : reason) << '\n';
    }
    if (!result.Began) {
        // A log that was never decoded reports nothing of the one before.
        decode.decoder.ClearTables();
    }
    // Runs after the clearing above, so a log that never began reaches Keep with empty tables
    // instead of the previous log's. Keep is called for incomplete runs too, and its failure also
    // fails the log.
    if (archive && !archive->Keep(*decode.store, log, decode.host.CallSign(), result)) {
        outcome.Failed = true;
    }
    return outcome;
}

// The built-in definition, or the one in the file at `path`; nothing, and
// the reason said, when the file cannot be used.
std::optional<SpacecraftDefinition> DefinitionOf(const std::optional<std::string>& path,
                                                 const Complaints& say)
{
    // No --definition means the built-in definition, and no file is read.
    if (!path) {
        return BuiltInDefinition();
    }
    DefinitionLoad load = LoadDefinitionFile(*path);
    // When Error is empty the load is taken to hold a Definition, which is moved out.
    if (load.Error) {
        say.Line() << ErrorText(*load.Error) << '\n';
        return std::nullopt;
    }
    return std::move(*load.Definition);
}

// Every alarm program has ended before the command does; what went wrong
// with them is said.
void FinishAlarms(LimitAlarms& alarms, const Complaints& say)
{
    // Waits for every started program first, so the counts read below no longer change.
    alarms.WaitForAll();
    // A start error and the failure counts go on separate lines; either, both or neither may
    // appear.
    if (const auto error = alarms.TakeStartError()) {
        say.Line() << AlarmStartErrorText(alarms.Program(), *error) << '\n';
    }
    if (const std::string failed = AlarmFailuresText(alarms.Program(), alarms.Counts());
        !failed.empty()) {
        say.Line() << failed << '\n';
    }
}

// Reads the first line of the settings file in the current directory and falls back to
// kDefaultCallSign when ReadSettingsLine gives nothing.
std::string DefaultCallSign()
{
    const std::string path =
        (std::filesystem::path(CurrentDirectory()) / kSettingsFileName).string();
    return ReadSettingsLine(path).value_or(kDefaultCallSign);
}

}  // namespace

// Parses the arguments, loads the definition and checks sharing, then either hands over to the
// live session or decodes each log in turn. For logs it sets up the frame report, watchers, alarms
// and archive, decodes and reports each log, then finishes the archive, alarms, capture and
// sharing. Each failure lowers the status, but the remaining steps still run.
int RunBatchCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    const Complaints say{kProgram, err};
    Options options;
    std::string error;
    switch (ParseArguments(arguments, options, error)) {
        // Help and version go to standard output and count as success.
        case Parse::Help: out << kUsage << kShareUsage << kUsageTail; return kExitAllComplete;
        case Parse::Version:
            out << kProgram << ' ' << kVersionText << '\n';
            return kExitAllComplete;
        case Parse::Error:
            // A usage error goes to standard error with the full usage after it.
            say.Line() << error << '\n' << kUsage << kShareUsage << kUsageTail;
            return kExitUsage;
        case Parse::Run: break;
    }

    // Before any log is opened or any file written.
    const std::optional<SpacecraftDefinition> definition =
        DefinitionOf(options.definitionPath, say);
    // An unusable definition file is a usage error; no log has been opened and no file written
    // yet.
    if (!definition) {
        return kExitUsage;
    }
    const std::string callSign = options.callSignGiven ? options.callSign : DefaultCallSign();
    std::optional<SharingSettings> sharingSettings;
    // Checked before the live branch, so both modes refuse bad sharing options the same way before
    // any source is opened.
    if (!options.share.Servers.empty()) {
        auto settings = SharingSettingsFor(options.share, *definition, callSign);
        if (const auto* refused = std::get_if<std::string>(&settings)) {
            say.Line() << *refused << '\n';
            return kExitUsage;
        }
        sharingSettings = std::move(std::get<SharingSettings>(settings));
    }
    if (options.live) {
        return RunLive(options, *definition, callSign, sharingSettings, out, err);
    }
    // One decoder and store serve all logs in turn; the reports below read the store as each log
    // leaves it.
    LogsDecode decode(*definition, options.writeTlm, callSign);
    // Set once for the whole run; without --resync the decoder keeps its own default framing.
    if (options.resync) {
        decode.decoder.SetFraming(Framing::Resync);
    }
    std::optional<FrameSharing> sharing;
    if (sharingSettings) {
        sharing.emplace(std::move(*sharingSettings));
    }
    std::optional<FrameReport> frameReport;
    // Built for --frames, --pcap or both; with only --pcap it gets no output stream.
    if (options.frames || options.pcapPath) {
        frameReport.emplace(options.frames ? &out : nullptr);
        // A capture file that cannot be opened stops the command before any log is decoded, with a
        // run failure rather than a usage error.
        if (options.pcapPath && !frameReport->OpenCapture(*options.pcapPath)) {
            say.Line() << CannotWriteText(*options.pcapPath) << '\n';
            return kExitRunFailed;
        }
    }
    // Neither optional is re-emplaced below, so these pointers stay valid while the watchers live,
    // which is past the last decode.
    FrameWatchers watchers{decode.decoder, frameReport ? &*frameReport : nullptr,
                           sharing ? &*sharing : nullptr};
    watchers.Watch();
    std::optional<LimitAlarms> alarms;
    if (options.onLimit) {
        alarms.emplace(*options.onLimit);
    }
    int status = kExitAllComplete;
    // An archive that cannot be used leaves the logs' own decode and files
    // as they would be without it; the exit status tells.
    std::optional<ArchiveBatch> archive;
    // emplace returns the new batch, so it is built and opened in one step. The optional stays
    // engaged even when Open fails, and the failure is kept in status.
    if (options.archive && !archive.emplace(kProgram, err).Open(*options.archive)) {
        status = kExitRunFailed;
    }
    const TelemetryStore& store = *decode.store;
    for (const std::string& log : options.logs) {
        if (frameReport) {
            // Called before each log's decode, ahead of its first frame.
            frameReport->LogStarted();
        }
        const LogOutcome decoded = DecodeLog(decode, log, archive ? &*archive : nullptr, say);
        const RunResult& result = decoded.Result;
        if (decoded.Failed) {
            status = kExitRunFailed;
        }
        if (alarms) {
            // Alarms are raised once the whole log is decoded, one per event the store holds after
            // this log, not as frames arrive.
            for (const LimitEvent& event : store.LimitEvents) {
                alarms->Raise(store, event);
            }
        }
        // With --json the report is written for every log, whether complete or not, with the
        // host's address and the framing counts.
        if (options.json) {
            WriteJsonRunReport(out, store, log, result.IsComplete(), decode.host.Address(),
                               result.Counts.Framing);
            out << '\n';
        } else if (!result.Began) {
            // Counts of a log that was never read would pass for an empty one.
            out << log << '\n' << OutcomeWithErrorText(result) << "\n\n";
        } else {
            PrintStatistics(out, store, log, result.Counts.Framing);
        }
    }
    // The finishing steps run in a fixed order: archive, alarm programs, capture file, sharing. A
    // failure in one sets the status without skipping the rest.
    if (archive && !archive->Finish()) {
        status = kExitRunFailed;
    }
    if (alarms) {
        FinishAlarms(*alarms, say);
    }
    // frameReport is engaged whenever pcapPath is set, because it was emplaced above for --pcap.
    if (options.pcapPath && !frameReport->CloseCapture()) {
        status = kExitRunFailed;
        say.Line() << CannotWriteText(*options.pcapPath) << '\n';
    }
    // A true result from FinishSharing counts as a run failure.
    if (sharing &&
        FinishSharing(*sharing, options.share.WaitSeconds, kProgram, options.json, out, err)) {
        status = kExitRunFailed;
    }
    // Flushed last, so any earlier failed write shows in the stream state; this failure overrides
    // every other status.
    out.flush();
    if (!out) {
        // A report that never arrived is no success.
        say.Line() << "cannot write the report to standard output\n";
        return kExitRunFailed;
    }
    return status;
}

// Keeps logs as archive passes without reports or TLM files. The definition must load and the
// archive must open before any log is decoded. A failing log sets the failure status while the
// rest are still imported, and a failing Finish fails the whole import.
int RunLogImport(const LogImport& import, std::ostream& err)
{
    const Complaints say{import.Program, err};
    const std::optional<SpacecraftDefinition> definition = DefinitionOf(import.DefinitionPath, say);
    if (!definition) {
        return kExitUsage;
    }
    ArchiveBatch archive(import.Program, err);
    if (!archive.Open(import.Archive)) {
        return kExitRunFailed;
    }
    // An explicit call sign goes through Utf8ToCp1252, as --call-sign does; the settings-file
    // default does not.
    const std::string callSign =
        import.CallSign ? Utf8ToCp1252(*import.CallSign) : DefaultCallSign();
    // No TLM files are written for an import, whatever the logs are.
    LogsDecode decode(*definition, /*writeTlm=*/false, callSign);
    int status = kExitAllComplete;
    for (const std::string& log : import.Logs) {
        if (DecodeLog(decode, log, &archive, say).Failed) {
            status = kExitRunFailed;
        }
    }
    // A failed Finish overrides a clean status from the logs.
    return archive.Finish() ? status : kExitRunFailed;
}

}  // namespace corvane
