// SPDX-License-Identifier: GPL-3.0-or-later
#include "runs/frame_query.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <span>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "decode/frame_index_word.h"
#include "decode/frame_read_back.h"
#include "decode/kiss_frame_reader.h"
#include "model/cp1252.h"
#include "model/telemetry_store.h"

namespace corvane {
namespace {

// The values a counted sort's key takes; a key past them stands for none.
constexpr int kVerdictFactsShift = 8;  // facts above the reason in a verdict's key
constexpr std::size_t kLengthKeys = std::size_t{1} << frame_word::kLengthBits;
constexpr std::size_t kVerdictKeys = (std::size_t{1} << frame_word::kFactsBits)
                                     << kVerdictFactsShift;
constexpr std::size_t kRecordKeys = std::size_t{INT16_MAX} + 1;
constexpr std::size_t kByteKeys = std::size_t{UINT8_MAX} + 1;
constexpr std::uint16_t kNoSmallKey = UINT16_MAX;
constexpr std::uint32_t kNoRank = UINT32_MAX;

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The only characters outside ASCII that Unicode's simple case folding
// turns into ASCII letters: LATIN SMALL LETTER LONG S and KELVIN SIGN.
constexpr std::string_view kLongS = "\xC5\xBF";
constexpr std::string_view kKelvinSign = "\xE2\x84\xAA";
constexpr unsigned char kFirstNonAscii = 0x80;

// The wanted call text case-folded; nothing when it holds a character
// that folds to none in ASCII, which no call (printable ASCII) holds.
std::optional<std::string> FoldedCallText(std::string_view wanted)
{
    std::string folded;
    for (std::size_t k = 0; k < wanted.size();) {
        const std::string_view rest = wanted.substr(k);
        if (static_cast<unsigned char>(rest.front()) < kFirstNonAscii) {
            folded += AsciiLower(rest.front());
            ++k;
        } else if (rest.starts_with(kLongS)) {
            folded += 's';
            k += kLongS.size();
        } else if (rest.starts_with(kKelvinSign)) {
            folded += 'k';
            k += kKelvinSign.size();
        } else {
            return std::nullopt;
        }
    }
    return folded;
}

// The wanted call text found in a call whatever the case of either.
class CallMatcher {
public:
    explicit CallMatcher(std::string_view wanted) : folded_(FoldedCallText(wanted)) {}

    bool Matches(std::string_view call) const
    {
        return folded_ &&
               std::search(call.begin(), call.end(), folded_->begin(), folded_->end(),
                           [](char c, char w) { return AsciiLower(c) == w; }) != call.end();
    }

private:
    std::optional<std::string> folded_;
};

// A number per call text in the texts' order: seven bits a character, the
// first highest, shorter texts padded with 0 (below every character).
constexpr int kCallCharacterBits = 7;
static_assert(kMaxCallTextLength * kCallCharacterBits <= 64, "a call text fits its number");

std::uint64_t CallOrderNumber(std::string_view call)
{
    std::uint64_t number = 0;
    for (std::size_t k = 0; k < kMaxCallTextLength; ++k) {
        const auto c = k < call.size() ? static_cast<std::uint8_t>(call[k]) : std::uint8_t{0};
        number = number << kCallCharacterBits | c;
    }
    return number;
}

// Timestamps in time order: those that name an instant by it, then the
// others; equal instants, and those without one, in the order of their texts.
using TimeSortKey = std::tuple<bool, std::int64_t, std::u32string>;

TimeSortKey TimeKeyOf(const TelemetryStore& store, TimestampRef timestamp)
{
    const std::optional<std::int64_t> instant = store.InstantOf(timestamp);
    return {!instant, instant.value_or(0), Cp1252CodePoints(store.Text(timestamp))};
}

// The place of each value in sorted order, equal values alike.
template <typename Value>
std::vector<std::uint32_t> RanksOf(const std::vector<Value>& values)
{
    std::vector<std::uint32_t> order(values.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](std::uint32_t a, std::uint32_t b) { return values[a] < values[b]; });
    std::vector<std::uint32_t> rankOf(values.size());
    std::uint32_t rank = 0;
    for (std::size_t k = 0; k < order.size(); ++k) {
        if (k > 0 && values[order[k - 1]] < values[order[k]]) {
            ++rank;
        }
        rankOf[order[k]] = rank;
    }
    return rankOf;
}

// The rows sorted by a key below `range`, any other key standing for no
// value: values in the order asked, rows without one last in either order,
// rows with equal keys in frame order. `keyOf(position, frame)` is asked
// twice a row.
template <typename Frames, typename KeyOf>
std::vector<std::uint32_t> CountedOrder(const Frames& frames, KeyOf keyOf, std::size_t range,
                                        bool ascending)
{
    const auto place = [&](std::size_t key) {
        return key >= range ? range : ascending ? key : range - 1 - key;
    };
    std::vector<std::size_t> starts(range + 2, 0);
    for (std::size_t position = 0; position < frames.Size(); ++position) {
        ++starts[place(keyOf(position, frames[position])) + 1];
    }
    std::partial_sum(starts.begin(), starts.end(), starts.begin());
    std::vector<std::uint32_t> sorted(frames.Size());
    for (std::size_t position = 0; position < frames.Size(); ++position) {
        const std::uint32_t frame = frames[position];
        sorted[starts[place(keyOf(position, frame))]++] = frame;
    }
    return sorted;
}

}  // namespace

