// SPDX-License-Identifier: GPL-3.0-or-later
// The AX.25 header reader: calls as packet analysers print them, the
// extension bits that make a frame AX.25, and the PID of I and UI frames;
// a frame's first bytes give the same fields wherever they hold the header.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "decode/ax25_header.h"
#include "tests/support/kiss_log.h"

namespace corvane {
namespace {

using testing::Address;
using testing::Bytes;
using testing::Concat;

struct HeaderCase {
    const char* name;
    Bytes frame;
    bool isAx25;
    std::string destination;
    std::string source;
    std::optional<int> pid;
};

void PrintTo(const HeaderCase& c, std::ostream* out) { *out << c.name; }

Bytes UiFrame(const Bytes& addresses, const Bytes& rest = {0x03, 0xF0, 'h', 'i'})
{
    return Concat({{0x00}, addresses, rest});
}

Bytes TwoAddresses(std::string_view destination, int destinationSsid, std::string_view source,
                   int sourceSsid)
{
    return Concat(
        {Address(destination, destinationSsid, false), Address(source, sourceSsid, true)});
}

const Bytes kPlain = TwoAddresses("QST", 1, "PFS3", 11);

// One byte changed in a frame.
Bytes With(Bytes frame, std::size_t index, std::uint8_t value)
{
    frame[index] = value;
    return frame;
}

class Ax25HeaderTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(Ax25HeaderTest, ReadsTheHeader)
{
    const HeaderCase& c = GetParam();
    const auto fields = ReadAx25HeaderFields(c.frame);
    ASSERT_EQ(fields.has_value(), c.isAx25);
    if (!fields) {
        return;
    }
    EXPECT_EQ(fields->Destination.View(), c.destination);
    EXPECT_EQ(fields->Source.View(), c.source);
    EXPECT_EQ(fields->Pid ? std::optional<int>(*fields->Pid) : std::nullopt, c.pid);
}

// A frame's first bytes that hold its header give the fields the whole
// frame gives, and a frame with a PID holds its header in full.
TEST_P(Ax25HeaderTest, StartsThatHoldTheHeaderGiveTheFramesFields)
{
    const HeaderCase& c = GetParam();
    const auto whole = ReadAx25HeaderFields(c.frame);
    for (std::size_t size = 0; size <= c.frame.size(); ++size) {
        const auto start = std::span(c.frame).first(size);
        if (!Ax25HeaderWithin(start)) {
            continue;
        }
        const auto fields = ReadAx25HeaderFields(start);
        ASSERT_EQ(fields.has_value(), whole.has_value()) << size << " bytes";
        if (fields) {
            EXPECT_EQ(fields->Destination.View(), whole->Destination.View());
            EXPECT_EQ(fields->Source.View(), whole->Source.View());
            EXPECT_EQ(fields->Pid, whole->Pid) << size << " bytes";
        }
    }
    if (c.pid) {
        EXPECT_TRUE(Ax25HeaderWithin(c.frame));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Frames, Ax25HeaderTest,
    ::testing::Values(
        HeaderCase{"UiFrameWithSsids", UiFrame(kPlain), true, "QST-1", "PFS3-11", 0xF0},
        HeaderCase{"FullSixCharacterCalls", UiFrame(TwoAddresses("MBLCTL", 0, "PACSAT", 0)), true,
                   "MBLCTL", "PACSAT", 0xF0},
        HeaderCase{"LongestCallTexts", UiFrame(TwoAddresses("MBLCTL", 15, "PACSAT", 10)), true,
                   "MBLCTL-15", "PACSAT-10", 0xF0},
        HeaderCase{"PortInHighNibble", With(UiFrame(kPlain), 0, 0x30), true, "QST-1", "PFS3-11",
                   0xF0},
        HeaderCase{"NotADataCommand", With(UiFrame(kPlain), 0, 0x09), false, "", "", {}},
        HeaderCase{"EmptyFrame", Bytes{}, false, "", "", {}},
        // Fifteen content bytes: both addresses and the control byte.
        HeaderCase{"ControlWithoutPid", UiFrame(kPlain, {0x03}), true, "QST-1", "PFS3-11", {}},
        HeaderCase{"NoControlByte", UiFrame(kPlain, {}), false, "", "", {}},
        HeaderCase{"InformationFrame", UiFrame(kPlain, {0x22, 0xBB}), true, "QST-1", "PFS3-11",
                   0xBB},
        HeaderCase{"UiWithPollBit", UiFrame(kPlain, {0x13, 0xBD}), true, "QST-1", "PFS3-11", 0xBD},
        HeaderCase{"SupervisoryFrameHasNoPid",
                   UiFrame(kPlain, {0x01, 0xF0}),
                   true,
                   "QST-1",
                   "PFS3-11",
                   {}},
        HeaderCase{
            "UnnumberedFrameHasNoPid", UiFrame(kPlain, {0x2F, 0xF0}), true, "QST-1", "PFS3-11", {}},
        HeaderCase{"Repeaters",
                   UiFrame(Concat({Address("APK003", 0, false), Address("KG5GJT", 7, false),
                                   Address("PFS3", 1, false), Address("WIDE2", 2, true)})),
                   true, "APK003", "KG5GJT-7", 0xF0},
        HeaderCase{"RepeaterFieldNeverClosed",
                   UiFrame(Concat({Address("APK003", 0, false), Address("KG5GJT", 7, false)}),
                           Bytes(20, 0x40)),
                   false,
                   "",
                   "",
                   {}},
        HeaderCase{"LastBitOnDestination",
                   UiFrame(Concat({Address("QST", 0, true), Address("PFS3", 1, true)})),
                   false,
                   "",
                   "",
                   {}},
        HeaderCase{"ExtensionBitInACallByte", With(UiFrame(kPlain), 3, 0x4F), false, "", "", {}},
        // Bytes that shift to characters outside printable ASCII show as
        // '.', a space ends the call, quote and backslash stay.
        HeaderCase{"UnprintableCharacters",
                   UiFrame(Concat({Bytes{0x02, 0xFE, 0x44, 0xB8, 0x40, 0x86, 0x60},
                                   Bytes{0x44, 0x40, 0x86, 0x86, 0x86, 0x86, 0x7F}})),
                   true, "..\"\\", "\"-15", 0xF0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvane
