// SPDX-License-Identifier: GPL-3.0-or-later
// The serial source over a pseudo-terminal pair reached through a symlink
// the test owns, and the followed log appended in chunks, truncated and
// replaced: each read by the live loop on a thread of its own, as the
// window's reader thread reads them.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>
#include <variant>

#include "io/follow_source.h"
#include "io/live_source.h"
#include "io/serial_source.h"
#include "tests/live/live_test_support.h"
#include "tests/support/scratch_files.h"

namespace corvane::testing {
namespace {

using namespace std::chrono_literals;

// Long enough for a change notice, or the check behind it, to be read.
constexpr auto kSettleTime = 600ms;
constexpr int kReadTimeoutMs = 5000;
constexpr std::string_view kInitText = "KISS ON\rRESTART\r";

Bytes StatusFrames(int first, int count)
{
    Bytes bytes;
    for (int edac = first; edac < first + count; ++edac) {
        StatusFields fields;
        fields.edac = edac;
        const Bytes frame = StatusFrame(fields);
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    }
    return bytes;
}

// The live loop over one source on a thread, stopped and joined on request.
class BackgroundLive {
public:
    BackgroundLive(ByteSource& source, const std::string& recordFolder)
        : session_(host, PlaceFor(source, Options(recordFolder)), NowUnixMs()),
          thread_([this, &source, recordFolder] {
              RunLiveFeed(source, session_, observer_, Options(recordFolder));
          })
    {
    }
    ~BackgroundLive() { Stop(); }

    void Stop()
    {
        observer_.stop = true;
        if (thread_.joinable()) {
            thread_.join();
        }
    }

    CapturingHost host;
    // What the source said about the log on disk; read once stopped.
    const std::vector<SourceChange>& Changes() const { return observer_.changes; }

private:
    struct Observer final : LiveLoopObserver {
        bool StopRequested() const override { return stop; }
        void SourceChanged(SourceChange change) override { changes.push_back(change); }
        std::atomic<bool> stop{false};
        std::vector<SourceChange> changes;  // read once the loop has stopped
    };
    static LiveOptions Options(const std::string& folder)
    {
        LiveOptions options;
        options.RecordFolder = folder;
        return options;
    }

