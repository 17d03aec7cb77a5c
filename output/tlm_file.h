// SPDX-License-Identifier: GPL-3.0-or-later
// The output names beside a log, and the TLM file: a comma-separated table
// pairing the i-th calibrated sample of every channel, with the call sign.
#pragma once

#include <string>

namespace corvane {

struct TelemetryStore;

// Sets TlmPath and InfoPath: the log path up to the first "." of its file
// name (a leading "." of a hidden file does not count), plus ".csv" and
// ".info". A name without such a "." keeps the whole path. Part 2 and on of
// a log split into parts add "-2", "-3" ... to the base.
void MakeOutputPaths(TelemetryStore& store, const std::string& logPath, int part = 1);

// Writes the table to TlmPath, replacing any older file only once the new
// one is complete; sets MinSampleCount. False when it cannot be written.
bool WriteTlmFile(TelemetryStore& store, const std::string& callSign);

// A CSV field: quoted, inner quotes doubled, when it holds a comma, a
// quote, CR or LF; unchanged otherwise.
std::string CsvField(std::string_view text);

}  // namespace corvane
