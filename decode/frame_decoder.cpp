#include "decode/frame_decoder.h"

#include <string_view>

#include "decode/decode_host.h"

namespace corvane {
namespace {

constexpr std::uint8_t kTimestampCommand = 0x09;
constexpr std::uint8_t kDataCommand = 0x00;
constexpr int kDataFramePos = 4;  // command, channel, raw reading, closing FEND
constexpr std::uint8_t kNoLayer3Pid = 0xF0;

constexpr int kDestinationPos = 2;
constexpr int kSourcePos = 9;
constexpr int kCallSignLength = 6;
constexpr std::uint8_t kSsidMask = 0x1E;
constexpr std::string_view kStatusDestination = "MBLCTL";
constexpr std::string_view kStatusSource = "PACSAT";
constexpr std::string_view kStatusAddressText = "PACSAT -> MBLCTL";
constexpr int kEdacHighPos = 18;

// True when positions first..first+5 hold `call` and the SSID byte after
// them holds SSID 0. Any other SSID adds "-n" to the text and so never
// matches a plain call sign.
bool AddressIs(const KissFrameReader& frame, int first, std::string_view call)
{
    for (int k = 0; k < kCallSignLength; ++k) {
        if (AddressChar(frame.At(first + k), 1) != call[static_cast<std::size_t>(k)]) {
            return false;
        }
    }
    return (frame.At(first + kCallSignLength) & kSsidMask) == 0;
}

// A counting frame opens a new record unless the end of the log cut it off;
// the first such frame of a run always opens record 1.
bool OpensRecord(const TelemetryStore& store, bool endOfFile)
{
    return !endOfFile || store.RecordCount == 0;
}

bool IsFull(std::int16_t count) { return count >= kTableCapacity; }

void DecodeTimestamp(TelemetryStore& store, RunState& run)
{
    if (IsFull(store.TimeFrameCount)) {
        run.Truncated = true;
        return;
    }
    ++store.TimeFrameCount;
    run.CurrentTimestamp = {};
    const KissFrameReader& frame = store.Reader;
    const int framePos = frame.FramePos();
    // The text runs from after the 0xF0 to the end of the content, so a 0xF0
    // at the terminator position gives the same empty text as none at all.
    // That position holds a stale byte when the end of the log cut the frame
    // off, and reading a text of length -1 from it must not happen.
    for (int j = 2; j < framePos; ++j) {
        if (frame.At(j) == kNoLayer3Pid) {
            run.CurrentTimestamp = store.AddTimestampText(frame.Text(j + 1, framePos - 1 - j));
            return;
        }
    }
}

void DecodeData(TelemetryStore& store, RunState& run, bool endOfFile)
{
    const KissFrameReader& frame = store.Reader;
    const std::uint8_t channel = frame.At(2);
    const std::uint8_t raw = frame.At(3);
    if (channel >= kChannelCount) {
        return;
    }
    const bool opensRecord = OpensRecord(store, endOfFile);
    if ((opensRecord && IsFull(store.RecordCount)) || IsFull(store.SampleCount[channel])) {
        run.Truncated = true;
        return;
    }
    if (opensRecord) {
        ++store.RecordCount;
    }
    const int n = ++store.SampleCount[channel];
    store.SampleTimestamp[static_cast<std::size_t>(n)] = run.CurrentTimestamp;
    const double value = CalibrateSample(channel, raw);
    store.SampleTable[channel][static_cast<std::size_t>(n)] = value;
    FrameRecord& record = store.Records[static_cast<std::size_t>(store.RecordCount)];
    record.Timestamp = run.CurrentTimestamp;
    record.Value[channel] = value;
    record.HexKind = HexLineKind::Data;
    record.HexBytes = {channel, raw, 0, 0};
}

void DecodeAddress(TelemetryStore& store, DecodeHost& host, RunState& run, bool endOfFile)
{
    const KissFrameReader& frame = store.Reader;
    if (!AddressIs(frame, kDestinationPos, kStatusDestination) ||
        !AddressIs(frame, kSourcePos, kStatusSource)) {
        return;
    }
    const bool opensRecord = OpensRecord(store, endOfFile);
    if ((opensRecord && IsFull(store.RecordCount)) || IsFull(store.StatusFrameCount)) {
        run.Truncated = true;
        return;
    }
    if (opensRecord) {
        ++store.RecordCount;
    }
    ++store.StatusFrameCount;
    if (!run.AddressShown) {
        host.SetAddressText(kStatusAddressText);
        run.AddressShown = true;
    }
    FrameRecord& record = store.Records[static_cast<std::size_t>(store.RecordCount)];
    record.Timestamp = run.CurrentTimestamp;
    record.Edac = 256 * frame.At(kEdacHighPos) + frame.At(kEdacHighPos + 1);
    record.Status1 = frame.At(kEdacHighPos + 2);
    record.Status2 = frame.At(kEdacHighPos + 3);
    record.HexKind = HexLineKind::Status;
    for (int k = 0; k < 4; ++k) {
        record.HexBytes[static_cast<std::size_t>(k)] = frame.At(kEdacHighPos + k);
    }
}

}  // namespace

char AddressChar(std::uint8_t b, int count) { return static_cast<char>(b >> count); }

std::string Hex2(std::uint8_t b)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    return {kDigits[b >> 4], kDigits[b & 0x0F]};
}

void DecodeFrame(TelemetryStore& store, DecodeHost& host, RunState& run, bool endOfFile)
{
    const KissFrameReader& frame = store.Reader;
    if (frame.At(1) == kTimestampCommand) {
        DecodeTimestamp(store, run);
    }
    if (frame.At(1) == kDataCommand && frame.FramePos() == kDataFramePos) {
        DecodeData(store, run, endOfFile);
    } else {
        DecodeAddress(store, host, run, endOfFile);
    }
}

}  // namespace corvane
