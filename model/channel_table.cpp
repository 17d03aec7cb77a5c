// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/channel_table.h"

namespace corvane {

// Built once on the first call; the reference stays valid for the program's life.
const std::array<ChannelInfo, kChannelCount>& DefaultChannelTable()
{
    // Split from "C" so the hex escape cannot take C as one more digit.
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

}  // namespace corvane
