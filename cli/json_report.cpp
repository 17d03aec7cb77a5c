// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/json_report.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <span>
#include <sstream>
#include <utility>

#include "cli/json_text.h"
#include "model/limit_state_keys.h"
#include "model/telemetry_store.h"
#include "runs/live_session.h"

namespace corvane {
namespace {

// The report reaches the stream in blocks of about this size, so a session
// of any length is reported in the same memory.
constexpr std::size_t kBlockBytes = std::size_t{64} * 1024;

// JSON text on its way to a stream: appended to, and passed on whenever a
// block is full.
class BlockWriter {
public:
    // Room for a full block and the value that filled it.
    explicit BlockWriter(std::ostream& out) : out_(out) { text_.reserve(2 * kBlockBytes); }
    // The writer holds a reference to its stream and the text not yet passed on, so it cannot be
    // copied.
    BlockWriter(const BlockWriter&) = delete;
    BlockWriter& operator=(const BlockWriter&) = delete;

    std::string& Text() { return text_; }

    // This is called after each element, so a block can pass kBlockBytes by up to one element
    // before it is written. The constructor's reserve of two blocks is for that overshoot.
    void PassWhenFull()
    {
        if (text_.size() >= kBlockBytes) {
            Pass();
        }
    }

    // The caller must call this once at the end; otherwise the last block, which is usually short
    // of kBlockBytes, never reaches the stream.
    void Pass()
    {
        out_.write(text_.data(), static_cast<std::streamsize>(text_.size()));
        text_.clear();
    }

private:
    std::ostream& out_;
    std::string text_;
};

// A count the run or the session adds after the common fields.
struct Counter {
    // Written into the report as it is, without escaping, so it must already be valid JSON key
    // text.
    std::string_view Key;
    std::uint64_t Value;
};

// Puts a comma before every element but the first; an empty span gives "[]".
template <typename Element, typename AppendElement>
void AppendArray(std::string& out, std::span<const Element> elements, AppendElement appendElement)
{
    out += '[';
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (i > 0) {
            out += ',';
        }
        appendElement(out, elements[i]);
    }
    out += ']';
}

// Writes the record's fields without braces, so that the report's record objects and
// JsonRecordLine, which puts "record" first, share them. The timestamp text is stored as
// Windows-1252 and is converted to UTF-8.
void AppendRecordFields(std::string& out, const TelemetryStore& store, const FrameRecord& record)
{
    out += R"("value":)";
    AppendArray(out, std::span<const double>(record.Value), AppendJsonDouble);
    out += R"(,"edac":)";
    AppendJsonInteger(out, record.Edac);
    out += R"(,"status1":)";
    AppendJsonString(out, StatusText(record.Status1));
    out += R"(,"status2":)";
    AppendJsonString(out, StatusText(record.Status2));
    out += R"(,"hex_line":)";
    AppendJsonString(out, HexLineText(record));
    out += R"(,"timestamp":)";
    AppendJsonCp1252String(out, store.Text(record.Timestamp));
}

// Opens the report object and leaves it open; WriteReport adds the remaining sections and the
// closing brace.
void AppendHead(std::string& out, const TelemetryStore& store, const std::string& logPath,
                bool complete, const std::string& addressText)
{
    out += R"({"log":)";
    AppendJsonString(out, logPath);
    out += R"(,"complete":)";
    AppendJsonBool(out, complete);
    // The address box holds ASCII words or a file-system path: bytes as the
    // file system names them, not Windows-1252.
    out += R"(,"address":)";
    AppendJsonString(out, addressText);
    out += R"(,"definition":)";
    AppendJsonString(out, store.Definition.Name);
    out += R"(,"record_count":)";
    AppendJsonInteger(out, store.RecordCount);
    out += R"(,"status_frame_count":)";
    AppendJsonInteger(out, store.StatusFrameCount);
    out += R"(,"time_frame_count":)";
    AppendJsonInteger(out, store.TimeFrameCount);
    out += R"(,"sample_count":)";
    AppendArray(out, std::span<const std::int16_t>(store.SampleCount),
                [](std::string& text, std::int16_t count) { AppendJsonInteger(text, count); });
}

void WriteRecords(BlockWriter& writer, const TelemetryStore& store)
{
    writer.Text() += R"(,"records":[)";
    // Record numbers start at 1, and index 0 of Records is not read. An empty store gives
    // "records":[].
    for (int r = 1; r <= store.RecordCount; ++r) {
        writer.Text() += r > 1 ? ",{" : "{";
        AppendRecordFields(writer.Text(), store, store.Records[static_cast<std::size_t>(r)]);
        writer.Text() += '}';
        writer.PassWhenFull();
    }
    writer.Text() += ']';
}

// `key`: seven lists, one per channel, of what `appendSample` writes for
// each of its samples 1..SampleCount.
template <typename AppendSample>
void WritePerChannelSamples(BlockWriter& writer, const TelemetryStore& store, const char* key,
                            AppendSample appendSample)
{
    // The key carries the leading comma and the outer "[", so the section comes out as
    // kChannelCount inner arrays, one per channel.
    writer.Text() += key;
    for (int c = 0; c < kChannelCount; ++c) {
        writer.Text() += c > 0 ? ",[" : "[";
        // Sample numbers start at 1 in each channel; a channel with a count of 0 gives "[]".
        for (int n = 1; n <= store.SampleCount[c]; ++n) {
            if (n > 1) {
                writer.Text() += ',';
            }
            appendSample(writer.Text(), static_cast<std::size_t>(c), static_cast<std::size_t>(n));
            writer.PassWhenFull();
        }
        writer.Text() += ']';
    }
    writer.Text() += ']';
}

void WriteSamples(BlockWriter& writer, const TelemetryStore& store)
{
    WritePerChannelSamples(writer, store, R"(,"samples":[)",
                           [&store](std::string& out, std::size_t c, std::size_t n) {
                               AppendJsonDouble(out, store.SampleTable[c][n]);
                           });
}

void WriteSampleTimestamps(BlockWriter& writer, const TelemetryStore& store)
{
    writer.Text() += R"(,"sample_timestamps":[)";
    // Sample timestamps are indexed by sample number and shared by all channels, so the list is as
    // long as the longest channel. For example, counts of 3, 5 and 0 give five timestamps.
    const int largestCount = *std::max_element(store.SampleCount.begin(), store.SampleCount.end());
    for (int n = 1; n <= largestCount; ++n) {
        if (n > 1) {
            writer.Text() += ',';
        }
        AppendJsonCp1252String(writer.Text(),
                               store.Text(store.SampleTimestamp[static_cast<std::size_t>(n)]));
        writer.PassWhenFull();
    }
    writer.Text() += ']';
}

// A sample without a limit state is written as null.
void AppendLimitState(std::string& out, const std::optional<LimitState>& state)
{
    if (state) {
        AppendJsonString(out, LimitStateKey(*state));
    } else {
        out += "null";
    }
}

// Parallel to "samples": each sample's own state, or null.
void WriteSampleLimits(BlockWriter& writer, const TelemetryStore& store)
{
    WritePerChannelSamples(writer, store, R"(,"sample_limits":[)",
                           [&store](std::string& out, std::size_t c, std::size_t n) {
                               AppendLimitState(out, store.SampleLimit[c][n]);
                           });
}

void AppendLimitEvent(std::string& out, const TelemetryStore& store, const LimitEvent& event)
{
    // kEdacLimitIndex marks an event of the EDAC count rather than of a channel. Such an event
    // gets "edac" and "EDAC" instead of a number and a name, because that index is not used to
    // look up Channels.
    const bool edac = event.Channel == kEdacLimitIndex;
    out += R"({"channel":)";
    if (edac) {
        AppendJsonString(out, "edac");
    } else {
        AppendJsonInteger(out, event.Channel);
    }
    out += R"(,"name":)";
    if (edac) {
        AppendJsonString(out, "EDAC");
    } else {
        // Channel names are stored as Windows-1252 and converted to UTF-8.
        AppendJsonCp1252String(out, store.Channels[static_cast<std::size_t>(event.Channel)].Name);
    }
    out += R"(,"sample":)";
    AppendJsonInteger(out, event.Sample);
    out += R"(,"timestamp":)";
    AppendJsonCp1252String(out, store.Text(event.Timestamp));
    out += R"(,"value":)";
    AppendJsonDouble(out, event.Value);
    out += R"(,"state":)";
    AppendJsonString(out, LimitStateKey(event.State));
    out += R"(,"previous":)";
    AppendJsonString(out, LimitStateKey(event.Previous));
    out += '}';
}

// The changes of the current states, in frame order.
void WriteLimitEvents(BlockWriter& writer, const TelemetryStore& store)
{
    writer.Text() += R"(,"limit_events":[)";
    bool first = true;
    for (const LimitEvent& event : store.LimitEvents) {
        if (!first) {
            writer.Text() += ',';
        }
        first = false;
        AppendLimitEvent(writer.Text(), store, event);
        writer.PassWhenFull();
    }
    writer.Text() += ']';
}

// The sections always come in this order: head, records, samples, sample timestamps, sample
// limits, limit events, then the caller's counters in the order given. Full blocks are passed on
// between elements.
void WriteReport(std::ostream& out, const TelemetryStore& store, const std::string& logPath,
                 bool complete, const std::string& addressText,
                 std::initializer_list<Counter> counters)
{
    BlockWriter writer(out);
    AppendHead(writer.Text(), store, logPath, complete, addressText);
    WriteRecords(writer, store);
    WriteSamples(writer, store);
    WriteSampleTimestamps(writer, store);
    WriteSampleLimits(writer, store);
    WriteLimitEvents(writer, store);
    for (const Counter& counter : counters) {
        // The counter's key is appended raw, which is why Counter keys must already be valid JSON
        // key text.
        writer.Text().append(",\"").append(counter.Key).append("\":");
        AppendJsonInteger(writer.Text(), counter.Value);
    }
    writer.Text() += '}';
    // Passes on whatever remains after the closing brace, however small it is.
    writer.Pass();
}

}  // namespace

