// SPDX-License-Identifier: GPL-3.0-or-later
#include "runs/arrival_stamp.h"

#include "decode/frame_decoder.h"
#include "decode/kiss_frame_reader.h"

namespace corvane {
namespace {

constexpr int kMillisecondBytes = 8;
constexpr int kBitsPerByte = 8;

void PutEscaped(std::vector<std::uint8_t>& frame, std::uint8_t b)
{
    if (b == FEND) {
        frame.insert(frame.end(), {FESC, TFEND});
    } else if (b == FESC) {
        frame.insert(frame.end(), {FESC, TFESC});
    } else {
        frame.push_back(b);
    }
}

}  // namespace

std::vector<std::uint8_t> ArrivalStampFrame(std::int64_t arrivalMs)
{
    std::vector<std::uint8_t> frame{FEND, kTimestampCommand};
    const auto ms = static_cast<std::uint64_t>(arrivalMs);
    for (int k = kMillisecondBytes - 1; k >= 0; --k) {
        PutEscaped(frame, static_cast<std::uint8_t>(ms >> (k * kBitsPerByte)));
    }
    frame.push_back(FEND);
    return frame;
}

}  // namespace corvane
