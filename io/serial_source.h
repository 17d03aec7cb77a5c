// SPDX-License-Identifier: GPL-3.0-or-later
// A TNC on a serial port as a live source: POSIX termios, 8 data bits, no
// parity, one stop bit, no flow control. An init text can be sent on every
// open (for TNCs that must be put into KISS mode) and the KISS exit bytes
// when the session closes the port. A port that disappears (an unplugged
// USB adapter) is lost as a dropped TCP connection is; Connect() opens the
// device path again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "io/byte_source.h"
#include "io/live_source_spec.h"

namespace corvane {

struct SerialSettings {
    std::string Device;
    int BaudRate = kDefaultBaudRate;
    std::vector<std::uint8_t> InitBytes;  // sent after every open
    bool KissExitOnClose = false;         // C0 FF C0 when the session closes the port
};

// The rates a port can be set to, 1200 to 115200, from the slowest.
std::vector<int> SupportedBaudRates();
bool IsSupportedBaudRate(long long rate);

class SerialSource final : public ByteSource {
public:
    explicit SerialSource(SerialSettings settings) : settings_(std::move(settings)) {}
    ~SerialSource() override { Disconnect(); }
    SerialSource(const SerialSource&) = delete;
    SerialSource& operator=(const SerialSource&) = delete;

    bool Connect(int timeoutMs) override;
    ReadResult Read(std::span<std::uint8_t> buffer, int timeoutMs) override;
    void Disconnect() override;
    // Without the KISS exit bytes: the TNC stays in KISS mode for the
    // reconnect.
    void DropLink() override { Drop(); }
    std::string LastError() const override { return error_; }
    std::string Name() const override;
    bool Unusable() const override { return unusable_; }

private:
    bool Configure();
    bool WriteAll(std::span<const std::uint8_t> bytes, int timeoutMs);
    void Drop();

    SerialSettings settings_;
    int port_ = -1;
    std::string error_;
    bool unusable_ = false;
};

}  // namespace corvane