// Room for a record line with long values and a long timestamp: one
// allocation holds it.
constexpr std::size_t kRecordLineCapacity = 320;

// `record` is used as an index without a check, so it must lie between 1 and RecordCount.
std::string JsonRecordLine(const TelemetryStore& store, int record)
{
    std::string line;
    line.reserve(kRecordLineCapacity);
    line += R"({"record":)";
    AppendJsonInteger(line, record);
    line += ',';
    AppendRecordFields(line, store, store.Records[static_cast<std::size_t>(record)]);
    line += '}';
    return line;
}

std::string JsonLimitEventLine(const TelemetryStore& store, const LimitEvent& event)
{
    std::string line = R"({"limit_event":)";
    AppendLimitEvent(line, store, event);
    line += '}';
    return line;
}

// The same streaming writer runs into a string stream, with no counters, so this text has none of
// the run or session counts.
std::string JsonReport(const TelemetryStore& store, const std::string& logPath, bool complete,
                       const std::string& addressText)
{
    std::ostringstream report;
    WriteReport(report, store, logPath, complete, addressText, {});
    // Moving out of the rvalue stream takes its string instead of copying it.
    return std::move(report).str();
}

void WriteJsonRunReport(std::ostream& out, const TelemetryStore& store, const std::string& logPath,
                        bool complete, const std::string& addressText, const FramingCounts& framing)
{
    // A file run adds a single counter, "skipped_bytes", after "limit_events".
    WriteReport(out, store, logPath, complete, addressText,
                {{"skipped_bytes", framing.SkippedBytes}});
}

void WriteJsonSessionReport(std::ostream& out, const TelemetryStore& store,
                            const std::string& logPath, bool complete,
                            const std::string& addressText, const LiveCounts& live)
{
    // The session counters follow "limit_events" in exactly this order.
    WriteReport(out, store, logPath, complete, addressText,
                {
                    {"frames", live.Frames},
                    {"empty_frames", live.Framing.EmptyFrames},
                    {"cut_frames", live.Framing.CutFrames},
                    {"too_long_frames", live.Framing.TooLongFrames},
                    {"dropped_bytes", live.Framing.DroppedBytes},
                    {"skipped_bytes", live.Framing.SkippedBytes},
                });
}

}  // namespace corvane
