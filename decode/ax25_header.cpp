// SPDX-License-Identifier: GPL-3.0-or-later
#include "decode/ax25_header.h"

namespace corvane {
namespace {

constexpr std::uint8_t kCommandTypeMask = 0x0F;  // the low nibble: 0 is a data frame
constexpr std::size_t kAddressLength = 7;        // six call bytes and the SSID byte
constexpr std::size_t kCallLength = 6;
// Destination and source, then up to eight repeaters (AX.25 2.0).
constexpr std::size_t kMinAddresses = 2;
constexpr std::size_t kMaxRepeaters = 8;
constexpr std::size_t kMaxAddresses = kMinAddresses + kMaxRepeaters;
static_assert(kMinAx25FrameLength == 1 + kMinAddresses * kAddressLength + 1,
              "a header needs the command byte, two addresses and the control byte");
static_assert(kMaxAx25HeaderLength == 1 + kMaxAddresses * kAddressLength + 2,
              "a header is read from the command byte, every address, control and PID");
constexpr std::uint8_t kExtensionBit = 0x01;  // set only in the last address's SSID byte
constexpr int kSsidShift = 1;
constexpr std::uint8_t kSsidBits = 0x0F;
constexpr char kFirstPrintable = 0x20;
constexpr char kLastPrintable = 0x7E;
constexpr char kUnprintable = '.';
// I frames have a 0 in the lowest control bit; UI frames are 0x03, with the
// poll/final bit 0x10 either way. Only these two carry a PID byte.
constexpr std::uint8_t kInformationMask = 0x01;
constexpr std::uint8_t kPollFinalBit = 0x10;
constexpr std::uint8_t kUnnumberedInformation = 0x03;

// The end of the address field (the index of the control byte), or nothing
// when the extension bits do not close it as AX.25 does within the frame.
std::optional<std::size_t> AddressFieldEnd(std::span<const std::uint8_t> content)
{
    for (std::size_t address = 0; address < kMaxAddresses; ++address) {
        const std::size_t first = address * kAddressLength;
        if (first + kAddressLength > content.size()) {
            return std::nullopt;
        }
        for (std::size_t k = 0; k < kCallLength; ++k) {
            if ((content[first + k] & kExtensionBit) != 0) {
                return std::nullopt;
            }
        }
        const bool last = (content[first + kCallLength] & kExtensionBit) != 0;
        if (last) {
            if (address + 1 < kMinAddresses) {
                return std::nullopt;
            }
            return first + kAddressLength;
        }
    }
    return std::nullopt;
}

constexpr int kSsidTens = 10;

// Shifted characters, unprintable ones as '.', cut at the first space, and
// "-n" for a non-zero SSID.
CallText CallOf(std::span<const std::uint8_t> address)
{
    CallText call;
    for (std::size_t k = 0; k < kCallLength; ++k) {
        const char c = static_cast<char>(address[k] >> 1);
        if (c == ' ') {
            break;
        }
        call.Append(c >= kFirstPrintable && c <= kLastPrintable ? c : kUnprintable);
    }
    const int ssid = (address[kCallLength] >> kSsidShift) & kSsidBits;
    if (ssid != 0) {
        call.Append('-');
        if (ssid >= kSsidTens) {
            call.Append('1');
        }
        call.Append(static_cast<char>('0' + ssid % kSsidTens));
    }
    return call;
}

bool CarriesPid(std::uint8_t control)
{
    return (control & kInformationMask) == 0 ||
           (control & ~kPollFinalBit) == kUnnumberedInformation;
}

}  // namespace

std::optional<Ax25HeaderFields> ReadAx25HeaderFields(std::span<const std::uint8_t> frame)
{
    if (frame.empty() || (frame[0] & kCommandTypeMask) != 0) {
        return std::nullopt;
    }
    const auto content = frame.subspan(1);
    const auto controlAt = AddressFieldEnd(content);
    if (!controlAt || *controlAt >= content.size()) {
        return std::nullopt;
    }
    Ax25HeaderFields header{CallOf(content.subspan(0, kAddressLength)),
                            CallOf(content.subspan(kAddressLength, kAddressLength)), std::nullopt};
    const std::size_t pidAt = *controlAt + 1;
    if (CarriesPid(content[*controlAt]) && pidAt < content.size()) {
        header.Pid = content[pidAt];
    }
    return header;
}

bool Ax25HeaderWithin(std::span<const std::uint8_t> start)
{
    if (start.empty()) {
        return false;
    }
    if ((start[0] & kCommandTypeMask) != 0) {
        return true;
    }
    const auto controlAt = AddressFieldEnd(start.subspan(1));
    return controlAt && *controlAt + 1 < start.size() - 1;
}

}  // namespace corvane