// The frames of the rows to sort, in frame order: the filtered rows, or
// every frame when none is filtered out (then nothing is held).
class FrameQuery::RowFrames {
public:
    RowFrames(const std::vector<std::uint32_t>& rows, bool all, std::size_t frames)
        : rows_(rows), all_(all), frames_(frames)
    {
    }
    std::size_t Size() const { return all_ ? frames_ : rows_.size(); }
    std::uint32_t operator[](std::size_t position) const
    {
        return all_ ? static_cast<std::uint32_t>(position) : rows_[position];
    }

private:
    const std::vector<std::uint32_t>& rows_;
    bool all_;
    std::size_t frames_;
};

// Header fields of frames taken in increasing order, from the log's bytes
// where the header's bytes stand there plain, else read back as a single
// frame is.
class FrameQuery::HeaderScan {
public:
    explicit HeaderScan(const FrameQuery& query) : query_(query) { log_.Open(query.logPath_); }

    const FrameHeaderFields& FieldsOf(std::size_t frame)
    {
        const FrameIndexEntry entry = query_.index_.At(frame);
        const auto start = PlainFrameStart(log_.RawBytes(entry.Offset, kMaxRawFrameBytes),
                                           entry.EscapeAtStart, entry.Length, kMaxAx25HeaderLength);
        const bool wholeFrame = !start.empty() && std::cmp_equal(start.size(), entry.Length);
        if (!wholeFrame && !Ax25HeaderWithin(start)) {
            return query_.FieldsOf(frame);
        }
        query_.readFailed_ = false;
        fields_.Command = start.empty() ? std::nullopt : std::optional(start.front());
        fields_.Header = ReadAx25HeaderFields(start);
        return fields_;
    }

private:
    const FrameQuery& query_;
    FrameLog log_;  // its own, so the rows' reads keep their place
    FrameHeaderFields fields_;
};

FrameQuery::FrameQuery(const FrameIndex& index, const TelemetryStore& store)
    : index_(index), store_(&store)
{
}

bool FrameQuery::SetLog(const std::string& path)
{
    cachedFrame_ = SIZE_MAX;
    logPath_ = path;
    readFailed_ = !log_.Open(path);
    return !readFailed_;
}

void FrameQuery::LogGrew()
{
    log_.FileGrew();
    cachedFrame_ = SIZE_MAX;
}

void FrameQuery::SetFilter(FrameFilter filter)
{
    if (filter != filter_) {
        filter_ = std::move(filter);
        Rebuild();
    }
}

bool FrameQuery::Filtering() const
{
    return filter_.Fact != 0 || filter_.Reason || !filter_.CallSign.empty();
}

void FrameQuery::SetSort(std::optional<FrameSort> sort)
{
    if (sort == sort_) {
        return;
    }
    sort_ = sort;
    if (Filtering()) {
        // Filtering again would read what it read before, the whole log
        // for a call sign. The rows are frame numbers: sorted as numbers
        // they are in frame order.
        std::sort(rows_.begin(), rows_.end());
        SortShownRows(false);
    } else {
        Rebuild();
    }
}

void FrameQuery::Rebuild()
{
    cachedFrame_ = SIZE_MAX;
    const bool filtering = Filtering();
    mapped_ = filtering || Sorted();
    knownFrames_ = index_.Size();
    rows_.clear();
    rows_.shrink_to_fit();
    if (!mapped_) {
        return;
    }
    if (filtering) {
        // Room for every frame costs only the pages the rows fill; what is
        // left over is given back once the rows are known.
        rows_.reserve(index_.Size());
        AppendFilteredFrames(rows_, 0);
        if (rows_.size() < rows_.capacity() / 2) {
            rows_.shrink_to_fit();
        }
    }
    SortShownRows(!filtering);
}

