// Turns one collected frame into telemetry: timestamp frames date what
// follows, data frames add a calibrated sample, PACSAT -> MBLCTL status frames
// add an EDAC count and two status bytes. Everything else is read and ignored.
#pragma once

#include <cstdint>
#include <string>

#include "decode/telemetry_store.h"

namespace corvane {

class DecodeHost;

// What one run carries from frame to frame besides the store.
struct RunState {
    TextRef CurrentTimestamp;   // text of the latest timestamp frame of the run
    bool Truncated = false;     // a frame was dropped because a table was full
    bool AddressShown = false;  // the status frame addresses are in the address box
};

// Decodes the frame in store.Reader. `endOfFile` is true for a frame that the
// end of the log cut off: it writes into the current record instead of
// opening a new one.
void DecodeFrame(TelemetryStore& store, DecodeHost& host, RunState& run, bool endOfFile);

// An AX.25 address character: the byte shifted right `count` times.
char AddressChar(std::uint8_t b, int count);

// Two uppercase hexadecimal digits.
std::string Hex2(std::uint8_t b);

}  // namespace corvane
