// SPDX-License-Identifier: GPL-3.0-or-later
// Where a live session's bytes come from: a KISS TCP server, standard input,
// a serial port, a log another program is still writing. A source is connected, read with a time
// limit and dropped; the live loop decides when to try again. Reads never process window or
// event-loop events.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace corvane {

enum class ReadStatus {
    Data,      // `Size` bytes arrived
    NoData,    // the time ran out, or a signal interrupted the wait
    Lost,      // the connection dropped; Connect() may reach the source again
    Ended,     // the input has ended for good (end of standard input)
    Replaced,  // the source starts over (a followed log shrank or was replaced)
};

// What happened to a followed log, for the operator.
enum class SourceChange {
    None,
    Truncated,  // the log shrank: it starts over
    Replaced,   // another file took the log's name: it starts over
    Deleted,    // the log's name is gone; what it held is still read
};

struct ReadResult {
    ReadStatus Status = ReadStatus::NoData;
    std::size_t Size = 0;
    SourceChange Change = SourceChange::None;
};

class ByteSource {
public:
    virtual ~ByteSource() = default;

    // Tries to reach the source, waiting at most `timeoutMs`; true when the
    // source can be read.
    virtual bool Connect(int timeoutMs) = 0;
    // Waits at most `timeoutMs` for bytes and reads what has arrived.
    virtual ReadResult Read(std::span<std::uint8_t> buffer, int timeoutMs) = 0;
    // Closes the connection, if any, as the session ends.
    virtual void Disconnect() = 0;
    // Drops a connection that will be reached again at once: nothing is
    // said to the far end that would change how it sends.
    virtual void DropLink() { Disconnect(); }
    // What went wrong with the last Connect() or Read(), for the operator.
    virtual std::string LastError() const = 0;
    // What the source is, for the operator ("127.0.0.1:8001", "standard input").
    virtual std::string Name() const = 0;
    // The log whose bytes these are, when they are decoded in place rather
    // than recorded; empty for a stream.
    virtual std::string InPlaceLog() const { return {}; }
    // The last Connect() failed in a way no retry mends (a device that is
    // not a serial port).
    virtual bool Unusable() const { return false; }
    // Dropping the connection and reaching the source again can mend a
    // silent link (a socket, a serial port; not a file or standard input).
    virtual bool CanReconnect() const { return true; }
};

}  // namespace corvane
