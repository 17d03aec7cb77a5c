// SPDX-License-Identifier: GPL-3.0-or-later
// The live source as both command lines name it: every kind of source text,
// good and bad, read into settings or into what is wrong with it; settings
// written back as the text that names them; and the options beside the
// source, which add the init bytes and KISS exit or refuse their value.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "io/live_source_spec.h"
#include "runs/live_arguments.h"

namespace corvane::testing {
namespace {

// Expected settings for a "tcp:" text; any field not set here keeps the default of a fresh
// LiveSourceSpec, so a parse that fills anything more fails the comparison.
LiveSourceSpec Tcp(std::string host, int port)
{
    LiveSourceSpec settings;
    settings.Kind = LiveSourceKind::Tcp;
    settings.Host = std::move(host);
    settings.Port = port;
    return settings;
}

// Expected settings for a "serial:" text; the rate is always given, so a text without a rate is
// expected with kDefaultBaudRate.
LiveSourceSpec Serial(std::string device, int baudRate)
{
    LiveSourceSpec settings;
    settings.Kind = LiveSourceKind::Serial;
    settings.Device = std::move(device);
    settings.BaudRate = baudRate;
    return settings;
}

// Expected settings for a "follow:" text, whose whole remainder, colons included, is the path.
LiveSourceSpec Follow(std::string path)
{
    LiveSourceSpec settings;
    settings.Kind = LiveSourceKind::Follow;
    settings.Path = std::move(path);
    return settings;
}

// The rate is carried only by UnsupportedBaudRate cases, which keep the refused number as written
// (12345, -9600); every other refusal leaves it 0.
LiveSourceError Refused(LiveSourceProblem problem, long long baudRate = 0)
{
    return {problem, baudRate};
}

TEST(LiveSourceTextTest, ReadsEveryKindAndSaysWhatIsWrong)
{
    struct Case {
        std::string text;
        LiveSourceParse expected;
    };
    using enum LiveSourceProblem;
    // The cases pin the rules: "-" gives default settings; brackets around an IPv6 host are
    // stripped while a zone such as "%eth0" stays; a port outside 1..65535 or not a number is
    // BadPort; for serial the text after the last colon is the rate, so a device path may hold
    // colons; prefixes are case-sensitive, so "TCP:" is NotASource.
    const std::vector<Case> cases{
        {"-", LiveSourceSpec{}},
        {"tcp:127.0.0.1:8001", Tcp("127.0.0.1", 8001)},
        {"tcp:localhost:1", Tcp("localhost", 1)},
        {"tcp:[::1]:8001", Tcp("::1", 8001)},
        {"tcp:[fe80::1%eth0]:65535", Tcp("fe80::1%eth0", 65535)},
        {"tcp:127.0.0.1:0", Refused(BadPort)},
        {"tcp:127.0.0.1:65536", Refused(BadPort)},
        {"tcp:127.0.0.1:-1", Refused(BadPort)},
        {"tcp:127.0.0.1:kiss", Refused(BadPort)},
        {"tcp:127.0.0.1:", Refused(BadPort)},
        {"tcp:127.0.0.1", Refused(BadPort)},
        {"tcp::8001", Refused(MissingHost)},
        {"tcp:[]:8001", Refused(MissingHost)},
        {"tcp:", Refused(MissingHost)},
        {"serial:/dev/ttyUSB0", Serial("/dev/ttyUSB0", kDefaultBaudRate)},
        {"serial:/dev/ttyUSB0:1200", Serial("/dev/ttyUSB0", 1200)},
        {"serial:/dev/ttyS1:115200", Serial("/dev/ttyS1", 115200)},
        {"serial:/dev/serial/by-id/usb-TNC:if00:4800",
         Serial("/dev/serial/by-id/usb-TNC:if00", 4800)},
        {"serial:/dev/ttyS0:12345", Refused(UnsupportedBaudRate, 12345)},
        {"serial:/dev/ttyS0:230400", Refused(UnsupportedBaudRate, 230400)},
        {"serial:/dev/ttyS0:-9600", Refused(UnsupportedBaudRate, -9600)},
        // The rate is said before the missing device.
        {"serial::300", Refused(UnsupportedBaudRate, 300)},
        {"serial:/dev/ttyS0:fast", Refused(BadBaudRate)},
        {"serial:/dev/ttyS0:", Refused(BadBaudRate)},
        {"serial:", Refused(MissingDevice)},
        {"serial::9600", Refused(MissingDevice)},
        {"follow:pass.kss", Follow("pass.kss")},
        {"follow:/var/log/tnc:pass.kss", Follow("/var/log/tnc:pass.kss")},
        {"follow:", Refused(MissingPath)},
        {"", Refused(NotASource)},
        {"udp:127.0.0.1:8001", Refused(NotASource)},
        {"file:pass.kss", Refused(NotASource)},
        {"TCP:127.0.0.1:8001", Refused(NotASource)},
        {"--", Refused(NotASource)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // LiveSourceParse is built from either settings or an error, so one table checks accepted
        // and refused texts alike.
        EXPECT_EQ(ParseLiveSource(c.text), c.expected);
    }
}

TEST(LiveSourceTextTest, WritesSettingsBackAsTheirText)
{
    struct Case {
        LiveSourceSpec settings;
        std::string text;
    };
    const std::vector<Case> cases{
        {LiveSourceSpec{}, "-"},
        {Tcp("127.0.0.1", 8001), "tcp:127.0.0.1:8001"},
        {Tcp("::1", 8001), "tcp:[::1]:8001"},
        {Serial("/dev/ttyUSB0", kDefaultBaudRate), "serial:/dev/ttyUSB0:9600"},
        {Serial("/dev/tnc:0", 1200), "serial:/dev/tnc:0:1200"},
        {Follow("pass.kss"), "follow:pass.kss"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LiveSourceText(c.settings), c.text);
        // Parsing the written text back must give the same settings, so writing and reading
        // round-trip; a serial text always names its rate, even the default.
        EXPECT_EQ(ParseLiveSource(c.text), LiveSourceParse(c.settings));
    }
}

// The options as a command line gives them, in order, taken by `unattended`
// or by the window.
struct Given {
    // Name and value pairs in the order given; a flag such as "--kiss-exit" takes an empty value.
    std::vector<std::pair<std::string, std::string>> options;
    // Picks which command line's options FindLiveOption searches; "--status-every" is unknown to
    // the window line (false).
    bool unattended = true;
};

// What the options say, or the words for the first value refused; an
// option nobody takes is said as unknown.
std::variant<LiveArguments, std::string> Take(const Given& given)
{
    LiveArguments arguments;
    for (const auto& [name, value] : given.options) {
        // A null result means this command line has no such option.
        const LiveOption* option = FindLiveOption(name, given.unattended);
        if (option == nullptr) {
            return "unknown " + name;
        }
        // The first refusal ends the walk, so later options go unchecked: in the "--duration" case
        // the bad "--init" after it is never reported.
        if (const auto refused = TakeLiveOption(*option, value, arguments)) {
            return LiveArgumentErrorText(*refused);
        }
    }
    return arguments;
}

TEST(LiveSourceTextTest, OptionsAddTheSerialPortsBytesOrRefuseTheirValue)
{
    // The escapes are backslash text for TakeLiveOption to decode, not C++ escapes: "\\r" becomes
    // byte 0x0D and "\\x1B" byte 0x1B, as the expected InitBytes show.
    const auto taken = Take({{{"--init", "KISS ON\\r\\x1B"}, {"--kiss-exit", ""}}});
    ASSERT_TRUE(std::holds_alternative<LiveArguments>(taken));
    LiveSourceSpec expected = Serial("/dev/ttyUSB0", 1200);
    expected.InitBytes = {'K', 'I', 'S', 'S', ' ', 'O', 'N', '\r', 0x1B};
    expected.KissExitOnClose = true;
    // LiveSourceOf joins the parsed source text with the init bytes and KISS exit the options
    // collected.
    EXPECT_EQ(LiveSourceOf("serial:/dev/ttyUSB0:1200", std::get<LiveArguments>(taken)),
              LiveSourceParse(expected));

    struct Case {
        Given given;
        std::string said;
    };
    const std::string escapes = "--init takes \\r, \\n, \\t, \\\\ and \\xHH as escapes";
    // Refused escapes are an unknown letter ("\q"), "\x" with one hex digit, and a backslash
    // ending the value; the same text is said on either command line.
    const std::vector<Case> refusals{
        {{{{"--init", "\\q"}}}, escapes},
        {{{{"--init", "\\x4"}}}, escapes},
        {{{{"--init", "KISS ON\\"}}, false}, escapes},
        {{{{"--reconnect-after", "soon"}}, false},
         "--reconnect-after needs a number of seconds above 0"},
        {{{{"--idle", "0"}}}, "--idle needs a number of seconds above 0"},
        {{{{"--duration", "-1"}, {"--init", "\\q"}}},
         "--duration needs a number of seconds above 0"},
        {{{{"--status-every", "1"}}, false}, "unknown --status-every"},
    };
    for (const Case& c : refusals) {
        SCOPED_TRACE(c.said);
        const auto result = Take(c.given);
        ASSERT_TRUE(std::holds_alternative<std::string>(result));
        EXPECT_EQ(std::get<std::string>(result), c.said);
    }
}

}  // namespace
}  // namespace corvane::testing
