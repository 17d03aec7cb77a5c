#include "robustness_support.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "decode/kiss_frame_reader.h"

namespace corvane::testing {

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

Bytes Repeat(const Bytes& piece, std::size_t times)
{
    Bytes all;
    all.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) {
        all.insert(all.end(), piece.begin(), piece.end());
    }
    return all;
}

Bytes BytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes Frame(const Bytes& content)
{
    Bytes frame{FEND};
    for (const std::uint8_t b : content) {
        if (b == FEND || b == FESC) {
            frame.push_back(FESC);
            frame.push_back(b == FEND ? TFEND : TFESC);
        } else {
            frame.push_back(b);
        }
    }
    frame.push_back(FEND);
    return frame;
}

Bytes RawFrame(const Bytes& content) { return Concat({{FEND}, content, {FEND}}); }

Bytes DataFrame(int channel, int raw)
{
    return Frame({0x00, static_cast<std::uint8_t>(channel), static_cast<std::uint8_t>(raw)});
}

namespace {

Bytes Call(std::string_view text, int ssidByte)
{
    Bytes call;
    for (const char c : text) {
        call.push_back(static_cast<std::uint8_t>(c << 1));
    }
    call.push_back(static_cast<std::uint8_t>(ssidByte));
    return call;
}

}  // namespace

Bytes StatusContent(int destinationSsidByte, int sourceSsidByte, std::uint8_t command)
{
    return Concat({{command}, Call("MBLCTL", destinationSsidByte), Call("PACSAT", sourceSsidByte),
                   {0x03, 0xF0, 0x01, 0x2C, 0x81, 0x05}});
}

Bytes StatusFrame() { return Frame(StatusContent()); }

Bytes TimestampFrame(std::string_view text)
{
    return Frame(Concat({{0x09}, Call("QX7ZB ", 0x60), Call("CQ    ", 0x61), {0x03, 0xF0},
                         BytesOf(text)}));
}

Bytes MixedLog()
{
    Bytes log = TimestampFrame("2008-03-28 12:00:00.000 UTC");
    for (int pass = 0; pass < 3; ++pass) {
        log = Concat({log, StatusFrame()});
        for (int c = 0; c < 8; ++c) {
            log = Concat({log, DataFrame(c, 0xC0 + 5 * c + pass)});  // raw 0xC0 and 0xDB escape
        }
        log = Concat({log, TimestampFrame("2008-03-28 12:0" + std::to_string(pass + 1) +
                                          ":00.000 UTC")});
    }
    return log;
}

ScratchDir::ScratchDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "corvane-rob-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a scratch folder");
    }
    path_ = pattern;
}

ScratchDir::~ScratchDir()
{
    std::error_code error;
    // Tests may leave a folder without write permission behind.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, error);
    std::filesystem::remove_all(path_, error);
}

void WriteBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file.flush()) {
        throw std::runtime_error("cannot write " + path);
    }
}

void WriteText(const std::string& path, std::string_view text) { WriteBytes(path, BytesOf(text)); }

std::optional<std::string> ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

std::unique_ptr<TelemetryStore> NewStore() { return std::make_unique<TelemetryStore>(); }

RunResult DecodeBytes(TelemetryStore& store, RecordingHost& host, const ScratchDir& dir,
                      const Bytes& log)
{
    const std::string path = dir.File("pass.kss");
    WriteBytes(path, log);
    return DecodeLogFile(store, host, path);
}

RunSnapshot Snapshot(const TelemetryStore& store)
{
    RunSnapshot snapshot;
    for (int r = 1; r <= store.RecordCount; ++r) {
        const FrameRecord& record = store.Records[static_cast<std::size_t>(r)];
        std::ostringstream line;
        line.precision(17);
        for (const double value : record.Value) {
            line << value << ' ';
        }
        line << record.Edac << '|' << StatusText(record.Status1) << '|' << StatusText(record.Status2)
             << '|' << HexLineText(record) << '|' << store.Text(record.Timestamp);
        snapshot.Records.push_back(line.str());
    }
    int largest = 0;
    for (int c = 0; c < kChannelCount; ++c) {
        const auto& table = store.SampleTable[static_cast<std::size_t>(c)];
        snapshot.Samples.emplace_back(table.begin() + 1, table.begin() + 1 + store.SampleCount[c]);
        largest = std::max<int>(largest, store.SampleCount[c]);
    }
    for (int n = 1; n <= largest; ++n) {
        snapshot.SampleTimestamps.emplace_back(store.Text(store.SampleTimestamp[static_cast<std::size_t>(n)]));
    }
    snapshot.Counters = {store.RecordCount, store.StatusFrameCount, store.TimeFrameCount,
                         store.MinSampleCount};
    snapshot.Counters.insert(snapshot.Counters.end(), store.SampleCount.begin(), store.SampleCount.end());
    return snapshot;
}

std::vector<std::vector<std::string>> ParseCsv(std::string_view text)
{
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row.push_back(std::move(field));
            field.clear();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            row.push_back(std::move(field));
            field.clear();
            rows.push_back(std::move(row));
            row.clear();
            ++i;
        } else {
            field += c;
        }
    }
    if (!field.empty() || !row.empty()) {
        row.push_back(std::move(field));
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace corvane::testing
