// SPDX-License-Identifier: GPL-3.0-or-later
// Standard input as a live source: bytes as they arrive on a pipe or from a
// file, ended for good at the end of the input. It never disconnects.
#pragma once

#include "io/byte_source.h"

namespace corvane {

class StdinSource final : public ByteSource {
public:
    bool Connect(int timeoutMs) override;
    ReadResult Read(std::span<std::uint8_t> buffer, int timeoutMs) override;
    void Disconnect() override {}
    std::string LastError() const override { return error_; }
    std::string Name() const override { return "standard input"; }
    bool CanReconnect() const override { return false; }

private:
    std::string error_;
};

}  // namespace corvane
