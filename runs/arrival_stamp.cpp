// SPDX-License-Identifier: GPL-3.0-or-later
#include "runs/arrival_stamp.h"

#include "decode/frame_decoder.h"
#include "decode/resync_framer.h"

namespace corvane {
namespace {

constexpr int kMillisecondBytes = 8;
constexpr int kBitsPerByte = 8;

}  // namespace

std::vector<std::uint8_t> ArrivalStampFrame(std::int64_t arrivalMs)
{
    std::vector<std::uint8_t> content{kTimestampCommand};
    // The cast keeps the bit pattern of a negative time, since conversion to an unsigned type is
    // modular.
    const auto ms = static_cast<std::uint64_t>(arrivalMs);
    // k runs from 7 down to 0, so the shift of 56 puts the highest byte first and the shift of 0
    // puts the lowest last.
    for (int k = kMillisecondBytes - 1; k >= 0; --k) {
        content.push_back(static_cast<std::uint8_t>(ms >> (k * kBitsPerByte)));
    }
    return KissFramed(content);
}

}  // namespace corvane
