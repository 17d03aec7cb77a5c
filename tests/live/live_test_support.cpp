// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/live/live_test_support.h"

#include <nlohmann/json.hpp>

#include "cli/json_report.h"
#include "decode/kiss_frame_reader.h"
#include "decode/telemetry_decoder.h"
#include "model/telemetry_store.h"
#include "runs/decode_run.h"
#include "tests/support/recording_host.h"

namespace corvane::testing {
namespace {

using json = nlohmann::ordered_json;

int Pick(std::mt19937& random, int below)
{
    // Yields a value in [0, below) by taking the generator's output modulo `below`, so `below`
    // must be positive.
    return static_cast<int>(random() % static_cast<std::uint32_t>(below));
}

std::uint8_t FieldByte(std::mt19937& random)
{
    static constexpr std::uint8_t kSpecial[] = {FEND, FESC, TFEND, TFESC};
    // One draw in three gives a KISS special byte and the rest give any byte, so fields often need
    // escaping.
    return Pick(random, 3) == 0 ? kSpecial[Pick(random, 4)]
                                : static_cast<std::uint8_t>(Pick(random, 256));
}

Bytes RandomStatusContent(std::mt19937& random)
{
    StatusFields fields;
    // Two field bytes form the high and low halves: for example 0xC0 and 0x01 give 0xC001.
    fields.edac = FieldByte(random) * 256 + FieldByte(random);
    fields.status1 = FieldByte(random);
    fields.status2 = FieldByte(random);
    Bytes content = StatusContent(fields);
    // One status frame in five is cut to 15 to 20 bytes.
    if (Pick(random, 5) == 0) {
        // A short status frame reads its last fields from earlier frames.
        content.resize(static_cast<std::size_t>(15 + Pick(random, 6)));
    }
    return content;
}

Bytes OtherContent(std::mt19937& random)
{
    // Between 1 and 40 content bytes.
    Bytes content(static_cast<std::size_t>(1 + Pick(random, 40)));
    for (auto& b : content) {
        b = FieldByte(random);
    }
    return content;
}

Bytes Junk(std::mt19937& random)
{
    // Between 1 and 20 bytes, redrawn until none is FEND, so junk never opens or closes a frame,
    // though it may hold FESC.
    Bytes junk(static_cast<std::size_t>(1 + Pick(random, 20)));
    for (auto& b : junk) {
        do {
            b = FieldByte(random);
        } while (b == FEND);
    }
    return junk;
}

}  // namespace

std::string ReportOf(const TelemetryStore& store) { return JsonReport(store, "log", true, ""); }

std::string FileDecodeReport(const std::string& path, Framing framing)
{
    auto store = std::make_unique<TelemetryStore>();
    TelemetryDecoder decoder(*store);
    decoder.SetFraming(framing);
    RecordingHost host(false);
    DecodeLogFile(decoder, host, path);
    return ReportOf(*store);
}

std::vector<std::string> RecordLinesOf(const std::string& report)
{
    std::vector<std::string> lines;
    int number = 0;
    const json parsed = json::parse(report);
    for (const auto& record : parsed["records"]) {
        // The record number is set first because ordered_json keeps insertion order; update then
        // appends the record's own fields after it, numbered from 1.
        json line{{"record", ++number}};
        line.update(record);
        // The replace handler turns invalid UTF-8 into replacement characters instead of throwing.
        lines.push_back(line.dump(-1, ' ', false, json::error_handler_t::replace));
    }
    return lines;
}

void CapturingHost::RecordDecoded(const TelemetryStore& store, int record)
{
    // SessionStarted must run first: it adds the session's entry that back() refers to.
    streamed.back().push_back(JsonRecordLine(store, record));
}

void CapturingHost::SessionEnded(const TelemetryStore& store, const LiveSessionResult& result)
{
    reports.push_back(ReportOf(store));
    results.push_back(result);
}

Bytes RandomStream(std::mt19937& random, int frames, bool ownTimestamps)
{
    Bytes stream;
    const auto add = [&stream](const Bytes& bytes) {
        stream.insert(stream.end(), bytes.begin(), bytes.end());
    };
    for (int k = 0; k < frames; ++k) {
        // Twelve equally likely kinds: status and data frames each take three of them (a quarter
        // each), and the others take one each.
        switch (Pick(random, 12)) {
            case 0:
            case 1:
            case 2: add(KissFrame(RandomStatusContent(random))); break;
            case 3:
            case 4:
            case 5: add(DataFrame(Pick(random, 8), FieldByte(random))); break;
            case 6:
                // Without ownTimestamps this kind adds nothing, so the stream can hold fewer than
                // `frames` frames.
                if (ownTimestamps) {
                    // Minutes from 10 to 59, always two digits.
                    add(TimestampFrame("2026-12-13 02:" + std::to_string(10 + Pick(random, 50)) +
                                       ":00"));
                }
                break;
            case 7: add({FEND, FEND}); break;
            case 8: add(Junk(random)); break;
            case 9: {
                // The frame shares its opening FEND with the closing one before it.
                Bytes frame = KissFrame(RandomStatusContent(random));
                // The leading FEND is dropped only when bytes already precede it, so a stream
                // never starts without an opening FEND.
                add(Bytes(frame.begin() + (stream.empty() ? 0 : 1), frame.end()));
                break;
            }
            case 10: add({FEND, 0x41, FESC, FEND}); break;  // leaves an escape pending
            default: add(KissFrame(OtherContent(random))); break;
        }
    }
    return stream;
}

}  // namespace corvane::testing
