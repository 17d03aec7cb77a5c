// SPDX-License-Identifier: GPL-3.0-or-later
// What the byte sources tell an unattended station about their faults: a
// followed log that is deleted, a device that is no serial port, and a TCP
// link with keepalive set so a half-open connection ends.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "io/follow_source.h"
#include "io/serial_source.h"
#include "io/tcp_source.h"
#include "tests/support/kiss_log.h"
#include "tests/support/scratch_files.h"

namespace corvane::testing {
namespace {

constexpr int kWaitMs = 300;

// A deleted log is said once; what it held is still read.
TEST(SourceFaultTest, DeletedFollowedLogIsSaidOnceAndStillRead)
{
    ScratchDir dir;
    const std::string log = dir.File("pass.kss");
    const Bytes frame = DataFrame(1, 0x80);
    WriteFileBytes(log, frame);
    FollowSource source(log);
    ASSERT_TRUE(source.Connect(kWaitMs));
    std::array<std::uint8_t, 64> buffer{};

    std::filesystem::remove(log);
    const ReadResult deleted = source.Read(buffer, kWaitMs);
    EXPECT_EQ(deleted.Change, SourceChange::Deleted);
    const ReadResult held = source.Read(buffer, kWaitMs);
    EXPECT_EQ(held.Change, SourceChange::None);
    EXPECT_EQ(held.Status, ReadStatus::Data);
    EXPECT_EQ(held.Size, frame.size());
    EXPECT_EQ(source.Read(buffer, kWaitMs).Change, SourceChange::None);
}

// A file or a device that is no terminal is never a serial port: the source
// says so instead of being tried again.
TEST(SourceFaultTest, DeviceThatIsNoTerminalIsUnusable)
{
    ScratchDir dir;
    const std::string file = dir.File("not-a-port");
    WriteFileBytes(file, {});
    for (const std::string& device : {std::string("/dev/null"), file}) {
        SCOPED_TRACE(device);
        SerialSource source({device, kDefaultBaudRate, {}, false});
        EXPECT_FALSE(source.Connect(kWaitMs));
        EXPECT_TRUE(source.Unusable());
        EXPECT_NE(source.LastError().find("not a serial port"), std::string::npos);
    }
    // A device that is missing may yet be plugged in.
    SerialSource missing({dir.File("ttyUSB9"), kDefaultBaudRate, {}, false});
    EXPECT_FALSE(missing.Connect(kWaitMs));
    EXPECT_FALSE(missing.Unusable());
}

TEST(SourceFaultTest, TcpLinkHasKeepAlive)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);

    TcpSource source({"127.0.0.1", std::to_string(ntohs(address.sin_port))});
    ASSERT_TRUE(source.Connect(kWaitMs)) << source.LastError();
    const auto option = [&source](int level, int name) {
        int value = 0;
        socklen_t size = sizeof value;
        ::getsockopt(source.Socket(), level, name, &value, &size);
        return value;
    };
    EXPECT_EQ(option(SOL_SOCKET, SO_KEEPALIVE), 1);
    // A dead peer is found within about a minute, not the system's two hours.
    const int found = option(IPPROTO_TCP, TCP_KEEPIDLE) +
                      option(IPPROTO_TCP, TCP_KEEPINTVL) * option(IPPROTO_TCP, TCP_KEEPCNT);
    EXPECT_GT(found, 0);
    EXPECT_LE(found, 120);
    source.Disconnect();
    ::close(listener);
}

}  // namespace
}  // namespace corvane::testing
