// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/inspector/frame_dump_view.h"

#include <QStringList>
#include <algorithm>
#include <array>

#include "decode/frame_decoder.h"
#include "decode/frame_layout.h"
#include "decode/kiss_frame_reader.h"
#include "model/telemetry_store.h"
#include "model/timestamp_text.h"
#include "ui/common/window_style.h"

namespace corvane {
namespace {

// Each HexLines line shows this many positions.
constexpr int kBytesPerLine = 16;
constexpr double kDumpPointSize = 9;
constexpr int kBitsPerByte = 8;
// Bytes outside this range show as '.' in the ASCII column and in address and timestamp text.
constexpr char kFirstPrintable = 0x20;
constexpr char kLastPrintable = 0x7E;

// A field and the 1-based, inclusive range of positions it covers, as Mark expects.
struct FieldSpan {
    DumpField Field;
    int First;
    int Last;
};

// The two-address header as status and timestamp frames have it.
constexpr std::array<FieldSpan, 6> kHeaderFields{{
    {DumpField::Destination, kDestinationPlace.First, kDestinationPlace.Last},
    {DumpField::DestinationSsid, kDestinationSsidPlace.First, kDestinationSsidPlace.Last},
    {DumpField::Source, kSourcePlace.First, kSourcePlace.Last},
    {DumpField::SourceSsid, kSourceSsidPlace.First, kSourceSsidPlace.Last},
    {DumpField::Control, kControlPlace.First, kControlPlace.Last},
    {DumpField::Pid, kPidPlace.First, kPidPlace.Last},
}};
// Single-byte status fields use the same position as First and Last.
constexpr std::array<FieldSpan, 3> kStatusFields{{
    {DumpField::Edac, kEdacPlace.First, kEdacPlace.Last},
    {DumpField::Status1, kStatus1Pos, kStatus1Pos},
    {DumpField::Status2, kStatus2Pos, kStatus2Pos},
}};

struct FieldLook {
    const char* Name;
    const char* Colour;
};

// Gives each field its name in the field list and its colour in both dump parts. Content falls
// through to a black "content".
FieldLook LookOf(DumpField field)
{
    switch (field) {
        case DumpField::Command: return {"command byte", "#b00000"};
        case DumpField::Destination: return {"destination", "#0000c0"};
        case DumpField::DestinationSsid: return {"destination SSID byte", "#6060ff"};
        case DumpField::Source: return {"source", "#007000"};
        case DumpField::SourceSsid: return {"source SSID byte", "#30a030"};
        case DumpField::Control: return {"control", "#a05000"};
        case DumpField::Pid: return {"PID", "#a000a0"};
        case DumpField::Edac: return {"EDAC count", "#c00060"};
        case DumpField::Status1: return {"status byte 1", "#008080"};
        case DumpField::Status2: return {"status byte 2", "#806000"};
        case DumpField::Channel: return {"channel", "#0000c0"};
        case DumpField::Raw: return {"raw value", "#c00060"};
        case DumpField::TimestampText: return {"timestamp text", "#007000"};
        case DumpField::TimestampValue: return {"timestamp value", "#007000"};
        case DumpField::Content: break;
    }
    return {"content", "#000000"};
}

// Positions are 1-based, so position p is stored in bytes[p - 1]. A span that runs past the
// frame's end is cut at the last byte. A later Mark overwrites an earlier one on the same
// positions.
void Mark(std::vector<DumpByte>& bytes, const FieldSpan& span)
{
    for (int p = span.First; p <= span.Last && p <= static_cast<int>(bytes.size()); ++p) {
        bytes[static_cast<std::size_t>(p - 1)].Field = span.Field;
    }
}

// The time's bytes where the decoder finds them. The decoder also looks
// for the 0xF0 at the position after the frame, where a frame read back
// whole has its closing FEND; a logger that writes a whole UI header has
// the 0xF0 at the PID position.
void MarkTimestampFields(std::vector<DumpByte>& bytes, const ReadBackFrame& frame)
{
    const TimestampPlace place = LocateTimestamp(frame.Bytes, FEND);
    switch (place.Form) {
        case TimestampForm::Binary:
            Mark(bytes, {DumpField::TimestampValue, place.First, place.Last});
            return;
        case TimestampForm::AfterPid:
            // When the PID sits where the header puts it, the whole header is coloured. Otherwise
            // only the lone PID byte is marked, wherever the decoder found it.
            if (place.Pid == kHeaderFields.back().First) {
                for (const FieldSpan& span : kHeaderFields) {
                    Mark(bytes, span);
                }
            } else {
                Mark(bytes, {DumpField::Pid, place.Pid, place.Pid});
            }
            Mark(bytes, {DumpField::TimestampText, place.First, place.Last});
            return;
        case TimestampForm::Dated:
            Mark(bytes, {DumpField::TimestampText, place.First, place.Last});
            return;
        case TimestampForm::None: return;
    }
}

// Positions 18..21 a status frame read beyond its content: the record it
// went to holds what it read.
void AddStalePositions(std::vector<DumpByte>& bytes, const FrameIndexEntry& entry,
                       const FrameRecord* record)
{
    const bool recorded = record != nullptr && record->HexKind == HexLineKind::Status;
    // Grows a short status frame to the last status position, so it gains the positions it read
    // beyond its content.
    bytes.resize(std::max<std::size_t>(bytes.size(), kStatusFieldsLast));
    for (int p = entry.StaleFrom; p <= kStatusFieldsLast; ++p) {
        DumpByte& b = bytes[static_cast<std::size_t>(p - 1)];
        b.Stale = true;
        b.Known = recorded;
        // HexBytes is indexed from the first status position: position kStatusFieldsFirst reads
        // HexBytes[0], the next one HexBytes[1], and so on.
        b.Value = recorded ? record->HexBytes[static_cast<std::size_t>(p - kStatusFieldsFirst)] : 0;
    }
    // Bytes added by the resize start at Position 0, so renumbering gives each byte its 1-based
    // place again.
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        bytes[k].Position = static_cast<int>(k + 1);
    }
}

QString HexByte(std::uint8_t value) { return QString::fromStdString(Hex2(value)); }

QString FieldValue(const std::vector<DumpByte>& bytes, DumpField field, int first, int last)
{
    // Value at 1-based position p.
    const auto at = [&](int p) { return bytes[static_cast<std::size_t>(p - 1)].Value; };
    switch (field) {
        case DumpField::Destination:
        case DumpField::Source:
        case DumpField::TimestampText: {
            QString text;
            for (int p = first; p <= last; ++p) {
                // Address characters are stored shifted left by one bit, so shifting right
                // recovers them; for example, 0x82 >> 1 is 0x41, 'A'. Timestamp text is taken as
                // it is.
                const char c =
                    static_cast<char>(field == DumpField::TimestampText ? at(p) : at(p) >> 1);
                text += c >= kFirstPrintable && c <= kLastPrintable ? QChar(c) : QChar('.');
            }
            return text;
        }
        case DumpField::TimestampValue: {
            // Bytes are folded most significant first: 0x01 0x02 gives 0x0102, which is 258 ms. A
            // span longer than eight bytes would push its earliest bytes out of the 64-bit value.
            std::uint64_t ms = 0;  // big-endian
            for (int p = first; p <= last; ++p) {
                ms = ms << kBitsPerByte | at(p);
            }
            return QString::fromStdString(UtcDateTimeText(static_cast<std::int64_t>(ms)) + " UTC");
        }
        case DumpField::Command:
            // The port is the command byte shifted down by kKissPortShift. For example, were the
            // shift 4, 0x10 would give port 1.
            return QString("%1 (port %2)").arg(HexByte(at(first))).arg(at(first) >> kKissPortShift);
        // The EDAC count uses only the span's first and last bytes, whatever lies between them.
        case DumpField::Edac: return QString::number(EdacCount(at(first), at(last)));
        case DumpField::Status1:
        case DumpField::Status2:
        case DumpField::Channel:
        case DumpField::Raw: return QString::number(at(first));
        // Other fields, such as control, PID and the SSID bytes, show as space-separated hex.
        default: break;
    }
    QStringList hex;
    for (int p = first; p <= last; ++p) {
        hex << HexByte(at(p));
    }
    return hex.join(' ');
}

QString ByteCell(const DumpByte& b, const QString& text)
{
    // A byte's colour matches its field's colour in the field list. Escaped bytes are also
    // underlined and bold, and stale bytes are greyed and italic, so the marks can combine.
    QString style = QString("color:%1;").arg(LookOf(b.Field).Colour);
    if (b.Escaped) {
        style += "text-decoration:underline;font-weight:bold;";
    }
    if (b.Stale) {
        style += "background-color:#e0e0e0;font-style:italic;";
    }
    // The text is HTML-escaped because it goes into the <pre> that ShowFrame builds; an unescaped
    // '<' in the ASCII column would start a tag.
    return QString("<span style=\"%1\">%2</span>").arg(style, text.toHtmlEscaped());
}

QString HexLines(const std::vector<DumpByte>& bytes)
{
    QString html;
    // A short last line is padded with three spaces for each missing byte, the width of a hex
    // cell, so its ASCII column lines up with the lines above.
    for (std::size_t line = 0; line < bytes.size(); line += kBytesPerLine) {
        QString hex;
        QString ascii;
        for (std::size_t k = line; k < line + kBytesPerLine; ++k) {
            if (k >= bytes.size()) {
                hex += "   ";
                continue;
            }
            const DumpByte& b = bytes[k];
            const char c = static_cast<char>(b.Value);
            hex += ByteCell(b, b.Known ? HexByte(b.Value) : "??") + ' ';
            ascii += ByteCell(b, !b.Known                                      ? "?"
                                 : c >= kFirstPrintable && c <= kLastPrintable ? QString(QChar(c))
                                                                               : ".");
        }
        // Each line starts with its first position, right-aligned in four characters: 1, 17, 33
        // and so on.
        html += QString("%1  %2 %3\n").arg(line + 1, 4).arg(hex, ascii);
    }
    return html;
}

QString FieldList(const std::vector<DumpByte>& bytes)
{
    QString html;
    std::size_t k = 0;
    // Walks runs of neighbouring bytes that share a field. Content bytes are never joined: each
    // one forms a run of one and is skipped, so only marked fields are listed.
    while (k < bytes.size()) {
        std::size_t end = k;
        while (end + 1 < bytes.size() && bytes[end + 1].Field == bytes[k].Field &&
               bytes[k].Field != DumpField::Content) {
            ++end;
        }
        const DumpByte& first = bytes[k];
        if (first.Field != DumpField::Content) {
            bool stale = false;
            bool known = true;
            // A field counts as stale if any of its bytes is, and as known only if all of them
            // are.
            for (std::size_t j = k; j <= end; ++j) {
                stale = stale || bytes[j].Stale;
                known = known && bytes[j].Known;
            }
            // Positions come from DumpByte and are 1-based, so a field at indexes 4 and 5 shows as
            // "5-6".
            const int last = bytes[end].Position;
            const QString positions = first.Position == last
                                          ? QString::number(first.Position)
                                          : QString("%1-%2").arg(first.Position).arg(last);
            QString line = QString("%1 (%2): %3")
                               .arg(LookOf(first.Field).Name, positions,
                                    known ? FieldValue(bytes, first.Field, first.Position, last)
                                          : QString("unknown"));
            if (stale) {
                line += " - stale: read from earlier frames";
            }
            html += QString("<span style=\"color:%1;\">%2</span>\n")
                        .arg(LookOf(first.Field).Colour, line.toHtmlEscaped());
        }
        k = end + 1;
    }
    // Escaped positions are listed after the fields, including escaped bytes inside Content.
    QStringList escaped;
    for (const DumpByte& b : bytes) {
        if (b.Escaped) {
            escaped << QString::number(b.Position);
        }
    }
    if (!escaped.isEmpty()) {
        html += QString("escaped on the wire: %1\n").arg(escaped.join(", "));
    }
    return html;
}

}  // namespace

