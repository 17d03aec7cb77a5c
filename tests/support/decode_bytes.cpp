// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/decode_bytes.h"

#include <map>
#include <string>

namespace corvane::testing {
namespace {

// A store made at the address of a freed one gets a fresh decoder.
std::map<const TelemetryStore*, std::unique_ptr<TelemetryDecoder>>& Decoders()
{
    static std::map<const TelemetryStore*, std::unique_ptr<TelemetryDecoder>> decoders;
    return decoders;
}

}  // namespace

std::unique_ptr<TelemetryStore> NewStore()
{
    auto store = std::make_unique<TelemetryStore>();
    Decoders()[store.get()] = std::make_unique<TelemetryDecoder>(*store);
    return store;
}

TelemetryDecoder& DecoderFor(TelemetryStore& store)
{
    auto& decoder = Decoders()[&store];
    if (!decoder) {
        decoder = std::make_unique<TelemetryDecoder>(store);
    }
    return *decoder;
}

const KissFrameReader& ReaderOf(const TelemetryStore& store)
{
    return DecoderFor(const_cast<TelemetryStore&>(store)).Reader();
}

RunResult DecodeBytes(TelemetryStore& store, RecordingHost& host, const ScratchDir& dir,
                      const Bytes& log, std::string_view name)
{
    // A fresh run reads the check mark from its start again.
    host.tlmReads = 0;
    // The log stands in its folder as a received one would, beside the
    // files the run writes; the run itself decodes it from memory.
    const std::string path = dir.File(name);
    WriteFileBytes(path, log);
    return DecodeLogBytes(DecoderFor(store), host, log, path);
}

}  // namespace corvane::testing
