// SPDX-License-Identifier: GPL-3.0-or-later
// A real software TNC: direwolf demodulates audio of status frames made by
// its gen_packets tool and serves them as KISS over TCP, and corvane-decode
// --live decodes every one of them in order. Skipped when direwolf is not
// installed.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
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

TEST(DirewolfTest, StatusFramesFromARealTncAreDecodedInOrder)
{
    if (!OnPath("direwolf") || !OnPath("gen_packets")) {
        GTEST_SKIP() << "direwolf is not installed";
    }
    ScratchDir dir;
    const std::vector<Status> frames = StatusFrames();
    std::string messages;
    for (const Status& s : frames) {
        messages += "PACSAT>MBLCTL:" + Byte(s.edac >> 8) + Byte(s.edac) + Byte(s.status1) +
                    Byte(s.status2) + "\n";
    }
    WriteFileText(dir.File("frames.txt"), messages);
    ChildProcess generate(
        {"gen_packets", "-r", "44100", "-o", dir.File("frames.wav"), dir.File("frames.txt")},
        "/dev/null", dir.File("gen.out"), dir.File("gen.err"));
    ASSERT_EQ(generate.Wait(kRunLimit), 0);

    const int port = FreePort();
    WriteFileText(dir.File("direwolf.conf"),
                  "ADEVICE stdin null\nARATE 44100\nCHANNEL 0\n"
                  "MODEM 1200\nAGWPORT 0\nKISSPORT " +
                      std::to_string(port) + "\n");
    ChildProcess direwolf({"direwolf", "-c", dir.File("direwolf.conf"), "-t", "0"}, "",
                          dir.File("direwolf.out"), dir.File("direwolf.err"));
    ASSERT_TRUE(WaitForText(dir.File("direwolf.out"), "Ready to accept KISS TCP", kStartLimit))
        << TryReadFile(dir.File("direwolf.out")).value_or("");

    ChildProcess decode({CORVANE_DECODE_EXE, "--live", "tcp:127.0.0.1:" + std::to_string(port),
                         "--json", "--no-tlm", "--idle", "3", "--record-dir", dir.Path().string()},
                        "/dev/null", dir.File("stdout.txt"), dir.File("stderr.txt"));
    ASSERT_TRUE(WaitForText(dir.File("direwolf.out"), "Attached to KISS TCP client", kStartLimit))
        << TryReadFile(dir.File("direwolf.out")).value_or("")
        << TryReadFile(dir.File("stderr.txt")).value_or("");

    const std::string audio = ReadFileText(dir.File("frames.wav"));
    ASSERT_TRUE(
        direwolf.WriteInput({reinterpret_cast<const std::uint8_t*>(audio.data()), audio.size()}));
    std::this_thread::sleep_for(kInputHeldOpen);
    direwolf.CloseInput();
    ASSERT_EQ(decode.Wait(kRunLimit), 0) << ReadFileText(dir.File("stderr.txt"));
    direwolf.Wait(kStartLimit);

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
    ASSERT_EQ(decoded.size(), frames.size()) << ReadFileText(dir.File("direwolf.out"));
    for (std::size_t k = 0; k < frames.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(decoded[k].edac, frames[k].edac);
        EXPECT_EQ(decoded[k].status1, frames[k].status1);
        EXPECT_EQ(decoded[k].status2, frames[k].status2);
    }
}

}  // namespace
}  // namespace corvane::testing
