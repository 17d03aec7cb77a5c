// SPDX-License-Identifier: GPL-3.0-or-later
// The inspector's dump of one frame: hex and ASCII, sixteen positions a
// line, each byte coloured by the field it belongs to (command byte,
// addresses and SSID bytes, control, PID, EDAC count, status bytes, channel
// and raw value, timestamp text or value), and a list of the fields with
// their values.
// Bytes that came from an escape sequence are underlined; positions a
// status frame read beyond its own content show the values it read from
// earlier frames, marked stale.
#pragma once

#include <QTextEdit>
#include <cstdint>
#include <vector>

#include "decode/frame_index.h"
#include "decode/frame_read_back.h"

namespace corvane {

struct FrameRecord;

enum class DumpField : std::uint8_t {
    Content,
    Command,
    Destination,
    DestinationSsid,
    Source,
    SourceSsid,
    Control,
    Pid,
    Edac,
    Status1,
    Status2,
    Channel,
    Raw,
    TimestampText,
    TimestampValue,  // a binary timestamp's milliseconds
};

struct DumpByte {
    int Position = 0;  // 1 is the command byte
    std::uint8_t Value = 0;
    bool Known = true;  // false: unwritten or stale with no record to tell it
    DumpField Field = DumpField::Content;
    bool Escaped = false;
    bool Stale = false;  // read beyond the frame's content, from earlier frames
};

// The frame's bytes laid out by field; `record` is the record the frame
// went to (for the stale positions), or null.
std::vector<DumpByte> LayOutFrame(const ReadBackFrame& frame, const FrameIndexEntry& entry,
                                  const FrameRecord* record);

class FrameDumpView : public QTextEdit {
    Q_OBJECT
public:
    explicit FrameDumpView(QWidget* parent = nullptr);

    // Shows frame `number` (counting from 1); no frame empties the view.
    void ShowFrame(std::uint64_t number, const ReadBackFrame& frame, const FrameIndexEntry& entry,
                   const FrameRecord* record);
    void ShowUnreadable(std::uint64_t number);
    void ShowNothing();

    const std::vector<DumpByte>& Bytes() const { return bytes_; }

private:
    std::vector<DumpByte> bytes_;
};

}  // namespace corvane
