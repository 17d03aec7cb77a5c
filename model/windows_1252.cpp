// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/windows_1252.h"

namespace corvane {

// ASCII and 0xA0 to 0xFF map to the same byte value. Other characters are looked up among the 32
// table entries: U+20AC gives 0x80, and U+0081 gives 0x81, but U+0080 gives nothing.
std::optional<char> Windows1252Byte(char32_t codePoint)
{
    constexpr char32_t kLastAscii = 0x7F;
    constexpr char32_t kFirstLatin1Kept = 0xA0;
    constexpr char32_t kLastLatin1 = 0xFF;
    if (codePoint <= kLastAscii || (codePoint >= kFirstLatin1Kept && codePoint <= kLastLatin1)) {
        return static_cast<char>(codePoint);
    }
    for (std::size_t i = 0; i < kWindows1252From0x80.size(); ++i) {
        if (kWindows1252From0x80[i] == codePoint) {
            return static_cast<char>(0x80 + i);
        }
    }
    return std::nullopt;
}

}  // namespace corvane
