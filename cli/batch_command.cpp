#include "cli/batch_command.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>

#include "cli/frame_report.h"
#include "cli/json_report.h"
#include "decode/telemetry_decoder.h"
#include "model/telemetry_store.h"
#include "output/cp1252.h"
#include "output/product_info.h"
#include "output/settings_file.h"
#include "runs/decode_run.h"
#include "runs/run_host.h"
#include "runs/run_texts.h"

namespace corvane {
namespace {

constexpr const char* kUsage =
    "usage: corvane-decode [--no-tlm] [--call-sign TEXT] [--json] [--frames]\n"
    "                      [--pcap FILE] LOG...\n"
    "\n"
    "Decodes the PACSAT boot loader telemetry in each KISS log, in order.\n"
    "Writes LOG's TLM table (.csv) and summary (.info) beside it unless --no-tlm.\n"
    "\n"
    "  --no-tlm          write no output files\n"
    "  --call-sign TEXT  call sign for the TLM rows (default: the first line of\n"
    "                    corvane.ini in the current directory, else QX7ZB)\n"
    "  --json            print one JSON object per log instead of statistics\n"
    "  --frames          before each log's JSON object, print one JSON line per\n"
    "                    frame: its place, bytes, AX.25 addresses and what the\n"
    "                    decoder did with it (implies --json)\n"
    "  --pcap FILE       write every frame of every log to FILE, a capture file\n"
    "                    (link type 202, AX.25 with a KISS header)\n"
    "  --help            show this text\n"
    "  --version         show the version\n"
    "\n"
    "Exit status: 0 every log decoded completely, 1 a run failed, 2 usage error.\n";

struct Options {
    bool writeTlm = true;
    bool json = false;
    bool frames = false;
    bool pcapGiven = false;
    std::string pcapPath;
    bool callSignGiven = false;
    std::string callSign;
    std::vector<std::string> logs;
};

// Stands in for the window: no pointer, no events; the address box is kept
// from one log to the next as the window keeps it.
class BatchHost final : public RunHost {
public:
    BatchHost(bool writeTlm, std::string callSign)
        : writeTlm_(writeTlm), callSign_(std::move(callSign))
    {
    }

    bool WriteTlm() const override { return writeTlm_; }
    std::string CallSign() const override { return callSign_; }
    void AddressChanged(std::string_view text) override { address_ = text; }

    const std::string& Address() const { return address_; }

private:
    bool writeTlm_;
    std::string callSign_;
    std::string address_;
};

enum class Parse { Run, Help, Version, Error };

Parse ParseArguments(const std::vector<std::string>& arguments, Options& options,
                     std::string& error)
{
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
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
        } else if (argument == "--frames") {
            options.frames = true;
            options.json = true;
        } else if (argument == "--pcap") {
            if (i + 1 == arguments.size()) {
                error = "--pcap needs a file";
                return Parse::Error;
            }
            options.pcapPath = arguments[++i];
            options.pcapGiven = true;
        } else if (argument == "--call-sign") {
            if (i + 1 == arguments.size()) {
                error = "--call-sign needs a value";
                return Parse::Error;
            }
            options.callSign = Utf8ToCp1252(arguments[++i]);
            options.callSignGiven = true;
        } else {
            error = "unknown option " + argument;
            return Parse::Error;
        }
    }
    if (options.logs.empty()) {
        error = "no log given";
        return Parse::Error;
    }
    return Parse::Run;
}

std::string DefaultCallSign()
{
    const std::string path =
        (std::filesystem::path(CurrentDirectory()) / kSettingsFileName).string();
    return ReadSettingsLine(path).value_or(kDefaultCallSign);
}

void PrintStatistics(std::ostream& out, const TelemetryStore& store, const std::string& logPath)
{
    out << logPath << '\n';
    std::string text;
    for (const auto& piece : StatisticsReport(store)) {
        text += piece.Text;
    }
    for (const char c : Cp1252ToUtf8(text)) {
        if (c != '\r') {
            out << c;
        }
    }
    out << "\n\n";
}

}  // namespace

int RunBatchCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    Options options;
    std::string error;
    switch (ParseArguments(arguments, options, error)) {
        case Parse::Help: out << kUsage; return kExitAllComplete;
        case Parse::Version:
            out << "corvane-decode " << kVersionText << '\n';
            return kExitAllComplete;
        case Parse::Error: err << "corvane-decode: " << error << '\n' << kUsage; return kExitUsage;
        case Parse::Run: break;
    }

    BatchHost host(options.writeTlm, options.callSignGiven ? options.callSign : DefaultCallSign());
    const auto store = std::make_unique<TelemetryStore>();
    TelemetryDecoder decoder(*store);
    std::optional<FrameReport> frameReport;
    if (options.frames || options.pcapGiven) {
        frameReport.emplace(decoder, options.frames ? &out : nullptr);
        if (options.pcapGiven && !frameReport->OpenCapture(options.pcapPath)) {
            err << "corvane-decode: " << CannotWriteText(options.pcapPath) << '\n';
            return kExitRunFailed;
        }
    }
    int status = kExitAllComplete;
    for (const std::string& log : options.logs) {
        store->LogPath = log;
        if (frameReport) {
            frameReport->LogStarted();
        }
        const RunResult result = DecodeLogFile(decoder, host, log);
        if (!result.IsComplete()) {
            status = kExitRunFailed;
            const std::string reason = OutcomeText(result);
            err << "corvane-decode: " << log << ": "
                << (reason.empty() ? "stopped" : Cp1252ToUtf8(reason)) << '\n';
        }
        if (options.json) {
            out << JsonReport(*store, log, result.IsComplete(), host.Address()) << '\n';
        } else {
            PrintStatistics(out, *store, log);
        }
    }
    if (options.pcapGiven && !frameReport->CloseCapture()) {
        status = kExitRunFailed;
        err << "corvane-decode: " << CannotWriteText(options.pcapPath) << '\n';
    }
    out.flush();
    return status;
}

}  // namespace corvane
