// SPDX-License-Identifier: GPL-3.0-or-later
#include "decode/frame_decoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "model/timestamp_text.h"

namespace corvane {
namespace {

constexpr std::uint8_t kDataCommand = 0x00;
constexpr int kDataFramePos = kDataFrameLength + 1;  // and the closing FEND
constexpr int kEmptyFramePos = 1;                    // the closing FEND alone
constexpr int kContentPos = 2;                       // the first byte after the command byte
constexpr std::uint8_t kNoLayer3Pid = 0xF0;

// Binary timestamps: command byte and eight bytes; instants from
// 1990-01-01 up to but not including 2100-01-01.
constexpr std::size_t kBinaryTimestampLength = 9;
constexpr std::uint64_t kEarliestInstantMs = 631152000000;
constexpr std::uint64_t kLatestInstantMs = 4102444800000;

constexpr int kDestinationPos = kDestinationPlace.First;
constexpr int kSourcePos = kSourcePlace.First;
constexpr std::uint8_t kSsidMask = 0x1E;
constexpr std::string_view kStatusDestination = kStatusDestinationCall;
constexpr std::string_view kStatusSource = kStatusSourceCall;

// The status addresses are matched eight positions at a time: a call-sign
// position matches when the byte without its lowest bit is the character
// shifted left (the character is the byte shifted right), an SSID byte when
// its SSID bits are zero. Any other SSID adds "-n" to the text and so never
// matches a plain call sign.
constexpr std::uint8_t kCallSignMask = 0xFE;
constexpr int kWordBytes = 8;

struct AddressWord {
    std::uint64_t Mask;
    std::uint64_t Pattern;
};

// The compare for the eight positions from `first` on.
constexpr AddressWord StatusAddressWord(int first)
{
    std::array<std::uint8_t, kWordBytes> mask{};
    std::array<std::uint8_t, kWordBytes> pattern{};
    const auto place = [&](int start, std::string_view call) {
        for (int k = 0; k < kCallSignLength; ++k) {
            const int lane = start + k - first;
            if (lane >= 0 && lane < kWordBytes) {
                mask[static_cast<std::size_t>(lane)] = kCallSignMask;
                pattern[static_cast<std::size_t>(lane)] =
                    static_cast<std::uint8_t>(call[static_cast<std::size_t>(k)] << 1);
            }
        }
        const int ssidLane = start + kCallSignLength - first;
        if (ssidLane >= 0 && ssidLane < kWordBytes) {
            mask[static_cast<std::size_t>(ssidLane)] = kSsidMask;
        }
    };
    place(kDestinationPos, kStatusDestination);
    place(kSourcePos, kStatusSource);
    return {std::bit_cast<std::uint64_t>(mask), std::bit_cast<std::uint64_t>(pattern)};
}

// Positions 2..9 and 8..15 cover both addresses with their SSID bytes.
constexpr int kFirstWordPos = kDestinationPos;
constexpr int kSecondWordPos = kSourcePos + kCallSignLength + 1 - kWordBytes;
constexpr AddressWord kFirstWord = StatusAddressWord(kFirstWordPos);
constexpr AddressWord kSecondWord = StatusAddressWord(kSecondWordPos);

bool WordMatches(const KissFrameReader& frame, int first, AddressWord word)
{
    std::uint64_t bytes = 0;
    std::memcpy(&bytes, frame.Data() + first, sizeof bytes);
    return (bytes & word.Mask) == word.Pattern;
}

// True when the destination is MBLCTL and the source PACSAT, both SSID 0.
bool HasStatusAddresses(const KissFrameReader& frame)
{
    return WordMatches(frame, kFirstWordPos, kFirstWord) &&
           WordMatches(frame, kSecondWordPos, kSecondWord);
}

// A counting frame opens a new record unless the end of the stream cut it
// off; the first such frame of a run always opens record 1.
bool OpensRecord(const TelemetryStore& store, bool endOfStream)
{
    return !endOfStream || store.RecordCount == 0;
}

bool IsFull(std::int16_t count) { return count >= kTableCapacity; }

// The binary form some decoders write before every frame: exactly eight
// content bytes after the command byte, a big-endian count of milliseconds
// since 1970 that lies in a plausible range.
std::optional<std::uint64_t> BinaryInstant(std::span<const std::uint8_t> content)
{
    if (content.size() != kBinaryTimestampLength) {
        return std::nullopt;
    }
    std::uint64_t ms = 0;
    for (const std::uint8_t b : content.subspan(1)) {
        ms = ms << 8 | b;
    }
    if (ms < kEarliestInstantMs || ms >= kLatestInstantMs) {
        return std::nullopt;
    }
    return ms;
}

// A text timestamp's instant is the first date and time in it, read once
// here for every view that places it in time.
TimestampRef AddTextTimestamp(TelemetryStore& store, std::string_view text, TimestampForm form)
{
    return store.AddTimestamp(text, form, TimestampInstantMs(text));
}

TimestampRef StoredTimestamp(TelemetryStore& store, const KissFrameReader& frame)
{
    const int framePos = frame.FramePos();
    const auto contentLength = static_cast<std::size_t>(std::max(framePos - 1, 0));
    const TimestampPlace place =
        LocateTimestamp({frame.Data() + 1, contentLength}, frame.At(framePos));
    const auto text = [&] { return frame.Text(place.First, place.Last - place.First + 1); };
    switch (place.Form) {
        case TimestampForm::Binary: {
            const auto instantMs = static_cast<std::int64_t>(place.InstantMs);
            return store.AddTimestamp(
                std::string(kTimestampPrefix) + UtcDateTimeText(instantMs) + " UTC",
                TimestampForm::Binary, instantMs);
        }
        case TimestampForm::AfterPid: return AddTextTimestamp(store, text(), place.Form);
        case TimestampForm::Dated:
            return AddTextTimestamp(store, std::string(kTimestampPrefix) + std::string(text()),
                                    place.Form);
        case TimestampForm::None: break;
    }
    return {};
}

void DecodeTimestamp(TelemetryStore& store, const KissFrameReader& frame, DecodeState& state,
                     FrameVerdict& verdict)
{
    verdict.Facts |= kFactTimestamp;
    if (IsFull(store.TimeFrameCount)) {
        state.Truncated = true;
        verdict.Facts |= kFactTableFull;
        return;
    }
    ++store.TimeFrameCount;
    state.CurrentTimestamp = StoredTimestamp(store, frame);
}

// The value's own state, and an event when it completes a change of the
// current state.
void WatchLimits(TelemetryStore& store, DecodeState& state, const std::optional<Limits>& limits,
                 int index, int sample, double value)
{
    const std::optional<LimitState> own = StateOf(limits, value);
    auto& states = index == kEdacLimitIndex ? store.EdacLimit
                                            : store.SampleLimit[static_cast<std::size_t>(index)];
    states[static_cast<std::size_t>(sample)] = own;
    if (!own) {
        return;
    }
    LimitPersistence& current = state.Limits[static_cast<std::size_t>(index)];
    if (const auto left = current.Take(*own, limits->Persistence)) {
        store.LimitEvents.push_back({index, sample, state.CurrentTimestamp, value, *own, *left});
    }
}

void DecodeData(TelemetryStore& store, const KissFrameReader& frame, DecodeState& state,
                bool endOfStream, FrameVerdict& verdict)
{
    const std::uint8_t channel = frame.At(kChannelPos);
    const std::uint8_t raw = frame.At(kRawPos);
    verdict.Channel = channel;
    verdict.Raw = raw;
    if (channel >= kChannelCount) {
        if ((verdict.Facts & kFactCounted) == 0) {
            verdict.Reason = FrameReason::ChannelOutOfRange;
        }
        return;
    }
    verdict.Facts |= kFactData;
    const bool opensRecord = OpensRecord(store, endOfStream);
    if ((opensRecord && IsFull(store.RecordCount)) || IsFull(store.SampleCount[channel])) {
        state.Truncated = true;
        verdict.Facts |= kFactTableFull;
        return;
    }
    if (opensRecord) {
        ++store.RecordCount;
    }
    const auto n = static_cast<std::size_t>(++store.SampleCount[channel]);
    store.SampleTimestamp[n] = state.CurrentTimestamp;
    store.ChannelSampleTimestamp[channel][n] = state.CurrentTimestamp;
    const ChannelDefinition& definition = store.Definition.Channels[channel];
    const double value = EvaluatePoly(definition.Poly, raw);
    store.SampleTable[channel][n] = value;
    store.SampleRecord[channel][n] = store.RecordCount;
    store.SampleRaw[channel][n] = raw;
    WatchLimits(store, state, definition.Limit, channel, static_cast<int>(n), value);
    FrameRecord& record = store.Records[static_cast<std::size_t>(store.RecordCount)];
    record.Timestamp = state.CurrentTimestamp;
    record.Value[channel] = value;
    record.HexKind = HexLineKind::Data;
    record.HexBytes = {channel, raw, 0, 0};
    verdict.Record = store.RecordCount;
}

void DecodeStatus(TelemetryStore& store, const KissFrameReader& frame, DecodeState& state,
                  bool endOfStream, FrameVerdict& verdict)
{
    if (!HasStatusAddresses(frame)) {
        if ((verdict.Facts & kFactCounted) == 0) {
            verdict.Reason = frame.FramePos() == kEmptyFramePos ? FrameReason::Empty
                                                                : FrameReason::NotStatusFrame;
        }
        return;
    }
    verdict.Facts |= kFactStatus;
    if (frame.FramePos() <= kStatusFieldsLast) {
        verdict.StaleFrom = std::max(kStatusFieldsFirst, frame.FramePos());
    }
    const bool opensRecord = OpensRecord(store, endOfStream);
    if ((opensRecord && IsFull(store.RecordCount)) || IsFull(store.StatusFrameCount)) {
        state.Truncated = true;
        verdict.Facts |= kFactTableFull;
        return;
    }
    if (opensRecord) {
        ++store.RecordCount;
    }
    ++store.StatusFrameCount;
    store.StatusRecord[static_cast<std::size_t>(store.StatusFrameCount)] = store.RecordCount;
    FrameRecord& record = store.Records[static_cast<std::size_t>(store.RecordCount)];
    record.Timestamp = state.CurrentTimestamp;
    record.Edac = EdacCount(frame.At(kEdacPlace.First), frame.At(kEdacPlace.Last));
    WatchLimits(store, state, store.Definition.EdacLimit, kEdacLimitIndex, store.StatusFrameCount,
                record.Edac);
    record.Status1 = frame.At(kStatus1Pos);
    record.Status2 = frame.At(kStatus2Pos);
    record.HexKind = HexLineKind::Status;
    for (int k = 0; k < 4; ++k) {
        record.HexBytes[static_cast<std::size_t>(k)] = frame.At(kStatusFieldsFirst + k);
    }
    verdict.Record = store.RecordCount;
}

// An address as it stands in a frame: the call without its padding, "-n"
// for an SSID other than 0, "." for what is no printable character.
std::string AddressText(std::span<const std::uint8_t> frame, FieldPlace call, int ssidPos)
{
    constexpr char kFirstPrintable = 0x21;
    constexpr char kLastPrintable = 0x7E;
    std::string text;
    for (int p = call.First; p <= call.Last; ++p) {
        const auto c = static_cast<char>(frame[static_cast<std::size_t>(p - 1)] >> 1);
        if (c != ' ') {
            text += c >= kFirstPrintable && c <= kLastPrintable ? c : '.';
        }
    }
    const int ssid = (frame[static_cast<std::size_t>(ssidPos - 1)] & kSsidMask) >> 1;
    return ssid == 0 ? text : text + "-" + std::to_string(ssid);
}

}  // namespace

std::string NotStatusFrameDetail(std::span<const std::uint8_t> frame)
{
    if (frame.size() < static_cast<std::size_t>(kSourceSsidPlace.Last)) {
        return std::to_string(frame.size()) + " bytes, too short for two addresses";
    }
    const std::string destination =
        AddressText(frame, kDestinationPlace, kDestinationSsidPlace.First);
    if (destination != kStatusDestination) {
        return "destination " + destination + ", not " + std::string(kStatusDestination);
    }
    const std::string source = AddressText(frame, kSourcePlace, kSourceSsidPlace.First);
    if (source != kStatusSource) {
        return "source " + source + ", not " + std::string(kStatusSource);
    }
    return {};
}

TimestampPlace LocateTimestamp(std::span<const std::uint8_t> content, std::uint8_t closing)
{
    const int last = static_cast<int>(content.size());
    if (const auto ms = BinaryInstant(content)) {
        return {TimestampForm::Binary, 0, kContentPos, last, *ms};
    }
    // The text runs from after the 0xF0 to the end of the content. A 0xF0
    // at the closing position leaves no text: that position holds a stale
    // byte when the end of the stream cut the frame off.
    for (int p = kContentPos; p <= last; ++p) {
        if (content[static_cast<std::size_t>(p - 1)] == kNoLayer3Pid) {
            return {TimestampForm::AfterPid, p, p + 1, last, 0};
        }
    }
    if (closing == kNoLayer3Pid) {
        return {};
    }
    const std::string_view text =
        last >= kContentPos ? std::string_view(reinterpret_cast<const char*>(content.data()) + 1,
                                               static_cast<std::size_t>(last - 1))
                            : std::string_view();
    if (StartsWithDate(text)) {
        return {TimestampForm::Dated, 0, kContentPos, last, 0};
    }
    return {};
}

char AddressChar(std::uint8_t b, int count) { return static_cast<char>(b >> count); }

FrameVerdict DecodeFrame(TelemetryStore& store, const KissFrameReader& frame, DecodeState& state,
                         bool endOfStream)
{
    FrameVerdict verdict;
    if (endOfStream) {
        verdict.Facts |= kFactCutOff;
    }
    if (frame.At(kCommandPos) == kTimestampCommand) {
        DecodeTimestamp(store, frame, state, verdict);
    }
    if (frame.At(kCommandPos) == kDataCommand && frame.FramePos() == kDataFramePos) {
        DecodeData(store, frame, state, endOfStream, verdict);
    } else {
        DecodeStatus(store, frame, state, endOfStream, verdict);
    }
    verdict.Timestamp = state.CurrentTimestamp;
    return verdict;
}

}  // namespace corvane
