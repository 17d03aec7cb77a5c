#include "tests/core/test_support.h"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "decode/kiss_frame_reader.h"

namespace corvane::test {

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

Bytes BytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

std::string TextOf(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

Bytes KissFrame(const Bytes& content)
{
    Bytes frame{FEND};
    for (const std::uint8_t b : content) {
        if (b == FEND) {
            frame.insert(frame.end(), {FESC, TFEND});
        } else if (b == FESC) {
            frame.insert(frame.end(), {FESC, TFESC});
        } else {
            frame.push_back(b);
        }
    }
    frame.push_back(FEND);
    return frame;
}

Bytes DataContent(int channel, int raw)
{
    return {0x00, static_cast<std::uint8_t>(channel), static_cast<std::uint8_t>(raw)};
}

Bytes DataFrame(int channel, int raw) { return KissFrame(DataContent(channel, raw)); }

Bytes Address(std::string_view call, int ssid, bool last)
{
    std::string padded(call);
    padded.resize(6, ' ');
    Bytes field;
    for (const char c : padded) {
        field.push_back(static_cast<std::uint8_t>(static_cast<unsigned char>(c) << 1));
    }
    field.push_back(static_cast<std::uint8_t>(0x60 | (ssid << 1) | (last ? 1 : 0)));
    return field;
}

Bytes StatusContent(const StatusFields& fields)
{
    return Concat({{0x00},
                   Address(fields.destination, fields.destinationSsid, false),
                   Address(fields.source, fields.sourceSsid, true),
                   {0x03, 0xF0},
                   {static_cast<std::uint8_t>(fields.edac >> 8),
                    static_cast<std::uint8_t>(fields.edac & 0xFF),
                    static_cast<std::uint8_t>(fields.status1),
                    static_cast<std::uint8_t>(fields.status2)}});
}

Bytes StatusFrame(const StatusFields& fields) { return KissFrame(StatusContent(fields)); }

Bytes TimestampContent(std::string_view text)
{
    return Concat({{0x09}, Address("TIME", 0, false), Address("QX7ZB", 0, true), {0x03, 0xF0},
                   BytesOf(text)});
}

Bytes TimestampFrame(std::string_view text) { return KissFrame(TimestampContent(text)); }

void RecordingHost::SetBusy(bool on)
{
    busy = on;
    ++(on ? busyOn : busyOff);
}

void RecordingHost::SetAddressText(std::string_view text)
{
    address = text;
    addressHistory.emplace_back(text);
}

bool RecordingHost::IsTlmChecked() const
{
    // The run reads the mark once at its start and once at its end.
    return tlmReads++ == 0 ? tlmAtStart : tlmAtEnd;
}

TempDir::TempDir()
{
    std::random_device seed;
    std::mt19937_64 random(seed());
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = base / ("corvane-core-" + std::to_string(random() & 0xFFFFFFFFu));
        if (std::filesystem::create_directory(candidate)) {
            path_ = std::move(candidate);
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

ScopedCurrentDirectory::ScopedCurrentDirectory(const std::filesystem::path& directory)
    : previous_(std::filesystem::current_path())
{
    std::filesystem::current_path(directory);
}

ScopedCurrentDirectory::~ScopedCurrentDirectory()
{
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
}

void WriteFileBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    if (!file) {
        throw std::runtime_error("cannot write " + path);
    }
}

void WriteFileText(const std::string& path, std::string_view text)
{
    WriteFileBytes(path, BytesOf(text));
}

std::string ReadFileText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error("cannot read " + path);
    }
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

std::unique_ptr<TelemetryStore> NewStore() { return std::make_unique<TelemetryStore>(); }

RunResult DecodeBytes(TelemetryStore& store, RecordingHost& host, const TempDir& dir,
                      const Bytes& log, std::string_view name)
{
    const std::string path = dir.File(name);
    WriteFileBytes(path, log);
    host.tlmReads = 0;
    return DecodeLogFile(store, host, path);
}

std::string TimestampOf(const TelemetryStore& store, int record)
{
    return std::string(store.Text(store.Records[static_cast<std::size_t>(record)].Timestamp));
}

std::string SampleTimestampOf(const TelemetryStore& store, int sample)
{
    return std::string(store.Text(store.SampleTimestamp[static_cast<std::size_t>(sample)]));
}

}  // namespace corvane::test
