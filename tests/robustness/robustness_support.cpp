// SPDX-License-Identifier: GPL-3.0-or-later
#include "robustness_support.h"

#include <algorithm>
#include <sstream>

#include "decode/kiss_frame_reader.h"
#include "output/tlm_file.h"

namespace corvane::testing {

// Concatenates `times` copies of `piece` end to end, so zero times or an empty piece gives an
// empty vector. Reserving the full size first lets the inserts run without reallocating.
Bytes Repeat(const Bytes& piece, std::size_t times)
{
    Bytes all;
    all.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) {
        all.insert(all.end(), piece.begin(), piece.end());
    }
    return all;
}

// Nothing between the two FENDs is escaped, so a FEND or FESC inside `content` reaches the reader
// as the raw special byte.
Bytes RawFrame(const Bytes& content) { return Concat({{FEND}, content, {FEND}}); }

Bytes MixedLog()
{
    Bytes log = TimestampFrame("2008-03-28 12:00:00.000 UTC", "QX7ZB", "CQ");
    for (int pass = 0; pass < 3; ++pass) {
        log = Concat({log, StatusFrame()});
        for (int c = 0; c < 8; ++c) {
            // The value is 0xC0 + 5c + pass. Channel 0 in pass 0 gives 0xC0, the FEND value, and
            // channel 5 in pass 2 gives 0xC0 + 27 = 0xDB, the FESC value, so both special bytes
            // occur among the data values.
            log = Concat({log, DataFrame(c, 0xC0 + 5 * c + pass)});  // raw 0xC0 and 0xDB escape
        }
        log = Concat(
            {log, TimestampFrame("2008-03-28 12:0" + std::to_string(pass + 1) + ":00.000 UTC",
                                 "QX7ZB", "CQ")});
    }
    return log;
}

// Renders each record as one text line and copies the sample tables, timestamps and counters into
// plain values, so two snapshots compare equal only if all of these match. Doubles are written at
// precision 17, so values that differ also print differently.
RunSnapshot Snapshot(const TelemetryStore& store)
{
    RunSnapshot snapshot;
    for (int r = 1; r <= store.RecordCount; ++r) {
        const FrameRecord& record = store.Records[static_cast<std::size_t>(r)];
        std::ostringstream line;
        line.precision(17);
        for (const double value : record.Value) {
            line << value << ' ';
        }
        line << record.Edac << '|' << StatusText(record.Status1) << '|'
             << StatusText(record.Status2) << '|' << HexLineText(record) << '|'
             << store.Text(record.Timestamp);
        snapshot.Records.push_back(line.str());
    }
    int largest = 0;
    for (int c = 0; c < kChannelCount; ++c) {
        const auto& table = store.SampleTable[static_cast<std::size_t>(c)];
        // The tables are used from index 1, so this copies positions 1..SampleCount[c]. A count of
        // zero gives an empty vector.
        snapshot.Samples.emplace_back(table.begin() + 1, table.begin() + 1 + store.SampleCount[c]);
        largest = std::max<int>(largest, store.SampleCount[c]);
    }
    for (int n = 1; n <= largest; ++n) {
        snapshot.SampleTimestamps.emplace_back(
            store.Text(store.SampleTimestamp[static_cast<std::size_t>(n)]));
    }
    // The counters are records, status frames, time frames and TLM rows, followed by one sample
    // count per channel.
    snapshot.Counters = {store.RecordCount, store.StatusFrameCount, store.TimeFrameCount,
                         TlmRowCount(store)};
    snapshot.Counters.insert(snapshot.Counters.end(), store.SampleCount.begin(),
                             store.SampleCount.end());
    return snapshot;
}

// Works as a two-state scanner. Inside quotes, a doubled quote adds one quote and a lone quote
// ends quoting. Outside quotes, a comma ends a field and only CRLF ends a record, so a bare CR or
// LF stays in the field. Example: a,"b""c" followed by CRLF gives one record {a, b"c}.
std::vector<std::vector<std::string>> ParseCsv(std::string_view text)
{
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row.push_back(std::move(field));
            field.clear();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            row.push_back(std::move(field));
            field.clear();
            rows.push_back(std::move(row));
            row.clear();
            ++i;
        } else {
            field += c;
        }
    }
    // A last record without a closing CRLF is still kept. Text that ends in CRLF leaves both field
    // and row empty here, so no empty record is added, and empty input gives no records.
    if (!field.empty() || !row.empty()) {
        row.push_back(std::move(field));
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace corvane::testing