// Starts from the read-back bytes, with their escape and unwritten marks, then marks fields by
// what the index entry says about the frame. Because later Mark calls overwrite earlier ones, the
// status fields, marked last, win over any header or timestamp mark at the same positions.
std::vector<DumpByte> LayOutFrame(const ReadBackFrame& frame, const FrameIndexEntry& entry,
                                  const FrameRecord* record)
{
    std::vector<DumpByte> bytes(frame.Bytes.size());
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        bytes[k].Position = static_cast<int>(k + 1);
        bytes[k].Value = frame.Bytes[k];
        bytes[k].Escaped = frame.Places[k] == BytePlace::Escaped;
        bytes[k].Known = frame.Places[k] != BytePlace::Unwritten;
    }
    // An empty frame has no command byte, so it returns before position 1 is indexed.
    if (bytes.empty()) {
        return bytes;
    }
    bytes[kCommandPos - 1].Field = DumpField::Command;
    const bool isStatus = (entry.Facts & kFactStatus) != 0;
    const bool isTimestamp = (entry.Facts & kFactTimestamp) != 0;
    const bool dataShape =
        (entry.Facts & kFactData) != 0 || entry.Reason == FrameReason::ChannelOutOfRange;
    // A data-shaped frame is laid out as data only at exactly the data frame length. At any other
    // length it falls through to the header and status marking.
    if (dataShape && bytes.size() == kDataFrameLength) {
        Mark(bytes, {DumpField::Channel, kChannelPos, kChannelPos});
        Mark(bytes, {DumpField::Raw, kRawPos, kRawPos});
        return bytes;
    }
    // A frame with the addresses another station's frame would have shows
    // them, for the reason it is no status frame.
    const bool notStatus = entry.Reason == FrameReason::NotStatusFrame &&
                           bytes.size() >= static_cast<std::size_t>(kPidPlace.Last);
    // A frame that is not a status frame gets its header marked only when it reaches the PID's
    // last position.
    if (isStatus || notStatus) {
        for (const FieldSpan& span : kHeaderFields) {
            Mark(bytes, span);
        }
    }
    if (isTimestamp) {
        MarkTimestampFields(bytes, frame);
    }
    if (isStatus) {
        // Stale positions are added first, so the status fields that follow also colour the
        // positions the resize appended.
        if (entry.StaleFrom > 0) {
            AddStalePositions(bytes, entry, record);
        }
        for (const FieldSpan& span : kStatusFields) {
            Mark(bytes, span);
        }
    }
    return bytes;
}

