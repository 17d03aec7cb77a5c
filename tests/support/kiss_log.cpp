// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/kiss_log.h"

#include "decode/kiss_frame_reader.h"
#include "decode/resync_framer.h"

namespace corvane::testing {

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

Bytes BytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes KissFrame(const Bytes& content) { return KissFramed(content); }

Bytes DataContent(int channel, int raw)
{
    // Channel and reading are cast to bytes unchecked, so values outside 0 to 255 wrap modulo 256.
    return {0x00, static_cast<std::uint8_t>(channel), static_cast<std::uint8_t>(raw)};
}

Bytes DataFrame(int channel, int raw) { return KissFrame(DataContent(channel, raw)); }

Bytes Address(std::string_view call, int ssid, bool last)
{
    // The resize pads short calls with spaces and cuts calls longer than six, so the field is
    // always seven bytes.
    std::string padded(call);
    padded.resize(6, ' ');
    Bytes field;
    for (const char c : padded) {
        field.push_back(static_cast<std::uint8_t>(static_cast<unsigned char>(c) << 1));
    }
    // The SSID is not masked, so a value above 15 spills into the upper bits; SSID 3 on the last
    // address gives 0x60 | 0x06 | 1 = 0x67.
    field.push_back(static_cast<std::uint8_t>(0x60 | (ssid << 1) | (last ? 1 : 0)));
    return field;
}

Bytes StatusContent(const StatusFields& fields)
{
    // Only the source carries the last bit, so the address field ends after it.
    Bytes destination = Address(fields.destination, fields.destinationSsid, false);
    // The override replaces the whole byte, including the last bit the builder set.
    if (fields.destinationSsidByte) {
        destination.back() = *fields.destinationSsidByte;
    }
    Bytes source = Address(fields.source, fields.sourceSsid, true);
    if (fields.sourceSsidByte) {
        source.back() = *fields.sourceSsidByte;
    }
    // After the command come the two addresses, control 0x03 and PID 0xF0, then EDAC high byte
    // first (300 gives 0x01, 0x2C) and the two status values cut to their low byte.
    return Concat(
        {{fields.command},
         destination,
         source,
         {0x03, 0xF0},
         {static_cast<std::uint8_t>(fields.edac >> 8),
          static_cast<std::uint8_t>(fields.edac & 0xFF), static_cast<std::uint8_t>(fields.status1),
          static_cast<std::uint8_t>(fields.status2)}});
}

Bytes StatusFrame(const StatusFields& fields) { return KissFrame(StatusContent(fields)); }

Bytes TimestampContent(std::string_view text, std::string_view destination, std::string_view source)
{
    // Both timestamp addresses use SSID 0.
    return Concat({{0x09},
                   Address(destination, 0, false),
                   Address(source, 0, true),
                   {0x03, 0xF0},
                   BytesOf(text)});
}

Bytes TimestampFrame(std::string_view text, std::string_view destination, std::string_view source)
{
    return KissFrame(TimestampContent(text, destination, source));
}

}  // namespace corvane::testing
