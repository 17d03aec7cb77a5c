// SPDX-License-Identifier: GPL-3.0-or-later
// The "0.00" number format of the window and the output files: the value
// taken to 15 significant digits, then rounded half away from zero to two
// decimals; never "-0.00".
#pragma once

#include <string>

namespace corvane {

// The decimal separator of the user's locale (LC_NUMERIC), "." when the
// locale's separator is not a single ASCII character.
char LocaleDecimalSeparator();

void AppendFixed2(std::string& out, double value, char decimalSeparator);
std::string FormatFixed2(double value, char decimalSeparator);

}  // namespace corvane
