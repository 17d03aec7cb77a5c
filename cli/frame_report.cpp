// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/frame_report.h"

#include <optional>
#include <ostream>
#include <span>

#include "cli/json_text.h"
#include "decode/ax25_header.h"
#include "decode/kiss_frame_reader.h"
#include "decode/telemetry_decoder.h"
#include "runs/frame_texts.h"

namespace corvane {
namespace {

// JSON's null literal, written for every field a frame does not have.
constexpr std::string_view kNull = "null";
constexpr std::string_view kHexDigits = "0123456789abcdef";
constexpr int kNibbleBits = 4;
constexpr std::uint8_t kNibbleMask = 0x0F;

// Call signs are printable ASCII by construction: only the quote and the
// backslash need escaping.
void AppendAsciiString(std::string& line, std::string_view text)
{
    line += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            line += '\\';
        }
        line += c;
    }
    line += '"';
}

void AppendOptionalNumber(std::string& line, std::optional<std::uint64_t> number)
{
    if (number) {
        AppendJsonInteger(line, *number);
    } else {
        line += kNull;
    }
}

void AppendOptionalString(std::string& line, std::optional<std::string_view> text)
{
    if (text) {
        AppendAsciiString(line, *text);
    } else {
        line += kNull;
    }
}

// Writes a JSON array of the texts of the fact bits set in `facts`, in the order kFactTexts lists
// them, with commas only between entries; a facts byte with no listed bit set gives "[]".
void AppendFacts(std::string& line, std::uint8_t facts)
{
    line += '[';
    bool first = true;
    for (const auto& [fact, text] : kFactTexts) {
        if ((facts & fact) != 0) {
            if (!first) {
                line += ',';
            }
            AppendAsciiString(line, text);
            first = false;
        }
    }
    line += ']';
}

// Grows the line once and then fills it by index rather than appending character by character.
// Each byte becomes two lowercase digits, high nibble first: 0xC0 gives "c0", and an empty frame
// gives "".
void AppendHex(std::string& line, std::span<const std::uint8_t> bytes)
{
    line += '"';
    std::size_t at = line.size();
    line.resize(at + 2 * bytes.size());
    for (const std::uint8_t b : bytes) {
        line[at++] = kHexDigits[b >> kNibbleBits];
        line[at++] = kHexDigits[b & kNibbleMask];
    }
    line += '"';
}

// An empty line means this is the first key, so the object is opened with "{"; every later key
// gets a comma. WriteLine clears line_ first so that each frame's line starts a new object.
void AppendKey(std::string& line, std::string_view key)
{
    line.append(line.empty() ? "{\"" : ",\"").append(key).append("\":");
}

std::span<const std::uint8_t> FrameBytes(const FrameVerdict& verdict)
{
    // A view of the verdict's own bytes, with no copy; it is used only while the verdict is being
    // reported.
    return {verdict.Bytes, static_cast<std::size_t>(verdict.Length)};
}

}  // namespace

FrameReport::FrameReport(std::ostream* lines) : lines_(lines) {}

// Unregisters from the watched decoder so that it cannot call OnFrame with a report that no longer
// exists.
FrameReport::~FrameReport()
{
    if (watched_ != nullptr) {
        watched_->SetFrameObserver(nullptr, nullptr);
    }
}

// Registers the static OnFrame with this report as its context. Only the last decoder watched is
// remembered, for Report's store lookup and for the destructor.
void FrameReport::Watch(TelemetryDecoder& decoder)
{
    watched_ = &decoder;
    decoder.SetFrameObserver(&FrameReport::OnFrame, this);
}

bool FrameReport::OpenCapture(const std::string& path) { return capture_.Open(path); }

bool FrameReport::CloseCapture() { return capture_.Close(); }

// Recovers the report from the context pointer that Watch registered, and takes the store from the
// decoder it watches.
void FrameReport::OnFrame(void* context, const FrameVerdict& verdict)
{
    auto& report = *static_cast<FrameReport*>(context);
    report.Report(report.watched_->Store(), verdict);
}

void FrameReport::Report(const TelemetryStore& store, const FrameVerdict& verdict)
{
    // The number counts up before either output is checked, so frames keep their numbers when no
    // lines are written. After LogStarted, the first frame is number 1.
    ++frameNumber_;
    const std::string_view timestamp = store.Text(verdict.Timestamp);
    if (lines_ != nullptr) {
        WriteLine(verdict, timestamp);
    }
    if (capture_.IsOpen()) {
        capture_.Write(FrameBytes(verdict), store.InstantOf(verdict.Timestamp));
    }
}

const std::string& FrameReport::TimestampJson(std::string_view timestamp)
{
    // Converts only when the text differs from the last one. The flag makes the first call convert
    // even an empty timestamp, which would otherwise equal the empty initial timestampText_ and
    // return the empty timestampJson_, leaving the field without a value.
    if (!timestampConverted_ || timestamp != timestampText_) {
        timestampText_.assign(timestamp);
        timestampJson_.clear();
        AppendJsonCp1252String(timestampJson_, timestamp);
        timestampConverted_ = true;
    }
    return timestampJson_;
}

void FrameReport::WriteLine(const FrameVerdict& verdict, std::string_view timestamp)
{
    const auto bytes = FrameBytes(verdict);
    // The first byte of the frame is its KISS command byte; an empty frame has none, so both
    // "command" and "port" become null.
    const auto command = bytes.empty() ? std::nullopt : std::optional<std::uint64_t>(bytes[0]);
    // When no AX.25 header can be read, "destination", "source" and "pid" are all null.
    const auto header = ReadAx25HeaderFields(bytes);
    const std::string_view reason = ReasonText(verdict.Reason);
    line_.clear();
    AppendKey(line_, "frame");
    AppendJsonInteger(line_, frameNumber_);
    AppendKey(line_, "offset");
    AppendJsonInteger(line_, verdict.Offset);
    AppendKey(line_, "length");
    AppendJsonInteger(line_, bytes.size());
    AppendKey(line_, "command");
    AppendOptionalNumber(line_, command);
    AppendKey(line_, "port");
    // The port is the command byte shifted right by kKissPortShift.
    AppendOptionalNumber(line_, command ? std::optional(*command >> kKissPortShift) : std::nullopt);
    AppendKey(line_, "facts");
    AppendFacts(line_, verdict.Facts);
    AppendKey(line_, "reason");
    // A verdict whose reason has no text gets a null reason.
    AppendOptionalString(line_, reason.empty() ? std::nullopt : std::optional(reason));
    AppendKey(line_, "record");
    AppendOptionalNumber(
        line_, verdict.Record > 0 ? std::optional<std::uint64_t>(verdict.Record) : std::nullopt);
    AppendKey(line_, "destination");
    AppendOptionalString(line_, header ? std::optional(header->Destination.View()) : std::nullopt);
    AppendKey(line_, "source");
    AppendOptionalString(line_, header ? std::optional(header->Source.View()) : std::nullopt);
    AppendKey(line_, "pid");
    // Pid is itself optional: a header without one also gives null.
    AppendOptionalNumber(line_, header ? header->Pid : std::nullopt);
    AppendKey(line_, "timestamp");
    line_ += TimestampJson(timestamp);
    AppendKey(line_, "hex");
    AppendHex(line_, bytes);
    line_ += "}\n";
    // lines_ is not null here, because Report calls WriteLine only when lines were asked for. The
    // whole line goes out in one write.
    lines_->write(line_.data(), static_cast<std::streamsize>(line_.size()));
}

}  // namespace corvane