    Observer observer_;
    LiveSession session_;
    std::thread thread_;
};

// One end of a pseudo-terminal pair as a TNC sees it; the other end is a
// raw serial line for the source.
class PtyPair {
public:
    PtyPair()
    {
        EXPECT_EQ(::openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
        termios mode{};
        ::tcgetattr(slave_, &mode);
        ::cfmakeraw(&mode);
        ::tcsetattr(slave_, TCSANOW, &mode);
    }
    ~PtyPair() { Close(); }

    std::string SlavePath() const { return ::ttyname(slave_); }
    void Close()
    {
        for (int* fd : {&master_, &slave_}) {
            if (*fd >= 0) {
                ::close(*fd);
                *fd = -1;
            }
        }
    }
    void Write(const Bytes& bytes) const
    {
        ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // What the source sends, `count` bytes or what came within the time.
    Bytes Read(std::size_t count) const
    {
        Bytes bytes;
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kReadTimeoutMs);
        while (bytes.size() < count && std::chrono::steady_clock::now() < until) {
            pollfd entry{master_, POLLIN, 0};
            if (::poll(&entry, 1, 100) == 1 && (entry.revents & POLLIN) != 0) {
                std::uint8_t buffer[256];
                const ssize_t size = ::read(master_, buffer, sizeof buffer);
                if (size > 0) {
                    bytes.insert(bytes.end(), buffer, buffer + size);
                }
            }
        }
        return bytes;
    }

private:
    int master_ = -1;
    int slave_ = -1;
};

// Points the stable device path at `pair`, replacing the link in one step.
void LinkDevice(const std::string& link, const PtyPair& pair)
{
    const std::string fresh = link + ".new";
    std::filesystem::remove(fresh);
    std::filesystem::create_symlink(pair.SlavePath(), fresh);
    std::filesystem::rename(fresh, link);
}

void AppendBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// The source settings `text` names; nullopt when it names none.
std::optional<LiveSourceSpec> SettingsOf(std::string_view text)
{
    const LiveSourceParse parsed = ParseLiveSource(text);
    if (const auto* settings = std::get_if<LiveSourceSpec>(&parsed)) {
        return *settings;
    }
    return std::nullopt;
}

// The source `text` names, as a front end makes it; nullptr when it names
// none.
std::unique_ptr<ByteSource> SourceFromText(std::string_view text)
{
    const auto settings = SettingsOf(text);
    return settings ? MakeLiveSource(*settings) : nullptr;
}

TEST(SerialSourceTest, ParsesDeviceAndRate)
{
    struct Case {
        std::string_view text;
        std::optional<std::pair<std::string, int>> expected;
    };
    const Case cases[] = {
        {"/dev/ttyUSB0", std::pair{std::string("/dev/ttyUSB0"), kDefaultBaudRate}},
        {"/dev/ttyUSB0:1200", std::pair{std::string("/dev/ttyUSB0"), 1200}},
        {"/dev/ttyS1:115200", std::pair{std::string("/dev/ttyS1"), 115200}},
        {"/dev/ttyS1:300", std::nullopt},
        {"/dev/ttyS1:230400", std::nullopt},
        {"/dev/ttyS1:fast", std::nullopt},
        {":9600", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        const auto settings = SettingsOf("serial:" + std::string(c.text));
        ASSERT_EQ(settings.has_value(), c.expected.has_value());
        if (settings) {
            EXPECT_EQ(settings->Device, c.expected->first);
            EXPECT_EQ(settings->BaudRate, c.expected->second);
        }
    }
}

TEST(SerialSourceTest, InitTextEscapes)
{
    EXPECT_EQ(UnescapeInitText("KISS ON\\rRESTART\\r"), BytesOf(kInitText));
    EXPECT_EQ(UnescapeInitText("a\\n\\t\\\\\\xC0"), (Bytes{'a', '\n', '\t', '\\', 0xC0}));
    EXPECT_EQ(UnescapeInitText("\\q"), std::nullopt);
    EXPECT_EQ(UnescapeInitText("\\x4"), std::nullopt);
    EXPECT_EQ(UnescapeInitText("end\\"), std::nullopt);
}

TEST(SerialSourceTest, SourceNamesFromBothFrontEnds)
{
    EXPECT_NE(SourceFromText("serial:/dev/ttyUSB0:4800"), nullptr);
    EXPECT_NE(SourceFromText("follow:log.kss"), nullptr);
    EXPECT_EQ(SourceFromText("follow:"), nullptr);
    EXPECT_EQ(SourceFromText("serial:/dev/ttyUSB0:4801"), nullptr);
    EXPECT_EQ(SourceFromText("file:log.kss"), nullptr);
}

// The init text arrives on every open, the stream is decoded as a file run
// decodes its recording, a pair replaced behind the same path is reached
// again, and the KISS exit bytes arrive when the session closes the port.
TEST(SerialSourceTest, PseudoTerminalThroughStableLink)
{
    ScratchDir dir;
    const std::string link = dir.File("tnc");
    auto first = std::make_unique<PtyPair>();
    LinkDevice(link, *first);

    SerialSource source({link, 19200, BytesOf(kInitText), true});
    BackgroundLive live(source, dir.Path().string());
    EXPECT_EQ(first->Read(kInitText.size()), BytesOf(kInitText));
    first->Write(StatusFrames(1, 10));
    std::this_thread::sleep_for(kSettleTime);

    // The adapter is unplugged; another one appears behind the same path.
    PtyPair second;
    LinkDevice(link, second);
    first->Close();
    EXPECT_EQ(second.Read(kInitText.size()), BytesOf(kInitText));
    second.Write(StatusFrames(11, 10));
    std::this_thread::sleep_for(kSettleTime);
    live.Stop();

    EXPECT_EQ(second.Read(3), (Bytes{0xC0, 0xFF, 0xC0}));
    ASSERT_EQ(live.host.results.size(), 1U);
    EXPECT_EQ(FileDecodeReport(live.host.results[0].RecordingPath), live.host.reports[0]);
    EXPECT_EQ(live.host.streamed[0].size(), 20U);
}

// A silent link dropped to be reached again leaves the TNC in KISS mode;
// only the session's end sends the KISS exit bytes.
TEST(SerialSourceTest, DroppedLinkSendsNoKissExit)
{
    PtyPair pair;
    SerialSource source({pair.SlavePath(), kDefaultBaudRate, {}, true});
    ASSERT_TRUE(source.Connect(kReadTimeoutMs)) << source.LastError();
    source.DropLink();
    EXPECT_EQ(pair.Read(1), Bytes{});
    ASSERT_TRUE(source.Connect(kReadTimeoutMs)) << source.LastError();
    source.Disconnect();
    EXPECT_EQ(pair.Read(3), (Bytes{0xC0, 0xFF, 0xC0}));
}

enum class StartOver { Truncated, Replaced };

class FollowSourceTest : public ::testing::TestWithParam<StartOver> {};

// A log appended in chunks, one frame split across two appends, then
// truncated and rewritten or replaced by another file: each log's session
// holds what a file run of that log gives, and nothing is recorded.
TEST_P(FollowSourceTest, FollowsAppendsAndStartsOver)
{
    ScratchDir dir;
    const std::string log = dir.File("growing.kss");
    const Bytes firstLog = StatusFrames(1, 10);
    const std::size_t split = firstLog.size() / 2 + 3;
    AppendBytes(log, Bytes(firstLog.begin(), firstLog.begin() + static_cast<long>(split)));

    FollowSource source(log);
    BackgroundLive live(source, dir.Path().string());
    std::this_thread::sleep_for(kSettleTime);
    AppendBytes(log, Bytes(firstLog.begin() + static_cast<long>(split), firstLog.end()));
    std::this_thread::sleep_for(kSettleTime);
    const std::string firstCopy = dir.File("first-copy.kss");
    AppendBytes(firstCopy, firstLog);

    const Bytes secondLog = StatusFrames(100, 3);
    if (GetParam() == StartOver::Truncated) {
        std::filesystem::resize_file(log, 0);
        AppendBytes(log, secondLog);
    } else {
        const std::string fresh = dir.File("fresh.kss");
        AppendBytes(fresh, secondLog);
        std::filesystem::rename(fresh, log);
    }
    std::this_thread::sleep_for(kSettleTime);
    live.Stop();

    const CapturingHost& host = live.host;
    EXPECT_EQ(live.Changes(), std::vector<SourceChange>{GetParam() == StartOver::Truncated
                                                            ? SourceChange::Truncated
                                                            : SourceChange::Replaced});
    ASSERT_EQ(host.results.size(), 2U);
    EXPECT_EQ(host.results[0].End, SessionEnd::Replaced);
    EXPECT_EQ(host.results[1].End, SessionEnd::Stopped);
    EXPECT_EQ(host.results[0].RecordingPath, log);
    EXPECT_EQ(host.reports[0], FileDecodeReport(firstCopy));
    EXPECT_EQ(host.reports[1], FileDecodeReport(log));
    EXPECT_EQ(host.streamed[0].size(), 10U);
    EXPECT_EQ(host.streamed[1].size(), 3U);
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        EXPECT_FALSE(entry.path().filename().string().starts_with("corvane-"));
    }
}

INSTANTIATE_TEST_SUITE_P(StartOvers, FollowSourceTest,
                         ::testing::Values(StartOver::Truncated, StartOver::Replaced));

}  // namespace
}  // namespace corvane::testing
