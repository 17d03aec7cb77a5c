// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/channel_table.h"

namespace corvane {

const std::array<ChannelInfo, kChannelCount>& DefaultChannelTable()
{
    static const std::array<ChannelInfo, kChannelCount> table{{
        {"+10V Battery Bus   ", "V"},
        {"Battery Charge Reg ", "mA"},
        {"Base Temp          ",
         "\xB0"
         "C"},
        {"PSK RF Out         ", "W"},
        {"+5V RX Bus         ", "V"},
        {"+8.5V RX Bus       ", "V"},
        {"+10V RX Bus        ", "V"},
    }};
    return table;
}

double CalibrateSample(int channel, int raw)
{
    const double e = raw;
    switch (channel) {
        case 1: return 4.878499e-5 * (e * e) - 5.247935e-5 * e - 0.007146611;
        case 2: return -0.6051 * e + 101.05;
        case 3: return 8.69e-5 * (e * e) + 0.00361 * e - 0.0291;
        case 4: return 0.0305 * e;
        case 5: return 0.0391 * e;
        case 6: return 0.05 * e;
        default: return 0.0;
    }
}

}  // namespace corvane
