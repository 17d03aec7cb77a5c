// SPDX-License-Identifier: GPL-3.0-or-later
// The output names beside a log, and the TLM file: a comma-separated table
// pairing the i-th calibrated sample of every channel, with the call sign.
#pragma once

#include <string>
#include <string_view>

namespace corvane {

struct TelemetryStore;

// The files beside a log: the TLM table and the summary.
struct OutputPaths {
    std::string Tlm;
    std::string Info;
};

// The log path up to the first "." of its file name (a leading "." of a
// hidden file does not count), plus ".csv" and ".info". A name without such
// a "." keeps the whole path. Part 2 and on of a log split into parts add
// "-2", "-3" ... to the base.
OutputPaths OutputPathsFor(const std::string& logPath, int part = 1);

// The TLM file's timestamp column: the 23 characters of a stored timestamp
// text after its "Time " prefix.
std::string_view TlmTimestampColumn(std::string_view text);

// The TLM table's rows: one for each sample of the channel with the fewest.
int TlmRowCount(const TelemetryStore& store);

// What a TLM table held.
struct TlmTable {
    bool Written = false;
    int Rows = 0;
};

// Writes the table to `path`, replacing any older file only once the new one
// is complete.
TlmTable WriteTlmFile(const TelemetryStore& store, const std::string& path,
                      const std::string& callSign);

// A CSV field: quoted, inner quotes doubled, when it holds a comma, a
// quote, CR or LF; unchanged otherwise.
std::string CsvField(std::string_view text);

}  // namespace corvane
