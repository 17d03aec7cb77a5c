// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/frame_table_model.h"

#include <QString>
#include <algorithm>
#include <array>
#include <numeric>
#include <span>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "decode/frame_index_word.h"
#include "decode/frame_read_back.h"
#include "decode/kiss_frame_reader.h"
#include "model/telemetry_store.h"
#include "runs/frame_texts.h"
#include "ui/cp1252_text.h"

namespace corvane {
namespace {

constexpr std::array<const char*, kFrameColumnCount> kColumnTitles{
    "Frame", "Offset",          "Time",  "Port", "Command", "Length", "Destination", "Source",
    "PID",   "Facts or reason", "Record"};
// The values a counted sort's key takes; a key past them stands for none.
constexpr int kVerdictFactsShift = 8;  // facts above the reason in a verdict's key
constexpr std::size_t kLengthKeys = std::size_t{1} << frame_word::kLengthBits;
constexpr std::size_t kVerdictKeys = (std::size_t{1} << frame_word::kFactsBits)
                                     << kVerdictFactsShift;
constexpr std::size_t kRecordKeys = std::size_t{INT16_MAX} + 1;
constexpr std::size_t kByteKeys = std::size_t{UINT8_MAX} + 1;
constexpr std::uint16_t kNoSmallKey = UINT16_MAX;
constexpr std::uint32_t kNoRank = UINT32_MAX;

QString CallCellText(const CallText& call)
{
    const std::string_view text = call.View();
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

constexpr unsigned char kFirstNonAscii = 0x80;

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The wanted call text, found in a call as QString's case-insensitive search
// finds it. Call texts are printable ASCII, so an ASCII wanted text is
// compared in place with both sides in lower case; any other goes through
// QString.
class CallMatcher {
public:
    explicit CallMatcher(const std::string& wanted)
        : ascii_(
              std::all_of(wanted.begin(), wanted.end(),
                          [](char c) { return static_cast<unsigned char>(c) < kFirstNonAscii; })),
          wanted_(QString::fromStdString(wanted))
    {
        std::transform(wanted.begin(), wanted.end(), std::back_inserter(lowered_), AsciiLower);
    }

    bool Matches(std::string_view call) const
    {
        if (!ascii_) {
            return QString::fromUtf8(call.data(), static_cast<qsizetype>(call.size()))
                .contains(wanted_, Qt::CaseInsensitive);
        }
        return std::search(call.begin(), call.end(), lowered_.begin(), lowered_.end(),
                           [](char c, char w) { return AsciiLower(c) == w; }) != call.end();
    }

private:
    bool ascii_;
    QString wanted_;
    std::string lowered_;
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
using TimeSortKey = std::tuple<bool, std::int64_t, QString>;

TimeSortKey TimeKeyOf(const TelemetryStore& store, TimestampRef timestamp)
{
    const std::optional<std::int64_t> instant = store.InstantOf(timestamp);
    return {!instant, instant.value_or(0), FromCp1252(store.Text(timestamp))};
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

QString VerdictText(std::uint8_t facts, FrameReason reason)
{
    QStringList words;
    for (const auto& [fact, text] : kFactTexts) {
        if ((facts & fact) != 0) {
            words << FromCp1252(text);
        }
    }
    if (words.isEmpty()) {
        return FromCp1252(ReasonText(reason));
    }
    return words.join(", ");
}

QString FrameCountsText(const FrameIndex& index)
{
    QStringList parts;
    for (const auto& [fact, text] : kFactTexts) {
        parts << QString("%1 %2").arg(index.FactCount(fact)).arg(FromCp1252(text));
    }
    for (const auto& [reason, text] : kReasonTexts) {
        parts << QString("%1 %2").arg(index.ReasonCount(reason)).arg(FromCp1252(text));
    }
    return QString("%1 frames: %2").arg(index.Size()).arg(parts.join(", "));
}

FrameTableModel::FrameTableModel(const FrameIndex& index, const TelemetryStore& store,
                                 QObject* parent)
    : QAbstractTableModel(parent), index_(index), store_(&store)
{
}

// The frames of the rows to sort, in frame order: the filtered rows, or
// every frame when none is filtered out (then nothing is held).
class FrameTableModel::RowFrames {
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
class FrameTableModel::HeaderScan {
public:
    explicit HeaderScan(const FrameTableModel& model) : model_(model) { log_.Open(model.logPath_); }

    const HeaderFields& FieldsOf(std::size_t frame)
    {
        const FrameIndexEntry entry = model_.index_.At(frame);
        const auto start = PlainFrameStart(log_.RawBytes(entry.Offset, kMaxRawFrameBytes),
                                           entry.EscapeAtStart, entry.Length, kMaxAx25HeaderLength);
        const bool wholeFrame = !start.empty() && std::cmp_equal(start.size(), entry.Length);
        if (!wholeFrame && !Ax25HeaderWithin(start)) {
            return model_.FieldsOf(frame);
        }
        model_.readFailed_ = false;
        fields_.Command = start.empty() ? std::nullopt : std::optional(start.front());
        fields_.Header = ReadAx25HeaderFields(start);
        return fields_;
    }

private:
    const FrameTableModel& model_;
    FrameLog log_;  // its own, so the rows' reads keep their place
    HeaderFields fields_;
};

void FrameTableModel::SetLog(const std::string& path)
{
    cachedFrame_ = SIZE_MAX;
    logPath_ = path;
    readFailed_ = !log_.Open(path);
}

template <typename ChangeRows>
void FrameTableModel::ResetRows(ChangeRows changeRows)
{
    beginResetModel();
    cachedFrame_ = SIZE_MAX;
    pageStart_ = 0;
    changeRows();
    endResetModel();
    emit PageChanged();
}

void FrameTableModel::Reload()
{
    ResetRows([this] { Rebuild(); });
}

void FrameTableModel::FramesAppended()
{
    log_.FileGrew();
    cachedFrame_ = SIZE_MAX;
    // A live session tells every few tenths of a second, new frames or not.
    if (index_.Size() <= knownFrames_) {
        return;
    }
    // A sorted table may take a new frame anywhere; otherwise new rows go
    // after the others and the view keeps its selection and place.
    if (sortColumn_ >= 0) {
        Reload();
        return;
    }
    std::vector<std::uint32_t> added;
    if (mapped_) {
        AppendFilteredFrames(added, knownFrames_);
    }
    const int shownRows = rowCount();
    const std::size_t total = mapped_ ? rows_.size() + added.size() : index_.Size();
    const int rowsNow = RowsOnPage(total);
    const bool inserting = rowsNow > shownRows;
    if (inserting) {
        beginInsertRows({}, shownRows, rowsNow - 1);
    }
    knownFrames_ = index_.Size();
    rows_.insert(rows_.end(), added.begin(), added.end());
    if (inserting) {
        endInsertRows();
    }
    emit PageChanged();
}

void FrameTableModel::SetPageRows(std::size_t rows)
{
    pageRows_ = std::max<std::size_t>(rows, 1);
    Reload();
}

void FrameTableModel::ShowPageOf(std::size_t position)
{
    const std::size_t start = position / pageRows_ * pageRows_;
    if (start == pageStart_ || start >= TotalRows()) {
        return;
    }
    beginResetModel();
    pageStart_ = start;
    cachedFrame_ = SIZE_MAX;
    endResetModel();
    emit PageChanged();
}

void FrameTableModel::SetFilter(FrameFilter filter)
{
    // The call sign is taken again whenever its box loses the focus.
    if (filter == filter_) {
        return;
    }
    filter_ = std::move(filter);
    Reload();
}

bool FrameTableModel::Filtering() const
{
    return filter_.Fact != 0 || filter_.Reason || !filter_.CallSign.empty();
}

bool FrameTableModel::PassesVerdict(std::size_t frame) const
{
    if (filter_.Fact != 0 && (index_.FactsAt(frame) & filter_.Fact) == 0) {
        return false;
    }
    return !filter_.Reason || index_.ReasonAt(frame) == *filter_.Reason;
}

void FrameTableModel::Rebuild()
{
    const bool filtering = Filtering();
    mapped_ = filtering || sortColumn_ >= 0;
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

void FrameTableModel::Reorder()
{
    // The rows are frame numbers: sorted as numbers they are in frame order.
    std::sort(rows_.begin(), rows_.end());
    SortShownRows(false);
}

void FrameTableModel::SortShownRows(bool allFrames)
{
    if (sortColumn_ >= 0) {
        SortRows(static_cast<FrameColumn>(sortColumn_), sortOrder_ == Qt::AscendingOrder,
                 allFrames);
    }
}

void FrameTableModel::AppendFilteredFrames(std::vector<std::uint32_t>& rows,
                                           std::size_t first) const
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
        const HeaderFields& fields = scan.FieldsOf(frame);
        if (fields.Header && (matcher.Matches(fields.Header->Destination.View()) ||
                              matcher.Matches(fields.Header->Source.View()))) {
            rows.push_back(static_cast<std::uint32_t>(frame));
        }
    }
}

void FrameTableModel::SortRows(FrameColumn column, bool ascending, bool allFrames)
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

std::vector<std::uint16_t> FrameTableModel::SmallKeys(FrameColumn column,
                                                      const RowFrames& frames) const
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
        const HeaderFields& fields = scan.FieldsOf(frame);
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

void FrameTableModel::SortByTime(bool ascending, const RowFrames& frames)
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

void FrameTableModel::SortByCall(FrameColumn column, bool ascending, const RowFrames& frames)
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
        const HeaderFields* fields =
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

void FrameTableModel::sort(int column, Qt::SortOrder order)
{
    const int sortColumn =
        column == static_cast<int>(FrameColumn::Frame) && order == Qt::AscendingOrder ? -1 : column;
    if (sortColumn == sortColumn_ && order == sortOrder_) {
        return;
    }
    sortColumn_ = sortColumn;
    sortOrder_ = order;
    // Filtering again would read what it read before, the whole log for a
    // call sign.
    if (Filtering()) {
        ResetRows([this] { Reorder(); });
    } else {
        Reload();
    }
}

int FrameTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : RowsOnPage(TotalRows());
}

int FrameTableModel::RowsOnPage(std::size_t totalRows) const
{
    return static_cast<int>(std::min(pageRows_, totalRows - pageStart_));
}

int FrameTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kFrameColumnCount;
}

std::size_t FrameTableModel::FrameAt(int row) const
{
    const std::size_t position = pageStart_ + static_cast<std::size_t>(row);
    return mapped_ ? rows_[position] : position;
}

int FrameTableModel::RowOf(std::size_t frame)
{
    std::size_t position = frame;
    if (mapped_) {
        const auto at = std::find(rows_.begin(), rows_.end(), frame);
        if (at == rows_.end()) {
            return -1;
        }
        position = static_cast<std::size_t>(at - rows_.begin());
    } else if (frame >= knownFrames_) {
        return -1;
    }
    ShowPageOf(position);
    return static_cast<int>(position - pageStart_);
}

std::optional<ReadBackFrame> FrameTableModel::ReadFrame(std::size_t frame) const
{
    auto read = log_.Read(index_.At(frame));
    readFailed_ = !read.has_value();
    return read;
}

const FrameTableModel::HeaderFields& FrameTableModel::FieldsOf(std::size_t frame) const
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

QVariant FrameTableModel::CellText(std::size_t frame, FrameColumn column) const
{
    const FrameIndexEntry entry = index_.At(frame);
    switch (column) {
        case FrameColumn::Frame: return QString::number(frame + 1);
        case FrameColumn::Offset: return QString::number(entry.Offset);
        case FrameColumn::Time: return FromCp1252(store_->Text(entry.Timestamp));
        case FrameColumn::Length: return QString::number(entry.Length);
        case FrameColumn::Verdict: return VerdictText(entry.Facts, entry.Reason);
        case FrameColumn::Record: return entry.Record > 0 ? QString::number(entry.Record) : "";
        default: break;
    }
    const HeaderFields& fields = FieldsOf(frame);
    switch (column) {
        case FrameColumn::Port:
            return fields.Command ? QString::number(*fields.Command >> kKissPortShift) : "";
        case FrameColumn::Command: return fields.Command ? QString::number(*fields.Command) : "";
        case FrameColumn::Destination:
            return fields.Header ? CallCellText(fields.Header->Destination) : "";
        case FrameColumn::Source: return fields.Header ? CallCellText(fields.Header->Source) : "";
        case FrameColumn::Pid:
            return fields.Header && fields.Header->Pid
                       ? QString::fromStdString(Hex2(*fields.Header->Pid))
                       : "";
        default: return {};
    }
}

QVariant FrameTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    if (role == Qt::TextAlignmentRole) {
        const auto column = static_cast<FrameColumn>(index.column());
        const bool isText = column == FrameColumn::Time || column == FrameColumn::Destination ||
                            column == FrameColumn::Source || column == FrameColumn::Verdict;
        return (Qt::AlignVCenter | (isText ? Qt::AlignLeft : Qt::AlignRight)).toInt();
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    return CellText(FrameAt(index.row()), static_cast<FrameColumn>(index.column()));
}

QVariant FrameTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
        section >= kFrameColumnCount) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    return QString(kColumnTitles[static_cast<std::size_t>(section)]);
}

}  // namespace corvane