FrameDumpView::FrameDumpView(QWidget* parent) : QTextEdit(parent)
{
    // Read-only, monospaced and unwrapped, so every dump line keeps its columns aligned.
    setReadOnly(true);
    setFont(CourierFont(kDumpPointSize));
    setLineWrapMode(QTextEdit::NoWrap);
}

void FrameDumpView::ShowFrame(std::uint64_t number, const ReadBackFrame& frame,
                              const FrameIndexEntry& entry, const FrameRecord* record)
{
    // The laid-out bytes are kept for Bytes(), and both dump parts render from this copy.
    bytes_ = LayOutFrame(frame, entry, record);
    QString title = QString("Frame %1, offset %2, %3 positions\n")
                        .arg(number)
                        .arg(entry.Offset)
                        .arg(entry.Length);
    if (entry.Reason == FrameReason::NotStatusFrame) {
        title += QString("not a status frame: %1\n")
                     .arg(QString::fromStdString(NotStatusFrameDetail(frame.Bytes)));
    }
    title += '\n';
    // Title, hex lines and field list share one <pre>, so their spacing and newlines stay as
    // built. The title is escaped here; the other two parts escape their own text.
    setHtml("<pre>" + title.toHtmlEscaped() + HexLines(bytes_) + '\n' + FieldList(bytes_) +
            "</pre>");
}

void FrameDumpView::ShowUnreadable(std::uint64_t number)
{
    // Clears the kept bytes as well, so Bytes() stops reporting the previous frame.
    bytes_.clear();
    setPlainText(
        QString("Frame %1 cannot be read back: the log has changed or is gone.").arg(number));
}

void FrameDumpView::ShowNothing()
{
    bytes_.clear();
    clear();
}

}  // namespace corvane
