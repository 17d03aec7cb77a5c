#include "tests/support/decode_bytes.h"

#include <string>

namespace corvane::testing {

std::unique_ptr<TelemetryStore> NewStore() { return std::make_unique<TelemetryStore>(); }

RunResult DecodeBytes(TelemetryStore& store, RecordingHost& host, const ScratchDir& dir,
                      const Bytes& log, std::string_view name)
{
    const std::string path = dir.File(name);
    WriteFileBytes(path, log);
    // A fresh run reads the check mark from its start again.
    host.tlmReads = 0;
    return DecodeLogFile(store, host, path);
}

}  // namespace corvane::testing
