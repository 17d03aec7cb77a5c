// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/number_format.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>

namespace corvane {
namespace {

constexpr int kSignificantDigits = 15;
constexpr int kDecimals = 2;

}  // namespace

// A multibyte or non-ASCII separator falls back to '.', so the separator always fits in one char.
char LocaleDecimalSeparator()
{
    const std::lconv* conventions = std::localeconv();
    const char* point = conventions != nullptr ? conventions->decimal_point : nullptr;
    if (point == nullptr || point[0] == '\0' || point[1] != '\0' ||
        static_cast<unsigned char>(point[0]) > 0x7F) {
        return '.';
    }
    return point[0];
}

void AppendFixed2(std::string& out, double value, char decimalSeparator)
{
    if (!std::isfinite(value)) {
        // Non-finite values are spelled out and get no decimals.
        out += std::isnan(value) ? "NaN" : (value < 0 ? "-Infinity" : "Infinity");
        return;
    }
    // d.dddddddddddddde+XX: the 15 significant digits and the exponent.
    char scientific[32];
    // A precision of 14 gives 15 significant digits as "d.dddddddddddddde+XX"; the copy below
    // skips the '.' at index 1.
    const auto written = std::to_chars(scientific, scientific + sizeof scientific, std::fabs(value),
                                       std::chars_format::scientific, kSignificantDigits - 1);
    char digits[kSignificantDigits];
    digits[0] = scientific[0];
    for (int i = 1; i < kSignificantDigits; ++i) {
        digits[i] = scientific[i + 1];
    }
    // The exponent starts after the 15 digits, the '.' and the 'e'. Its '+' is skipped because
    // from_chars does not accept it.
    const char* exponentText = scientific + kSignificantDigits + 2;
    int exponent = 0;
    std::from_chars(*exponentText == '+' ? exponentText + 1 : exponentText, written.ptr, exponent);

    // The value in hundredths as decimal digits: the significant digits up
    // to the second decimal, rounded up when the first dropped one is 5 or
    // more, behind leading zeros that take a carry and pad "0.0x".
    const int kept = exponent + 1 + kDecimals;
    // The largest finite exponent, 308, gives `kept` 311, which fits with the three leading zeros.
    char hundredths[kSignificantDigits + 400];
    int length = 0;
    while (length < kDecimals + 1) {
        hundredths[length++] = '0';
    }
    for (int i = 0; i < kept; ++i) {
        hundredths[length++] = i < kSignificantDigits ? digits[i] : '0';
    }
    // A negative `kept` (below 0.001) adds no digits and cannot round up. For 0.005, `kept` is 0
    // and digit '5' turns "000" into "001", printed as "0.01". For 99.999 the carry runs through
    // the 9s into a leading zero, giving "100.00".
    if (kept >= 0 && kept < kSignificantDigits && digits[kept] >= '5') {
        int i = length - 1;
        for (; hundredths[i] == '9'; --i) {
            hundredths[i] = '0';
        }
        ++hundredths[i];
    }
    int first = 0;
    // Leading zeros are dropped but the last three digits are kept, so at least "0" stays before
    // the separator.
    while (first < length - (kDecimals + 1) && hundredths[first] == '0') {
        ++first;
    }
    const bool zero =
        std::all_of(hundredths + first, hundredths + length, [](char c) { return c == '0'; });
    // The sign is left out when everything rounds to zero, so -0.001 prints as "0.00".
    if (value < 0 && !zero) {
        out += '-';
    }
    out.append(hundredths + first, hundredths + length - kDecimals);
    out += decimalSeparator;
    out.append(hundredths + length - kDecimals, hundredths + length);
}

std::string FormatFixed2(double value, char decimalSeparator)
{
    std::string text;
    AppendFixed2(text, value, decimalSeparator);
    return text;
}

}  // namespace corvane
