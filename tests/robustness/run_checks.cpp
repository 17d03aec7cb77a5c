// SPDX-License-Identifier: GPL-3.0-or-later
#include "run_checks.h"

#include <gtest/gtest.h>

#include "output/tlm_file.h"
#include "reference_kiss_reader.h"

namespace corvane::testing {

// First checks the host, the store's counters and the output files against the run's outcome. It
// then runs the log through the byte-at-a-time model: the outcome must be NoKissFile exactly when
// the model aborts. After a complete run, the reader's position, pending escape and every buffer
// byte must equal the model's last frame.
void ExpectCleanRun(const RunResult& result, const RecordingHost& host, const TelemetryStore& store,
                    const ScratchDir& dir, const Bytes& log)
{
    EXPECT_FALSE(host.busy) << "pointer left as hourglass";
    EXPECT_EQ(host.refreshes, result.IsComplete() ? 1 : 0);
    for (const int count :
         {int{store.RecordCount}, int{store.StatusFrameCount}, int{store.TimeFrameCount}}) {
        EXPECT_GE(count, 0);
        EXPECT_LE(count, kTableCapacity);
    }
    if (result.IsComplete() && host.IsTlmChecked()) {
        const auto tlm = TryReadFile(dir.File("pass.csv"));
        ASSERT_TRUE(tlm.has_value()) << "complete run without a TLM file";
        // The TLM file must parse to exactly one more record than TlmRowCount, e.g. 10 rows give
        // 11 records.
        EXPECT_EQ(ParseCsv(*tlm).size(), static_cast<std::size_t>(TlmRowCount(store)) + 1);
        EXPECT_TRUE(TryReadFile(dir.File("pass.info")).has_value());
    }
    if (result.Outcome == RunOutcome::Truncated) {
        EXPECT_EQ(host.address, kLogTruncatedText);
    }

    const ReferenceScan model = ReferenceReadFrames(log.data(), log.size());
    EXPECT_EQ(result.Outcome == RunOutcome::NoKissFile, model.Aborted);
    EXPECT_EQ(host.events, static_cast<long>(model.Frames.size()));
    if (result.IsComplete() && !model.Frames.empty()) {
        const ReferenceFrame& last = model.Frames.back();
        const KissFrameReader& reader = ReaderOf(store);
        EXPECT_EQ(reader.FramePos(), last.FramePos);
        EXPECT_EQ(reader.EscapePending(), last.EscapePending);
        // ASSERT stops at the first position that differs, so a mismatch reports one position
        // instead of up to kFrameCapacity.
        for (int p = 1; p <= kFrameCapacity; ++p) {
            ASSERT_EQ(reader.At(p), last.Buffer[static_cast<std::size_t>(p)]) << "position " << p;
        }
    }
}

}  // namespace corvane::testing
