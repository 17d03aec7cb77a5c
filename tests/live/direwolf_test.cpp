// SPDX-License-Identifier: GPL-3.0-or-later
// A real software TNC: direwolf demodulates audio of status frames made by
// its gen_packets tool and serves them as KISS over TCP, and corvane-decode
// --live decodes every one of them in order, and shares each with a
// telemetry server while the TNC passes them on. Skipped when direwolf is
// not installed.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <thread>

#include "tests/live/child_process.h"
#include "tests/support/scratch_files.h"

namespace corvane::testing {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kStartLimit{10000};
constexpr milliseconds kRunLimit{30000};
// Direwolf ends at the end of its input; it gets a little longer to pass
// the last frames on first.
constexpr milliseconds kInputHeldOpen{2500};
constexpr int kFrames = 12;
// A frame reaches the telemetry server this soon after the TNC has it.
constexpr milliseconds kSharedWithin{2000};

bool OnPath(const std::string& program)
{
    std::istringstream path(std::getenv("PATH") != nullptr ? std::getenv("PATH") : "");
    for (std::string folder; std::getline(path, folder, ':');) {
        if (::access((std::filesystem::path(folder) / program).c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

// Direwolf takes KISS ports up to 49151 only, below the range the system
// hands out for port 0: a free one is searched from a random start.
constexpr int kLowestPort = 20000;
constexpr int kHighestDirewolfPort = 49151;

bool PortIsFree(int port)
{
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool free = ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(probe);
    return free;
}

int FreePort()
{
    std::random_device seed;
    const int span = kHighestDirewolfPort - kLowestPort + 1;
    const int start = static_cast<int>(seed() % static_cast<unsigned>(span));
    for (int k = 0; k < span; ++k) {
        const int port = kLowestPort + (start + k) % span;
        if (PortIsFree(port)) {
            return port;
        }
    }
    return 0;
}

struct Status {
    int edac;
    int status1;
    int status2;
};

// EDAC counts and status bytes with FEND and FESC among them, so the TNC
// has to escape them.
std::vector<Status> StatusFrames()
{
    std::vector<Status> frames;
    constexpr int kSpecial[] = {0xC0, 0xDB, 0x40};
    for (int k = 0; k < kFrames; ++k) {
        frames.push_back({k * 0x0101 + kSpecial[k % 3], kSpecial[(k + 1) % 3], kSpecial[k % 2]});
    }
    return frames;
}

std::string Byte(int b)
{
    char text[8];
    std::snprintf(text, sizeof text, "<0x%02x>", b & 0xFF);
    return text;
}

bool WaitForText(const std::string& path, const std::string& text, milliseconds limit)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        if (TryReadFile(path).value_or("").find(text) != std::string::npos) {
            return true;
        }
        std::this_thread::sleep_for(milliseconds(20));
    }
    return false;
}

// Direwolf, ready for a client on `port`, with the audio of `frames` made by
// gen_packets; Play() sends the audio and ends its input.
class SoftwareTnc {
public:
    SoftwareTnc(const ScratchDir& dir, const std::vector<Status>& frames) : dir_(dir)
    {
        std::string messages;
        for (const Status& s : frames) {
            messages += "PACSAT>MBLCTL:" + Byte(s.edac >> 8) + Byte(s.edac) + Byte(s.status1) +
                        Byte(s.status2) + "\n";
        }
        WriteFileText(dir.File("frames.txt"), messages);
        ChildProcess generate(
            {"gen_packets", "-r", "44100", "-o", dir.File("frames.wav"), dir.File("frames.txt")},
            "/dev/null", dir.File("gen.out"), dir.File("gen.err"));
        generated_ = generate.Wait(kRunLimit) == 0;
        port_ = FreePort();
        WriteFileText(dir.File("direwolf.conf"),
                      "ADEVICE stdin null\nARATE 44100\nCHANNEL 0\n"
                      "MODEM 1200\nAGWPORT 0\nKISSPORT " +
                          std::to_string(port_) + "\n");
        direwolf_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"direwolf", "-c", dir.File("direwolf.conf"), "-t", "0"}, "",
            dir.File("direwolf.out"), dir.File("direwolf.err"));
    }
    ~SoftwareTnc()
    {
        direwolf_->CloseInput();
        direwolf_->Wait(kStartLimit);
    }

    bool Ready() const
    {
        return generated_ &&
               WaitForText(dir_.File("direwolf.out"), "Ready to accept KISS TCP", kStartLimit);
    }
    bool ClientAttached() const
    {
        return WaitForText(dir_.File("direwolf.out"), "Attached to KISS TCP client", kStartLimit);
    }
    std::string Source() const { return "tcp:127.0.0.1:" + std::to_string(port_); }
    std::string Said() const { return TryReadFile(dir_.File("direwolf.out")).value_or(""); }

    // `whileOpen` runs while direwolf still passes the last frames on.
    bool Play(const std::function<void()>& whileOpen = {})
    {
        const std::string audio = ReadFileText(dir_.File("frames.wav"));
        if (!direwolf_->WriteInput(
                {reinterpret_cast<const std::uint8_t*>(audio.data()), audio.size()})) {
            return false;
        }
        const auto closing = std::chrono::steady_clock::now() + kInputHeldOpen;
        if (whileOpen) {
            whileOpen();
        }
        std::this_thread::sleep_until(closing);
        direwolf_->CloseInput();
        return true;
    }

private:
    const ScratchDir& dir_;
    bool generated_ = false;
    int port_ = 0;
    std::unique_ptr<ChildProcess> direwolf_;
};

std::string Installed()
{
    return OnPath("direwolf") && OnPath("gen_packets") ? std::string()
                                                       : "direwolf is not installed";
}

TEST(DirewolfTest, StatusFramesFromARealTncAreDecodedInOrder)
{
    if (const std::string missing = Installed(); !missing.empty()) {
        GTEST_SKIP() << missing;
    }
    ScratchDir dir;
    const std::vector<Status> frames = StatusFrames();
    SoftwareTnc tnc(dir, frames);
    ASSERT_TRUE(tnc.Ready()) << tnc.Said();

    ChildProcess decode({CORVANE_DECODE_EXE, "--live", tnc.Source(), "--json", "--no-tlm", "--idle",
                         "3", "--record-dir", dir.Path().string()},
                        "/dev/null", dir.File("stdout.txt"), dir.File("stderr.txt"));
    ASSERT_TRUE(tnc.ClientAttached())
        << tnc.Said() << TryReadFile(dir.File("stderr.txt")).value_or("");
    ASSERT_TRUE(tnc.Play());
    ASSERT_EQ(decode.Wait(kRunLimit), 0) << ReadFileText(dir.File("stderr.txt"));

    std::vector<Status> decoded;
    std::istringstream lines(ReadFileText(dir.File("stdout.txt")));
    for (std::string line; std::getline(lines, line);) {
        const auto parsed = nlohmann::json::parse(line);
        if (parsed.contains("record")) {
            decoded.push_back({parsed["edac"].get<int>(),
                               std::stoi(parsed["status1"].get<std::string>()),
                               std::stoi(parsed["status2"].get<std::string>())});
        }
    }
    ASSERT_EQ(decoded.size(), frames.size()) << tnc.Said();
    for (std::size_t k = 0; k < frames.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(decoded[k].edac, frames[k].edac);
        EXPECT_EQ(decoded[k].status1, frames[k].status1);
        EXPECT_EQ(decoded[k].status2, frames[k].status2);
    }
}

// A live session shares what the TNC hears while it hears it: every frame
// is at the telemetry server (a recording one of the test's own) within
// two seconds of the TNC passing it on.
TEST(DirewolfTest, FramesFromARealTncAreSharedWithinTwoSeconds)
{
    if (const std::string missing = Installed(); !missing.empty()) {
        GTEST_SKIP() << missing;
    }
    ScratchDir dir;
    ::setenv("XDG_STATE_HOME", dir.File("state").c_str(), 1);
    const std::vector<Status> frames = StatusFrames();
    SoftwareTnc tnc(dir, frames);
    ASSERT_TRUE(tnc.Ready()) << tnc.Said();
    const std::string record = dir.File("posts.jsonl");
    ChildProcess server({"python3", CORVANE_SIDS_SERVER, "--record", record, "--port-file",
                         dir.File("server.port"), "--lifetime", "60"},
                        "/dev/null", dir.File("server.out"), dir.File("server.err"));
    const auto serverUntil = std::chrono::steady_clock::now() + kStartLimit;
    while (TryReadFile(dir.File("server.port")).value_or("").empty() &&
           std::chrono::steady_clock::now() < serverUntil) {
        std::this_thread::sleep_for(milliseconds(20));
    }
    const std::string port = TryReadFile(dir.File("server.port")).value_or("");
    ASSERT_FALSE(port.empty()) << TryReadFile(dir.File("server.err")).value_or("");
    const std::string url = "http://127.0.0.1:" + port + "/sids";

    ChildProcess decode(
        {CORVANE_DECODE_EXE, "--live", tnc.Source(), "--no-tlm", "--idle", "3", "--record-dir",
         dir.Path().string(), "--call-sign", "DL0ABC", "--station-location", "48.15N,11.58E",
         "--norad-id", "12345", "--sids", url},
        "/dev/null", dir.File("stdout.txt"), dir.File("stderr.txt"));
    ASSERT_TRUE(tnc.ClientAttached()) << tnc.Said();
    const auto posted = [&] {
        const std::string posts = TryReadFile(record).value_or("");
        return static_cast<std::size_t>(std::count(posts.begin(), posts.end(), '\n'));
    };
    ASSERT_TRUE(tnc.Play([&] {
        // The TNC passes the frames on as fast as it demodulates them.
        const auto until = std::chrono::steady_clock::now() + kSharedWithin;
        while (posted() < frames.size() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(milliseconds(20));
        }
    }));
    EXPECT_EQ(posted(), frames.size()) << ReadFileText(dir.File("stderr.txt"));
    EXPECT_EQ(decode.Wait(kRunLimit), 0) << ReadFileText(dir.File("stderr.txt"));
    server.Signal(SIGTERM);
    server.Wait(kStartLimit);
}

}  // namespace
}  // namespace corvane::testing