FrameQuery::NewRows FrameQuery::FindNewRows() const
{
    NewRows rows;
    if (mapped_) {
        AppendFilteredFrames(rows.Frames, knownFrames_);
        rows.RowCount = rows_.size() + rows.Frames.size();
    } else {
        rows.RowCount = index_.Size();
    }
    return rows;
}

void FrameQuery::TakeNewRows(const NewRows& rows)
{
    knownFrames_ = index_.Size();
    rows_.insert(rows_.end(), rows.Frames.begin(), rows.Frames.end());
}

std::optional<std::size_t> FrameQuery::RowOf(std::size_t frame) const
{
    if (!mapped_) {
        return frame < knownFrames_ ? std::optional(frame) : std::nullopt;
    }
    const auto at = std::find(rows_.begin(), rows_.end(), frame);
    if (at == rows_.end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(at - rows_.begin());
}

void FrameQuery::SortShownRows(bool allFrames)
{
    if (sort_) {
        SortRows(sort_->Column, sort_->Ascending, allFrames);
    }
}

bool FrameQuery::PassesVerdict(std::size_t frame) const
{
    if (filter_.Fact != 0 && (index_.FactsAt(frame) & filter_.Fact) == 0) {
        return false;
    }
    return !filter_.Reason || index_.ReasonAt(frame) == *filter_.Reason;
}

void FrameQuery::AppendFilteredFrames(std::vector<std::uint32_t>& rows, std::size_t first) const
{
    if (filter_.CallSign.empty()) {
        for (std::size_t frame = first; frame < index_.Size(); ++frame) {
            if (PassesVerdict(frame)) {
                rows.push_back(static_cast<std::uint32_t>(frame));
            }
        }
        return;
    }
    const CallMatcher matcher(filter_.CallSign);
    HeaderScan scan(*this);
    for (std::size_t frame = first; frame < index_.Size(); ++frame) {
        // Frames whose header cannot be read have no call to match.
        if (!PassesVerdict(frame) || index_.LengthAt(frame) < kMinAx25FrameLength) {
            continue;
        }
        const FrameHeaderFields& fields = scan.FieldsOf(frame);
        if (fields.Header && (matcher.Matches(fields.Header->Destination.View()) ||
                              matcher.Matches(fields.Header->Source.View()))) {
            rows.push_back(static_cast<std::uint32_t>(frame));
        }
    }
}

void FrameQuery::SortRows(FrameColumn column, bool ascending, bool allFrames)
{
    const bool inFrameOrder = column == FrameColumn::Frame || column == FrameColumn::Offset;
    if (allFrames && inFrameOrder) {
        rows_.resize(index_.Size());
        std::iota(rows_.begin(), rows_.end(), 0);
    }
    const RowFrames frames(rows_, allFrames && !inFrameOrder, index_.Size());
    switch (column) {
        case FrameColumn::Frame:
        case FrameColumn::Offset:
            // Rows are in frame order, which is the order of their offsets.
            if (!ascending) {
                std::reverse(rows_.begin(), rows_.end());
            }
            return;
        case FrameColumn::Time: SortByTime(ascending, frames); return;
        case FrameColumn::Destination:
        case FrameColumn::Source: SortByCall(column, ascending, frames); return;
        case FrameColumn::Length:
            rows_ = CountedOrder(
                frames, [&](std::size_t, std::uint32_t frame) { return index_.LengthAt(frame); },
                kLengthKeys, ascending);
            return;
        case FrameColumn::Verdict:
            rows_ = CountedOrder(
                frames,
                [&](std::size_t, std::uint32_t frame) {
                    return std::size_t{index_.FactsAt(frame)} << kVerdictFactsShift |
                           static_cast<std::uint8_t>(index_.ReasonAt(frame));
                },
                kVerdictKeys, ascending);
            return;
        default: break;
    }
    const std::vector<std::uint16_t> keys = SmallKeys(column, frames);
    rows_ = CountedOrder(
        frames, [&](std::size_t position, std::uint32_t) { return keys[position]; },
        column == FrameColumn::Record ? kRecordKeys : kByteKeys, ascending);
}

std::vector<std::uint16_t> FrameQuery::SmallKeys(FrameColumn column, const RowFrames& frames) const
{
    std::vector<std::uint16_t> keys;
    keys.reserve(frames.Size());
    if (column == FrameColumn::Record) {
        for (std::size_t position = 0; position < frames.Size(); ++position) {
            const std::int16_t record = index_.At(frames[position]).Record;
            keys.push_back(record > 0 ? static_cast<std::uint16_t>(record) : kNoSmallKey);
        }
        return keys;
    }
    HeaderScan scan(*this);
    for (std::size_t position = 0; position < frames.Size(); ++position) {
        const std::uint32_t frame = frames[position];
        if (column == FrameColumn::Pid && index_.LengthAt(frame) < kMinAx25FrameLength) {
            keys.push_back(kNoSmallKey);
            continue;
        }
        const FrameHeaderFields& fields = scan.FieldsOf(frame);
        std::optional<std::uint8_t> key;
        switch (column) {
            case FrameColumn::Port:
                if (fields.Command)
                    key = static_cast<std::uint8_t>(*fields.Command >> kKissPortShift);
                break;
            case FrameColumn::Command: key = fields.Command; break;
            default:
                if (fields.Header) key = fields.Header->Pid;
                break;
        }
        keys.push_back(key ? *key : kNoSmallKey);
    }
    return keys;
}

void FrameQuery::SortByTime(bool ascending, const RowFrames& frames)
{
    // Each row first gets the number of its timestamp in the order they
    // are met; once every timestamp is known they are ranked, equal ones
    // alike. Times can go backwards, so the order met is not time order.
    std::vector<std::uint32_t> keys;
    keys.reserve(frames.Size());
    std::unordered_map<std::uint32_t, std::uint32_t> metTimestamps;  // by index
    std::vector<TimeSortKey> timeKeys;
    // Runs of frames share a timestamp: the last one found is asked first.
    std::optional<TimestampRef> last;
    std::uint32_t lastKey = kNoRank;
    for (std::size_t position = 0; position < frames.Size(); ++position) {
        const TimestampRef timestamp = index_.At(frames[position]).Timestamp;
        if (timestamp != last) {
            last = timestamp;
            lastKey = kNoRank;
            if (!store_->Text(timestamp).empty()) {
                const auto [at, added] = metTimestamps.try_emplace(
                    timestamp.Index, static_cast<std::uint32_t>(timeKeys.size()));
                if (added) {
                    timeKeys.push_back(TimeKeyOf(*store_, timestamp));
                }
                lastKey = at->second;
            }
        }
        keys.push_back(lastKey);
    }
    const std::vector<std::uint32_t> rankOf = RanksOf(timeKeys);
    for (std::uint32_t& key : keys) {
        if (key != kNoRank) {
            key = rankOf[key];
        }
    }
    rows_ = CountedOrder(
        frames, [&](std::size_t position, std::uint32_t) { return keys[position]; },
        timeKeys.size(), ascending);
}

void FrameQuery::SortByCall(FrameColumn column, bool ascending, const RowFrames& frames)
{
    // Each row first gets the number of its call in the order calls are
    // met; once every call is known they are numbered in name order.
    std::vector<std::uint32_t> keys;
    keys.reserve(frames.Size());
    std::unordered_map<std::uint64_t, std::uint32_t> metCalls;
    std::vector<std::uint64_t> callNumbers;
    HeaderScan scan(*this);
    for (std::size_t position = 0; position < frames.Size(); ++position) {
        const std::uint32_t frame = frames[position];
        const FrameHeaderFields* fields =
            index_.LengthAt(frame) < kMinAx25FrameLength ? nullptr : &scan.FieldsOf(frame);
        if (fields == nullptr || !fields->Header) {
            keys.push_back(kNoRank);
            continue;
        }
        const CallText& call = column == FrameColumn::Destination ? fields->Header->Destination
                                                                  : fields->Header->Source;
        const std::uint64_t number = CallOrderNumber(call.View());
        const auto [at, added] =
            metCalls.try_emplace(number, static_cast<std::uint32_t>(callNumbers.size()));
        if (added) {
            callNumbers.push_back(number);
        }
        keys.push_back(at->second);
    }
    const std::vector<std::uint32_t> rankOf = RanksOf(callNumbers);
    for (std::uint32_t& key : keys) {
        if (key != kNoRank) {
            key = rankOf[key];
        }
    }
    rows_ = CountedOrder(
        frames, [&](std::size_t position, std::uint32_t) { return keys[position]; },
        callNumbers.size(), ascending);
}

std::optional<ReadBackFrame> FrameQuery::ReadFrame(std::size_t frame) const
{
    auto read = log_.Read(index_.At(frame));
    readFailed_ = !read.has_value();
    return read;
}

const FrameHeaderFields& FrameQuery::FieldsOf(std::size_t frame) const
{
    if (frame != cachedFrame_) {
        cachedFields_ = {};
        if (const auto read = ReadFrame(frame)) {
            if (!read->Bytes.empty()) {
                cachedFields_.Command = read->Bytes[0];
            }
            cachedFields_.Header = ReadAx25HeaderFields(read->Bytes);
        }
        cachedFrame_ = frame;
    }
    return cachedFields_;
}

}  // namespace corvane
